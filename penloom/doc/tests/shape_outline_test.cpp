// Preset shape outlines, block arrows, convex hulls and polygon reduction.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "penloom/doc/inline_object.hpp"
#include "penloom/doc/shape_outline.hpp"

namespace penloom::doc {
namespace {

void expect_points(const std::vector<UnitPoint>& got, const std::vector<UnitPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-5) << "point " << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-5) << "point " << i;
  }
}

TEST(DocShapeOutline, KindsWithoutOutline) {
  for (ShapeKind k : {ShapeKind::rectangle, ShapeKind::line, ShapeKind::frame, ShapeKind::textBox, ShapeKind::freeform,
                      ShapeKind::straightConnector, ShapeKind::elbowConnector, ShapeKind::curvedConnector})
    EXPECT_FALSE(shape_outline(k, 100, 50, std::nullopt)) << enum_name(k);
}

TEST(DocShapeOutline, FixedPolygons) {
  expect_points(*shape_outline(ShapeKind::triangle, 10, 10, {}), {{0.5f, 0}, {1, 1}, {0, 1}});
  expect_points(*shape_outline(ShapeKind::rightTriangle, 10, 10, {}), {{0, 0}, {1, 1}, {0, 1}});
  expect_points(*shape_outline(ShapeKind::diamond, 10, 10, {}), {{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}});
  expect_points(*shape_outline(ShapeKind::star, 10, 10, {}),
                {{0.5f, 0}, {0.617557f, 0.338197f}, {0.975528f, 0.345491f}, {0.690211f, 0.561803f},
                 {0.793893f, 0.904508f}, {0.5f, 0.7f}, {0.206107f, 0.904508f}, {0.309789f, 0.561803f},
                 {0.024472f, 0.345492f}, {0.382443f, 0.338197f}});
}

TEST(DocShapeOutline, EllipseAndHeartSamples) {
  for (ShapeKind k : {ShapeKind::ellipse, ShapeKind::flowchartOr}) {
    auto e = *shape_outline(k, 30, 20, {});
    ASSERT_EQ(e.size(), 48u);
    EXPECT_NEAR(e[0].first, 1, 1e-6);
    EXPECT_NEAR(e[0].second, 0.5, 1e-6);
    EXPECT_GT(e[1].second, e[0].second);  // clockwise on the page: the next point lies below
    EXPECT_NEAR(e[12].first, 0.5, 1e-6);
    EXPECT_NEAR(e[12].second, 1, 1e-6);
  }
  auto h = *shape_outline(ShapeKind::heart, 30, 20, {});
  ASSERT_EQ(h.size(), 40u);
  expect_points({h[0], h[10], h[20], h[30]}, {{0.5f, 0.3f}, {0, 0.3f}, {0.5f, 1}, {1, 0.3f}});
  // t = 0.5 of the first segment: (0.5·0.125 + 0.5·0.375 + 0, 0.3·0.125 + 0 + 0 + 0.3·0.125)
  expect_points({h[5]}, {{0.25f, 0.075f}});
}

TEST(DocShapeOutline, RoundedRectangleCorners) {
  // Corner 60,000 is capped at half the shorter side: on a square the arcs meet mid-edge.
  auto half = *shape_outline(ShapeKind::roundedRectangle, 100, 100, 60'000);
  ASSERT_EQ(half.size(), 28u);
  expect_points({half[0], half[6], half[7], half[13]}, {{1, 0.5f}, {0.5f, 1}, {0.5f, 1}, {0, 0.5f}});
  // Without a corner value the radius is 1/6 of the shorter side: r = 20 on 200 x 120.
  auto dflt = *shape_outline(ShapeKind::roundedRectangle, 200, 120, std::nullopt);
  float rx = 120 * 0.16667f / 200, ry = 120 * 0.16667f / 120;
  expect_points({dflt[0], dflt[6], dflt[14], dflt[27]},
                {{1, 1 - ry}, {1 - rx, 1}, {0, ry}, {1, ry}});
  // No width: every point falls on a box corner.
  auto flat = *shape_outline(ShapeKind::roundedRectangle, 0, 50, {});
  for (std::size_t i = 0; i < flat.size(); ++i) {
    UnitPoint want = i < 7 ? UnitPoint{1, 1} : i < 14 ? UnitPoint{0, 1} : i < 21 ? UnitPoint{0, 0} : UnitPoint{1, 0};
    expect_points({flat[i]}, {want});
  }
}

TEST(DocShapeOutline, SizesAreSanitised) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // A width that is not a number counts as 0, so the arrow's head is half its length.
  expect_points(*shape_outline(ShapeKind::arrow, nan, 40, {}), arrow_outline(ShapeKind::arrow, 0, 40));
  expect_points(*shape_outline(ShapeKind::arrow, inf, 40, {}), arrow_outline(ShapeKind::arrow, 0, 40));
  expect_points(*shape_outline(ShapeKind::arrowUp, 2'000'000, 1'000'000, {}),
                arrow_outline(ShapeKind::arrowUp, 1'000'000, 1'000'000));
  for (const UnitPoint& p : arrow_outline(ShapeKind::arrowDown, nan, nan)) {
    EXPECT_TRUE(std::isfinite(p.first));
    EXPECT_TRUE(std::isfinite(p.second));
  }
}

