// The named decorative text styles and their theme colours.

#include <gtest/gtest.h>

#include <vector>

#include "penloom/doc/text_style_presets.hpp"

namespace penloom::doc {
namespace {

const Rgb kAccent1{0x15, 0x60, 0x82};
const Rgb kDark2{0x0E, 0x28, 0x41};

TEST(DocTextStylePresets, NamesMatchExactly) {
  for (const char* name : {"solid", "hollow", "sunset", "glowing", "outlined", "gradient", "shadowed", "reflected"}) {
    auto e = decorative_text_style(name, {});
    ASSERT_TRUE(e) << name;
    EXPECT_TRUE(e->fill) << name;  // every preset sets its fill
  }
  for (const char* name : {"Solid", "solid ", " solid", "wordart", "", "SHADOWED"})
    EXPECT_FALSE(decorative_text_style(name, {})) << name;
}

TEST(DocTextStylePresets, DefaultThemeWhenListIsEmpty) {
  auto solid = decorative_text_style("solid", {});
  EXPECT_EQ(solid->fill, TextFill{(TextFillSolid{kAccent1, 0})});
  EXPECT_FALSE(solid->outline);
  auto hollow = decorative_text_style("hollow", {});
  EXPECT_EQ(hollow->fill, TextFill{TextFillNone{}});
  EXPECT_EQ(hollow->outline, (TextOutline{kDark2, 1, 0}));
}

TEST(DocTextStylePresets, ShortThemeFallsBackPerSlot) {
  const std::vector<Rgb> five{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
  auto sunset = decorative_text_style("sunset", five);
  TextFill want = TextFillGradient{{GradStop{0, Rgb{0xE9, 0x71, 0x32}, 0}, GradStop{100, Rgb{0xA0, 0x2B, 0x93}, 0}}, 90};
  EXPECT_EQ(sunset->fill, want);
  EXPECT_EQ(sunset->outline, (TextOutline{Rgb{3, 3, 3}, 0.5f, 0}));

  auto glowing = decorative_text_style("glowing", five);
  EXPECT_EQ(glowing->fill, TextFill{(TextFillSolid{Rgb{2, 2, 2}, 0})});
  EXPECT_EQ(glowing->outline, (TextOutline{Rgb{5, 5, 5}, 0.5f, 0}));
  EXPECT_EQ(glowing->glow, (Glow{Rgb{5, 5, 5}, 6, 55}));
}

TEST(DocTextStylePresets, EffectsOfEachStyle) {
  std::vector<Rgb> theme;
  for (uint8_t i = 0; i < 10; ++i) theme.push_back(Rgb{i, i, i});
  auto gradient = decorative_text_style("gradient", theme);
  EXPECT_EQ(gradient->fill,
            TextFill{(TextFillGradient{{GradStop{0, Rgb{4, 4, 4}, 0}, GradStop{100, Rgb{7, 7, 7}, 0}}, 90})});
  EXPECT_FALSE(gradient->outline);

  auto shadowed = decorative_text_style("shadowed", theme);
  EXPECT_EQ(shadowed->fill, TextFill{(TextFillSolid{Rgb{2, 2, 2}, 0})});
  EXPECT_EQ(shadowed->shadow, (Shadow{Rgb{0, 0, 0}, 55, 3, 3, 45, false}));
  EXPECT_FALSE(shadowed->outline);
  EXPECT_FALSE(shadowed->glow);

  auto outlined = decorative_text_style("outlined", theme);
  EXPECT_EQ(outlined->fill, TextFill{(TextFillSolid{Rgb{1, 1, 1}, 0})});
  EXPECT_EQ(outlined->outline, (TextOutline{Rgb{4, 4, 4}, 1, 0}));

  auto reflected = decorative_text_style("reflected", theme);
  EXPECT_EQ(reflected->fill, TextFill{(TextFillSolid{Rgb{4, 4, 4}, 0})});
  EXPECT_EQ(reflected->reflection, (Reflection{50, 50, 0, 0.5f}));
  EXPECT_FALSE(reflected->shadow);
}

}  // namespace
}  // namespace penloom::doc
