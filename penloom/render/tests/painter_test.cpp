#include "penloom/render/painter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "penloom/fonts/resolve.hpp"
#include "render_fixture.hpp"

namespace pr = penloom::render;
namespace prt = penloom::render::testing;
namespace lg = loom::geometry;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Pixels of a colour within a tolerance.
bool near(const uint8_t* p, std::array<int, 4> want, int tol = 1) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(p[i] - want[i]) > tol) return false;
  return true;
}

size_t inked(const prt::Picture& pic) {
  size_t n = 0;
  for (uint32_t y = 0; y < pic.height; ++y)
    for (uint32_t x = 0; x < pic.width; ++x) n += pic.ink(x, y) > 0;
  return n;
}

}  // namespace

TEST(RenderColour, DarkDisplayMappingTable) {
  struct Case {
    pr::Rgb in;
    uint8_t floor;
    pr::Rgb out;
  };
  Case cases[] = {
      {{255, 255, 255}, 51, {51, 51, 51}},  {{0, 0, 0}, 51, {255, 255, 255}},   {{255, 0, 0}, 51, {255, 51, 51}},
      {{128, 128, 128}, 51, {152, 152, 152}}, {{255, 255, 255}, 0, {0, 0, 0}}, {{10, 200, 30}, 255, {255, 255, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(pr::dark_map_rgb(c.in, c.floor), c.out);
  pr::RenderOptions off;
  EXPECT_EQ(off.map_colour({1, 2, 3}, pr::Rgb{255, 255, 255}), (pr::Rgb{1, 2, 3}));
  pr::RenderOptions dark;
  dark.dark_display = true;
  EXPECT_EQ(dark.map_colour({0, 0, 0}, pr::Rgb{255, 255, 255}), (pr::Rgb{255, 255, 255}));
  EXPECT_EQ(dark.map_colour({255, 255, 200}, pr::Rgb{255, 255, 255}), (pr::Rgb{255, 255, 200}));
  EXPECT_EQ(dark.map_colour({60, 60, 60}, pr::Rgb{0, 0, 0}), (pr::Rgb{207, 207, 207}));
  // A light grey stays as it is; a dark grey's mapping (175) lacks contrast against the dark
  // estimate of white paper, so it becomes white.
  EXPECT_EQ(dark.map_colour({200, 200, 200}, pr::Rgb{255, 255, 255}), (pr::Rgb{200, 200, 200}));
  EXPECT_EQ(dark.map_colour({100, 100, 100}, pr::Rgb{255, 255, 255}), (pr::Rgb{255, 255, 255}));
  EXPECT_EQ(pr::alpha_of(0.5f), 127 / 255.0f);
  EXPECT_EQ(pr::alpha_of(kNaN), 0.0f);
  EXPECT_EQ(pr::alpha_of(3), 1.0f);
}

TEST(RenderPainter, FilledRectanglesAreExactOnWholePixels) {
  pr::DrawList items{pr::FillRect{2, 3, 4, 5, 1, {255, 0, 0}}, pr::FillRect{10, 0, 2, 2, 0.5f, {0, 0, 255}},
                     pr::FillRect{kNaN, 0, 5, 5, 1, {0, 0, 0}}};
  auto pic = prt::paint(items, 20, 10);
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 20; ++x) {
      bool red = x >= 2 && x < 6 && y >= 3 && y < 8;
      bool blue = x >= 10 && x < 12 && y < 2;
      std::array<int, 4> want = red ? std::array{255, 0, 0, 255} : blue ? std::array{128, 128, 255, 255}
                                                                       : std::array{255, 255, 255, 255};
      EXPECT_TRUE(near(pic.at(x, y), want)) << x << "," << y;
    }
}

TEST(RenderPainter, SolidLinesSnapToWholeDevicePixels) {
  // A vertical 0.5-point line at scale 2 covers exactly one device column, fully.
  auto pic = prt::paint({pr::Line{std::nullopt, 5.2f, 1, 5.2f, 9, 0.5f, 1, 0, {0, 0, 0}}}, 20, 20, 2);
  int covered = 0;
  for (uint32_t x = 0; x < 20; ++x) {
    int ink = pic.ink(x, 10);
    EXPECT_TRUE(ink == 0 || ink == 255) << "partial coverage at column " << x;
    covered += ink == 255;
  }
  EXPECT_EQ(covered, 1);
  // Styles past the table draw solid, like style 0.
  auto solid = prt::paint({pr::Line{std::nullopt, 1, 5, 19, 5, 1, 1, 0, {0, 0, 0}}}, 20, 10);
  for (uint8_t style : {9, 255})
    EXPECT_EQ(prt::paint({pr::Line{std::nullopt, 1, 5, 19, 5, 1, 1, style, {0, 0, 0}}}, 20, 10), solid);
}

TEST(RenderPainter, LineStylesTable) {
  struct Case {
    uint8_t style;
    size_t min_ink, max_ink;  // inked pixels of a 100-point line 2 points wide
  };
  // Solid 100 x 2; dotted (1,2)x2: a third on; dashed (4,2): two thirds; double and triple make
  // separate strokes over a wider band; wavy spans more rows.
  Case cases[] = {{0, 200, 200}, {1, 60, 90}, {2, 120, 150}, {3, 380, 420}, {4, 560, 620}, {5, 250, 800},
                  {6, 90, 120}, {7, 140, 170}, {8, 120, 150}};
  for (const auto& c : cases) {
    auto pic = prt::paint({pr::Line{std::nullopt, 0, 20, 100, 20, 2, 1, c.style, {0, 0, 0}}}, 100, 40);
    size_t n = inked(pic);
    EXPECT_GE(n, c.min_ink) << "style " << int(c.style) << ": " << n;
    EXPECT_LE(n, c.max_ink) << "style " << int(c.style) << ": " << n;
  }
  // Double lines leave the centre row clear between their two strokes; triple lines ink it.
  auto dbl = prt::paint({pr::Line{std::nullopt, 0, 20, 100, 20, 2, 1, 3, {0, 0, 0}}}, 100, 40);
  auto tpl = prt::paint({pr::Line{std::nullopt, 0, 20, 100, 20, 2, 1, 4, {0, 0, 0}}}, 100, 40);
  EXPECT_EQ(dbl.ink(50, 20), 0);
  EXPECT_GT(dbl.ink(50, 18), 100);
  EXPECT_GT(dbl.ink(50, 21), 100);
  EXPECT_GT(tpl.ink(50, 20), 100);
  // A dotted line of a million points would need more than 100,000 dashes: drawn solid.
  auto pic = prt::paint({pr::Line{std::nullopt, -500000, 5, 500000, 5, 1, 1, 1, {0, 0, 0}}}, 50, 10);
  for (uint32_t x = 0; x < 50; ++x) EXPECT_EQ(pic.ink(x, 5), 255) << x;
}

TEST(RenderPainter, InkStrokesPathsAndGroups) {
  // A single point draws a round dot of the stroke width.
  auto dot = prt::paint({pr::Polyline{{{10, 10}}, 6, 1, {0, 0, 0}}}, 20, 20);
  EXPECT_EQ(dot.ink(10, 10), 255);
  EXPECT_EQ(dot.ink(10, 15), 0);
  EXPECT_GT(inked(dot), 20u);
  // Points a million away are ignored; none left draws nothing.
  EXPECT_EQ(inked(prt::paint({pr::Polyline{{{1e6f, 5}, {5, 2e6f}}, 6, 1, {0, 0, 0}}}, 20, 20)), 0u);

  // A path figure filled and outlined.
  pr::Path tri;
  tri.segments = {{pr::PathSegKind::Move, {{2, 2}}}, {pr::PathSegKind::Line, {{18, 2}}},
                  {pr::PathSegKind::Line, {{2, 18}}}, {pr::PathSegKind::Close, {}}};
  tri.fill = pr::FillSolid{{0, 0, 255}, 1};
  auto filled = prt::paint({tri}, 20, 20);
  EXPECT_TRUE(near(filled.at(4, 4), {0, 0, 255, 255}));
  EXPECT_TRUE(near(filled.at(16, 16), {255, 255, 255, 255}));
  // A path reaching past the device extent limit is not drawn at all.
  pr::Path far = tri;
  far.segments[1].pts[0][0] = 3e6f;
  EXPECT_EQ(inked(prt::paint({far}, 20, 20)), 0u);

  // Rotating by -90 paints like 270; a clip outside the visible area paints nothing.
  pr::DrawList child{pr::FillRect{2, 2, 8, 3, 1, {0, 0, 0}}};
  auto minus = prt::paint({pr::Transform{child, -90, false, false, 10, 10}}, 20, 20);
  auto plus = prt::paint({pr::Transform{child, 270, false, false, 10, 10}}, 20, 20);
  EXPECT_EQ(minus, plus);
  EXPECT_EQ(minus.ink(3, 12), 255);  // (2..10, 2..5) turned about (10, 10)
  EXPECT_EQ(inked(prt::paint({pr::Clip{child, 500, 500, 10, 10}}, 20, 20)), 0u);
  auto clipped = prt::paint({pr::Clip{child, 0, 0, 5, 20}}, 20, 20);
  EXPECT_EQ(clipped.ink(3, 3), 255);
  EXPECT_EQ(clipped.ink(7, 3), 0);
  // A quarter-turned text group puts its child's x axis down the page.
  auto turned = prt::paint({pr::VerticalText{{pr::FillRect{0, 0, 8, 2, 1, {0, 0, 0}}}, 10, 5, 1}}, 20, 20);
  EXPECT_EQ(turned.ink(9, 10), 255);
  EXPECT_EQ(turned.ink(12, 6), 0);
  // A flipped group mirrors its child about the centre.
  auto flipped = prt::paint({pr::Transform{{pr::FillRect{0, 0, 4, 4, 1, {0, 0, 0}}}, 0, true, false, 10, 10}}, 20, 20);
  EXPECT_EQ(flipped.ink(18, 2), 255);
  EXPECT_EQ(flipped.ink(2, 2), 0);
}

TEST(RenderPainter, ShapesTableAgainstTheirGeometry) {
  // Each shape filled black in a 40 x 30 box at (5, 5); pixels whose centre lies a pixel or more
  // inside or outside the outline must be fully inked or blank.
  struct Case {
    pr::ShapeKind kind;
    std::function<bool(double, double)> inside;  // box-relative fractions
  };
  auto ellipse = [](double fx, double fy) { return std::pow(fx - 0.5, 2) / 0.25 + std::pow(fy - 0.5, 2) / 0.25 < 1; };
  Case cases[] = {
      {pr::ShapeKind::rectangle, [](double, double) { return true; }},
      {pr::ShapeKind::ellipse, ellipse},
      {pr::ShapeKind::diamond, [](double fx, double fy) { return std::abs(fx - 0.5) + std::abs(fy - 0.5) < 0.5; }},
      {pr::ShapeKind::rightTriangle, [](double fx, double fy) { return fy > fx; }},
      {pr::ShapeKind::triangle, [](double fx, double fy) { return fy > 2 * std::abs(fx - 0.5); }},
  };
  for (const auto& c : cases) {
    pr::Shape s;
    s.kind = c.kind;
    s.x = 5, s.y = 5, s.w = 40, s.h = 30;
    s.fill = pr::FillSolid{{0, 0, 0}, 1};
    auto pic = prt::paint({s}, 50, 40);
    int checked = 0;
    for (uint32_t y = 0; y < 40; ++y)
      for (uint32_t x = 0; x < 50; ++x) {
        double cx = x + 0.5, cy = y + 0.5;
        bool in = cx > 5 && cx < 45 && cy > 5 && cy < 35 && c.inside((cx - 5) / 40, (cy - 5) / 30);
        // Compare only where the pixel's whole square has the same answer as its centre.
        bool same = true;
        for (double dx : {-1.5, 0.0, 1.5})
          for (double dy : {-1.5, 0.0, 1.5}) {
            double px = cx + dx, py = cy + dy;
            bool in2 = px > 5 && px < 45 && py > 5 && py < 35 && c.inside((px - 5) / 40, (py - 5) / 30);
            same = same && in2 == in;
          }
        if (!same) continue;
        ++checked;
        EXPECT_EQ(pic.ink(x, y), in ? 255 : 0) << int(c.kind) << " at " << x << "," << y;
      }
    EXPECT_GT(checked, 1500);
  }
}

TEST(RenderPainter, ShapeOutlinesEffectsAndSoftEdges) {
  pr::Shape s;
  s.kind = pr::ShapeKind::rectangle;
  s.x = 10, s.y = 10, s.w = 20, s.h = 20;
  s.stroke = pr::Rgb{0, 0, 0};
  s.stroke_width = 2;
  auto outline = prt::paint({s}, 40, 40);
  EXPECT_EQ(outline.ink(10, 20), 255);  // on the outline
  EXPECT_EQ(outline.ink(20, 20), 0);    // no fill
  // A shadow with blur 0 paints one copy at the offset, at 1 - transparency / 100.
  pr::Shape shadowed = s;
  shadowed.stroke.reset();
  shadowed.fill = pr::FillSolid{{255, 0, 0}, 1};
  shadowed.effects.shadow = penloom::doc::Shadow{{0, 0, 0}, 50, 0, 5, 0, false};
  auto pic = prt::paint({shadowed}, 40, 40);
  EXPECT_TRUE(near(pic.at(32, 20), {128, 128, 128, 255}, 2));  // shadow beyond the right edge
  EXPECT_TRUE(near(pic.at(20, 20), {255, 0, 0, 255}));
  // A soft edge fades the fill towards its border and paints no outline.
  pr::Shape soft = s;
  soft.fill = pr::FillSolid{{0, 0, 0}, 1};
  soft.effects.softEdge = 6;
  auto faded = prt::paint({soft}, 40, 40);
  EXPECT_EQ(faded.ink(20, 20), 255);
  EXPECT_GT(faded.ink(10, 20), 0);
  EXPECT_LT(faded.ink(10, 20), 128);
  // A gradient fill runs from its start colour to its end colour.
  pr::Shape grad;
  grad.x = 0, grad.y = 0, grad.w = 40, grad.h = 10;
  grad.fill = pr::FillLinear{0, 0, 40, 0, {{0, {0, 0, 0}, 1}, {1, {255, 255, 255}, 1}}};
  auto g = prt::paint({grad}, 40, 10);
  EXPECT_LT(g.at(1, 5)[0], 20);
  EXPECT_GT(g.at(38, 5)[0], 235);
  EXPECT_NEAR(g.at(20, 5)[0], 130, 8);
}

TEST(RenderPainter, GlyphRunsMarksAndLabels) {
  auto face = penloom::fonts::fontdb_resolve_family(penloom::fonts::fontdb_global(), pr::MARK_FAMILY, false, false).face;
  pr::Glyphs run;
  run.face = face;
  run.size = 20;
  run.colour = {0, 0, 0};
  uint32_t h = face->glyph_index('H');
  ASSERT_NE(h, 0u);
  run.glyphs = {pr::PositionedGlyph{h, 5, 25}, pr::PositionedGlyph{face->glyph_index(' '), 20, 25},
                pr::PositionedGlyph{h, 200, 25}};
  bool drawn = false;
  auto pic = prt::paint({run}, 60, 40, 1, {}, {}, 1, &drawn);
  EXPECT_TRUE(drawn);
  // The H stands on the baseline: ink above it, none below.
  size_t above = 0, below = 0;
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 30; ++x) (y < 25 ? above : below) += pic.ink(x, y) > 128;
  EXPECT_GT(above, 30u);
  EXPECT_EQ(below, 0u);
  // Opacity 0 draws nothing and sets no flag.
  run.opacity = 0;
  drawn = false;
  EXPECT_EQ(inked(prt::paint({run}, 60, 40, 1, {}, {}, 1, &drawn)), 0u);
  EXPECT_FALSE(drawn);
  // Synthetic bold inks more than regular; a horizontal scale of 0 draws at natural width.
  run.opacity = 1;
  pr::Glyphs bold = run;
  bold.synthetic_bold = true;
  EXPECT_GT(inked(prt::paint({bold}, 60, 40)), inked(prt::paint({run}, 60, 40)));
  pr::Glyphs zero = run;
  zero.h_scale = 0;
  EXPECT_EQ(prt::paint({zero}, 60, 40), prt::paint({run}, 60, 40));
  // Marks and labels draw in the mark face at alpha 229/255; a character no face has draws nothing.
  auto mark = prt::paint({pr::MarkChar{0xB6, std::nullopt, 5, 30, 24}}, 40, 40);
  int darkest = 0;
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 40; ++x) darkest = std::max(darkest, mark.ink(x, y));
  EXPECT_NEAR(darkest, 229, 2);
  EXPECT_EQ(inked(prt::paint({pr::MarkChar{0x10FFFD, std::nullopt, 5, 30, 24}}, 40, 40)), 0u);
  EXPECT_GT(inked(prt::paint({pr::MarkLabel{"Section Break", 2, 20, 10}}, 100, 30)), 50u);
}

