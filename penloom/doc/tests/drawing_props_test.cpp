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
