// Symbol-font characters over the shared tables.

#include "penloom/doc/symbol_fonts.hpp"

#include "loom/base/utf8.hpp"

namespace penloom::doc {

const SymbolTable* font_is_symbol(std::string_view name) { return loom::math::symbol_font_by_name(name); }

const SymbolTable* font_list_has_symbol_font(std::string_view list) { return loom::math::symbol_font_table(list); }

char32_t map_symbol_char(const SymbolTable& table, char32_t c) {
  return loom::math::symbol_code_to_unicode(table, c).value_or(c);
}

std::string map_symbol_text(std::string_view font_list, std::string_view text) {
  const SymbolTable* t = font_list_has_symbol_font(font_list);
  if (!t) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : loom::utf8::CodePoints(text)) loom::utf8::append(out, map_symbol_char(*t, c));
  return out;
}

}  // namespace penloom::doc
