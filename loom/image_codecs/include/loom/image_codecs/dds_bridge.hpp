#pragma once
// DDS textures read and written through loom/dds under the picture codecs' limits and errors.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::dds {
struct DdsError;
}

namespace loom::image_codecs {

struct EncodeOptions;

CodecError dds_error_map(const dds::DdsError& error);
CodecResult<ImageBuffer> dds_decode_image(std::span<const uint8_t> bytes, const DecodeLimits& limits);
// The picture as an 8-bit texture of `model`, with the options' mipmaps and compression.
CodecResult<std::vector<uint8_t>> dds_encode_image(const ImageBuffer& image, ColorModel model, const EncodeOptions& options);

}  // namespace loom::image_codecs
