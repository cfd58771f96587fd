#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct PngText {
  std::vector<TextEntry> entries;  // tEXt, then zTXt, then iTXt, each in file order
  std::optional<std::string> xmp;  // the last "XML:com.adobe.xmp" entry
};
// Gathers the text chunks of bytes [8, end) from the raw file: CRCs checked, keywords and
// language tags validated, compressed text inflated in slices, all under one byte budget.
CodecResult<PngText> png_collect_text(std::span<const uint8_t> bytes, uint64_t end, uint64_t budget);

}  // namespace loom::image_codecs
