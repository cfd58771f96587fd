#include "penloom/render/drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pr = penloom::render;
namespace pd = penloom::doc;

namespace {

pr::ShapeView line_view(pd::ShapeKind kind, float w, float h, std::optional<pr::Rgb> stroke, float width,
                        const pd::ShapeExtra* extra) {
  pr::ShapeView v;
  v.kind = kind;
  v.w = w, v.h = h;
  v.stroke = stroke;
  v.stroke_width = width;
  v.extra = extra;
  return v;
}

const pr::Path& path_at(const pr::DrawList& l, size_t i) { return std::get<pr::Path>(l.at(i).value); }

}  // namespace

TEST(RenderDrawing, FillPaintsForTheirBox) {
  pd::Fill solid{pd::SolidFill{{1, 2, 3}, 25}};
  auto s = std::get<pr::FillSolid>(pr::layout_fill_paint(solid, 0, 0, 10, 10));
  EXPECT_FLOAT_EQ(s.opacity, 0.75f);
  EXPECT_TRUE(std::holds_alternative<pr::FillNone>(pr::layout_fill_paint(std::nullopt, 0, 0, 1, 1)));
  auto gradient = [](pd::GradientKind kind) {
    pd::Gradient g;
    g.stops = {{0, {0, 0, 0}, 0}, {100, {255, 255, 255}, 50}};
    g.kind = kind;
    return pd::Fill{loom::Owned<pd::Gradient>(g)};
  };
  struct Case {
    float angle;
    float x0, y0, x1, y1;
  };
  for (auto c : {Case{0, 0, 50, 200, 50}, Case{90, 100, 0, 100, 100}}) {
    auto lin = std::get<pr::FillLinear>(pr::layout_fill_paint(gradient(pd::LinearGradient{c.angle, false}), 0, 0, 200, 100));
    EXPECT_NEAR(lin.x0, c.x0, 1e-3) << c.angle;
    EXPECT_NEAR(lin.y0, c.y0, 1e-3) << c.angle;
    EXPECT_NEAR(lin.x1, c.x1, 1e-3) << c.angle;
    EXPECT_NEAR(lin.y1, c.y1, 1e-3) << c.angle;
    ASSERT_EQ(lin.stops.size(), 2u);
    EXPECT_FLOAT_EQ(lin.stops[1].offset, 1);
    EXPECT_FLOAT_EQ(lin.stops[1].opacity, 0.5f);
  }
  auto rad = std::get<pr::FillRadial>(
      pr::layout_fill_paint(gradient(pd::PathGradient{pd::PathShape::rect, {50, 50, 50, 50}}), 0, 0, 200, 100));
  EXPECT_FLOAT_EQ(rad.cx, 100);
  EXPECT_FLOAT_EQ(rad.cy, 50);
  EXPECT_NEAR(rad.radius, 111.8, 0.05);
}

