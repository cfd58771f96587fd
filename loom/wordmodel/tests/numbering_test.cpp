#include <gtest/gtest.h>

#include "loom/wordmodel/debug_text.hpp"
#include "loom/wordmodel/numbering.hpp"

namespace wm = loom::wordmodel;
using F = wm::NumFormat;

namespace {

struct TextCase {
  F format;
  uint32_t value;
  std::string want;
};

// The number text of every format over zero, small, boundary and out-of-range values.
TEST(WordmodelNumberText, TableOfFormatsAndValues) {
  const TextCase cases[] = {
      {F::Decimal, 0, "0"}, {F::Decimal, 4294967295u, "4294967295"}, {F::Hex, 255, "255"},
      {F::DecimalHalfWidth, 7, "7"}, {F::Hebrew1, 12, "12"}, {F::ThaiLetters, 3, "3"}, {F::BahtText, 9, "9"},
      {F::Bullet, 5, ""}, {F::None, 5, ""},
      {F::DecimalZero, 0, "00"}, {F::DecimalZero, 7, "07"}, {F::DecimalZero, 10, "10"}, {F::DecimalZero, 123, "123"},
      {F::NumberInDash, 4, "- 4 -"},
      {F::Ordinal, 0, "0th"}, {F::Ordinal, 1, "1st"}, {F::Ordinal, 2, "2nd"}, {F::Ordinal, 3, "3rd"},
      {F::Ordinal, 11, "11th"}, {F::Ordinal, 21, "21st"}, {F::Ordinal, 112, "112th"},
      {F::LowerRoman, 0, ""}, {F::LowerRoman, 4, "iv"}, {F::LowerRoman, 1994, "mcmxciv"}, {F::UpperRoman, 3, "III"},
      {F::UpperRoman, 4294967295u, std::string(50, 'M')},
      {F::LowerLetter, 0, ""}, {F::LowerLetter, 1, "a"}, {F::LowerLetter, 26, "z"}, {F::LowerLetter, 27, "aa"},
      {F::LowerLetter, 52, "zz"}, {F::LowerLetter, 53, "aaa"}, {F::UpperLetter, 27, "AA"},
      {F::UpperLetter, 4294967295u, std::string(30, 'Z')},
      {F::RussianLower, 1, "а"}, {F::RussianLower, 30, "аа"}, {F::RussianUpper, 29, "Я"}, {F::RussianLower, 0, ""},
      {F::ArabicAlpha, 2, "ب"}, {F::ArabicAbjad, 3, "ج"}, {F::ArabicAlpha, 29, "أأ"}, {F::ArabicAbjad, 0, ""},
      {F::Chicago, 0, ""}, {F::Chicago, 1, "*"}, {F::Chicago, 4, "§"}, {F::Chicago, 5, "**"},
      {F::Chicago, 36, "§§§§§§§§§"}, {F::Chicago, 37, "**********"},
      {F::CardinalText, 0, "Zero"}, {F::CardinalText, 21, "Twenty-One"}, {F::CardinalText, 1001, "One Thousand One"},
      {F::CardinalText, 4294967295u, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine"},
      {F::OrdinalText, 0, "Zeroth"}, {F::OrdinalText, 1, "First"}, {F::OrdinalText, 12, "Twelfth"},
      {F::OrdinalText, 20, "Twentieth"}, {F::OrdinalText, 21, "Twenty-First"}, {F::OrdinalText, 100, "One Hundredth"},
      {F::OrdinalText, 1000, "One Thousandth"},
      {F::ThaiNumbers, 109, "๑๐๙"}, {F::DecimalFullWidth, 42, "４２"}, {F::DecimalFullWidth2, 0, "０"},
      {F::IdeographDigital, 105, "一〇五"}, {F::TaiwaneseDigital, 20, "二〇"}, {F::KoreanDigital, 30, "삼영"},
      {F::JapaneseCounting, 0, "〇"}, {F::JapaneseCounting, 10, "十"}, {F::JapaneseCounting, 11, "十一"},
      {F::JapaneseCounting, 111, "百十一"}, {F::JapaneseCounting, 1000, "千"}, {F::JapaneseCounting, 10000, "一万"},
      {F::JapaneseCounting, 10001, "一万一"}, {F::JapaneseCounting, 4294967295u, "四十二億九千四百九十六万七千二百九十五"},
      {F::ChineseCountingThousand, 10, "十"}, {F::ChineseCountingThousand, 110, "一百一十"},
      {F::ChineseCountingThousand, 1001, "一千零一"}, {F::ChineseCountingThousand, 100010, "十万零一十"},
      {F::ChineseLegalSimplified, 10, "壹拾"}, {F::KoreanCounting, 0, "〇"}, {F::KoreanCounting, 11, "십일"},
      {F::ChineseCounting, 0, "零"}, {F::ChineseCounting, 21, "二十一"}, {F::ChineseCounting, 100, "一〇〇"},
      {F::TaiwaneseCounting, 15, "十五"}, {F::TaiwaneseCounting, 250, "二五〇"},
      {F::JapaneseLegal, 21, "弐拾壱"}, {F::IdeographLegalTraditional, 101, "壹佰零壹"},
      {F::JapaneseDigitalTenThousand, 0, "〇"}, {F::JapaneseDigitalTenThousand, 5, "五"},
      {F::JapaneseDigitalTenThousand, 12345, "一万二三四五"}, {F::JapaneseDigitalTenThousand, 10000, "一万〇〇〇〇"},
      {F::JapaneseDigitalTenThousand, 100000000, "一億〇〇〇〇万〇〇〇〇"},
      {F::Aiueo, 0, "0"}, {F::Aiueo, 1, "ｱ"}, {F::Aiueo, 46, "ﾝ"}, {F::Aiueo, 47, "47"}, {F::Iroha, 47, "ｽ"},
      {F::Iroha, 48, "48"}, {F::AiueoFullWidth, 2, "イ"}, {F::IrohaFullWidth, 1, "イ"}, {F::Ganada, 14, "하"},
      {F::Chosung, 1, "ㄱ"}, {F::Ganada, 15, "15"},
      {F::IdeographTraditional, 1, "甲"}, {F::IdeographZodiac, 12, "亥"}, {F::IdeographTraditional, 11, "11"},
      {F::IdeographZodiacTraditional, 1, "甲子"}, {F::IdeographZodiacTraditional, 11, "甲戌"},
      {F::IdeographZodiacTraditional, 60, "癸亥"}, {F::IdeographZodiacTraditional, 61, "61"},
      {F::IdeographZodiacTraditional, 0, "0"},
      {F::DecimalEnclosedCircle, 1, "①"}, {F::DecimalEnclosedCircle, 20, "⑳"}, {F::DecimalEnclosedCircle, 21, "21"},
      {F::DecimalEnclosedCircle, 0, "0"}, {F::DecimalEnclosedFullstop, 1, "⒈"}, {F::DecimalEnclosedParen, 2, "⑵"},
      {F::DecimalEnclosedCircleChinese, 11, "11"}, {F::IdeographEnclosedCircle, 1, "㊀"},
      {F::KoreanLegal, 1, "하나"}, {F::KoreanLegal, 10, "열"}, {F::KoreanLegal, 11, "열하나"},
      {F::KoreanLegal, 99, "아흔아홉"}, {F::KoreanLegal, 100, "100"}, {F::KoreanLegal, 0, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wm::wordmodel_num_format_text(c.format, c.value), c.want)
        << wm::wordmodel_num_format_name(c.format) << " " << c.value;
}

TEST(WordmodelNumberText, FormatNamesLookUpExactly) {
  for (uint8_t v = 0; v < 62; ++v) {
    auto f = static_cast<F>(v);
    EXPECT_EQ(wm::wordmodel_num_format_from_name(wm::wordmodel_num_format_name(f)), f);
  }
  EXPECT_EQ(wm::wordmodel_num_format_from_name("upperRoman"), F::UpperRoman);
  for (const char* bad : {"UpperRoman", "", "custom", "decimal "})
    EXPECT_EQ(wm::wordmodel_num_format_from_name(bad), F::Decimal) << bad;
}

TEST(WordmodelListLevels, DefaultsAndBullets) {
  wm::Level d = wm::numbering_level_default();
  EXPECT_EQ(d.text, "%1.");
  EXPECT_EQ(d.indent, 36);
  EXPECT_EQ(d.hanging, 18);
  EXPECT_TRUE(d.restart);
  EXPECT_FALSE(d.legal);
  wm::Level b = wm::wordmodel_bullet_level(0, 0x2022);
  EXPECT_EQ(b.text, "•");
  EXPECT_EQ(b.format, F::Bullet);
  EXPECT_EQ(*b.runProps.font, "Arial");
  EXPECT_EQ(wm::wordmodel_bullet_level(8, 0x2022).indent, 324);
  EXPECT_FALSE(wm::wordmodel_bullet_level(0, U'-').runProps.font);
  EXPECT_FALSE(wm::wordmodel_bullet_level(0, 0x2013).runProps.font);
  EXPECT_EQ(*wm::wordmodel_bullet_level(0, 0x2713).runProps.font, "Segoe UI Symbol");
}

TEST(WordmodelListLevels, BuiltFromListKinds) {
  using K = wm::ListKind;
  std::vector<wm::Level> out;
  wm::wordmodel_build_list_levels({K::Numbered}, 2, 2, out);
  EXPECT_TRUE(out.empty());
  wm::wordmodel_build_list_levels({K::Numbered}, 0, 4, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].text, "%2.");
  EXPECT_EQ(out[1].format, F::LowerLetter);
  EXPECT_EQ(out[2].indent, 108);
  EXPECT_EQ(out[3].format, F::Decimal);
  out.clear();
  wm::wordmodel_build_list_levels({K::CustomBullet, U'-'}, 0, 4, out);
  EXPECT_EQ(out[0].text, "-");
  EXPECT_FALSE(out[0].runProps.font);
  EXPECT_EQ(out[1].text, "○");
  EXPECT_EQ(*out[1].runProps.font, "Arial");
  EXPECT_EQ(out[2].text, "▪");
  EXPECT_EQ(out[3].text, "•");
  out.clear();
  wm::wordmodel_build_list_levels({K::Outline}, 8, 9, out);
  EXPECT_EQ(out[0].text, "%9.");
  EXPECT_EQ(out[0].format, F::Decimal);
  out.clear();
  wm::wordmodel_build_list_levels({K::Legal}, 0, 9, out);
  EXPECT_EQ(out[1].text, "%1.%2.");
  EXPECT_EQ(out[1].indent, 43);
  EXPECT_EQ(out[1].hanging, 25);
  EXPECT_EQ(out[8].text, "%1.%2.%3.%4.%5.%6.%7.%8.%9.");
  EXPECT_EQ(out[8].indent, 218);
  EXPECT_EQ(out[8].hanging, 74);
  out.clear();
  wm::wordmodel_build_list_levels({K::LowerLetter}, 0, 1, out);
  EXPECT_EQ(out[0].text, "%1)");
  EXPECT_EQ(out[0].format, F::LowerLetter);
}

wm::Numbering two_level_list(F f0, F f1, const char* t1 = "%1.%2.") {
  wm::Numbering n;
  wm::AbstractNum a;
  a.id = 5;
  a.levels.resize(3);
  a.levels[0].format = f0;
  a.levels[1].format = f1;
  a.levels[1].text = t1;
  a.levels[2].text = "%1.%2.%3.";
  n.abstracts.push_back(a);
  n.nums.push_back(wm::Num{1, 5, {}, {}});
  return n;
}

TEST(WordmodelListLevels, NumberTextExpansion) {
  wm::Numbering n = two_level_list(F::UpperRoman, F::Decimal);
  std::array<uint32_t, 9> c{3, 2};
  std::array<bool, 9> run{true, true};
  wm::Level l = n.abstracts[0].levels[1];
  EXPECT_EQ(wm::wordmodel_expand_level_text(n, 1, l, c, run), "III.2.");
  l.legal = true;
  EXPECT_EQ(wm::wordmodel_expand_level_text(n, 1, l, c, run), "3.2.");
  // Not running: the level's start (an override's start wins); an undefined level shows 1.
  n.nums[0].levelOverrides.push_back({0, n.abstracts[0].levels[0]});
  n.nums[0].levelOverrides[0].second.start = 4;
  l.legal = false;
  l.text = "%1-%5";
  EXPECT_EQ(wm::wordmodel_expand_level_text(n, 1, l, c, {}), "IV-1");
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {{"%", "%"}, {"50%", "50%"}, {"%a", "%a"}, {"%%1", "%III"}, {"%0|%1", "III|III"}, {"%12", "III2"}};
  n.nums[0].levelOverrides.clear();
  for (auto& k : cases) {
    l.text = k.text;
    EXPECT_EQ(wm::wordmodel_expand_level_text(n, 1, l, c, run), k.want) << k.text;
  }
  l.text = std::string(70, 'x');
  EXPECT_EQ(wm::wordmodel_expand_level_text(n, 1, l, c, run).size(), 64u);
  // The label stops after the number that takes it past 256 bytes.
  l.text = std::string(60, '%').replace(0, 60, "");
  for (int i = 0; i < 32; ++i) l.text += "%1";
  n.abstracts[0].levels[0].format = F::UpperLetter;
  c[0] = 780;  // thirty letters each
  std::string long_label = wm::wordmodel_expand_level_text(n, 1, l, c, run);
  EXPECT_EQ(long_label.size(), 270u);
  EXPECT_EQ(wm::wordmodel_level_text_refs("%3.%2.%3."), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(wm::wordmodel_level_text_refs("%0%1"), (std::vector<uint32_t>{0}));
  EXPECT_TRUE(wm::wordmodel_level_text_refs("none").empty());
}

std::vector<std::string> labels(wm::ListCounterState& st, const wm::Numbering& n,
                                std::initializer_list<std::pair<uint32_t, uint8_t>> items) {
  std::vector<std::string> out;
  for (auto [id, lvl] : items) {
    auto l = wm::wordmodel_next_list_label(st, n, id, lvl);
    out.push_back(l ? l->text : "<none>");
  }
  return out;
}
using Labels = std::vector<std::string>;

TEST(WordmodelListLabels, CountsRestartsAndOverrides) {
  wm::Numbering n = two_level_list(F::Decimal, F::LowerLetter, "%1.%2)");
  {
    wm::ListCounterState st;
    EXPECT_EQ(labels(st, n, {{1, 0}, {1, 0}, {1, 0}}), (Labels{"1.", "2.", "3."}));
  }
  {
    wm::ListCounterState st;  // a first item at level 1 starts level 0 without advancing it
    EXPECT_EQ(labels(st, n, {{1, 1}, {1, 1}, {1, 0}, {1, 1}}), (Labels{"1.a)", "1.b)", "2.", "2.a)"}));
  }
  {
    wm::Numbering k = n;
    k.abstracts[0].levels[1].restart = false;
    wm::ListCounterState st;
    EXPECT_EQ(labels(st, k, {{1, 1}, {1, 0}, {1, 1}}), (Labels{"1.a)", "2.", "2.b)"}));
  }
  {
    wm::Numbering k = n;  // level 2 restarts after level 1 (counted from 1): only a level-0 item restarts it
    k.abstracts[0].levels[2].restartAfter = 1;
    wm::ListCounterState st;
    EXPECT_EQ(labels(st, k, {{1, 2}, {1, 1}, {1, 2}, {1, 0}, {1, 2}}),
              (Labels{"1.a.1.", "1.b)", "1.b.2.", "2.", "2.a.1."}));
  }
  {
    wm::Numbering k = n;  // two instances of one definition continue one count
    k.nums.push_back(wm::Num{2, 5, {{0, 10}}, {}});
    wm::ListCounterState st;
    EXPECT_EQ(labels(st, k, {{1, 0}, {2, 0}, {2, 0}, {1, 0}, {9, 0}, {1, 0}}),
              (Labels{"1.", "10.", "11.", "12.", "<none>", "13."}));
  }
  {
    wm::Numbering k = n;  // level overrides replace the abstract level; level 12 counts as 8
    wm::Level over = k.abstracts[0].levels[0];
    over.format = F::UpperRoman;
    over.text = "(%1)";
    over.start = 4;
    k.nums[0].levelOverrides.push_back({0, over});
    wm::Level deep = wm::numbering_level_default();
    deep.text = "%9";
    deep.format = F::OrdinalText;
    k.nums[0].levelOverrides.push_back({8, deep});
    k.abstracts[0].levels.push_back(wm::wordmodel_bullet_level(3, 0x25AA));
    wm::ListCounterState st;
    EXPECT_EQ(labels(st, k, {{1, 0}, {1, 0}, {1, 12}, {1, 12}, {1, 3}, {1, 7}}),
              (Labels{"(IV)", "(V)", "First", "Second", "▪", "<none>"}));
  }
  {
    wm::Numbering k = n;  // a counter at the largest value stays there
    k.abstracts[0].levels[0].start = 4294967295u;
    wm::ListCounterState st;
    EXPECT_EQ(labels(st, k, {{1, 0}, {1, 0}}), (Labels{"4294967295.", "4294967295."}));
  }
}

}  // namespace


namespace {

TEST(WordmodelDebugText, RecordNameAndUnderscoreFieldNames) {
  EXPECT_EQ(wm::debug_field_name("indentLeft"), "indent_left");
  EXPECT_EQ(wm::debug_field_name("move_name"), "move_name");
  wm::Comment c;
  c.part = 7;
  c.author = "A \"B\"";
  EXPECT_EQ(wm::debug_text(c),
            R"(Comment { author: "A \"B\"", initials: "", date: "", parent: null, resolved: false, part: 7 })");
  wm::Num n;
  n.id = 2;
  n.startOverrides[1] = 4;
  EXPECT_EQ(wm::debug_text(n), R"(Num { id: 2, abstract_id: 0, start_overrides: [[1, 4]], level_overrides: [] })");
  EXPECT_EQ(loom::enum_debug_name(F::DecimalFullWidth2), "DecimalFullWidth2");
}

}  // namespace
