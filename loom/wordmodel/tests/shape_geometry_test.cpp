// Preset shape outlines and connection sites.

#include "loom/wordmodel/shape_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wm = loom::wordmodel;

namespace {

using K = wm::ShapeKind;

void expect_near(const wm::ShapePoint& got, wm::ShapePoint want, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
}

TEST(WordmodelShapeGeometry, OutlineSizes) {
  struct Case {
    K kind;
    std::optional<std::size_t> points;
  };
  const Case cases[] = {{K::Rectangle, std::nullopt}, {K::RoundedRectangle, 28}, {K::Ellipse, 48},
                        {K::FlowchartOr, 48},         {K::Triangle, 3},          {K::RightTriangle, 3},
                        {K::Diamond, 4},              {K::Line, std::nullopt},   {K::Arrow, 7},
                        {K::ArrowLeft, 7},            {K::ArrowUp, 7},           {K::ArrowDown, 7},
                        {K::Star, 10},                {K::Heart, 40},            {K::Frame, std::nullopt},
                        {K::TextBox, std::nullopt},   {K::Freeform, std::nullopt},
                        {K::StraightConnector, std::nullopt}, {K::ElbowConnector, std::nullopt},
                        {K::CurvedConnector, std::nullopt}};
  for (const Case& c : cases) {
    auto poly = wm::shape_outline_polygon(c.kind, 100, 50, std::nullopt);
    SCOPED_TRACE(static_cast<int>(c.kind));
    ASSERT_EQ(poly.has_value(), c.points.has_value());
    if (poly) {
      EXPECT_EQ(poly->size(), *c.points);
    }
  }
  auto ellipse = *wm::shape_outline_polygon(K::Ellipse, 10, 10, std::nullopt);
  expect_near(ellipse[0], {1, 0.5});
  expect_near(ellipse[12], {0.5, 1});
  auto heart = *wm::shape_outline_polygon(K::Heart, 10, 10, std::nullopt);
  expect_near(heart[0], {0.5, 0.3});
  expect_near(heart[10], {0, 0.3});
  expect_near(heart[20], {0.5, 1});
}

TEST(WordmodelShapeGeometry, RoundedRectangleCorners) {
  auto r = *wm::shape_outline_polygon(K::RoundedRectangle, 100, 50, std::nullopt);  // r = 8
  expect_near(r[0], {1, 0.84});
  expect_near(r[6], {0.92, 1});
  expect_near(r[27], {1, 0.16});
  // 80000 acts as 50000: a square becomes a circle-like outline.
  auto round = *wm::shape_outline_polygon(K::RoundedRectangle, 100, 100, 80000);
  expect_near(round[0], {1, 0.5});
  expect_near(round[3], {0.5 + 0.5 * std::cos(M_PI / 4), 0.5 + 0.5 * std::sin(M_PI / 4)});
  // No width: every point collapses onto a box corner.
  auto flat = *wm::shape_outline_polygon(K::RoundedRectangle, 0, 50, std::nullopt);
  for (const auto& p : flat) {
    EXPECT_TRUE(p.x == 0 || p.x == 1) << p.x;
    EXPECT_TRUE(p.y == 0 || p.y == 1) << p.y;
  }
  // Non-finite and huge sides are tamed before use.
  auto odd = *wm::shape_outline_polygon(K::RoundedRectangle, std::numeric_limits<float>::infinity(), 1e30f,
                                        std::nullopt);
  for (const auto& p : odd) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(WordmodelShapeGeometry, ArrowHeads) {
  struct Case {
    K kind;
    float w, h;
    std::size_t index;  // the point holding the head's start
    wm::ShapePoint want;
  };
  const Case cases[] = {
      {K::Arrow, 200, 40, 1, {0.9, 0.3}},    {K::Arrow, 40, 200, 1, {0, 0.3}},     {K::Arrow, 0, 40, 1, {0.5, 0.3}},
      {K::ArrowLeft, 200, 40, 1, {0.1, 0.3}}, {K::ArrowUp, 40, 200, 1, {0.3, 0.1}}, {K::ArrowDown, 40, 200, 1, {0.3, 0.9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    expect_near((*wm::shape_outline_polygon(c.kind, c.w, c.h, std::nullopt))[c.index], c.want);
  }
}

TEST(WordmodelShapeGeometry, SitesAndTheirPositions) {
  EXPECT_EQ(wm::shape_connection_sites(K::Ellipse, 100, 100).size(), 8u);
  EXPECT_EQ(wm::shape_connection_sites(K::Triangle, 100, 100).size(), 6u);
  EXPECT_EQ(wm::shape_connection_sites(K::RightTriangle, 100, 100).size(), 6u);
  EXPECT_EQ(wm::shape_connection_sites(K::CurvedConnector, 30, 40),
            (std::vector<wm::ShapePoint>{{0, 0}, {30, 40}}));
  EXPECT_EQ(wm::shape_connection_sites(K::Star, 30, 40),
            (std::vector<wm::ShapePoint>{{15, 0}, {0, 20}, {15, 40}, {30, 20}}));

  const double c = 50 + 50 * 0.70710677;
  for (double rotation : {90.0, 450.0, -270.0}) {
    auto p = wm::shape_site_position(K::Ellipse, 0, 0, 100, 100, rotation, false, false, 7);
    ASSERT_TRUE(p) << rotation;
    expect_near(*p, {c, c}, 1e-6);
  }
  EXPECT_FALSE(wm::shape_site_position(K::Ellipse, 0, 0, 100, 100, 0, false, false, 8));
  // A horizontal flip puts the left site where the right one would be.
  auto left = wm::shape_site_position(K::Ellipse, 10, 20, 100, 60, 0, true, false, 2);
  auto right = wm::shape_site_position(K::Ellipse, 10, 20, 100, 60, 0, false, false, 6);
  ASSERT_TRUE(left && right);
  expect_near(*left, *right);
  // A rotation that is not finite turns nothing; a point that is not finite is none.
  expect_near(*wm::shape_site_position(K::Rectangle, 0, 0, 10, 10, NAN, false, false, 3), {10, 5});
  EXPECT_FALSE(wm::shape_site_position(K::Rectangle, INFINITY, 0, 10, 10, 0, false, false, 0));
}

}  // namespace
