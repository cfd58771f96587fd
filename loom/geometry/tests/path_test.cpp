#include "loom/geometry/path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace lg = loom::geometry;

namespace {

double polyline_length(const std::vector<lg::Polyline>& lines) {
  double total = 0;
  for (const auto& l : lines)
    for (size_t i = 1; i < l.points.size(); ++i)
      total += std::hypot(l.points[i].x - l.points[i - 1].x, l.points[i].y - l.points[i - 1].y);
  return total;
}

}  // namespace

TEST(GeometryAffine, ComposesInvertsAndMapsRects) {
  lg::Affine t = lg::Affine::translate(10, 20) * lg::Affine::scale(2, 3);
  EXPECT_EQ(t.apply({1, 1}), (lg::Point{12, 23}));
  auto inv = t.inverse();
  ASSERT_TRUE(inv);
  lg::Point back = inv->apply(t.apply({5, -7}));
  EXPECT_NEAR(back.x, 5, 1e-12);
  EXPECT_NEAR(back.y, -7, 1e-12);
  // A quarter turn maps x to y on a y-down page.
  lg::Point q = lg::Affine::rotate(std::numbers::pi / 2).apply({1, 0});
  EXPECT_NEAR(q.x, 0, 1e-12);
  EXPECT_NEAR(q.y, 1, 1e-12);
  lg::Rect r = lg::Affine::rotate(std::numbers::pi / 2).map_rect({0, 0, 4, 2});
  EXPECT_NEAR(r.x0, -2, 1e-12);
  EXPECT_NEAR(r.x1, 0, 1e-12);
  EXPECT_NEAR(r.y1, 4, 1e-12);
  EXPECT_FALSE((lg::Affine{0, 0, 0, 0, 1, 1}.inverse()));
  EXPECT_FALSE((lg::Affine{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1, 0, 0}.inverse()));
}

TEST(GeometryPath, BoundsFollowCurveExtremaNotControlPoints) {
  struct Case {
    const char* name;
    lg::Path path;
    lg::Rect expect;
  };
  lg::Path cubic;
  cubic.move_to({0, 0});
  cubic.cubic_to({0, 100}, {100, 100}, {100, 0});  // peak at y = 75
  lg::Path quad;
  quad.move_to({0, 0});
  quad.quad_to({50, 100}, {100, 0});  // peak at y = 50
  Case cases[] = {
      {"rect", lg::rect_path(1, 2, 3, 4), {1, 2, 4, 6}},
      {"cubic", cubic, {0, 0, 100, 75}},
      {"quad", quad, {0, 0, 100, 50}},
      {"ellipse", lg::ellipse_path(10, 20, 40, 20), {10, 20, 50, 40}},
  };
  for (const auto& c : cases) {
    auto b = c.path.bounds();
    ASSERT_TRUE(b) << c.name;
    EXPECT_NEAR(b->x0, c.expect.x0, 1e-9) << c.name;
    EXPECT_NEAR(b->y0, c.expect.y0, 1e-9) << c.name;
    EXPECT_NEAR(b->x1, c.expect.x1, 1e-9) << c.name;
    EXPECT_NEAR(b->y1, c.expect.y1, 1e-9) << c.name;
  }
  lg::Path bad;
  bad.move_to({0, std::numeric_limits<double>::infinity()});
  EXPECT_FALSE(bad.bounds());
  EXPECT_FALSE(lg::Path{}.bounds());
  EXPECT_EQ(cubic.control_bounds(), (lg::Rect{0, 0, 100, 100}));
}