// Every kind with values that are not finite or absurd: nothing crashes, nothing hangs, and the
// paper stays paper where the operation has no sensible place.
TEST(RenderPainter, HostileValuesDrawNothingOrTheirDefaults) {
  const float inf = std::numeric_limits<float>::infinity();
  pr::Path wild;
  wild.segments = {{pr::PathSegKind::Move, {{kNaN, 0}}}, {pr::PathSegKind::Cubic, {{1e30f, 1e30f}, {-1e30f, 0}, {5, 5}}}};
  wild.stroke = pr::Rgb{0, 0, 0};
  wild.dash.assign(200'000, 0.5f);
  pr::Shape shape;
  shape.x = kNaN, shape.w = inf;
  shape.fill = pr::FillLinear{kNaN, 0, inf, 0, {{kNaN, {0, 0, 0}, kNaN}}};
  shape.effects.shadow = penloom::doc::Shadow{{0, 0, 0}, kNaN, 1e9f, inf, kNaN, false};
  pr::Shape huge_star;
  huge_star.kind = pr::ShapeKind::star;
  huge_star.w = 1e8f, huge_star.h = 1e8f;
  huge_star.stroke = pr::Rgb{0, 0, 0};
  huge_star.stroke_width = 1e9f;
  huge_star.dash = {0.001f, 0.001f};
  pr::Glyphs glyphs;
  glyphs.face = penloom::fonts::fontdb_resolve_family(penloom::fonts::fontdb_global(), pr::MARK_FAMILY, false, false).face;
  glyphs.size = inf;
  glyphs.glyphs = {pr::PositionedGlyph{0xFFFFFF, kNaN, kNaN}, pr::PositionedGlyph{3, 5, 5}};
  pr::FillPath effect;
  effect.path = lg::rect_path(0, 0, 1e300, kNaN);
  pr::DrawList items{
      pr::FillRect{kNaN, inf, -5, 1e38f, kNaN, {0, 0, 0}},
      pr::Line{std::nullopt, 0, 0, 1e38f, 1e38f, 1e30f, 1, 5, {0, 0, 0}},
      pr::Line{std::nullopt, 0, 0, 10, 10, kNaN, 1, 1, {0, 0, 0}},
      pr::Polyline{{{kNaN, kNaN}, {inf, 0}}, kNaN, kNaN, {0, 0, 0}},
      wild,
      shape,
      huge_star,
      glyphs,
      effect,
      pr::Transform{{pr::FillRect{0, 0, 1, 1, 1, {0, 0, 0}}}, kNaN, true, true, inf, kNaN},
      pr::VerticalText{{pr::FillRect{0, 0, 1, 1, 1, {0, 0, 0}}}, kNaN, inf, 77},
      pr::Clip{{pr::FillRect{0, 0, 1, 1, 1, {0, 0, 0}}}, kNaN, 0, 1, 1},
      pr::MarkChar{0xFFFFFFFF, std::nullopt, 1, 1, inf},
      pr::MarkLabel{"\xff\xfe broken", kNaN, 0, 10},
      pr::Image{"nowhere", "", kNaN, 0, inf, 5},
  };
  auto pic = prt::paint(items, 30, 30);
  EXPECT_EQ(pic.rgba.size(), 30u * 30 * 4);
}
