#pragma once
// JPEG 2000 (JP2 files and raw codestreams) read into 8-bit pictures through OpenJPEG, after
// header-only guards against JPX content, hostile sizes, palettes and channel definitions.

#include <cstdint>
#include <span>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

CodecResult<ImageBuffer> jp2_read_image(std::span<const uint8_t> bytes, const DecodeLimits& limits);

}  // namespace loom::image_codecs