TEST(GeometryPath, ArcsStayOnTheCircle) {
  for (double sweep : {0.3, std::numbers::pi / 2, 3.0, -5.0, 2 * std::numbers::pi}) {
    lg::Path p;
    lg::append_arc(p, {5, 5}, 10, 10, 0.25, sweep);
    auto lines = lg::flatten(p, 0.001, 100000);
    ASSERT_TRUE(lines);
    for (const auto& l : *lines)
      for (auto pt : l.points) EXPECT_NEAR(std::hypot(pt.x - 5, pt.y - 5), 10, 0.003) << sweep;
    // The arc's length matches the sweep.
    EXPECT_NEAR(polyline_length(*lines), 10 * std::abs(sweep), 0.01) << sweep;
  }
  // An absurd sweep is cut at 64 quarter turns, not followed.
  lg::Path huge;
  lg::append_arc(huge, {0, 0}, 1, 1, 0, 1e12);
  EXPECT_EQ(huge.size(), 65u);
}

TEST(GeometryPath, FlattenKeepsToleranceAndBudget) {
  lg::Path circle = lg::ellipse_path(0, 0, 200, 200);
  auto coarse = lg::flatten(circle, 1.0, 100000);
  auto fine = lg::flatten(circle, 0.01, 100000);
  ASSERT_TRUE(coarse && fine);
  EXPECT_LT((*coarse)[0].points.size(), (*fine)[0].points.size());
  EXPECT_TRUE((*fine)[0].closed);
  // Points lie on the cubics, which stray from the true circle by 0.027 % of the radius.
  for (auto pt : (*fine)[0].points) EXPECT_NEAR(std::hypot(pt.x - 100, pt.y - 100), 100, 0.03);
  // A budget that the path needs more than refuses it.
  EXPECT_FALSE(lg::flatten(circle, 1e-6, 100));
  // A curve with a huge control point cannot allocate past the budget.
  lg::Path wild;
  wild.move_to({0, 0});
  wild.cubic_to({1e300, 0}, {0, 1e300}, {1, 1});
  EXPECT_FALSE(lg::flatten(wild, 0.1, 1'000'000));
}

TEST(GeometryDash, PatternCheckTable) {
  struct Case {
    std::vector<double> pattern;
    double length;
    bool usable;
  };
  const double inf = std::numeric_limits<double>::infinity();
  Case cases[] = {
      {{1, 2}, 30, true},
      {{}, 30, false},
      {{0, 0}, 30, false},
      {{1, -1}, 30, false},
      {{1, inf}, 30, false},
      {{1, 2}, inf, false},
      // 2 * (1,000,000 / 3 + 2) > 100,000
      {{1, 2}, 1'000'000, false},
      {{1, 1}, 99'990, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lg::dash_pattern_usable(c.pattern, c.length, 100'000), c.usable) << c.length << " " << c.pattern.size();
}

TEST(GeometryDash, DashesCoverTheOnFractionOfTheLine) {
  lg::Path line;
  line.move_to({0, 0});
  line.line_to({100, 0});
  std::vector<double> pattern{3, 1};
  auto dashes = lg::dash_path(line, pattern, 0, 0.1, 100000, 100000);
  ASSERT_TRUE(dashes);
  EXPECT_EQ(dashes->size(), 25u);
  EXPECT_NEAR(polyline_length(*dashes), 75, 1e-9);
  EXPECT_EQ(dashes->front().points.front(), (lg::Point{0, 0}));
  EXPECT_NEAR(dashes->front().points.back().x, 3, 1e-12);
  // An offset of one dash shifts the pattern into the gap.
  auto shifted = lg::dash_path(line, pattern, 3, 0.1, 100000, 100000);
  ASSERT_TRUE(shifted);
  EXPECT_NEAR(shifted->front().points.front().x, 1, 1e-12);
  // Dashes continue round a corner of a closed rectangle.
  auto rect = lg::dash_path(lg::rect_path(0, 0, 10, 10), std::vector<double>{5, 5}, 0, 0.1, 100000, 100000);
  ASSERT_TRUE(rect);
  EXPECT_NEAR(polyline_length(*rect), 20, 1e-9);
  EXPECT_FALSE(lg::dash_path(line, std::vector<double>{0.0001, 0.0001}, 0, 0.1, 1000, 1000000));
}
