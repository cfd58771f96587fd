#pragma once
// JPEG XL writing (lossless, bare codestream) through libjxl, which is loaded on the first
// picture that needs it; without it the export fails with the format's Unsupported error.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

bool jxl_available();
CodecResult<std::vector<uint8_t>> jxl_encode(const ImageBuffer& image, SampleType type, ColorModel model);
// Rewrites a default (8-bit) alpha description into an explicit 16-bit one.
CodecResult<std::vector<uint8_t>> jxl_declare_alpha_16(std::span<const uint8_t> codestream, uint32_t width, uint32_t height);

}  // namespace loom::image_codecs
