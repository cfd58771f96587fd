#pragma once
// OpenEXR writing (one scan-line part, half or float channels Y, YA, RGB or RGBA) through
// OpenEXRCore, loaded on the first picture that needs it; without it the export fails with the
// format's Unsupported error.

#include <cstdint>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct EncodeOptions;

bool exr_available();
CodecResult<std::vector<uint8_t>> exr_encode(const ImageBuffer& image, SampleType type, ColorModel model,
                                             const EncodeOptions& options);

}  // namespace loom::image_codecs
