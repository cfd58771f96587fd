// Delimiters, matrices and stretchy glyphs.

#include "equation_test_support.hpp"

#include <cmath>

namespace penloom::layout {
namespace {
using namespace testing;

constexpr float kEps = 1e-3f;

const fonts::GlyphConstruction& paren_construction(const MathLayoutContext& ctx) {
  return *(*ctx.mathTable)->vertical_constructions.at(ctx.mathFace->glyph_index(U'('));
}

TEST(LayoutEquationStretch, DelimitersGrowSymmetricallyOrToTheirContent) {
  auto ctx = math_ctx(10);
  float s = 10, a = constant_at(ctx, MathConstant::AxisHeight, 10);
  MathBox natural = math_char_box(ctx, U'(', s);
  // Without grow, or around short content, the character keeps its natural size.
  MathBox fixed = math_delimiter_box(ctx, U'(', 30, 0, {}, false, false);
  EXPECT_FLOAT_EQ(fixed.ascent, natural.ascent);
  EXPECT_FLOAT_EQ(fixed.descent, natural.descent);
  float h = natural.ascent, d = natural.descent;
  MathBox enough = math_delimiter_box(ctx, U'(', h, d, {}, true, true);
  EXPECT_FLOAT_EQ(enough.ascent, natural.ascent);
  EXPECT_FLOAT_EQ(enough.descent, natural.descent);

  struct Case {
    float h, d;
    bool match;
  };
  for (auto c : {Case{20, 10, false}, Case{20, 10, true}, Case{5, 25, false}, Case{200, 100, false}}) {
    MathBox box = math_delimiter_box(ctx, U'(', c.h, c.d, {}, true, c.match);
    float target = c.match ? c.h + c.d : 2 * std::max(c.h - a, c.d + a);
    float middle = c.match ? (c.h - c.d) / 2 : a;
    EXPECT_GE(box.ascent + box.descent, target - 0.02f * s - kEps) << c.h << " " << c.d << " " << c.match;
    EXPECT_NEAR((box.ascent - box.descent) / 2, middle, kEps) << c.h << " " << c.d << " " << c.match;
    EXPECT_GT(box.width, 0);
  }
}

TEST(LayoutEquationStretch, DelimitedGroupsJoinTheirPartsWithoutSpacing) {
  auto ctx = math_ctx(10);
  loom::math::MDelim delim;
  delim.beg.reset();
  delim.end.reset();
  delim.sep = U'|';
  delim.grow = false;
  delim.elems = {text("a"), text("b")};
  MathBox box = layout_math_delimiter(ctx, delim, {}, 0);
  EXPECT_EQ(drawn_text(box), "\U0001D44E|\U0001D44F");
  EXPECT_EQ(box.firstClass, AtomClass::Inner);
  EXPECT_EQ(box.lastClass, AtomClass::Inner);
  float w = 0;
  for (auto* r : glyph_runs(box)) w += float(r->face->glyph_advance(r->glyphs[0].glyph)) * r->size / ctx.unitsPerEm;
  EXPECT_NEAR(box.width, w, kEps);

  delim.beg = U'(';
  delim.end = U')';
  MathBox paren = layout_math_delimiter(ctx, delim, {}, 0);
  EXPECT_EQ(drawn_text(paren), "(\U0001D44E|\U0001D44F)");
  EXPECT_EQ(paren.firstClass, AtomClass::Open);
  EXPECT_EQ(paren.lastClass, AtomClass::Close);
}

TEST(LayoutEquationStretch, ConstructionsPickAVariantOrAssembleToTheTarget) {
  auto ctx = math_ctx(10);
  const auto& paren = paren_construction(ctx);
  ASSERT_GE(paren.variants.size(), 2u);
  ASSERT_FALSE(paren.parts.empty());
  float k = 10 / ctx.unitsPerEm;
  float overlap = (*ctx.mathTable)->min_connector_overlap;

  // The first variant at least as long as the target (one unit of slack).
  const auto& second = paren.variants[1];
  auto v = math_glyph_construction(ctx, paren, overlap, (second.advance + 0.5f) * k, 10, true);
  ASSERT_TRUE(v);
  EXPECT_EQ(glyph_runs(*v)[0]->glyphs[0].glyph, second.glyph);

  // Past the largest variant the assembly reaches the target exactly.
  float target = paren.variants.back().advance * k * 3;
  auto assembled = math_glyph_construction(ctx, paren, overlap, target, 10, true);
  ASSERT_TRUE(assembled);
  EXPECT_NEAR(assembled->ascent, target, 1e-2);
  EXPECT_EQ(assembled->descent, 0);

  // Without an assembly the largest variant stands in.
  fonts::GlyphConstruction variantsOnly = paren;
  variantsOnly.parts.clear();
  auto largest = math_glyph_construction(ctx, variantsOnly, overlap, target, 10, true);
  EXPECT_EQ(glyph_runs(*largest)[0]->glyphs[0].glyph, paren.variants.back().glyph);
  fonts::GlyphConstruction nothing;
  EXPECT_FALSE(math_glyph_construction(ctx, nothing, overlap, target, 10, true));

  // An unreachable target stops at 100 repeats of each extender.
  size_t fixedParts = 0, extenders = 0;
  for (const auto& p : paren.parts) (p.extender ? extenders : fixedParts) += 1;
  ASSERT_GT(extenders, 0u);
  auto huge = math_glyph_construction(ctx, paren, overlap, 1e9f, 10, true);
  EXPECT_EQ(glyph_runs(*huge)[0]->glyphs.size(), fixedParts + 100 * extenders);
  EXPECT_TRUE(std::isfinite(huge->ascent));

  // Horizontal assemblies run along x and take the ink as their height.
  auto brace = ctx.mathFace->glyph_index(U'\u23DF');
  auto wide = math_stretch_horizontal(ctx, brace, 200, 10);
  ASSERT_TRUE(wide);
  EXPECT_NEAR(wide->width, 200, 1e-2);
  EXPECT_FALSE(math_stretch_horizontal(ctx, ctx.mathFace->glyph_index(U'x'), 200, 10));
  auto plain = plain_ctx(10);
  EXPECT_FALSE(math_stretch_vertical(plain, 1, 100, 10));
}

TEST(LayoutEquationStretch, MatricesAlignColumnsAndStackRowsOnTheAxis) {
  auto ctx = math_ctx(10);
  loom::math::MMatrix m;
  m.rows = {{text("1"), text("2")}, {text("333"), text("444")}};
  m.col_jc = {loom::math::ColJc::right};
  MathBox box = layout_math_matrix(ctx, m, {}, 0);
  auto runs = glyph_runs(box);
  ASSERT_EQ(runs.size(), 4u);
  auto width = [&](const MathGlyphRun* r) {
    float w = 0;
    for (auto& g : r->glyphs) w += float(r->face->glyph_advance(g.glyph)) * r->size / ctx.unitsPerEm;
    return w;
  };
  float col0 = width(runs[2]), col1 = width(runs[3]), gap = 8;
  EXPECT_NEAR(runs[0]->glyphs[0].x, col0 - width(runs[0]), kEps);                      // right
  EXPECT_NEAR(runs[1]->glyphs[0].x, col0 + gap + (col1 - width(runs[1])) / 2, kEps);  // centred
  EXPECT_NEAR(box.width, col0 + gap + col1, kEps);
  float b0 = runs[0]->glyphs[0].y, b1 = runs[2]->glyphs[0].y;
  EXPECT_GE(b0 - b1, 12 - kEps);
  // The stack's middle sits on the axis.
  EXPECT_NEAR((box.ascent - box.descent) / 2, constant_at(ctx, MathConstant::AxisHeight, 10), kEps);
}

TEST(LayoutEquationStretch, MatrixRowsAndCellsAreCappedButSlotsKeepCounting) {
  auto ctx = math_ctx(10);
  loom::math::MMatrix m;
  m.rows.resize(2);
  m.rows[0].resize(70);
  m.rows[1].resize(1);
  ctx.nodeIndexStack = {0};
  MathBox box = layout_math_matrix(ctx, m, {}, 0);
  EXPECT_EQ(lines(box).size(), 4u * 65);  // 64 + 1 empty-slot squares
  bool seen70 = false;
  for (const auto& stop : box.caretStops) {
    ASSERT_EQ(stop.path.size(), 1u);
    EXPECT_LT(stop.path[0].second, 71u);
    EXPECT_FALSE(stop.path[0].second >= 64 && stop.path[0].second < 70);
    seen70 |= stop.path[0].second == 70;
  }
  EXPECT_TRUE(seen70);

  loom::math::MMatrix tall;
  tall.rows.assign(1500, std::vector<MList>(1));
  MathBox t = layout_math_matrix(ctx, tall, {}, 0);
  EXPECT_EQ(lines(t).size(), 4u * 1000);
}

}  // namespace
}  // namespace penloom::layout
