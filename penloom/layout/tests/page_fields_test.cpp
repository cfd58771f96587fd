// Field results that depend on pages, number formats and capitalisation switches.

#include <gtest/gtest.h>

#include "penloom/layout/fields.hpp"

namespace penloom::layout {
namespace {

using F = doc::NumFormat;

TEST(LayoutPageFields, NumberFormatsAndSwitches) {
  struct Case {
    const char* instr;
    F format;
    uint32_t value;
    const char* want;
  } cases[] = {
      {"PAGE", F::Decimal, 5, "5"},
      {"PAGE", F::LowerRoman, 5, "v"},
      {"PAGE", F::UpperRoman, 14, "XIV"},
      {"PAGE", F::LowerLetter, 28, "bb"},
      {"PAGE", F::UpperLetter, 3, "C"},
      {"PAGE", F::Ordinal, 2, "2nd"},
      {"PAGE", F::CardinalText, 21, "twenty-one"},
      {"PAGE", F::CardinalText, 1000000, "1000000"},
      {"PAGE", F::OrdinalText, 999999, nullptr},  // words, checked below
      {"PAGE", F::OrdinalText, 1000000, "1000000"},
      {"PAGE", F::DollarText, 7, "seven and 00/100"},
      {"PAGE", F::DollarText, 2000000, "2000000"},
      {"PAGE", F::Hex, 0, "0"},
      {"PAGE", F::Hex, 4294967295u, "FFFFFFFF"},
      {"PAGE", F::NumberInDash, 4, "- 4 -"},
      {"PAGE \\* upper \\* firstcap", F::CardinalText, 1, "ONE"},
      {"PAGE \\* Caps", F::CardinalText, 21, "Twenty-one"},
      {"PAGE \\* FirstCap", F::OrdinalText, 3, "Third"},
  };
  for (const Case& c : cases) {
    const std::string got = format_number_by_numfmt(c.instr, c.format, c.value);
    if (c.want) EXPECT_EQ(got, c.want) << c.instr << " " << static_cast<int>(c.format) << " " << c.value;
    else EXPECT_TRUE(got.find("ninety-nine") != std::string::npos) << got;
  }
  // East Asian formats give a non-empty text that is not plain digits.
  for (F f : {F::IdeographDigital, F::JapaneseCounting, F::ChineseCountingThousand, F::DecimalFullWidth}) {
    const std::string t = format_number_by_numfmt("PAGE", f, 12);
    EXPECT_FALSE(t.empty());
    EXPECT_NE(t, "12") << static_cast<int>(f);
  }
}

TEST(LayoutPageFields, FormatSwitchWords) {
  struct Case {
    const char* instr;
    std::optional<F> want;
  } cases[] = {
      {"PAGE \\* roman", F::LowerRoman},
      {"PAGE \\*roman", F::LowerRoman},
      {"PAGE \\* ROMAN", F::UpperRoman},
      {"PAGE \\* Roman", F::UpperRoman},
      {"PAGE \\* Arabic \\* roman", F::Decimal},
      {"PAGE \\* bogus \\* roman", F::LowerRoman},
      {"PAGE \\* upper \\* roman", F::LowerRoman},
      {"PAGE \\* ARABIC", std::nullopt},
      {"PAGE \\*", std::nullopt},
      {"PAGE \\* roman\\* upper", F::LowerRoman},
      {"PAGE \\* ChineseNum1", F::ChineseCountingThousand},
      {"PAGE \\* ArabicDash", F::NumberInDash},
  };
  for (const Case& c : cases) EXPECT_EQ(numeric_format_switch(c.instr), c.want) << c.instr;
  EXPECT_EQ(format_number_by_numfmt("PAGE \\* upper \\* roman", F::UpperRoman, 4), "IV");
  // A switch inside quotes is no switch.
  EXPECT_EQ(apply_case_switches("X \"\\* upper\"", "abc"), "abc");
  EXPECT_EQ(apply_case_switches("X \"a\\\"b\" \\* UPPER", "abc"), "ABC");
}

TEST(LayoutPageFields, CaseConversion) {
  EXPECT_EQ(field_case_convert("hello wide world", CaseSwitch::caps), "Hello Wide World");
  EXPECT_EQ(field_case_convert("hello wide world", CaseSwitch::firstcap), "Hello wide world");
  EXPECT_EQ(field_case_convert("(hello) x-ray", CaseSwitch::caps), "(Hello) X-ray");
  EXPECT_EQ(field_case_convert("strasse \xC3\x9Ftra\xC3\x9F" "e", CaseSwitch::caps), "Strasse SStra\xC3\x9F" "e");
  EXPECT_EQ(field_case_convert("stra\xC3\x9F" "e", CaseSwitch::upper), "STRASSE");
  // Greek final sigma.
  EXPECT_EQ(field_case_convert("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", CaseSwitch::lower), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
  EXPECT_EQ(field_case_convert("", CaseSwitch::caps), "");
}

TEST(LayoutPageFields, DollarText) {
  EXPECT_EQ(dollar_text(123.45), "one hundred twenty-three and 45/100");
  EXPECT_EQ(dollar_text(0.5), "zero and 50/100");
  EXPECT_EQ(dollar_text(1000000), "one million and 00/100");
  EXPECT_EQ(dollar_text(987654.32), "nine hundred eighty-seven thousand six hundred fifty-four and 32/100");
  EXPECT_EQ(dollar_text(100010.2), "one hundred thousand ten and 20/100");
  EXPECT_EQ(dollar_text(-0.004), "zero and 00/100");
  EXPECT_EQ(dollar_text(-0.01), std::nullopt);
  EXPECT_EQ(dollar_text(1000000.01), std::nullopt);
}

TEST(LayoutPageFields, ResultsByFieldName) {
  FieldContext ctx;
  ctx.page = 5;
  ctx.page_format = F::LowerRoman;
  ctx.num_pages = 12;
  ctx.section_pages = 4;
  ctx.section = 2;
  auto bm = std::make_shared<BookmarkPageMap>();
  (*bm)["intro"] = {3, F::Decimal};
  (*bm)["two words"] = {7, F::UpperRoman};
  ctx.bookmarks = bm;
  struct Case {
    const char* instr;
    const char* stored;
    const char* want;
    bool dependent;
  } cases[] = {
      {"PAGE", "9", "v", true},
      {"page", "9", "v", true},
      {"=PAGE", "9", "v", true},
      {"= PAGE", "9", "9", false},
      {"PAGE \\* Arabic", "9", "5", true},
      {"NUMPAGES \\* roman", "1", "xii", true},
      {"SECTIONPAGES", "1", "4", true},
      {"SECTION", "1", "2", true},
      {"PAGEREF intro \\h", "?", "3", true},
      {"PAGEREF \"two words\"", "?", "VII", true},
      {"PAGEREF intro \\p", "above", "above", false},
      {"PAGEREF missing", "old", "old", false},
      {"STYLEREF \"Heading 1\"", "kept", "kept", false},
      {"TITLE", "Old", "Old", false},
      {"FILENAME \\p", "", "Document1", false},
      {"SET x 1", "zz", "", false},
      {"DATE", "today", "today", false},
  };
  for (const Case& c : cases) {
    const FieldResult r = layout_field_result(c.instr, c.stored, ctx, ctx.page);
    EXPECT_EQ(r.text, c.want) << c.instr;
    EXPECT_EQ(r.page_dependent, c.dependent) << c.instr;
  }
  ctx.report_undefined = true;
  const FieldResult missing = layout_field_result("PAGEREF missing", "old", ctx, 1);
  EXPECT_EQ(missing.text, "Error! Bookmark not defined.");
  EXPECT_TRUE(missing.page_dependent);
  ctx.file_name = "report.docx";
  EXPECT_EQ(layout_field_result("FILENAME \\* Upper", "", ctx, 1).text, "REPORT.DOCX");
  EXPECT_EQ(field_argument("PAGEREF \"open quote"), "open quote");
  EXPECT_EQ(field_argument("PAGEREF"), std::nullopt);
  EXPECT_TRUE(field_has_p_switch("PAGEREF x \\p"));
  EXPECT_FALSE(field_has_p_switch("PAGEREF x \\pre"));
}

}  // namespace
}  // namespace penloom::layout

#include "penloom/doc/document.hpp"

namespace penloom::layout {
namespace {

doc::Paragraph styled(std::string text, std::string style) {
  doc::Paragraph p = doc::Paragraph::from_text(text, doc::CharProps{});
  p.props.style = std::move(style);
  return p;
}

TEST(LayoutPageFields, StyleReferences) {
  doc::Document d;
  d.body = doc::Blocks{};
  for (doc::Paragraph p : {styled("Intro", "Heading1"), styled("body", "Normal"), styled("Second", "Heading1"),
                           styled("more", "Normal"), styled("Third", "Heading1")})
    d.body.push_back(doc::share(std::move(p)));
  const StyleRefIndex idx = layout_styleref_index(d);
  using K = StyleRefLocation::Kind;
  struct Case {
    const char* instr;
    StyleRefLocation at;
    const char* want;
  } cases[] = {
      {"STYLEREF \"Heading 1\"", {K::in_body, 3, 0}, "Second"},
      {"STYLEREF Heading 1", {K::in_body, 3, 0}, "Second"},
      {"STYLEREF heading 1 \\n", {K::in_body, 3, 0}, "2"},
      {"STYLEREF 1", {K::in_body, 0, 0}, "Intro"},  // its own paragraph counts as above
      {"STYLEREF 1 \\p", {K::in_body, 0, 0}, "above"},
      {"STYLEREF 1 \\n \\p", {K::in_body, 1, 0}, "1 above"},
      {"STYLEREF 0", {K::in_body, 1, 0}, "Error: no paragraph in this style."},
      {"STYLEREF 10", {K::in_body, 1, 0}, "Error: no paragraph in this style."},
      {"STYLEREF Missing", {K::in_body, 1, 0}, "Error: no paragraph in this style."},
      // A page showing blocks 2-4: the first heading on it, with \l the last.
      {"STYLEREF 1", {K::on_page, 2, 4}, "Second"},
      {"STYLEREF 1 \\l", {K::on_page, 2, 4}, "Third"},
      // A page showing only block 1: the last one before it; before the first: the first after.
      {"STYLEREF 1", {K::on_page, 1, 1}, "Intro"},
      {"STYLEREF 1 \\p", {K::before_page, 0, 0}, "below"},
  };
  for (const Case& c : cases) EXPECT_EQ(fields_eval_ref(idx, c.instr, c.at), c.want) << c.instr;
}

}  // namespace
}  // namespace penloom::layout
