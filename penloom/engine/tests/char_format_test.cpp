// Character formatting operations: size steps, case change, agreement of selected runs, the
// format-state values, clearing and the highlight test.

#include "penloom/engine/char_format.hpp"

#include <gtest/gtest.h>

#include "loom/base/utf8.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {
namespace {

using loom::json::Tree;

TEST(EngineCharFormat, FontSizeSteps) {
  struct Case {
    float size;
    int direction;
    float expected;
  } const cases[] = {
      {10, 1, 10.5f}, {10.5f, 1, 11}, {72, 1, 80}, {75, 1, 80}, {80, 1, 90}, {1, 1, 8},     {10.485f, 1, 10.5f},
      {11, -1, 10.5f}, {8, -1, 1},    {100, -1, 72}, {7, -1, 1}, {9, -1, 8}, {10.505f, -1, 10}, {1638, -1, 72},
  };
  for (const Case& c : cases) EXPECT_EQ(step_font_size(c.size, c.direction), c.expected) << c.size << " " << c.direction;
  doc::CharProps run;
  run.size = 1636;
  step_size(run, 12, 1);
  EXPECT_EQ(run.size, kMaxFontSize);
  EXPECT_EQ(run.sizeCs, kMaxFontSize);
  doc::CharProps unsized;
  step_size(unsized, 12, -1);  // from the size under its styles
  EXPECT_EQ(unsized.size, 11.0f);
}

std::string lowered(std::string_view text, std::vector<bool> upper = {}) {
  std::u32string chars;
  for (std::size_t i = 0; i < text.size();) chars.push_back(loom::utf8::decode(text, i));
  upper.resize(chars.size());
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) out += change_case_char(i, chars, upper);
  return out;
}

TEST(EngineCharFormat, CaseChange) {
  EXPECT_EQ(lowered("ΟΔΟΣ"), "οδος");
  EXPECT_EQ(lowered("ΟΔΟΣ."), "οδος.");
  EXPECT_EQ(lowered("Σ"), "σ");
  EXPECT_EQ(lowered("ΣΑ"), "σα");
  EXPECT_EQ(lowered("ABC ÀÉ×Þ"), "abc àé×þ");
  EXPECT_EQ(lowered("İ"), "i̇");  // full mapping: two characters
  EXPECT_EQ(lowered("abc", {true, false, true}), "AbC");
  EXPECT_EQ(lowered("ß", {true}), "SS");
  EXPECT_EQ(lowered("ΟΔΟΣ", {true, true, true, true}), "ΟΔΟς");  // a final sigma whatever its mark
}

TEST(EngineCharFormat, AgreementOfRuns) {
  doc::CharProps a, b, c;
  a.size = b.size = 12;
  c.size = 14;
  ValueReader size = format_state_reader("size");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(result_compact(*uniform_value(size, {&a, &b})), "12.0");
  EXPECT_FALSE(uniform_value(size, {&a, &b, &c}));
  EXPECT_TRUE(uniform_value(size, {})->is_null());
  doc::CharProps unset;
  EXPECT_FALSE(uniform_value(size, {&a, &unset}));  // a number and null disagree
  EXPECT_EQ(format_state_reader("bold"), nullptr);
}

TEST(EngineCharFormat, FormatStateValues) {
  doc::CharProps c;
  c.font = "Inter";
  c.color = doc::Color{doc::ColorRgb{{0x12, 0xAB, 0x0F}}};
  c.highlight = doc::Highlight::turquoise;
  c.shading = doc::Rgb{1, 2, 3};
  c.emphasis = doc::EmphasisMark::underDot;
  c.kern = std::numeric_limits<float>::infinity();
  auto v = [&](const char* key) { return result_compact(format_state_reader(key)(c)); };
  EXPECT_EQ(v("font"), "\"Inter\"");
  EXPECT_EQ(v("color"), "\"12AB0F\"");
  EXPECT_EQ(v("underlineColor"), "\"auto\"");
  EXPECT_EQ(v("highlight"), "\"00FFFF\"");
  EXPECT_EQ(v("shading"), "\"010203\"");
  EXPECT_EQ(v("emphasisMark"), "\"underDot\"");
  EXPECT_EQ(v("kern"), "null");
  EXPECT_EQ(v("spacing"), "null");
  EXPECT_EQ(v("lang"), "null");
  EXPECT_EQ(highlight_palette_name(8), "darkCyan");
  EXPECT_EQ(highlight_palette_rgb(14), (doc::Rgb{0xC0, 0xC0, 0xC0}));
  EXPECT_FALSE(highlight_palette_rgb(0));
  EXPECT_FALSE(highlight_palette_rgb(17));
}

