// Number styles and symbol fonts.

#include <gtest/gtest.h>

#include "penloom/doc/number_format.hpp"
#include "penloom/doc/symbol_fonts.hpp"

namespace penloom::doc {
namespace {

TEST(DocNumberFormat, Table) {
  using F = NumFormat;
  struct Case {
    F f;
    uint32_t n;
    std::string want;
  };
  Case cases[] = {
      {F::bullet, 5, ""}, {F::none, 5, ""}, {F::decimal, 0, "0"}, {F::decimal, 4294967295u, "4294967295"},
      {F::upperRoman, 0, ""}, {F::upperRoman, 4, "IV"}, {F::upperRoman, 1994, "MCMXCIV"},
      {F::upperRoman, 60000, std::string(50, 'M')}, {F::lowerLetter, 26, "z"}, {F::lowerLetter, 27, "aa"},
      {F::lowerLetter, 53, "aaa"}, {F::lowerLetter, 1000, std::string(30, 'z')}, {F::upperLetter, 28, "BB"},
      {F::ordinal, 1, "1st"}, {F::ordinal, 11, "11th"}, {F::ordinal, 12, "12th"}, {F::ordinal, 13, "13th"},
      {F::ordinal, 21, "21st"}, {F::ordinal, 102, "102nd"}, {F::ordinal, 111, "111th"}, {F::ordinal, 0, "0th"},
      {F::cardinalText, 0, "Zero"}, {F::cardinalText, 21, "Twenty-One"}, {F::cardinalText, 100, "One Hundred"},
      {F::cardinalText, 1001, "One Thousand One"},
      {F::cardinalText, 4294967295u,
       "Four Billion Two Hundred Ninety-Four Million Nine Hundred Sixty-Seven Thousand Two Hundred Ninety-Five"},
      {F::ordinalText, 1, "First"}, {F::ordinalText, 12, "Twelfth"}, {F::ordinalText, 20, "Twentieth"},
      {F::ordinalText, 21, "Twenty-First"}, {F::ordinalText, 101, "One Hundred First"},
      {F::ordinalText, 1000000, "One Millionth"}, {F::ordinalText, 0, "Zeroth"},
      {F::decimalZero, 7, "07"}, {F::decimalZero, 123, "123"}, {F::hex, 255, "FF"}, {F::numberInDash, 5, "- 5 -"},
      {F::chicago, 4, "\xC2\xA7"}, {F::chicago, 5, "**"}, {F::chicago, 41, std::string(10, '*')},
      {F::japaneseCounting, 10, "十"}, {F::japaneseCounting, 11, "十一"}, {F::japaneseCounting, 1000, "千"},
      {F::japaneseCounting, 1010, "千十"}, {F::japaneseCounting, 10000, "一万"},
      {F::japaneseCounting, 20000000, "二千万"}, {F::japaneseCounting, 0, "〇"},
      {F::chineseCountingThousand, 10, "十"}, {F::chineseCountingThousand, 110, "一百一十"},
      {F::chineseCountingThousand, 1010, "一千零一十"}, {F::chineseCountingThousand, 100010, "十万零一十"},
      {F::chineseCountingThousand, 0, "零"}, {F::ideographLegalTraditional, 10, "壹拾"},
      {F::ideographLegalTraditional, 101, "壹佰零壹"}, {F::chineseCounting, 99, "九十九"},
      {F::chineseCounting, 100, "一〇〇"}, {F::japaneseDigitalTenThousand, 12345, "一万二三四五"},
      {F::japaneseDigitalTenThousand, 10000, "一万〇〇〇〇"}, {F::japaneseDigitalTenThousand, 0, "〇"},
      {F::aiueo, 46, "ﾝ"}, {F::aiueo, 47, "47"}, {F::iroha, 47, "ｽ"}, {F::iroha, 48, "48"}, {F::ganada, 15, "15"},
      {F::decimalEnclosedCircle, 20, "⑳"}, {F::decimalEnclosedCircle, 21, "21"},
      {F::decimalEnclosedCircleChinese, 11, "11"}, {F::ideographZodiacTraditional, 1, "甲子"},
      {F::ideographZodiacTraditional, 60, "癸亥"}, {F::ideographZodiacTraditional, 61, "61"},
      {F::koreanLegal, 99, "아흔아홉"}, {F::koreanLegal, 100, "100"}, {F::russianUpper, 30, "АА"},
      {F::arabicAlpha, 29, "أأ"}, {F::ideographDigital, 10, "一〇"}, {F::decimalFullWidth, 0, "０"},
      {F::thaiNumbers, 0, "๐"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_list_number(c.f, c.n), c.want) << enum_name(c.f) << " " << c.n;
}

TEST(DocNumberFormat, Names) {
  EXPECT_EQ(num_format_from_name("upperRoman"), NumFormat::upperRoman);
  for (const char* s : {"UpperRoman", "", "roman"}) EXPECT_EQ(num_format_from_name(s), NumFormat::decimal);
  EXPECT_EQ(num_format_name(NumFormat::dollarText), "dollarText");
  EXPECT_EQ(enum_names<NumFormat>().size(), 62u);
}

TEST(DocSymbolFonts, Names) {
  for (const char* s : {"Wingdings", " WINGDINGS ", "Symbol (PCL6)"}) EXPECT_TRUE(font_is_symbol(s)) << s;
  for (const char* s : {"Wingdings2", "Wingdings  2", "Symbol MT", ""}) EXPECT_FALSE(font_is_symbol(s)) << s;
  EXPECT_EQ(font_list_has_symbol_font("Arial; Wingdings 3; Symbol"), font_is_symbol("wingdings 3"));
  EXPECT_FALSE(font_list_has_symbol_font("Arial;"));
  EXPECT_EQ(font_list_has_symbol_font("  Symbol "), font_is_symbol("symbol"));
}

TEST(DocSymbolFonts, Characters) {
  const SymbolTable& sym = *font_is_symbol("Symbol");
  const SymbolTable& wing = *font_is_symbol("Wingdings");
  EXPECT_EQ(map_symbol_char(sym, U'a'), U'\u03B1');
  EXPECT_EQ(map_symbol_char(sym, 0xF061), U'\u03B1');
  EXPECT_EQ(map_symbol_char(sym, 0xAD), 0xADu);
  EXPECT_EQ(map_symbol_char(sym, U'`'), U'`');
  EXPECT_EQ(map_symbol_char(sym, 0xA0), U'\u20AC');
  EXPECT_EQ(map_symbol_char(wing, 0xF0FC), U'\u2713');
  EXPECT_EQ(map_symbol_char(wing, U'J'), U'\u263A');
  EXPECT_EQ(map_symbol_char(sym, 0x20AC), 0x20ACu);
  EXPECT_EQ(map_symbol_char(sym, 0xF100), 0xF100u);
  EXPECT_EQ(map_symbol_text("Arial", "abc"), "abc");
}

}  // namespace
}  // namespace penloom::doc
