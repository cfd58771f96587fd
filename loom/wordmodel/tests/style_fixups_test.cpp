#include "loom/wordmodel/style_fixups.hpp"

#include <gtest/gtest.h>

#include "loom/wordmodel/json/props.hpp"

namespace wm = loom::wordmodel;

namespace {

std::vector<std::string> ids_of(const std::vector<wm::Style>& styles) {
  std::vector<std::string> out;
  for (const auto& s : styles) out.push_back(s.id);
  return out;
}

const wm::Style* by_id(const std::vector<wm::Style>& styles, std::string_view id) {
  for (const auto& s : styles)
    if (s.id == id) return &s;
  return nullptr;
}

TEST(WordmodelStyleFixups, BuiltinQuickStylesMerged) {
  const wm::StyleSheet builtin = wm::default_style_sheet();
  std::vector<std::string> expected;
  for (const auto& b : builtin.styles) {
    if (!b.quick || b.kind == wm::StyleKind::Table) continue;
    for (auto id : {std::optional<std::string>(b.id), b.linked}) {
      if (!id || !by_id(builtin.styles, *id)) continue;
      if (std::find(expected.begin(), expected.end(), *id) == expected.end()) expected.push_back(*id);
    }
  }
  std::vector<wm::Style> none;
  wm::wordmodel_merge_builtin_quick_styles(none);
  EXPECT_EQ(ids_of(none), expected);
  ASSERT_NE(by_id(none, "Heading1"), nullptr);
  EXPECT_EQ(*by_id(none, "Heading1"), *by_id(builtin.styles, "Heading1"));

  // Same id, not built in: left alone, and no copy is added.
  wm::Style mine;
  mine.id = "Heading1";
  mine.name = "My heading";
  std::vector<wm::Style> doc{mine};
  wm::wordmodel_merge_builtin_quick_styles(doc);
  EXPECT_FALSE(doc[0].quick);
  EXPECT_EQ(std::count_if(doc.begin(), doc.end(), [](const wm::Style& s) { return s.id == "Heading1"; }), 1);

  // Another id, the built-in name in other case, built in: becomes quick and takes the priority.
  wm::Style renamed;
  renamed.id = "berschrift1";
  renamed.name = "HEADING 1";
  renamed.builtin = true;
  std::vector<wm::Style> doc2{renamed};
  wm::wordmodel_merge_builtin_quick_styles(doc2);
  EXPECT_TRUE(doc2[0].quick);
  EXPECT_EQ(doc2[0].priority, by_id(builtin.styles, "Heading1")->priority);
  EXPECT_EQ(by_id(doc2, "Heading1"), nullptr);
  // A character style of that name is not the paragraph style: not marked.
  renamed.kind = wm::StyleKind::Character;
  std::vector<wm::Style> doc3{renamed};
  wm::wordmodel_merge_builtin_quick_styles(doc3);
  EXPECT_FALSE(doc3[0].quick);
}

wm::StyleSheet sheet_with_char_style(wm::CharProps chr) {
  wm::StyleSheet sheet = wm::default_style_sheet();
  wm::Style s;
  s.id = "Flagged";
  s.name = "Flagged";
  s.kind = wm::StyleKind::Character;
  s.chr = std::move(chr);
  sheet.styles.push_back(std::move(s));
  return sheet;
}

wm::Paragraph styled_para(std::string_view text, std::optional<std::string> char_style) {
  wm::CharProps props;
  if (char_style) props.style = *char_style;
  return wm::Paragraph::from_text(text, loom::Shared<wm::CharProps>(props));
}

TEST(WordmodelStyleFixups, ComplexScriptFlags) {
  wm::CharProps rtl;
  rtl.rtl = true;
  const wm::StyleSheet rtl_sheet = sheet_with_char_style(rtl);
  wm::Paragraph latin = styled_para("Latin text", "Flagged");
  wm::wordmodel_fix_complex_script_flags(rtl_sheet, latin, nullptr);
  EXPECT_EQ(latin.runs[0].props->rtl, false);

  wm::Paragraph hebrew = styled_para("\u05E9\u05DC\u05D5\u05DD", "Flagged");
  const wm::Paragraph hebrew_before = hebrew;
  wm::wordmodel_fix_complex_script_flags(rtl_sheet, hebrew, nullptr);
  EXPECT_TRUE(hebrew.same_content(hebrew_before));

  const wm::StyleSheet plain = wm::default_style_sheet();
  wm::Paragraph devanagari = styled_para("\u0928\u092E\u0938\u094D\u0924\u0947", std::nullopt);
  wm::wordmodel_fix_complex_script_flags(plain, devanagari, nullptr);
  EXPECT_EQ(devanagari.runs[0].props->cs, false);
  wm::Paragraph english = styled_para("hello", std::nullopt);
  wm::wordmodel_fix_complex_script_flags(plain, english, nullptr);
  EXPECT_FALSE(english.runs[0].props->cs.has_value());

  // A style that sets cs on Latin text: cleared explicitly.
  wm::CharProps cs;
  cs.cs = true;
  wm::Paragraph cs_run = styled_para("abc", "Flagged");
  wm::wordmodel_fix_complex_script_flags(sheet_with_char_style(cs), cs_run, nullptr);
  EXPECT_EQ(cs_run.runs[0].props->cs, false);

  // Only a field's shown result counts; a field shown as code contributes nothing.
  auto with_field = [](bool code) {
    wm::Paragraph p = wm::Paragraph::create();
    wm::ObjField f;
    f.result = "\u0928\u092E";
    f.code = code;
    (void)p.insert_object(0, wm::InlineObject(f), loom::Shared<wm::CharProps>(wm::CharProps{}));
    return p;
  };
  wm::Paragraph shown = with_field(false), code = with_field(true);
  wm::wordmodel_fix_complex_script_flags(plain, shown, nullptr);
  wm::wordmodel_fix_complex_script_flags(plain, code, nullptr);
  EXPECT_EQ(shown.runs[0].props->cs, false);
  EXPECT_FALSE(code.runs[0].props->cs.has_value());
}

TEST(WordmodelStyleFixups, PropertiesOverStyles) {
  const wm::StyleSheet sheet = wm::default_style_sheet();
  EXPECT_TRUE(wm::wordmodel_run_props_over_styles(sheet, "Normal", std::nullopt, sheet.defaultChr).is_empty());
  wm::CharProps red;
  red.bold = true;
  red.size = 77;
  wm::CharProps diff = wm::wordmodel_run_props_over_styles(sheet, "Normal", std::nullopt, red);
  EXPECT_EQ(diff.bold, true);
  EXPECT_EQ(diff.size, 77.0f);
  // Heading 1 sets the size itself, so the run's size does not show over it.
  wm::CharProps over_heading = wm::wordmodel_run_props_over_styles(sheet, "Heading1", std::nullopt, red);
  EXPECT_FALSE(over_heading.size);
  EXPECT_EQ(over_heading.bold, true);

  wm::ParaProps styled;
  styled.style = std::string("Heading1");
  wm::ParaProps direct;
  direct.keepNext = true;  // the heading gives it already
  direct.indentLeft = 12;
  wm::ParaProps pdiff = wm::wordmodel_para_props_over_styles(sheet, styled, direct);
  EXPECT_FALSE(pdiff.keepNext);
  EXPECT_EQ(pdiff.indentLeft, 12.0f);
  EXPECT_TRUE(wm::wordmodel_para_props_over_styles(sheet, wm::ParaProps{}, wm::ParaProps{}).is_empty());
}

}  // namespace
