// Run font choice: families for requested names, theme East Asian fonts, substitution notes.

#include <gtest/gtest.h>

#include <loom/base/utf8.hpp>
#include <penloom/fonts/resolve.hpp>
#include <penloom/layout/run_fonts.hpp>

#include "layout_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

doc::MediaBytes bytes_of(std::string_view s) {
  return doc::MediaBytes::make(std::vector<uint8_t>(s.begin(), s.end()));
}

TEST(LayoutRunFonts, FamilyForRun) {
  auto d = make_doc({});
  d.settings.romanFonts = {"Old Roman Face"};
  d.settings.modernFonts = {"Old Modern Face"};
  d.settings.fontAltNames = {{"Old Modern Face", "Missing Alt"}, {"Aliased Face", " calibri "}};
  struct Case {
    std::string name;
    bool substitute;
    std::string family;
  };
  const std::vector<Case> cases = {
      {"Source Sans 3", true, "Source Sans 3"},
      {"Times Modern Unknown", true, "Times New Roman"},
      {"Helvetica Neue", true, "Arial"},
      {"Old Roman Face", true, "Cambria"},
      {"Old Roman Face", false, "Cambria"},
      {"Old Modern Face", true, "Cambria"},
      {"Aliased Face", false, "calibri"},
      {"Nothing Like It", true, "Calibri"},
      {"Nothing Like It", false, "Nothing Like It"},
      {"First Unknown;Second Unknown", true, "First Unknown;Second Unknown"},
      {"   ", true, "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(layout_family_for_run(test_db(), &d, c.name, c.substitute), c.family) << c.name;
}

TEST(LayoutRunFonts, GenericFamiliesAndNameLists) {
  EXPECT_EQ(layout_generic_family("helv"), "Arial");
  EXPECT_EQ(layout_generic_family("Arial Narrow"), "Arial");
  EXPECT_EQ(layout_generic_family("Courier"), "Courier New");
  EXPECT_EQ(layout_generic_family("Segoe UI Light"), "Segoe UI");
  EXPECT_FALSE(layout_generic_family("hel"));
  EXPECT_FALSE(layout_generic_family("Arial;Times"));
  EXPECT_TRUE(font_list_in_names(" A ; b", {"B"}));
  EXPECT_FALSE(font_list_in_names("A", {}));
  EXPECT_FALSE(char_has_ink(0x3000));
  EXPECT_FALSE(char_has_ink(0x200B));
  EXPECT_TRUE(char_has_ink('a'));
  std::string long_text(300, 'a');
  EXPECT_EQ(text_prefix_256_chars(long_text).size(), 256u);
  EXPECT_EQ(text_prefix_256_chars("\u4E2D\u4E2D"), "\u4E2D\u4E2D");
}

TEST(LayoutRunFonts, EastAsianThemeTypefaces) {
  auto d = make_doc({});
  d.passthrough.insert_or_assign("penloom:theme.fonts",
      bytes_of("major\tface\tea\t\nmajor\tscript\tHant\tPMingLiU\r\nminor\tface\tea\tMS Mincho\n"
               "major\tscript\tJpan\tYu Gothic\nbroken\tline\n"));
  d.passthrough.insert_or_assign("penloom:settings.orig", bytes_of("<w:settings><w:themeFontLang w:val=\"en-US\" w:eastAsia=\"zh-TW\"/></w:settings>"));
  auto fmt = doc::CharFormat::from_props(run_format());
  fmt.fontEaTheme = doc::ThemeFont::majorEastAsia;
  EXPECT_EQ(layout_east_asian_font_name(&d, fmt), "PMingLiU");
  fmt.fontEaTheme = doc::ThemeFont::minorEastAsia;
  EXPECT_EQ(layout_east_asian_font_name(&d, fmt), "MS Mincho");
  fmt.fontEaTheme = doc::ThemeFont::majorBidi;
  EXPECT_FALSE(layout_east_asian_font_name(&d, fmt));
  fmt.fontEaTheme.reset();
  fmt.fontEa = "   ";
  EXPECT_FALSE(layout_east_asian_font_name(&d, fmt));
  struct Lang {
    std::string value;
    std::optional<std::string> face;
  };
  for (const auto& l : std::vector<Lang>{{"ja-JP", "Yu Gothic"}, {"ZH_hk", "PMingLiU"}, {"zh-Hant", "PMingLiU"},
                                         {"en-US", std::nullopt}}) {
    d.passthrough.insert_or_assign("penloom:settings.orig", bytes_of("<w:themeFontLang w:eastAsia=\"" + l.value + "\"/>"));
    EXPECT_EQ(layout_theme_ea_typeface(d, true), l.face) << l.value;
  }
  d.passthrough.erase("penloom:theme.fonts");
  EXPECT_FALSE(layout_theme_ea_typeface(d, true));
}

TEST(LayoutRunFonts, SubstitutedFamiliesAreNotedOnTheirItems) {
  auto p = make_para("Times text", run_format("Times New Roman", 10));
  auto d = make_doc({});
  auto pl = lay(p, 400, &d);
  ASSERT_EQ(pl.font_substitutions.size(), 1u);
  EXPECT_EQ(pl.font_substitutions[0].requested, "Times New Roman");
  ASSERT_EQ(pl.substitute_faces.size(), 1u);
  EXPECT_TRUE(pl.substitute_faces[0].faces[0].has_value());
  for (const auto& it : pl.items) {
    if (it.kind == LayoutItemKind::space) {
      EXPECT_EQ(it.flags, 0u);  // nothing visible: no note
      continue;
    }
    EXPECT_EQ(it.flags, 1u);
    EXPECT_EQ(it.substitute_faces, 1u);
  }
  // An installed family is no substitution.
  auto own = lay(make_para("text"), 400, &d);
  EXPECT_TRUE(own.font_substitutions.empty());
}

}  // namespace
}  // namespace penloom::layout

