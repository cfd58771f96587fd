// Ink strokes, freeform placement and the distance from a point to a freeform.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "penloom/doc/freeform_ink.hpp"

namespace penloom::doc {
namespace {

TEST(DocFreeformInk, StrokesTakeThePensOpacity) {
  struct Case {
    InkPen pen;
    float alpha;
    const char* name;
  };
  for (const Case& c : {Case{InkPen::Pen, 1.0f, "pen"}, Case{InkPen::Pencil, 0.85f, "pencil"},
                        Case{InkPen::Highlighter, 0.5f, "highlighter"}}) {
    Freeform f = make_ink_freeform(c.pen, 100, 50, {{1, 2}, {3, 4}});
    EXPECT_EQ(f.alpha, c.alpha);
    EXPECT_EQ(f.ink, c.pen);
    EXPECT_FALSE(f.order);
    ASSERT_EQ(f.paths.size(), 1u);
    EXPECT_FALSE(f.paths[0].closed);
    EXPECT_NE(loom::json::to_compact(f).find(std::string("\"ink\":\"") + c.name + "\""), std::string::npos);
  }
}

TEST(DocFreeformInk, StrokesAreBroughtWithinLimits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Freeform f = make_ink_freeform(InkPen::Pen, nan, 2e6f, {{1, 1}, {nan, 2}, {3, 5e6f}});
  EXPECT_EQ(f.w, 0);
  EXPECT_EQ(f.h, 1e6f);
  EXPECT_EQ(f.paths[0].pts, (std::vector<std::array<float, 2>>{{1, 1}, {3, 1e6f}}));

  std::vector<std::array<float, 2>> many(6000, {1, 1});
  many[4999] = {7, 7};
  Freeform big = make_ink_freeform(InkPen::Pencil, 10, 10, std::move(many));
  ASSERT_EQ(big.paths[0].pts.size(), 5000u);
  EXPECT_EQ(big.paths[0].pts.back(), (std::array<float, 2>{7, 7}));

  EXPECT_TRUE(make_ink_freeform(InkPen::Pen, 10, 10, {}).paths.empty());  // no empty path is kept
}

TEST(DocFreeformInk, PlacingScalesIntoTheFrame) {
  Freeform f;
  f.w = 10;
  f.h = 0;  // no height: the vertical scale is 1
  f.paths = {FreePath{{{0, 0}, {10, 4}}, true}};
  auto placed = place_freeform_paths(f, 100, 200, 50, 30);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_TRUE(placed[0].closed);
  EXPECT_EQ(placed[0].pts, (std::vector<std::array<float, 2>>{{100, 200}, {150, 204}}));

  f.w = 1e-40f;  // a scale that overflows counts as 1
  EXPECT_EQ(place_freeform_paths(f, 0, 0, 1e38f, 1)[0].pts[1], (std::array<float, 2>{10, 4}));

  Freeform wide;
  wide.paths.assign(300, FreePath{{{1, 1}}, false});
  EXPECT_EQ(place_freeform_paths(wide, 0, 0, 1, 1).size(), 256u);
}

TEST(DocFreeformInk, DistanceToSegmentsAndPoints) {
  auto shape = [](std::vector<std::array<float, 2>> pts, bool closed) {
    Freeform f;
    f.paths = {FreePath{std::move(pts), closed}};
    return f;
  };
  struct Case {
    const char* what;
    Freeform f;
    float px, py, want;
  };
  const Case cases[] = {
      // The closing side (0,10)-(0,0) is measured only when the triangle is closed.
      {"closed triangle", shape({{0, 0}, {10, 0}, {0, 10}}, true), -3, 5, 3},
      {"open path of three points", shape({{0, 0}, {10, 0}, {0, 10}}, false), -3, 5, 8 / std::sqrt(2.0f)},
      {"closed path of two points", shape({{0, 0}, {10, 0}}, true), 5, 2, 2},
      {"beyond a segment's end", shape({{0, 0}, {10, 0}}, false), 13, 4, 5},
      {"one point", shape({{3, 4}}, false), 0, 0, 5},
      {"degenerate segment", shape({{3, 4}, {3, 4}}, false), 0, 0, 5},
  };
  for (const Case& c : cases) {
    auto d = freeform_distance(c.f, 0, 0, 0, 0, c.px, c.py);
    ASSERT_TRUE(d) << c.what;
    EXPECT_NEAR(*d, c.want, 1e-4) << c.what;
  }
  EXPECT_FALSE(freeform_distance(Freeform{}, 0, 0, 10, 10, 1, 1));
  // Placed in a frame twice the space's size.
  Freeform scaled = shape({{0, 0}, {10, 0}}, false);
  scaled.w = 10;
  scaled.h = 10;
  EXPECT_NEAR(*freeform_distance(scaled, 5, 5, 20, 20, 30, 5), 5, 1e-4);
}

}  // namespace
}  // namespace penloom::doc
