// Drawing and effect property operations.

#include <gtest/gtest.h>

#include <cmath>

#include "penloom/doc/drawing_props.hpp"

namespace penloom::doc {
namespace {

TEST(DocDrawingProps, Names) {
  EXPECT_EQ(wrap_side_from_name("Both"), WrapSide::bothSides);
  EXPECT_EQ(wrap_side_from_name("bothsides"), WrapSide::bothSides);
  EXPECT_EQ(wrap_side_from_name("left "), WrapSide::left);
  EXPECT_EQ(wrap_side_from_name("inside"), std::nullopt);
  EXPECT_EQ(underline_from_name("Double"), Underline::single);
  EXPECT_EQ(underline_from_name("wavyDouble"), Underline::doubleWave);
  EXPECT_EQ(underline_from_name("dashLongHeavy"), Underline::dash);
  EXPECT_EQ(underline_from_name(""), Underline::single);
  EXPECT_EQ(shadow_preset("offsetbottom"), std::nullopt);
  EXPECT_EQ(shadow_preset("offsetCenter"), (Shadow{Rgb{0, 0, 0}, 60, 5, 0, 45, false}));
}

TEST(DocDrawingProps, ShadowOffsetAndRotationOutset) {
  auto off = [](float distance, float angle) { return shadow_offset(Shadow{Rgb{}, 0, 0, distance, angle, false}); };
  EXPECT_NEAR(off(3, 45).first, 2.121f, 1e-3);
  EXPECT_NEAR(off(3, 45).second, 2.121f, 1e-3);
  EXPECT_NEAR(off(500, 0).first, 200, 1e-3);
  EXPECT_NEAR(off(500, 0).second, 0, 1e-3);
  EXPECT_NEAR(off(3, -90).first, 0, 1e-3);
  EXPECT_NEAR(off(3, -90).second, -3, 1e-3);
  EXPECT_NEAR(off(3, NAN).first, 2.121f, 1e-3);

  Float general;
  general.rot = 90;
  general.wrap = WrapKind::square;
  auto o = rotation_outset(general, 100, 50, false);
  EXPECT_NEAR(o.first, -25, 1e-3);
  EXPECT_NEAR(o.second, 25, 1e-3);
  Float bare;
  bare.rot = 90;
  bare.bareTurn = true;
  EXPECT_EQ(rotation_outset(bare, 100, 50, true), (std::pair<float, float>{-25, 25}));
  EXPECT_EQ(rotation_outset(bare, 100, 50, false), (std::pair<float, float>{0, 0}));
  general.rot = 45;
  o = rotation_outset(general, 100, 50, false);
  EXPECT_NEAR(o.first, 3.03f, 1e-2);
  EXPECT_NEAR(o.second, 28.03f, 1e-2);
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

TEST(DocTextEffects, Normalise) {
  TextFillGradient g;
  for (int i = 12; i > 0; --i) g.stops.push_back(GradStop{static_cast<float>(i), Rgb{}, 0});
  g.angle = -90;
  auto fill = normalize_text_fill(TextFill{g});
  ASSERT_TRUE(fill);
  const auto& kept = std::get<TextFillGradient>(*fill);
  ASSERT_EQ(kept.stops.size(), 10u);
  EXPECT_EQ(kept.stops.front().pos, 3);
  EXPECT_EQ(kept.stops.back().pos, 12);
  EXPECT_EQ(kept.angle, 270);
  EXPECT_FALSE(normalize_text_fill(TextFill{TextFillGradient{}}));
  struct Angle {
    float in, out;
  };
  for (auto [in, out] : std::vector<Angle>{{725, 5}, {NAN, 0}}) {
    TextFillGradient one;
    one.stops.push_back(GradStop{});
    one.angle = in;
    EXPECT_EQ(std::get<TextFillGradient>(*normalize_text_fill(TextFill{one})).angle, out) << in;
  }

  TextEffects e;
  e.shadow = Shadow{Rgb{}, NAN, 0, 0, NAN, false};
  e.glow = Glow{Rgb{}, 200, 0};
  e.outline = TextOutline{std::nullopt, NAN, 0};
  e.reflection = Reflection{NAN, NAN, NAN, NAN};
  TextEffects n = normalize_text_effects(e);
  EXPECT_EQ(n.shadow->angle, 45);
  EXPECT_EQ(n.shadow->transparency, 60);
  EXPECT_EQ(n.glow->size, 150);
  EXPECT_EQ(n.outline->width, 0.75f);
  EXPECT_EQ(*n.reflection, (Reflection{50, 50, 0, 0}));
  e.shadow->angle = -0.00001f;
  e.glow->size = NAN;
  e.outline->width = 30;
  n = normalize_text_effects(e);
  EXPECT_EQ(n.shadow->angle, 0);
  EXPECT_FALSE(n.glow);
  EXPECT_EQ(n.outline->width, 20);
}

}  // namespace
}  // namespace penloom::doc
