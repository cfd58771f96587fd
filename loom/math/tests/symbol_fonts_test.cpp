// Symbol-font tables: the names, the rows every reader relies on, and the round trip between
// codes and characters.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "loom/math/symbol_fonts.hpp"

namespace {
using namespace loom::math;

const SymbolTable& table(std::string_view name) { return *symbol_font_by_name(name); }

TEST(MathSymbolFonts, Names) {
  for (const char* s : {"Symbol", "symbol (pcl6)", " WINGDINGS ", "Wingdings 2", "wingdings 3", "Webdings",
                        "\u00A0Symbol\u3000"})
    EXPECT_NE(symbol_font_by_name(s), nullptr) << s;
  for (const char* s : {"Symbolic", "Wingdings2", "Wingdings  2", "Symbol MT", "", "Webding"})
    EXPECT_EQ(symbol_font_by_name(s), nullptr) << s;
  EXPECT_EQ(symbol_font_table("Times New Roman;Symbol"), &table("symbol"));
  EXPECT_EQ(symbol_font_table("Arial; Wingdings 3; Symbol"), &table("Wingdings 3"));
  EXPECT_EQ(symbol_font_table("Arial;"), nullptr);
  EXPECT_EQ(symbol_font_table(";; Webdings"), &table("webdings"));
  EXPECT_EQ(symbol_font_table("  Wingdings "), &table("wingdings"));
}

TEST(MathSymbolFonts, Characters) {
  EXPECT_EQ(symbol_text_to_unicode("Symbol", "abc"), "αβχ");
  EXPECT_EQ(symbol_char_to_unicode("Symbol", 0xF061), U'α');
  EXPECT_FALSE(symbol_char_to_unicode("Symbol", 0xAD));   // the soft hyphen stays
  EXPECT_FALSE(symbol_char_to_unicode("Symbol", 0x60));   // entry 0
  EXPECT_FALSE(symbol_char_to_unicode("Symbol", 0x161));
  EXPECT_FALSE(symbol_char_to_unicode("Symbol", 0xF100));
  EXPECT_FALSE(symbol_char_to_unicode("Symbol", 0x20AC));
  EXPECT_FALSE(symbol_char_to_unicode("Arial", 0x61));
  EXPECT_EQ(symbol_text_to_unicode("Arial", "abc"), "abc");
  EXPECT_EQ(symbol_text_to_unicode("Wingdings", "\xC3\xBC\xC3\xBF"), "✓\u00FF");  // 0xFC, 0xFF
  EXPECT_EQ(symbol_text_to_unicode("Symbol", "a\u00AD\u4E00"), "α\u00AD\u4E00");
}

// Rows the system relies on; each is checked at its code and at its private-use form.
struct Row {
  const char* font;
  char32_t code, cp;
};
constexpr Row kRows[] = {
    {"Symbol", 0x20, 0x20},        {"Symbol", 0x22, 0x2200},      {"Symbol", 0x40, 0x2245},
    {"Symbol", 0x41, 0x0391},      {"Symbol", 0x5A, 0x0396},      {"Symbol", 0x61, 0x03B1},
    {"Symbol", 0x7A, 0x03B6},      {"Symbol", 0x7E, 0x223C},      {"Symbol", 0xA0, 0x20AC},
    {"Symbol", 0xBF, 0x21B5},      {"Symbol", 0xD5, 0x220F},      {"Symbol", 0xE0, 0x25CA},
    {"Symbol", 0xE5, 0x2211},      {"Symbol", 0xF1, 0x232A},      {"Symbol", 0xF2, 0x222B},
    {"Symbol", 0xF5, 0x2321},      {"Wingdings", 0x20, 0x20},     {"Wingdings", 0x21, 0x1F589},
    {"Wingdings", 0x4A, 0x263A},   {"Wingdings", 0x4C, 0x2639},   {"Wingdings", 0x5E, 0x2648},
    {"Wingdings", 0x69, 0x2653},   {"Wingdings", 0x6C, 0x26AB},   {"Wingdings", 0x6E, 0x25FC},
    {"Wingdings", 0x81, 0x2780},   {"Wingdings", 0x8A, 0x2789},   {"Wingdings", 0x8C, 0x278A},
    {"Wingdings", 0x95, 0x2793},   {"Wingdings", 0x9F, 0x2022},   {"Wingdings", 0xA7, 0x25AA},
    {"Wingdings", 0xA8, 0x1F78E},  {"Wingdings", 0xD8, 0x2B9A},   {"Wingdings", 0xEF, 0x21E6},
    {"Wingdings", 0xFB, 0x1F5F6},  {"Wingdings", 0xFC, 0x2713},   {"Wingdings", 0xFD, 0x1F5F7},
    {"Wingdings", 0xFE, 0x1F5F9},  {"Wingdings 2", 0x20, 0x20},   {"Wingdings 2", 0x21, 0x1F58A},
    {"Wingdings 2", 0x52, 0x2611}, {"Wingdings 2", 0x54, 0x2612}, {"Wingdings 2", 0x69, 0x24EA},
    {"Wingdings 2", 0x6A, 0x2460}, {"Wingdings 2", 0x73, 0x2469}, {"Wingdings 2", 0x74, 0x24FF},
    {"Wingdings 2", 0x75, 0x2776}, {"Wingdings 2", 0x7E, 0x277F}, {"Wingdings 2", 0xA2, 0x25A0},
    {"Wingdings 2", 0xA3, 0x25A1}, {"Wingdings 2", 0xF9, 0x2042}, {"Wingdings 3", 0x20, 0x20},
    {"Wingdings 3", 0x21, 0x2B60}, {"Wingdings 3", 0x70, 0x25B2}, {"Wingdings 3", 0x71, 0x25BC},
    {"Wingdings 3", 0x72, 0x25B3}, {"Wingdings 3", 0x73, 0x25BD}, {"Wingdings 3", 0x74, 0x25C0},
    {"Wingdings 3", 0x75, 0x25B6}, {"Wingdings 3", 0x76, 0x25C1}, {"Wingdings 3", 0x77, 0x25B7},
    {"Wingdings 3", 0xF0, 0x1F897}, {"Webdings", 0x20, 0x20},     {"Webdings", 0x21, 0x1F577},
    {"Webdings", 0x61, 0x2714},    {"Webdings", 0x73, 0x2753},    {"Webdings", 0xE9, 0x267F},
    {"Webdings", 0xFF, 0x1F54A},
    // The shape families of Wingdings 2, light to heavy, and its last stars.
    {"Wingdings 2", 0x9F, 0x1F78C}, {"Wingdings 2", 0xA0, 0x25AA},  {"Wingdings 2", 0xA1, 0x25FC},
    {"Wingdings 2", 0xA4, 0x1F791}, {"Wingdings 2", 0xA8, 0x25A3},  {"Wingdings 2", 0xAA, 0x1F796},
    {"Wingdings 2", 0xAB, 0x1F797}, {"Wingdings 2", 0xB3, 0x1F79C}, {"Wingdings 2", 0xB8, 0x25CA},
    {"Wingdings 2", 0xBE, 0x2BC0},  {"Wingdings 2", 0xC5, 0x2BC4},  {"Wingdings 2", 0xC6, 0x1F7A1},
    {"Wingdings 2", 0xCD, 0x1F7A8}, {"Wingdings 2", 0xE4, 0x1F7BF}, {"Wingdings 2", 0xE5, 0x1F7C0},
    {"Wingdings 2", 0xF0, 0x2739},  {"Wingdings 2", 0xF8, 0x203B},
    // Wingdings 3: arrows left, right, up, down where Unicode runs left, up, right, down; the
    // keyboard symbols; the barbed arrows with their diagonals.
    {"Wingdings 3", 0x29, 0x2B70},  {"Wingdings 3", 0x2A, 0x2B72},  {"Wingdings 3", 0x2B, 0x2B71},
    {"Wingdings 3", 0x37, 0x2B4D},  {"Wingdings 3", 0x40, 0x2B90},  {"Wingdings 3", 0x52, 0x238B},
    {"Wingdings 3", 0x58, 0x21EA},  {"Wingdings 3", 0x5A, 0x1F8A0}, {"Wingdings 3", 0x65, 0x1F8AB},
    {"Wingdings 3", 0x78, 0x25E3},  {"Wingdings 3", 0x7E, 0x1F781}, {"Wingdings 3", 0x80, 0x1F783},
    {"Wingdings 3", 0x81, 0x2BC5},  {"Wingdings 3", 0x89, 0x1F810}, {"Wingdings 3", 0x8A, 0x1F812},
    {"Wingdings 3", 0xA4, 0x1F80B}, {"Wingdings 3", 0xA5, 0x1F820}, {"Wingdings 3", 0xAB, 0x1F82C},
    {"Wingdings 3", 0xB3, 0x1F834}, {"Wingdings 3", 0xB7, 0x1F839}, {"Wingdings 3", 0xBC, 0x1F89B},
    {"Wingdings 3", 0xBD, 0x1F83C}, {"Wingdings 3", 0xC9, 0x2BA8},
    {"Wingdings 3", 0xD1, 0x1F860}, {"Wingdings 3", 0xD7, 0x1F867}, {"Wingdings 3", 0xD8, 0x1F866},
    {"Wingdings 3", 0xE8, 0x1F886},
};

TEST(MathSymbolFonts, KnownRows) {
  for (const Row& r : kRows) {
    EXPECT_EQ(symbol_char_to_unicode(r.font, r.code), r.cp) << r.font << " " << std::hex << uint32_t(r.code);
    EXPECT_EQ(symbol_char_to_unicode(r.font, 0xF000 + r.code), r.cp) << r.font << " " << std::hex << uint32_t(r.code);
  }
}

// Codes every table leaves alone.
TEST(MathSymbolFonts, UntranslatedCodes) {
  struct Range {
    const char* font;
    char32_t from, to;
  };
  constexpr Range kZero[] = {{"Symbol", 0x7F, 0x9F},     {"Symbol", 0xE6, 0xF0},      {"Symbol", 0xF6, 0xFF},
                             {"Wingdings", 0x7F, 0x7F},  {"Wingdings", 0xFF, 0xFF},   {"Wingdings 2", 0x7F, 0x7F},
                             {"Wingdings 2", 0xFA, 0xFF}, {"Wingdings 3", 0x7F, 0x7F}, {"Wingdings 3", 0xF1, 0xFF},
                             {"Webdings", 0x7F, 0x7F}};
  for (const Range& r : kZero)
    for (char32_t c = r.from; c <= r.to; ++c) EXPECT_FALSE(symbol_char_to_unicode(r.font, c)) << r.font << " " << std::hex << uint32_t(c);
}

// The dingbat tables are whole: every code from 0x21 to the last glyph has a character, except 0x7F
// and the few glyphs whose Unicode counterpart is not certain.
TEST(MathSymbolFonts, DingbatTablesComplete) {
  struct Font {
    const char* name;
    char32_t last;
    std::set<char32_t> open;
  };
  std::set<char32_t> w3_open;
  for (char32_t c = 0xAC; c <= 0xB2; ++c) w3_open.insert(c);
  const Font kFonts[] = {{"Wingdings", 0xFE, {}},
                         {"Wingdings 2", 0xF9, {}},
                         {"Wingdings 3", 0xF0, w3_open},
                         {"Webdings", 0xFF, {0x7C}}};
  for (const Font& f : kFonts)
    for (char32_t c = 0x21; c <= f.last; ++c) {
      bool expected = c != 0x7F && !f.open.contains(c);
      // The table itself, not the lookup: the lookup leaves 0xAD, the soft hyphen, alone.
      EXPECT_EQ(table(f.name).entries[c - 0x20] != 0, expected) << f.name << " " << std::hex << uint32_t(c);
    }
}

// Every entry is a scalar value outside the private-use range the fonts are addressed through,
// and a character maps back to one code: the dingbat tables picture each character once, except
// the two small squares of Wingdings (0xA0 and 0xA7) that Unicode does not tell apart.
TEST(MathSymbolFonts, RoundTrip) {
  for (const char* font : {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "Webdings"}) {
    const SymbolTable& t = table(font);
    std::map<char32_t, std::set<char32_t>> codes_of;
    for (char32_t code = 0x20; code <= 0xFF; ++code) {
      std::optional<char32_t> cp = symbol_code_to_unicode(t, code);
      if (!cp) continue;
      EXPECT_FALSE(*cp >= 0xE000 && *cp <= 0xF8FF) << font << " " << std::hex << uint32_t(code);
      EXPECT_FALSE(*cp >= 0xD800 && *cp <= 0xDFFF) << font << " " << std::hex << uint32_t(code);
      EXPECT_LE(*cp, 0x1FAFFu) << font << " " << std::hex << uint32_t(code);
      codes_of[*cp].insert(code);
    }
    for (const auto& [cp, codes] : codes_of) {
      if (std::string_view(font) == "Wingdings" && cp == 0x25AA) {
        EXPECT_EQ(codes, (std::set<char32_t>{0xA0, 0xA7}));
        continue;
      }
      EXPECT_EQ(codes.size(), 1u) << font << " U+" << std::hex << uint32_t(cp);
    }
  }
}

}  // namespace
