// Overlaying character and paragraph properties.

#include <gtest/gtest.h>

#include "penloom/doc/content_json.hpp"

namespace penloom::doc {
namespace {

TEST(DocCharProps, Apply) {
  CharProps any;
  any.bold = true;
  any.font = "Aptos";
  EXPECT_EQ(any.applied(CharProps{}), any);
  EXPECT_EQ(CharProps{}.applied(any), any);

  CharProps theme;
  theme.fontEaTheme = ThemeFont::minorEastAsia;
  CharProps ea;
  ea.fontEa = "Yu Gothic";
  CharProps r = theme.applied(ea);
  EXPECT_EQ(r.fontEa, "Yu Gothic");
  EXPECT_FALSE(r.fontEaTheme);
  CharProps major;
  major.fontEaTheme = ThemeFont::majorEastAsia;
  EXPECT_EQ(theme.applied(major).fontEaTheme, ThemeFont::majorEastAsia);
  CharProps latin;
  latin.font = "Aptos";
  EXPECT_EQ(theme.applied(latin).fontEaTheme, ThemeFont::minorEastAsia);

  CharProps fx;
  fx.textEffects.emplace();
  fx.textEffects->fill = TextFill{TextFillSolid{}};
  fx.textEffects->glow = Glow{Rgb{1, 2, 3}, 4, 0};
  CharProps glow;
  glow.textEffects.emplace();
  glow.textEffects->glow = Glow{Rgb{9, 9, 9}, 1, 0};
  CharProps merged = fx.applied(glow);
  EXPECT_TRUE(merged.textEffects->fill);
  EXPECT_EQ(merged.textEffects->glow->color, (Rgb{9, 9, 9}));
  CharProps shadow;
  shadow.textEffects.emplace();
  shadow.textEffects->shadow = Shadow{};
  CharProps only = CharProps{}.applied(shadow);
  EXPECT_TRUE(only.textEffects->shadow);
  EXPECT_FALSE(only.textEffects->fill);

  CharProps single;
  single.underline = Underline::single;
  CharProps none;
  none.underline = Underline::none;
  EXPECT_EQ(single.applied(none).underline, Underline::none);
  EXPECT_EQ(single.applied(CharProps{}).underline, Underline::single);

  CharProps combined;
  combined.eastAsianLayout = EastAsianLayout{1, true, std::nullopt, true, std::nullopt};
  CharProps combine_only;
  combine_only.eastAsianLayout = EastAsianLayout{};
  combine_only.eastAsianLayout->combine = true;
  EXPECT_FALSE(combined.applied(combine_only).eastAsianLayout->vert);  // replaced whole
}

TEST(DocCharProps, EmptinessAndEquality) {
  CharProps style;
  style.style = "";
  EXPECT_FALSE(style.is_empty());
  CharProps nan;
  nan.size = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(nan == nan);
  CharProps a, b;
  a.fmtChange = PropChange<CharProps>{1, CharProps{}};
  b.fmtChange = PropChange<CharProps>{1, CharProps{}};
  EXPECT_EQ(a, b);
  b.fmtChange->old.bold = true;
  EXPECT_NE(a, b);
  CharProps link;
  link.link = "x";
  link.style = "Hyperlink";
  link.ins = 2;
  link.bold = true;
  EXPECT_FALSE(link.without_hyperlink().style);
  CharProps kept = link.retained_on_replace();
  EXPECT_EQ(kept.link, "x");
  EXPECT_EQ(kept.ins, 2u);
  EXPECT_FALSE(kept.bold);
  EXPECT_FALSE(kept.style);
}

TEST(DocChangeRecords, Json) {
  NumChange n{0, ""};
  EXPECT_EQ(loom::json::to_compact(n), R"({"rev":0,"original":""})");
  ParaProps p;
  p.numChange = n;
  EXPECT_EQ(loom::json::to_compact(p), R"({"numChange":{"rev":0,"original":""}})");
  EXPECT_EQ(loom::json::json_length(p), loom::json::to_compact(p).size());
}

}  // namespace
}  // namespace penloom::doc
