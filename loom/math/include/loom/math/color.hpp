#pragma once
// Colour texts, HSL conversion and symbol-font characters: small helpers the whole system shares.

#include <optional>
#include <string>
#include <string_view>

#include "loom/math/tree.hpp"

namespace loom::math {

// Six hexadecimal digits, with or without one leading "#", white space around them allowed.
std::optional<Rgb> parse_hex_rgb(std::string_view text);
// Six upper-case hexadecimal digits, red first, without "#".
std::string format_hex_rgb(Rgb color);
// The CSS conversion: hue in turns, saturation and lightness in 0..1.
Rgb hsl_to_rgb(double hue, double saturation, double lightness);

// ---- symbol fonts (Symbol, Wingdings, Wingdings 2, Wingdings 3, Webdings)

// 224 entries, codes 0x20..0xFF; 0 is "no translation".
struct SymbolTable {
  std::string_view name;
  const char32_t* entries;
};
// One font name, trimmed, ASCII letters compared without regard to case.
const SymbolTable* symbol_font_by_name(std::string_view name);
// A font text that may list several names separated by ";": the first recognised one wins.
const SymbolTable* symbol_font_table(std::string_view font);
std::optional<char32_t> symbol_char_to_unicode(std::string_view font, char32_t code);
std::string symbol_text_to_unicode(std::string_view font, std::string_view text);

}  // namespace loom::math
