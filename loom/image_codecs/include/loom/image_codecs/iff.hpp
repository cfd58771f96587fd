#pragma once
// IFF pictures: ILBM (1 to 8 palette planes or 24 true-colour planes, optional mask) and PBM
// read into 8-bit RGB or RGBA; RGB and RGBA written as 24-plane ILBM with ByteRun1.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

// Fills one plane row from ByteRun1 packets; returns the compressed bytes it used.
CodecResult<std::size_t> byterun1_decode_row(std::span<const uint8_t> compressed, std::span<uint8_t> row);
CodecResult<ImageBuffer> iff_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<std::vector<uint8_t>> iff_encode(const ImageBuffer& image, SampleType type, ColorModel model);

}  // namespace loom::image_codecs
