// Symbol-font code tables.

#include "penloom/doc/symbol_fonts.hpp"

#include "loom/base/utf8.hpp"

namespace penloom::doc {

namespace {

constexpr SymbolTable make_symbol() {
  SymbolTable t{};
  for (uint32_t c = 0x20; c <= 0x3F; ++c) t.entries[c - 0x20] = c;
  t.entries[0x22 - 0x20] = 0x2200;
  t.entries[0x24 - 0x20] = 0x2203;
  t.entries[0x27 - 0x20] = 0x220B;
  t.entries[0x2A - 0x20] = 0x2217;
  t.entries[0x2D - 0x20] = 0x2212;
  t.entries[0x40 - 0x20] = 0x2245;
  constexpr uint32_t upper[26] = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
                                  0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1,
                                  0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
  constexpr uint32_t lower[26] = {0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9,
                                  0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1,
                                  0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};
  for (int i = 0; i < 26; ++i) {
    t.entries[0x41 - 0x20 + i] = upper[i];
    t.entries[0x61 - 0x20 + i] = lower[i];
  }
  t.entries[0x5B - 0x20] = 0x5B;
  t.entries[0x5C - 0x20] = 0x2234;
  t.entries[0x5D - 0x20] = 0x5D;
  t.entries[0x5E - 0x20] = 0x22A5;
  t.entries[0x5F - 0x20] = 0x5F;
  t.entries[0x7B - 0x20] = 0x7B;
  t.entries[0x7C - 0x20] = 0x7C;
  t.entries[0x7D - 0x20] = 0x7D;
  t.entries[0x7E - 0x20] = 0x223C;
  constexpr uint32_t a0[16] = {0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
                               0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193};
  constexpr uint32_t b0[16] = {0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
                               0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0,      0,      0x21B5};
  constexpr uint32_t c0[16] = {0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
                               0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209};
  constexpr uint32_t d0[16] = {0x2220, 0x2207, 0,      0,      0,      0x220F, 0x221A, 0x22C5,
                               0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3};
  for (int i = 0; i < 16; ++i) {
    t.entries[0xA0 - 0x20 + i] = a0[i];
    t.entries[0xB0 - 0x20 + i] = b0[i];
    t.entries[0xC0 - 0x20 + i] = c0[i];
    t.entries[0xD0 - 0x20 + i] = d0[i];
  }
  t.entries[0xE0 - 0x20] = 0x25CA;
  t.entries[0xE1 - 0x20] = 0x2329;
  t.entries[0xE5 - 0x20] = 0x2211;
  t.entries[0xF1 - 0x20] = 0x232A;
  t.entries[0xF2 - 0x20] = 0x222B;
  t.entries[0xF3 - 0x20] = 0x2320;
  t.entries[0xF5 - 0x20] = 0x2321;
  return t;
}

// The dingbat fonts: only the entries this system relies on are filled so far; the others are
// 0 and leave their codes unchanged.
constexpr SymbolTable make_wingdings() {
  SymbolTable t{};
  t.entries[0] = 0x20;
  t.entries[0x21 - 0x20] = 0x1F589;
  t.entries[0x4A - 0x20] = 0x263A;
  t.entries[0x4C - 0x20] = 0x2639;
  for (uint32_t i = 0; i < 12; ++i) t.entries[0x5E - 0x20 + i] = 0x2648 + i;
  for (uint32_t i = 0; i < 10; ++i) t.entries[0x81 - 0x20 + i] = 0x2780 + i;
  for (uint32_t i = 0; i < 10; ++i) t.entries[0x8C - 0x20 + i] = 0x278A + i;
  t.entries[0xA8 - 0x20] = 0x1F78E;
  t.entries[0xEF - 0x20] = 0x21E6;
  t.entries[0xFB - 0x20] = 0x1F5F6;
  t.entries[0xFC - 0x20] = 0x2713;
  t.entries[0xFD - 0x20] = 0x1F5F7;
  t.entries[0xFE - 0x20] = 0x1F5F9;
  return t;
}
constexpr SymbolTable make_wingdings2() {
  SymbolTable t{};
  t.entries[0] = 0x20;
  t.entries[0x21 - 0x20] = 0x1F58A;
  t.entries[0x52 - 0x20] = 0x2611;
  t.entries[0x54 - 0x20] = 0x2612;
  t.entries[0x69 - 0x20] = 0x24EA;
  for (uint32_t i = 0; i < 10; ++i) t.entries[0x6A - 0x20 + i] = 0x2460 + i;
  t.entries[0x74 - 0x20] = 0x24FF;
  for (uint32_t i = 0; i < 10; ++i) t.entries[0x75 - 0x20 + i] = 0x2776 + i;
  t.entries[0xA2 - 0x20] = 0x25A0;
  t.entries[0xA3 - 0x20] = 0x25A1;
  t.entries[0xF9 - 0x20] = 0x2042;
  return t;
}
constexpr SymbolTable make_wingdings3() {
  SymbolTable t{};
  t.entries[0] = 0x20;
  t.entries[0x21 - 0x20] = 0x2B60;
  constexpr uint32_t tri[8] = {0x25B2, 0x25BC, 0x25B3, 0x25BD, 0x25C0, 0x25B6, 0x25C1, 0x25B7};
  for (int i = 0; i < 8; ++i) t.entries[0x70 - 0x20 + i] = tri[i];
  t.entries[0xF0 - 0x20] = 0x1F897;
  return t;
}
constexpr SymbolTable make_webdings() {
  SymbolTable t{};
  t.entries[0] = 0x20;
  t.entries[0x21 - 0x20] = 0x1F577;
  t.entries[0x61 - 0x20] = 0x2714;
  t.entries[0x73 - 0x20] = 0x2753;
  t.entries[0xE9 - 0x20] = 0x267F;
  t.entries[0xFF - 0x20] = 0x1F54A;
  return t;
}

constexpr SymbolTable kSymbol = make_symbol();
constexpr SymbolTable kWingdings = make_wingdings();
constexpr SymbolTable kWingdings2 = make_wingdings2();
constexpr SymbolTable kWingdings3 = make_wingdings3();
constexpr SymbolTable kWebdings = make_webdings();

bool is_white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view s) {
  while (!s.empty()) {
    std::size_t i = 0;
    char32_t c = loom::utf8::decode(s, i);
    if (!is_white(c)) break;
    s.remove_prefix(i);
  }
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t i = start;
    char32_t c = loom::utf8::decode(s, i);
    if (!is_white(c)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

bool ascii_ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const SymbolTable* font_is_symbol(std::string_view name) {
  name = trim(name);
  if (ascii_ieq(name, "symbol") || ascii_ieq(name, "symbol (pcl6)")) return &kSymbol;
  if (ascii_ieq(name, "wingdings")) return &kWingdings;
  if (ascii_ieq(name, "wingdings 2")) return &kWingdings2;
  if (ascii_ieq(name, "wingdings 3")) return &kWingdings3;
  if (ascii_ieq(name, "webdings")) return &kWebdings;
  return nullptr;
}

const SymbolTable* font_list_has_symbol_font(std::string_view list) {
  if (list.find(';') == std::string_view::npos) return font_is_symbol(list);
  while (true) {
    std::size_t j = list.find(';');
    std::string_view piece = trim(list.substr(0, j));
    if (!piece.empty())
      if (const SymbolTable* t = font_is_symbol(piece)) return t;
    if (j == std::string_view::npos) return nullptr;
    list.remove_prefix(j + 1);
  }
}

char32_t map_symbol_char(const SymbolTable& table, char32_t c) {
  uint32_t index;
  if (c >= 0xF020 && c <= 0xF0FF)
    index = c - 0xF020;
  else if (c >= 0x20 && c <= 0xFF && c != 0xAD)
    index = c - 0x20;
  else
    return c;
  uint32_t e = table.entries[index];
  if (e == 0 || e > 0x10FFFF || (e >= 0xD800 && e <= 0xDFFF)) return c;
  return e;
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
