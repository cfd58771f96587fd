#pragma once
// Symbol fonts (Symbol, Wingdings 1-3, Webdings) store glyph codes, not the characters they
// show; their tables (shared with the equation model) turn the codes 0x20-0xFF (or
// U+F020-U+F0FF) into Unicode.

#include <string>
#include <string_view>

#include "loom/math/symbol_fonts.hpp"

namespace penloom::doc {

// One entry per code 0x20..0xFF; 0 leaves the code alone.
using SymbolTable = loom::math::SymbolTable;

// The table of a symbol font's name (trimmed, ASCII case ignored), or null.
const SymbolTable* font_is_symbol(std::string_view name);
// The table of the first symbol font in a ";"-separated list, or null.
const SymbolTable* font_list_has_symbol_font(std::string_view list);
// The character that `c` shows in the font of `table`.
char32_t map_symbol_char(const SymbolTable& table, char32_t c);
// The text mapped when the list holds a symbol font; else a copy.
std::string map_symbol_text(std::string_view font_list, std::string_view text);

}  // namespace penloom::doc
