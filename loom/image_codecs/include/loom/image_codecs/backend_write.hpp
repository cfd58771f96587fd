#pragma once
// The writers of the formats a general picture library serves: GIF (quantised to a palette,
// alpha below 128 transparent), ICO (one PNG image), QOI and Radiance HDR; Targa is handed to
// its own writer.

#include <cstdint>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"
#include "loom/image_codecs/image_format.hpp"

namespace loom::image_codecs {

CodecResult<std::vector<uint8_t>> image_backend_encode(ImageFormat format, const ImageBuffer& image, SampleType type,
                                                       ColorModel model);

}  // namespace loom::image_codecs
