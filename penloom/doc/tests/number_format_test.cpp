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
      {F::Bullet, 5, ""}, {F::None, 5, ""}, {F::Decimal, 0, "0"}, {F::Decimal, 4294967295u, "4294967295"},
      {F::UpperRoman, 0, ""}, {F::UpperRoman, 4, "IV"}, {F::UpperRoman, 1994, "MCMXCIV"},
      {F::UpperRoman, 60000, std::string(50, 'M')}, {F::LowerLetter, 26, "z"}, {F::LowerLetter, 27, "aa"},
      {F::LowerLetter, 53, "aaa"}, {F::LowerLetter, 1000, std::string(30, 'z')}, {F::UpperLetter, 28, "BB"},
      {F::Ordinal, 1, "1st"}, {F::Ordinal, 11, "11th"}, {F::Ordinal, 12, "12th"}, {F::Ordinal, 13, "13th"},
      {F::Ordinal, 21, "21st"}, {F::Ordinal, 102, "102nd"}, {F::Ordinal, 111, "111th"}, {F::Ordinal, 0, "0th"},
      {F::CardinalText, 0, "Zero"}, {F::CardinalText, 21, "Twenty-One"}, {F::CardinalText, 100, "One Hundred"},
      {F::CardinalText, 1001, "One Thousand One"},
      {F::CardinalText, 4294967295u,
       "Four Billion Two Hundred Ninety-Four Million Nine Hundred Sixty-Seven Thousand Two Hundred Ninety-Five"},
      {F::OrdinalText, 1, "First"}, {F::OrdinalText, 12, "Twelfth"}, {F::OrdinalText, 20, "Twentieth"},
      {F::OrdinalText, 21, "Twenty-First"}, {F::OrdinalText, 101, "One Hundred First"},
      {F::OrdinalText, 1000000, "One Millionth"}, {F::OrdinalText, 0, "Zeroth"},
      {F::DecimalZero, 7, "07"}, {F::DecimalZero, 123, "123"}, {F::Hex, 255, "FF"}, {F::NumberInDash, 5, "- 5 -"},
      {F::Chicago, 4, "\xC2\xA7"}, {F::Chicago, 5, "**"}, {F::Chicago, 41, std::string(10, '*')},
      {F::JapaneseCounting, 10, "十"}, {F::JapaneseCounting, 11, "十一"}, {F::JapaneseCounting, 1000, "千"},
      {F::JapaneseCounting, 1010, "千十"}, {F::JapaneseCounting, 10000, "一万"},
      {F::JapaneseCounting, 20000000, "二千万"}, {F::JapaneseCounting, 0, "〇"},
      {F::ChineseCountingThousand, 10, "十"}, {F::ChineseCountingThousand, 110, "一百一十"},
      {F::ChineseCountingThousand, 1010, "一千零一十"}, {F::ChineseCountingThousand, 100010, "十万零一十"},
      {F::ChineseCountingThousand, 0, "零"}, {F::IdeographLegalTraditional, 10, "壹拾"},
      {F::IdeographLegalTraditional, 101, "壹佰零壹"}, {F::ChineseCounting, 99, "九十九"},
      {F::ChineseCounting, 100, "一〇〇"}, {F::JapaneseDigitalTenThousand, 12345, "一万二三四五"},
      {F::JapaneseDigitalTenThousand, 10000, "一万〇〇〇〇"}, {F::JapaneseDigitalTenThousand, 0, "〇"},
      {F::Aiueo, 46, "ﾝ"}, {F::Aiueo, 47, "47"}, {F::Iroha, 47, "ｽ"}, {F::Iroha, 48, "48"}, {F::Ganada, 15, "15"},
      {F::DecimalEnclosedCircle, 20, "⑳"}, {F::DecimalEnclosedCircle, 21, "21"},
      {F::DecimalEnclosedCircleChinese, 11, "11"}, {F::IdeographZodiacTraditional, 1, "甲子"},
      {F::IdeographZodiacTraditional, 60, "癸亥"}, {F::IdeographZodiacTraditional, 61, "61"},
      {F::KoreanLegal, 99, "아흔아홉"}, {F::KoreanLegal, 100, "100"}, {F::RussianUpper, 30, "АА"},
      {F::ArabicAlpha, 29, "أأ"}, {F::IdeographDigital, 10, "一〇"}, {F::DecimalFullWidth, 0, "０"},
      {F::ThaiNumbers, 0, "๐"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_list_number(c.f, c.n), c.want) << enum_name(c.f) << " " << c.n;
}

TEST(DocNumberFormat, Names) {
  EXPECT_EQ(num_format_from_name("upperRoman"), NumFormat::UpperRoman);
  for (const char* s : {"UpperRoman", "", "roman"}) EXPECT_EQ(num_format_from_name(s), NumFormat::Decimal);
  EXPECT_EQ(num_format_name(NumFormat::DollarText), "dollarText");
  EXPECT_EQ(loom::enum_names<NumFormat>().size(), 62u);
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
