// Rows, spacing, placement, caret sizing and the empty-slot placeholder.

#include "equation_test_support.hpp"

#include <cmath>

namespace penloom::layout {
namespace {
using namespace testing;
using A = AtomClass;

MathBox atom(A first, A last, float width = 1, bool transparent = false) {
  MathBox b;
  b.firstClass = first, b.lastClass = last, b.width = width, b.spacingTransparent = transparent;
  return b;
}
MathBox atom(A c, float width = 1) { return atom(c, c, width); }

TEST(LayoutEquationBox, RowClassesDemoteBinariesAsTexDoes) {
  struct Case {
    const char* what;
    std::vector<MathBox> row;
    std::vector<std::pair<A, A>> expected;
  };
  std::vector<Case> cases;
  cases.push_back({"leading binary", {atom(A::Bin), atom(A::Ord)}, {{A::Ord, A::Ord}, {A::Ord, A::Ord}}});
  cases.push_back({"binary before a relation", {atom(A::Ord), atom(A::Bin), atom(A::Rel)},
                   {{A::Ord, A::Ord}, {A::Ord, A::Ord}, {A::Rel, A::Rel}}});
  cases.push_back({"binary between ordinaries", {atom(A::Ord), atom(A::Bin), atom(A::Ord)},
                   {{A::Ord, A::Ord}, {A::Bin, A::Bin}, {A::Ord, A::Ord}}});
  cases.push_back({"trailing binary", {atom(A::Ord), atom(A::Bin)}, {{A::Ord, A::Ord}, {A::Ord, A::Ord}}});
  cases.push_back({"binary after an opening", {atom(A::Open), atom(A::Bin), atom(A::Ord)},
                   {{A::Open, A::Open}, {A::Ord, A::Ord}, {A::Ord, A::Ord}}});
  cases.push_back({"binary after a relation", {atom(A::Rel), atom(A::Bin), atom(A::Ord)},
                   {{A::Rel, A::Rel}, {A::Ord, A::Ord}, {A::Ord, A::Ord}}});
  cases.push_back({"binary before punctuation", {atom(A::Ord), atom(A::Bin), atom(A::Punct)},
                   {{A::Ord, A::Ord}, {A::Ord, A::Ord}, {A::Punct, A::Punct}}});
  cases.push_back({"spaces are stepped over", {atom(A::Ord), atom(A::Ord, A::Ord, 1, true), atom(A::Bin), atom(A::Ord)},
                   {{A::Ord, A::Ord}, {A::Ord, A::Ord}, {A::Bin, A::Bin}, {A::Ord, A::Ord}}});
  cases.push_back({"a box binary only at its right edge", {atom(A::Ord, A::Bin), atom(A::Close)},
                   {{A::Ord, A::Ord}, {A::Close, A::Close}}});
  for (const auto& c : cases) EXPECT_EQ(math_row_classes(c.row), c.expected) << c.what;
}

TEST(LayoutEquationBox, SpacingIsTexTableInEighteenthsWithConditionalSpacesOnlyAtLevelZero) {
  struct Case {
    std::vector<A> classes;
    size_t at;           // the box whose space is checked
    float level0, level1;  // in mu (size 18: one point each)
  };
  const Case cases[] = {
      {{A::Ord, A::Op}, 1, 3, 3},           // thin space stays in scripts
      {{A::Op, A::Ord}, 1, 3, 3},
      {{A::Ord, A::Bin, A::Ord}, 1, 4, 0},  // medium space only in text
      {{A::Ord, A::Bin, A::Ord}, 2, 4, 0},
      {{A::Ord, A::Rel, A::Ord}, 1, 5, 0},  // thick space only in text
      {{A::Punct, A::Ord}, 1, 3, 0},
      {{A::Inner, A::Op}, 1, 3, 3},
      {{A::Open, A::Ord}, 1, 0, 0},
      {{A::Ord, A::Close}, 1, 0, 0},
      {{A::Bin, A::Ord}, 1, 0, 0},  // the leading binary became ordinary
  };
  for (const auto& c : cases) {
    std::vector<MathBox> row;
    for (A a : c.classes) row.push_back(atom(a));
    EXPECT_FLOAT_EQ(math_row_spacing(row, MathStyle{}, 18)[c.at], c.level0) << int(c.classes[0]) << " at " << c.at;
    EXPECT_FLOAT_EQ(math_row_spacing(row, MathStyle{.scriptLevel = 1}, 18)[c.at], c.level1);
    EXPECT_FLOAT_EQ(math_row_spacing(row, MathStyle{}, 18)[0], 0);
  }
}

TEST(LayoutEquationBox, JoinedRowPlacesBoxesAfterTheirSpaces) {
  MathBox one = atom(A::Rel, 2);
  one.italicCorrection = 0.5f;
  MathBox single = join_math_row({one}, MathStyle{}, 18);
  EXPECT_EQ(single.width, 2);
  EXPECT_EQ(single.firstClass, A::Rel);
  EXPECT_EQ(single.italicCorrection, 0.5f);

  std::vector<MathBox> row{atom(A::Ord, 1), atom(A::Ord, A::Ord, 7, true), atom(A::Rel, 2), atom(A::Ord, 3)};
  row[0].caretStops.push_back({{}, 0, 0, 0, 0, 0});
  row[3].caretStops.push_back({{}, 1, 0, 0, 0, 0});
  row[3].italicCorrection = 0.25f;
  row[1].ascent = 4;
  MathBox joined = join_math_row(row, MathStyle{}, 18);
  // 1 + 7 (space box, no spacing) + 5 + 2 + 5 + 3
  EXPECT_FLOAT_EQ(joined.width, 23);
  ASSERT_EQ(joined.caretStops.size(), 2u);
  EXPECT_FLOAT_EQ(joined.caretStops[1].x, 20);
  EXPECT_EQ(joined.ascent, 4);
  EXPECT_EQ(joined.italicCorrection, 0.25f);
  EXPECT_EQ(joined.firstClass, A::Ord);

  MathBox tight = join_math_row_tight(row);
  EXPECT_FLOAT_EQ(tight.width, 13);
  EXPECT_FLOAT_EQ(tight.caretStops[1].x, 10);
}

TEST(LayoutEquationBox, PlacingMovesEverythingAndCoversTheChild) {
  MathBox child;
  child.ascent = 5, child.descent = 1, child.width = 3;
  child.items.emplace_back(std::in_place_type<MathRule>, MathRule{1, 1, 2, 2, {}});
  child.items.emplace_back(std::in_place_type<MathLine>, MathLine{0, 0, 1, 1, 1, {}, false});
  child.caretStops.push_back({{}, 0, 1, 0, 0, 0});
  child.caretXs = {0, 3};
  MathBox parent;
  parent.width = 9;
  parent.place(std::move(child), 4, -2);
  EXPECT_FLOAT_EQ(parent.ascent, 3);
  EXPECT_FLOAT_EQ(parent.descent, 3);
  EXPECT_EQ(parent.width, 9);
  EXPECT_TRUE(parent.caretXs.empty());
  auto r = rules(parent);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FLOAT_EQ(r[0]->x, 5);
  EXPECT_FLOAT_EQ(r[0]->y, -1);
  EXPECT_FLOAT_EQ(lines(parent)[0]->y1, -1);
  EXPECT_FLOAT_EQ(parent.caretStops[0].x, 5);
  EXPECT_FLOAT_EQ(parent.caretStops[0].y, -2);

  MathBox nan;
  nan.ascent = NAN;
  parent.place(std::move(nan), 0, 0);
  EXPECT_FLOAT_EQ(parent.ascent, 3);
}

TEST(LayoutEquationBox, CaretCompletionSizesOnlyUnsetStopsOfTheCurrentPath) {
  auto ctx = plain_ctx(10);
  ctx.path = {{3, 1}};
  MathBox box;
  box.ascent = 9, box.descent = 1;
  box.caretStops.push_back({{{3, 1}}, 0, 0, 2, 0, 0});   // unset, this path
  box.caretStops.push_back({{{3, 1}}, 1, 0, 0, 4, 0});   // already sized
  box.caretStops.push_back({{{3, 2}}, 0, 0, 0, 0, 0});   // another path
  box.caretStops.push_back({{}, 0, 0, 0, 0, 0});         // the empty path matches only itself
  complete_math_caret_stops(ctx, box, 10);
  EXPECT_FLOAT_EQ(box.caretStops[0].top, 7);
  EXPECT_FLOAT_EQ(box.caretStops[0].bottom, 2 + 2.2f);
  EXPECT_EQ(box.caretStops[1].top, 4);
  EXPECT_EQ(box.caretStops[1].bottom, 0);
  EXPECT_TRUE(box.caretStops[2].unset());
  EXPECT_TRUE(box.caretStops[3].unset());
}

TEST(LayoutEquationBox, PlaceholderIsADashedGreySquareWithOneCaretStop) {
  struct Case {
    float size, thickness;
  };
  for (auto c : {Case{10, 0.4f}, Case{40, 1.4f}}) {
    auto ctx = plain_ctx(c.size);
    ctx.path = {{0, 2}};
    MathBox p = make_math_placeholder(ctx, MathStyle{});
    float s = c.size;
    EXPECT_FLOAT_EQ(p.width, 0.66f * s);
    EXPECT_FLOAT_EQ(p.ascent, 0.7f * s);
    EXPECT_FLOAT_EQ(p.descent, 0.06f * s);
    auto l = lines(p);
    ASSERT_EQ(l.size(), 4u);
    for (auto* line : l) {
      EXPECT_TRUE(line->dashed);
      EXPECT_FLOAT_EQ(line->thickness, c.thickness);
      EXPECT_EQ(line->colour, (Rgb{0x60, 0x60, 0x60}));
    }
    // Bottom edge left to right, then around.
    EXPECT_FLOAT_EQ(l[0]->x0, 0.05f * s);
    EXPECT_FLOAT_EQ(l[0]->x1, 0.61f * s);
    EXPECT_FLOAT_EQ(l[0]->y0, -0.06f * s);
    EXPECT_FLOAT_EQ(l[2]->y0, 0.7f * s);
    ASSERT_EQ(p.caretStops.size(), 1u);
    EXPECT_EQ(p.caretStops[0].path, ctx.path);
    EXPECT_FLOAT_EQ(p.caretStops[0].x, 0.05f * s);
    EXPECT_FLOAT_EQ(p.caretStops[0].top, 0.72f * s);
    EXPECT_FLOAT_EQ(p.caretStops[0].bottom, 0.22f * s);
    EXPECT_EQ(p.firstClass, A::Ord);
    EXPECT_FALSE(p.spacingTransparent);
  }
  // In a script the placeholder shrinks with the level.
  auto ctx = plain_ctx(10);
  EXPECT_FLOAT_EQ(make_math_placeholder(ctx, MathStyle{.scriptLevel = 1}).width, 0.66f * 7);
}

TEST(LayoutEquationBox, ScriptScalesComeFromTheTableWithinTheirRanges) {
  auto ctx = math_ctx(10);
  const auto& table = **ctx.mathTable;
  EXPECT_FLOAT_EQ(math_level_scale(ctx, 1), table.script_percent_scale_down / 100.0f);
  EXPECT_FLOAT_EQ(math_level_scale(ctx, 2), table.script_script_percent_scale_down / 100.0f);
  EXPECT_FLOAT_EQ(math_level_scale(ctx, 3), table.script_script_percent_scale_down / 100.0f);
  struct Case {
    int16_t script, scriptScript;
    float level1, level2;
  };
  for (auto c : {Case{25, 50, 0.7f, 0.5f}, Case{101, 19, 0.7f, 0.5f}, Case{30, 20, 0.3f, 0.2f}, Case{100, 100, 1, 1}}) {
    fonts::MathTable t = table;
    t.script_percent_scale_down = c.script;
    t.script_script_percent_scale_down = c.scriptScript;
    ctx.mathTable = loom::Arc<fonts::MathTable>::make(t);
    EXPECT_FLOAT_EQ(math_level_scale(ctx, 1), c.level1) << c.script;
    EXPECT_FLOAT_EQ(math_level_scale(ctx, 2), c.level2) << c.scriptScript;
  }
  auto plain = plain_ctx(10);
  EXPECT_FLOAT_EQ(math_level_size(plain, MathStyle{.scriptLevel = 1}), 7);
  EXPECT_FLOAT_EQ(math_level_size(plain, MathStyle{.scriptLevel = 2}), 5);
  // Without a table every constant is its em default at the level size.
  EXPECT_FLOAT_EQ(math_axis(plain, MathStyle{.scriptLevel = 1}), 0.25f * 7);
  EXPECT_FLOAT_EQ(math_constant(plain, MathStyle{}, MathConstant::SubscriptShiftDown, 0.2f), 2);
  auto with = math_ctx(10);
  EXPECT_FLOAT_EQ(math_axis(with, MathStyle{}), constant_at(with, MathConstant::AxisHeight, 10));
}

TEST(LayoutEquationBox, InlineRowSpacesOperatorsAndSizesItsCarets) {
  auto ctx = math_ctx(18);
  MathBox row = layout_math_inline(ctx, text("a+b=c"), MathStyle{});
  auto runs = glyph_runs(row);
  ASSERT_EQ(runs.size(), 5u);
  auto adv = [&](const MathGlyphRun* r) {
    return float(r->face->glyph_advance(r->glyphs[0].glyph)) * r->size / float(r->face->units_per_em());
  };
  float x = adv(runs[0]) + 4;  // a, medium space
  EXPECT_NEAR(runs[1]->glyphs[0].x, x, 1e-3);
  x += adv(runs[1]) + 4;
  EXPECT_NEAR(runs[2]->glyphs[0].x, x, 1e-3);
  x += adv(runs[2]) + 5;  // thick space before the relation
  EXPECT_NEAR(runs[3]->glyphs[0].x, x, 1e-3);
  for (const auto& stop : row.caretStops) {
    EXPECT_GE(stop.top, 0.72f * 18 - 1e-3);
    EXPECT_GE(stop.bottom, 0.22f * 18 - 1e-3);
  }
  // A row that begins with a minus: no medium space after it.
  MathBox neg = layout_math_inline(ctx, text("-a"), MathStyle{});
  auto nr = glyph_runs(neg);
  ASSERT_EQ(nr.size(), 2u);
  EXPECT_EQ(nr[0]->text, "\u2212");
  EXPECT_NEAR(nr[1]->glyphs[0].x, adv(nr[0]), 1e-3);
  // In a script the medium space disappears.
  MathBox small = layout_math_inline(ctx, text("a+b"), MathStyle{.scriptLevel = 1});
  auto sr = glyph_runs(small);
  EXPECT_NEAR(sr[1]->glyphs[0].x, adv(sr[0]), 1e-3);
}

}  // namespace
}  // namespace penloom::layout