TEST(EngineCharFormat, SettersAndClearing) {
  doc::CharProps c;
  c.style = "Emphasis";
  c.bold = true;
  c.link = "https://example.org";
  c.del = 4;
  c.fontEaTheme = doc::ThemeFont::minorEastAsia;
  set_fonts(c, "Inter", false);
  EXPECT_EQ(c.font, "Inter");
  EXPECT_EQ(c.fontCs, "Inter");
  set_fonts(c, "BIZ UDMincho", true);
  EXPECT_EQ(c.fontEa, "BIZ UDMincho");
  EXPECT_FALSE(c.fontEaTheme);
  offset(c.spacing, 0.5f);
  offset(c.spacing, 0.5f);
  EXPECT_EQ(c.spacing, 1.0f);
  doc::CharProps kept = c;
  clear_char_props(kept, true);
  EXPECT_EQ(kept.style, "Emphasis");
  EXPECT_FALSE(kept.bold);
  EXPECT_FALSE(kept.font);
  EXPECT_EQ(kept.link, "https://example.org");
  EXPECT_EQ(kept.del, 4u);
  clear_char_props(c, false);
  EXPECT_FALSE(c.style);
  doc::ParaProps p;
  p.style = "Heading1";
  p.indentLeft = 10;
  clear_para_props(p);
  EXPECT_EQ(p, doc::ParaProps{});
}

TEST(EngineCharFormat, HighlightTest) {
  doc::StyleSheet styles = doc::StyleSheet::builtin();
  doc::CharProps yellow;
  yellow.highlight = doc::Highlight::yellow;
  doc::Paragraph p = doc::Paragraph::from_text("abc", yellow);
  ASSERT_TRUE(p.insert_text(3, "def", doc::CharProps{}));
  EXPECT_TRUE(highlight_is(styles, p, 0, 3, 1, false));
  EXPECT_FALSE(highlight_is(styles, p, 0, 4, 1, false));
  EXPECT_TRUE(highlight_is(styles, p, 3, 6, 0, false));
  EXPECT_TRUE(highlight_is(styles, p, 1, 1, 1, false));  // a caret counts the run it is in
  p.mark = yellow;
  EXPECT_TRUE(highlight_is(styles, p, 0, 3, 1, true));
  EXPECT_TRUE(highlight_is(styles, doc::Paragraph{}, 0, 0, 5, false));  // no runs: matches
}

}  // namespace
}  // namespace penloom::engine

namespace penloom::engine {
namespace {

TEST(EngineCharFormat, EnclosingFieldAtAPosition) {
  doc::Document d;
  d.body.clear();
  d.body.push_back(doc::share(doc::Paragraph::from_text("ab", doc::CharProps{})));
  doc::CharProps bold;
  bold.bold = true;
  const loom::wordmodel::EnclosedChars chars{"12", true, loom::wordmodel::EnclosureShape::Square};
  doc::object::Field enclosing;
  enclosing.instr = loom::wordmodel::wordmodel_enclosed_field_code(chars);
  doc::object::Field page;
  page.instr = "PAGE";
  const doc::StoryRef body = doc::StoryRef::body();
  ASSERT_TRUE(d.insert_object(doc::Pos{body, {0}, 2}, page, doc::CharProps{}));
  ASSERT_TRUE(d.insert_object(doc::Pos{body, {0}, 1}, enclosing, bold));
  auto found = enclosing_field_at(d, doc::Pos{body, {0}, 1});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->chars, chars);
  EXPECT_EQ(found->props.bold, std::optional<bool>(true));
  EXPECT_FALSE(enclosing_field_at(d, doc::Pos{body, {0}, 0}));  // text, not an object
  EXPECT_FALSE(enclosing_field_at(d, doc::Pos{body, {0}, 5}));  // a field of another kind
  EXPECT_FALSE(enclosing_field_at(d, doc::Pos{body, {9}, 0}));  // no paragraph
}

}  // namespace
}  // namespace penloom::engine
