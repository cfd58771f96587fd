#include <gtest/gtest.h>

#include "penloom/doc/number_format.hpp"

namespace penloom::doc {
namespace {

TEST(DocNumeralSystems, EastAsianListNumbers) {
  using F = NumFormat;
  struct Case {
    F format;
    uint32_t n;
    const char* text;
  };
  const Case cases[] = {
      {F::JapaneseCounting, 0, "〇"},
      {F::JapaneseCounting, 1000, "千"},
      {F::JapaneseCounting, 111, "百十一"},
      {F::JapaneseCounting, 101, "百一"},
      {F::JapaneseCounting, 10000, "一万"},
      {F::KoreanCounting, 10000, "일만"},
      {F::ChineseCountingThousand, 11, "十一"},
      {F::ChineseCountingThousand, 111, "一百一十一"},
      {F::ChineseCountingThousand, 101, "一百零一"},
      {F::ChineseCountingThousand, 1001, "一千零一"},
      {F::ChineseCountingThousand, 10001, "一万零一"},
      {F::ChineseCountingThousand, 100000, "十万"},
      {F::ChineseCountingThousand, 100000001, "一亿零一"},
      {F::ChineseCountingThousand, 100, "一百"},
      {F::ChineseCountingThousand, 4294967295u, "四十二亿九千四百九十六万七千二百九十五"},
      {F::ChineseCounting, 100, "一〇〇"},
      {F::ChineseCounting, 21, "二十一"},
      {F::TaiwaneseCounting, 10, "十"},
      {F::TaiwaneseCounting, 120, "一二〇"},
      {F::TaiwaneseCountingThousand, 110, "一百一十"},
      {F::IdeographLegalTraditional, 10, "壹拾"},
      {F::ChineseLegalSimplified, 105, "壹佰零伍"},
      {F::JapaneseLegal, 11, "壱拾壱"},
      {F::IdeographDigital, 2024, "二〇二四"},
      {F::TaiwaneseDigital, 0, "〇"},
      {F::KoreanDigital, 2024, "이영이사"},
      {F::KoreanDigital2, 15, "一五"},
      {F::KoreanLegal, 10, "열"},
      {F::KoreanLegal, 11, "열하나"},
      {F::KoreanLegal, 21, "스물하나"},
      {F::KoreanLegal, 3, "셋"},
      {F::KoreanLegal, 99, "아흔아홉"},
      {F::KoreanLegal, 100, "100"},
      {F::KoreanLegal, 0, "0"},
      {F::DecimalFullWidth, 305, "３０５"},
      {F::DecimalFullWidth2, 7, "７"},
      {F::JapaneseDigitalTenThousand, 12345, "一万二三四五"},
      {F::JapaneseDigitalTenThousand, 10005, "一万〇〇〇五"},
      {F::JapaneseDigitalTenThousand, 100000001, "一億〇〇〇〇万〇〇〇一"},
      {F::JapaneseDigitalTenThousand, 0, "〇"},
      {F::IdeographZodiacTraditional, 1, "甲子"},
      {F::IdeographZodiacTraditional, 2, "乙丑"},
      {F::IdeographZodiacTraditional, 11, "甲戌"},
      {F::IdeographZodiacTraditional, 60, "癸亥"},
      {F::IdeographZodiacTraditional, 61, "61"},
      {F::Aiueo, 1, "ｱ"},
      {F::Aiueo, 46, "ﾝ"},
      {F::Aiueo, 47, "47"},
      {F::Aiueo, 0, "0"},
      {F::Iroha, 47, "ｽ"},
      {F::Iroha, 48, "48"},
      {F::Iroha, 25, "ヰ"},
      {F::AiueoFullWidth, 2, "イ"},
      {F::IrohaFullWidth, 3, "ハ"},
      {F::Ganada, 14, "하"},
      {F::Ganada, 15, "15"},
      {F::Chosung, 1, "ㄱ"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_list_number(c.format, c.n), c.text) << num_format_name(c.format) << " " << c.n;
}

}  // namespace
}  // namespace penloom::doc
