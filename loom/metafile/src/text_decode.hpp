#pragma once
// Text of metafile records to UTF-8 with one advance per character.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "loom/metafile/canvas.hpp"

namespace loom::metafile {

struct DecodedText {
  std::string text;
  std::vector<float> advances;  // empty, or one per character
};

DecodedText decode_utf16_text(std::span<const uint16_t> units, std::span<const float> advances);
DecodedText decode_ansi_text(std::span<const uint8_t> bytes, uint8_t charset, std::span<const float> advances);
uint8_t font_effective_charset(const CanvasFont* font);
// Mac OS Roman, dropping C0 and C1 control characters.
std::string mac_roman_text(std::span<const uint8_t> bytes);
// Trims Unicode white space at both ends.
std::string trim_unicode_space(std::string_view s);
// UTF-16LE code units from bytes.
std::vector<uint16_t> utf16_units(std::span<const uint8_t> bytes, std::size_t offset, std::size_t count);

}  // namespace loom::metafile