#include <penloom/layout/text_ops.hpp>

namespace penloom::layout {
namespace {

using namespace testing;

TEST(LayoutTextOps, CapitalsMappings) {
  auto caps = doc::CharFormat::from_props(run_format());
  caps.caps = true;
  auto small = doc::CharFormat::from_props(run_format());
  small.smallCaps = true;
  auto plain = doc::CharFormat::from_props(run_format());
  struct Case {
    const doc::CharFormat* format;
    std::string in, mapped, same_length, painted;
  };
  const std::vector<Case> cases = {
      {&caps, "stra\u00DFe", "STRASE", "STRA\u00DFE", "STRASSE"},
      {&small, "Ab1", "AB1", "AB1", "AB1"},
      {&small, "\u00E9", "\u00C9", "\u00C9", "\u00C9"},
      {&caps, "\u0131", "I", "\u0131", "I"},
      {&plain, "abc", "abc", "abc", "abc"},
  };
  for (const auto& c : cases) {
    std::string a, b, painted;
    text_caps_map(*c.format, c.in, a);
    text_caps_map_same_length(*c.format, c.in, b);
    for (char32_t ch : loom::utf8::CodePoints(c.in)) run_text_push_char(*c.format, uint32_t(ch), painted);
    EXPECT_EQ(a, c.mapped) << c.in;
    EXPECT_EQ(b, c.same_length) << c.in;
    EXPECT_EQ(b.size(), c.in.size());
    EXPECT_EQ(painted, c.painted) << c.in;
  }
}

TEST(LayoutTextOps, MarksWordStartsAndFallbackNeeds) {
  std::string out;
  EXPECT_TRUE(trailing_marks("e\u0301\u0301x", 1, nullptr, out));
  EXPECT_EQ(out, "\u0301\u0301");
  out.clear();
  EXPECT_FALSE(trailing_marks("e", 1, nullptr, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(next_word_start("a  b", 0), 3u);
  EXPECT_FALSE(next_word_start("a ", 0));
  auto latin = fonts::fontdb_resolve_family(test_db(), "Source Sans 3", false, false).face;
  auto cjk = fonts::fontdb_resolve_family(test_db(), "Noto Sans CJK SC", false, false).face;
  EXPECT_TRUE(char_needs_cjk_fallback(*latin, 0x4E2D));
  EXPECT_FALSE(char_needs_cjk_fallback(*cjk, 0x4E2D));
  EXPECT_FALSE(char_needs_cjk_fallback(*latin, 0x3000));
}

TEST(LayoutTextOps, EastAsianFacesOfRuns) {
  auto f1 = run_format();
  f1.fontEa = "Noto Sans CJK SC";
  auto f2 = run_format();
  f2.fontEa = "No Such East Asian Face";
  auto p = make_para_runs({{"ab", f1}, {"cd", f2}, {"ef", run_format()}});
  auto d = make_doc({});
  auto faces = runs_east_asian_faces(test_db(), d, p, 10);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[0].end, 12u);
  EXPECT_TRUE(faces[0].face.has_value());
  EXPECT_FALSE(faces[1].face.has_value());
  EXPECT_FALSE(faces[2].face.has_value());
  EXPECT_EQ(faces[2].end, 16u);
}

}  // namespace
}  // namespace penloom::layout
