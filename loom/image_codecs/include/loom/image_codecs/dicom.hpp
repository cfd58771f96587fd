#pragma once
// DICOM (PS3.10) pictures with uncompressed pixel data in the three uncompressed transfer
// syntaxes: the first frame of MONOCHROME1, MONOCHROME2, RGB or YBR_FULL samples of 8 or 16
// allocated bits. Read only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

CodecResult<ImageBuffer> dicom_read_image(std::span<const uint8_t> bytes, const DecodeLimits& limits);
// Value bytes as text: invalid UTF-8 replaced, trailing NULs and spaces removed.
std::string dicom_text_value(std::span<const uint8_t> bytes);
// One character in, one byte out: printable ASCII kept, anything else "?".
std::string text_to_printable_ascii(std::string_view text);

}  // namespace loom::image_codecs
