#pragma once
// Symbol fonts (Symbol, Wingdings, Wingdings 2, Wingdings 3, Webdings) store glyph codes, not the
// characters they show: "a" in Symbol is an alpha. One table per font turns the codes 0x20..0xFF
// (or the same codes moved to U+F020..U+F0FF, as these fonts are often addressed) into the
// Unicode characters they picture. The tables are constants; every function is pure.
//
// The dingbat tables follow Unicode's own mapping of these fonts (the pictographs, arrows and
// geometric shapes added for them in Unicode 6 and 7). A code whose picture has no certain
// Unicode counterpart is 0 and stays as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loom::math {

// 224 entries, codes 0x20..0xFF (index = code - 0x20); 0 is "no translation".
struct SymbolTable {
  std::string_view name;
  const char32_t* entries;
};
// One font name, trimmed of white space, ASCII letters compared without regard to case; only
// whole names match ("Wingdings 2" with one space).
const SymbolTable* symbol_font_by_name(std::string_view name);
// A font text that may list several names separated by ";": each piece, trimmed, is tried in
// order, empty pieces skipped; the first recognised one wins.
const SymbolTable* symbol_font_table(std::string_view font);
// The character a code shows in a table: U+F020..U+F0FF are first reduced by 0xF000; the soft
// hyphen, codes outside 0x20..0xFF and entries of 0 give nothing.
std::optional<char32_t> symbol_code_to_unicode(const SymbolTable& table, char32_t code);
// The same through a font text; nothing when the text names no symbol font.
std::optional<char32_t> symbol_char_to_unicode(std::string_view font, char32_t code);
// Every character translated where the table has one; a copy when the text names no symbol font.
std::string symbol_text_to_unicode(std::string_view font, std::string_view text);

}  // namespace loom::math