TEST(RenderDrawing, LinesArePulledBackUnderTheirArrowheads) {
  pd::ShapeExtra extra;
  extra.arrowEnd = true;
  extra.endStyle = {pd::ArrowKind::triangle, pd::ArrowSize::small, pd::ArrowSize::large};
  struct Case {
    pd::LineCap cap;
    float end_x;
  };
  for (auto c : {Case{pd::LineCap::flat, 97.5f}, Case{pd::LineCap::round, 97.0f}}) {
    extra.cap = c.cap;
    pr::DrawList out;
    pr::draw_shape(line_view(pd::ShapeKind::line, 100, 0, pr::Rgb{0, 0, 0}, 1, &extra), false, out);
    ASSERT_EQ(out.size(), 2u);
    const auto& line = std::get<pr::Shape>(out[0].value);
    EXPECT_FLOAT_EQ(line.w, c.end_x);
    // The tip stays at the unshortened end; the head is 10 long and 4 wide.
    const auto& head = path_at(out, 1);
    EXPECT_FLOAT_EQ(head.segments[0].pts[0][0], 100);
    EXPECT_FLOAT_EQ(head.segments[1].pts[0][0], 90);
    EXPECT_FLOAT_EQ(std::abs(head.segments[1].pts[0][1] - head.segments[2].pts[0][1]), 4);
  }
  // A line shorter than both pull-backs: the ends meet where the pull-backs divide it.
  extra.cap = pd::LineCap::flat;
  extra.arrowStart = true;
  extra.startStyle = extra.endStyle;
  pr::DrawList out;
  pr::draw_shape(line_view(pd::ShapeKind::line, 4, 0, pr::Rgb{0, 0, 0}, 1, &extra), false, out);
  const auto& shortened = std::get<pr::Shape>(out[0].value);
  EXPECT_NEAR(shortened.x, 2, 1e-5);
  EXPECT_NEAR(shortened.w, 0, 1e-5);
  EXPECT_EQ(out.size(), 3u);
  // Without an outline colour there are no arrowheads and no pull-back.
  out.clear();
  pr::draw_shape(line_view(pd::ShapeKind::line, 100, 0, std::nullopt, 1, &extra), false, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(std::get<pr::Shape>(out[0].value).w, 100);
}

TEST(RenderDrawing, ConnectorArrowDirectionsAndWidths) {
  pd::ShapeExtra extra;
  extra.arrowEnd = true;
  struct Case {
    float w, h;
    bool vertical;
  };
  for (auto c : {Case{0.005f, 50, true}, Case{20, 50, false}}) {
    pr::DrawList out;
    pr::draw_shape(line_view(pd::ShapeKind::elbowConnector, c.w, c.h, pr::Rgb{0, 0, 0}, 1, &extra), false, out);
    ASSERT_EQ(out.size(), 2u);
    const auto& head = path_at(out, 1);
    float dx = head.segments[0].pts[0][0] - head.segments[1].pts[0][0];
    float dy = head.segments[0].pts[0][1] - head.segments[1].pts[0][1];
    EXPECT_EQ(std::abs(dy) > std::abs(dx), c.vertical) << c.w;
  }
  struct Width {
    float stored, outline, head_length;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (auto c : {Width{300, 200, 600}, Width{0, 0.75f, 6}, Width{nan, 0.75f, 6}, Width{1, 1, 6}}) {
    pr::DrawList out;
    pr::draw_shape(line_view(pd::ShapeKind::straightConnector, 1000, 0, pr::Rgb{0, 0, 0}, c.stored, &extra), false, out);
    EXPECT_FLOAT_EQ(path_at(out, 0).stroke_width, c.outline) << c.stored;
    EXPECT_FLOAT_EQ(path_at(out, 1).segments[0].pts[0][0] - path_at(out, 1).segments[1].pts[0][0], c.head_length)
        << c.stored;
  }
}

TEST(RenderDrawing, FreeformsBecomePathsPolylinesOrNothing) {
  loom::wordmodel::Freeform ff;
  ff.w = 100, ff.h = 100;
  ff.paths.push_back({{{0, 0}, {50, 50}, {100, 0}}, false});
  pr::ShapeView v;
  v.kind = pd::ShapeKind::freeform;
  v.w = 200, v.h = 100;
  v.stroke = pr::Rgb{0, 0, 0};
  v.stroke_width = 0;
  v.freeform = &ff;
  pr::DrawList out;
  pr::draw_shape(v, false, out);
  ASSERT_EQ(out.size(), 1u);
  const auto& poly = std::get<pr::Polyline>(out[0].value);
  EXPECT_FLOAT_EQ(poly.width, 0.25f);
  EXPECT_FLOAT_EQ(poly.points[1].first, 100);  // scaled to the box
  // With a fill the open path is a filled path (width 0.75 for a zero width); closed paths too.
  v.fill = pd::Fill{pd::SolidFill{{255, 0, 0}, 0}};
  out.clear();
  pr::draw_shape(v, false, out);
  EXPECT_FLOAT_EQ(path_at(out, 0).stroke_width, 0.75f);
  v.fill.reset();
  ff.paths[0].closed = true;
  out.clear();
  pr::draw_shape(v, false, out);
  EXPECT_EQ(path_at(out, 0).segments.back().kind, pr::PathSegKind::Close);
  // Ink is hidden on request; limits cut paths and points.
  ff.ink = loom::wordmodel::InkPen{};
  out.clear();
  pr::draw_shape(v, true, out);
  EXPECT_TRUE(out.empty());
  ff.ink.reset();
  ff.paths.assign(300, {{{0, 0}, {1, 1}}, true});
  ff.paths[0].pts.assign(6000, {1, 1});
  out.clear();
  pr::draw_shape(v, false, out);
  EXPECT_EQ(out.size(), 256u);
  EXPECT_EQ(path_at(out, 0).segments.size(), 5001u);  // 5000 points and the close
  // An open path whose points coincide gets no arrowhead.
  EXPECT_FALSE(pr::arrowhead_at_path_end({{1, 1}, {1, 1}}, {0, 0, 0}, 1, {}));
  EXPECT_TRUE(pr::arrowhead_at_path_end({{0, 0}, {1, 1}, {1, 1}}, {0, 0, 0}, 1, {}));
}

TEST(RenderDrawing, BordersPatternsAndComposedTransforms) {
  struct Case {
    uint8_t style, pattern;
    float width;  // of a border stored 0.1 wide
  };
  for (auto c : {Case{2, 3, 0.25f}, Case{5, 0, 1.5f}, Case{8, 5, 0.25f}, Case{99, 0, 0.25f}}) {
    pr::DrawList out;
    pr::paint_border_box({std::nullopt, 0.1f, 2, c.style}, 10, 20, 30, 40, 1, out);
    ASSERT_EQ(out.size(), 4u);
    const auto& top = std::get<pr::Line>(out[0].value);
    EXPECT_EQ(top.style, c.pattern) << int(c.style);
    EXPECT_FLOAT_EQ(top.width, c.width) << int(c.style);
    EXPECT_FLOAT_EQ(top.x0, 8 - c.width / 2);  // outset by the space and half the width
    EXPECT_EQ(top.colour, (pr::Rgb{0, 0, 0}));
    const auto& left = std::get<pr::Line>(out[2].value);
    EXPECT_FLOAT_EQ(left.x0, 8);
    EXPECT_FLOAT_EQ(left.y1, 40);
  }
  // A child rotated 30 degrees inside a mirrored group at 90 turns to 60; flips combine by xor.
  auto t = pr::compose_transform({30, true, false}, {90, true, false});
  EXPECT_FLOAT_EQ(t.rotation, 60);
  EXPECT_FALSE(t.flip_h);
  EXPECT_FLOAT_EQ(pr::compose_transform({300, false, false}, {100, false, false}).rotation, 40);
  EXPECT_FLOAT_EQ(pr::compose_transform({std::numeric_limits<float>::infinity(), false, false}, {}).rotation, 0);
}

TEST(RenderDrawing, CheckBoxesAndRevisionColours) {
  pr::DrawList out;
  pr::paint_check_box(0, 0, 10, 10, true, {0, 0, 0}, 1, out);
  ASSERT_EQ(out.size(), 3u);
  const auto& box = std::get<pr::Shape>(out[0].value);
  EXPECT_FLOAT_EQ(box.x, 1.16f);
  EXPECT_FLOAT_EQ(box.w, 7.68f);
  EXPECT_FLOAT_EQ(box.stroke_width, 0.72f);
  EXPECT_TRUE(std::holds_alternative<pr::FillNone>(box.fill));
  const auto& diagonal = std::get<pr::Line>(out[2].value);
  EXPECT_FLOAT_EQ(diagonal.x0, 8.84f);
  EXPECT_FLOAT_EQ(diagonal.width, 0.48f);
  out.clear();
  pr::paint_check_box(0, 0, 1, 1, false, {0, 0, 0}, 1, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(std::get<pr::Shape>(out[0].value).x, 0.25f);
  EXPECT_FLOAT_EQ(std::get<pr::Shape>(out[0].value).w, 0.5f);

  pd::Document d;
  for (const char* author : {"A", "B", "A", "C", "D", "E", "F", "G"}) {
    pd::Revision r;
    r.author = author;
    d.revisions.push_back(r);
  }
  pr::RevisionColours colours(d);
  EXPECT_EQ(colours.of(0), (pr::Rgb{0xB0, 0x1E, 0x8F}));
  EXPECT_EQ(colours.of(1), (pr::Rgb{0x1E, 0x6E, 0xB0}));
  EXPECT_EQ(colours.of(2), colours.of(0));
  EXPECT_EQ(colours.of(3), (pr::Rgb{0x2E, 0x8B, 0x3E}));
  EXPECT_EQ(colours.of(7), colours.of(0));  // the seventh author comes round again
  EXPECT_EQ(colours.of(99), colours.of(0));
}