TEST(DocShapeOutline, ArrowHeads) {
  expect_points(arrow_outline(ShapeKind::arrow, 100, 40),
                {{0, 0.3f}, {0.8f, 0.3f}, {0.8f, 0}, {1, 0.5f}, {0.8f, 1}, {0.8f, 0.7f}, {0, 0.7f}});
  expect_points(arrow_outline(ShapeKind::arrowLeft, 100, 40),
                {{1, 0.3f}, {0.2f, 0.3f}, {0.2f, 0}, {0, 0.5f}, {0.2f, 1}, {0.2f, 0.7f}, {1, 0.7f}});
  expect_points(arrow_outline(ShapeKind::arrowUp, 40, 0),
                {{0.3f, 1}, {0.3f, 0.5f}, {0, 0.5f}, {0.5f, 0}, {1, 0.5f}, {0.7f, 0.5f}, {0.7f, 1}});
  // A short, wide arrow is all head.
  expect_points(arrow_outline(ShapeKind::arrowDown, 100, 20),
                {{0.3f, 0}, {0.3f, 0}, {0, 0}, {0.5f, 1}, {1, 0}, {0.7f, 0}, {0.7f, 0}});
  EXPECT_TRUE(arrow_outline(ShapeKind::star, 10, 10).empty());
}

TEST(DocShapeOutline, ConvexHull) {
  using P = std::vector<GridPoint>;
  struct Case {
    P in, want;
  };
  const Case cases[] = {
      {{}, {}},
      {{{5, 5}}, {{5, 5}}},
      {{{1, 1}, {1, 1}, {1, 1}}, {{1, 1}}},
      {{{2, 2}, {0, 0}, {1, 1}, {3, 3}}, {{0, 0}, {3, 3}}},
      {{{2, 2}, {0, 2}, {1, 1}, {2, 0}, {0, 0}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
      // a point on an edge is dropped
      {{{0, 0}, {4, 0}, {2, 0}, {4, 4}, {0, 4}, {1, 2}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {{{-3, 1}, {3, 1}, {0, -2}, {0, 0}}, {{-3, 1}, {0, -2}, {3, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(convex_hull(c.in), c.want);
  // Extreme coordinates do not overflow the turn test.
  constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(convex_hull({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {0, 0}}), (P{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}));
}

TEST(DocShapeOutline, ReducePolygon) {
  using P = std::vector<GridPoint>;
  const P square{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}};
  // (2, 0) lies between its neighbours: it goes first.
  EXPECT_EQ(reduce_polygon(square, 4), (P{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  // Equal weights: the lowest index goes.
  EXPECT_EQ(reduce_polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 3), (P{{4, 0}, {4, 4}, {0, 4}}));
  // Limits below 4 all mean 3.
  for (std::size_t limit : {0u, 1u, 2u, 3u}) EXPECT_EQ(reduce_polygon(square, limit).size(), 3u);
  P ten;
  for (int i = 0; i < 10; ++i) ten.emplace_back(i, i * i);
  EXPECT_EQ(reduce_polygon(ten, 64), ten);
  EXPECT_EQ(reduce_polygon({{0, 0}, {1, 1}}, 0), (P{{0, 0}, {1, 1}}));
  // A circle reduced to 8 vertices keeps points of the circle, in their order.
  P circle;
  for (int k = 0; k < 100; ++k)
    circle.emplace_back(static_cast<int32_t>(std::lround(1000 * std::cos(k * 0.0628318))),
                        static_cast<int32_t>(std::lround(1000 * std::sin(k * 0.0628318))));
  P eight = reduce_polygon(circle, 8);
  ASSERT_EQ(eight.size(), 8u);
  auto it = circle.begin();
  for (const GridPoint& p : eight) {
    it = std::find(it, circle.end(), p);
    ASSERT_NE(it, circle.end());
  }
}

}  // namespace
}  // namespace penloom::doc
