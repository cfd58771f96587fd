// Painting a drawing into a target rectangle.

#include <gtest/gtest.h>

#include <cmath>

#include "loom/metafile/painter.hpp"

using namespace loom::metafile;

namespace {
PathItem square(float x, float y, float s, std::optional<float> stroke = std::nullopt) {
  PathItem p;
  p.segments = {{SegmentKind::MoveTo, {PointF{x, y}}}, {SegmentKind::LineTo, {PointF{x + s, y}}},
                {SegmentKind::LineTo, {PointF{x + s, y + s}}}, {SegmentKind::Close, {}}};
  p.fill = Rgba{1, 2, 3, 255};
  if (stroke) p.stroke = PathStroke{{0, 0, 0, 255}, *stroke};
  return p;
}
MetafileDrawing drawing(std::vector<DrawingItem> items, float w = 100, float h = 50) {
  MetafileDrawing d;
  d.items = std::move(items);
  d.size = {w, h};
  return d;
}
}  // namespace

TEST(MetafilePainter, CropAndScale) {
  auto d = drawing({square(0, 0, 10)});
  auto cmds = paint_drawing(d, {10, 20, 210, 120}, {0, 0, 0, 0});
  ASSERT_EQ(cmds.size(), 1u);
  const auto& p = std::get<PaintPath>(cmds[0]);
  EXPECT_EQ(p.path[0].p[0], (Pt{10, 20}));
  EXPECT_EQ(p.path[1].p[0], (Pt{30, 20}));
  auto half = paint_drawing(d, {0, 0, 100, 50}, {0.5f, 0, 0, 0});
  EXPECT_EQ(std::get<PaintPath>(half[0]).path[0].p[0], (Pt{-100, 0}));
  EXPECT_TRUE(paint_drawing(drawing({square(0, 0, 10)}, 0, 0), {0, 0, 10, 10}, {0, 0, 0, 0}).empty());
}

TEST(MetafilePainter, StrokeCapAndLimits) {
  auto d = drawing({square(0, 0, 10, 0.0f), square(0, 0, 10, 1e6f), square(2e6f, 0, 10)});
  auto cmds = paint_drawing(d, {0, 0, 100, 50}, {0, 0, 0, 0});
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(std::get<PaintPath>(cmds[0]).stroke_width, 0);
  EXPECT_NEAR(std::get<PaintPath>(cmds[1]).stroke_width, 2 * std::hypot(100.0, 50.0), 1e-6);
  EXPECT_TRUE(coords_within_limit(0, 0, 999999.9, 10));
  EXPECT_FALSE(coords_within_limit(0, 0, 1000000, 10));
}

TEST(MetafilePainter, ClipsAreSharedAndCached) {
  GeomPath g = to_geometry_path({{SegmentKind::MoveTo, {PointF{1, 1}}}, {SegmentKind::LineTo, {PointF{2, 1}}},
                                 {SegmentKind::Close, {}}, {SegmentKind::LineTo, {PointF{3, 3}}}});
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[3].kind, GeomKind::Move);
  EXPECT_EQ(g[3].p[0], (Pt{1, 1}));
  EXPECT_EQ(clip_rects_to_path({}, std::vector<RectF>{}).kind, ClipOutcome::Kind::ClippedAway);
  EXPECT_EQ(clip_rects_to_path({}, std::nullopt).kind, ClipOutcome::Kind::Unclipped);

  auto clip = loom::Arc<ClipPath>::make(ClipPath{square(0, 0, 5).segments, 1});
  PathItem a = square(0, 0, 10), b = square(0, 0, 10);
  a.clip.clip_paths = {clip};
  b.clip.clip_paths = {clip};
  a.clip.clip_rects = b.clip.clip_rects = std::vector<RectF>{{0, 0, 5, 5}};
  auto cmds = paint_drawing(drawing({a, b}), {0, 0, 100, 50}, {0, 0, 0, 0});
  ASSERT_EQ(cmds.size(), 2u);
  const auto& c0 = std::get<PaintPath>(cmds[0]).clip;
  const auto& c1 = std::get<PaintPath>(cmds[1]).clip;
  EXPECT_TRUE(ptr_eq(c0.clip_paths[0], c1.clip_paths[0]));
  EXPECT_TRUE(ptr_eq(*c0.clip_rect_path, *c1.clip_rect_path));

  ClipPathMap map;
  map.elements = 499'990;
  bool failed = false;
  auto big = loom::Arc<ClipPath>::make(ClipPath{std::vector<PathSegment>(20, PathSegment{SegmentKind::LineTo, {}}), 1});
  EXPECT_FALSE(clip_path_for_output(map, Matrix{}, big, failed));
  EXPECT_TRUE(failed);
}
