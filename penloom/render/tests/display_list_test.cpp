#include "penloom/render/display_list.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace pr = penloom::render;

TEST(RenderDisplayList, PushTransformedWrapsOnlyTurnedOrFlippedBoxes) {
  struct Case {
    float angle;
    bool flip_h, flip_v;
    bool wrapped;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Case cases[] = {
      {0, false, false, false},  {360, false, false, false}, {-720, false, false, false},
      {nan, false, false, false}, {90, false, false, true},  {0, true, false, true},
      {0, false, true, true},    {-90, false, false, true},
  };
  for (const auto& c : cases) {
    pr::DrawList items;
    items.push_back(pr::FillRect{1, 2, 3, 4});
    items.push_back(pr::MarkLabel{"x", 0, 0, 8});
    pr::DrawList out;
    out.push_back(pr::FillRect{});
    pr::draw_push_transformed(c.angle, c.flip_h, c.flip_v, 10, 20, 100, 40, std::move(items), out);
    if (!c.wrapped) {
      ASSERT_EQ(out.size(), 3u) << c.angle;
      EXPECT_EQ(out[1].kind(), 1u);
      EXPECT_EQ(out[2].kind(), 13u);
      continue;
    }
    ASSERT_EQ(out.size(), 2u) << c.angle;
    const auto& t = std::get<pr::Transform>(out[1].value);
    EXPECT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.rotation, c.angle);
    EXPECT_EQ(t.flip_h, c.flip_h);
    EXPECT_EQ(t.cx, 60);
    EXPECT_EQ(t.cy, 40);
  }
  // An empty list under a rotation still makes one (empty) group.
  pr::DrawList out;
  pr::draw_push_transformed(45, false, false, 0, 0, 2, 2, {}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(std::get<pr::Transform>(out[0].value).items.empty());
}

TEST(RenderDisplayList, PathsTranslateAndWidenToCurves) {
  std::vector<pr::PathSeg> segs{
      {pr::PathSegKind::Move, {{1, 2}}},
      {pr::PathSegKind::Line, {{3, 4}}},
      {pr::PathSegKind::Cubic, {{5, 6}, {7, 8}, {9, 10}}},
      {pr::PathSegKind::Close, {}},
  };
  auto moved = pr::path_translate(segs, 10, -1);
  EXPECT_EQ(moved[0].pts[0][0], 11);
  EXPECT_EQ(moved[2].pts[1][0], 17);  // both control points move
  EXPECT_EQ(moved[2].pts[0][1], 5);
  EXPECT_EQ(moved[3], segs[3]);       // a close has no points
  auto path = pr::path_to_curves(segs);
  using V = loom::geometry::Verb;
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path.elements()[0].verb, V::Move);
  EXPECT_EQ(path.elements()[1].verb, V::Line);
  EXPECT_EQ(path.elements()[2].verb, V::Cubic);
  EXPECT_EQ(path.elements()[2].p[2], (loom::geometry::Point{9, 10}));
  EXPECT_EQ(path.elements()[3].verb, V::Close);
  // An unknown kind is read as a move to its first point.
  pr::PathSeg odd{static_cast<pr::PathSegKind>(9), {{4, 4}}};
  EXPECT_EQ(pr::path_to_curves({odd}).elements()[0].verb, V::Move);
}
