// Equation arrays aligned at their marks, and numbered equations.

#include "equation_test_support.hpp"

#include <penloom/layout/equation_lists.hpp>

namespace penloom::layout {
namespace {
using namespace testing;

constexpr float kEps = 1e-3f;

const MathGlyphRun* find_run(const MathBox& box, const std::string& text, size_t nth = 0) {
  for (auto* r : glyph_runs(box))
    if (r->text == text && nth-- == 0) return r;
  return nullptr;
}

TEST(LayoutEquationArray, MarksAlignColumnsAndUnmarkedRowsAreCentred) {
  auto ctx = math_ctx(10);
  std::vector<MList> rows{text("a&=b"), text("ccc&=d"), text("e")};
  MathArrayResult arr = layout_math_array(ctx, rows, {}, 0);
  ASSERT_EQ(arr.baselines.size(), 3u);
  auto* eq1 = find_run(arr.box, "=", 0);
  auto* eq2 = find_run(arr.box, "=", 1);
  ASSERT_TRUE(eq1 && eq2);
  EXPECT_NEAR(eq1->glyphs[0].x, eq2->glyphs[0].x, kEps);  // the parts after the marks start together
  EXPECT_NEAR(eq1->glyphs[0].y, arr.baselines[0], kEps);
  // The parts before the marks end together: a's end and ccc's end (each then a thick space).
  auto width = [&](const MathGlyphRun* r) {
    float w = 0;
    for (auto& g : r->glyphs) w += float(r->face->glyph_advance(g.glyph)) * r->size / ctx.unitsPerEm;
    return w;
  };
  auto* a = find_run(arr.box, "\U0001D44E");
  auto* ccc = find_run(arr.box, "\U0001D450\U0001D450\U0001D450");
  EXPECT_NEAR(a->glyphs[0].x + width(a), ccc->glyphs[0].x + width(ccc), kEps);
  // The unmarked row is centred over the whole array.
  auto* e = find_run(arr.box, "\U0001D452");
  EXPECT_NEAR(e->glyphs[0].x + width(e) / 2, arr.box.width / 2, kEps);
  // Rows at least 1.1 em apart, the stack centred on the axis.
  EXPECT_GE(arr.baselines[0] - arr.baselines[1], 11 - kEps);
  EXPECT_NEAR((arr.box.ascent - arr.box.descent) / 2, constant_at(ctx, MathConstant::AxisHeight, 10), kEps);
}

TEST(LayoutEquationArray, SingleRowsCentreOnTheAxisAndEmptyRowsShowASlot) {
  auto ctx = math_ctx(10);
  MathArrayResult one = layout_math_array(ctx, {text("x")}, {}, 0);
  auto [bottom, top] = ink_y(*glyph_runs(one.box)[0]);
  float axis = constant_at(ctx, MathConstant::AxisHeight, 10);
  EXPECT_NEAR((std::max(top, one.baselines[0]) + std::min(bottom, one.baselines[0])) / 2, axis, kEps);
  EXPECT_NE(one.baselines[0], 0);

  MathArrayResult withEmpty = layout_math_array(ctx, {text("x"), {}, text("y")}, {}, 0);
  ASSERT_EQ(withEmpty.baselines.size(), 3u);
  EXPECT_EQ(lines(withEmpty.box).size(), 4u);
  EXPECT_LT(withEmpty.baselines[2], withEmpty.baselines[1]);
  EXPECT_LT(withEmpty.baselines[1], withEmpty.baselines[0]);
}

TEST(LayoutEquationArray, RowsAndSegmentsAreCapped) {
  auto ctx = math_ctx(10);
  std::vector<MList> many(1500, text("1"));
  EXPECT_EQ(layout_math_array(ctx, many, {}, 0).baselines.size(), 1000u);
  EXPECT_EQ(glyph_runs(layout_math_array(ctx, many, {}, 0).box).size(), 1000u);

  // 70 marks: the 64th segment takes everything after the 63rd mark.
  auto c = math_ctx(10);
  std::string marks;
  for (int i = 0; i < 70; ++i) marks += "&1";
  std::string fewer;
  for (int i = 0; i < 63; ++i) fewer += "&1";
  fewer += "1111111";  // the seven later digits, without their marks
  MathArrayResult capped = layout_math_array(c, {text(marks), text("2")}, {}, 0);
  auto d = math_ctx(10);
  MathArrayResult plain = layout_math_array(d, {text(fewer), text("2")}, {}, 0);
  EXPECT_NEAR(capped.box.width, plain.box.width, kEps);
}

TEST(LayoutEquationArray, NumberedRowsCountOnAndStandFlushRight) {
  auto ctx = math_ctx(10);
  uint32_t counter = 4;
  std::vector<MList> rows{text("a=b#"), text("c=d#"), text("e=f#"), text("g")};
  MathBox box = layout_math_numbered_array(ctx, rows, {.display = true}, 300, counter);
  EXPECT_EQ(counter, 7u);
  std::string all = drawn_text(box);
  EXPECT_NE(all.find("(5)(6)(7)"), std::string::npos) << all;
  EXPECT_FLOAT_EQ(box.width, 300);
  // Each number ends at the right edge, on its row's baseline.
  auto* close = find_run(box, ")", 2);
  ASSERT_TRUE(close);
  float closeEnd = close->glyphs[0].x + float(close->face->glyph_advance(close->glyphs[0].glyph)) * 10 / ctx.unitsPerEm;
  EXPECT_NEAR(closeEnd, 300, kEps);
  EXPECT_NEAR(close->glyphs[0].y, find_run(box, "=", 2)->glyphs[0].y, kEps);
  EXPECT_TRUE(ctx.nodeIndexStack.empty());
  EXPECT_TRUE(ctx.path.empty());

  // A number written after the mark is shown as it stands and still advances the counter.
  auto c2 = math_ctx(10);
  uint32_t n = 0;
  loom::math::MRun label;
  label.text = "x=1#(A)";
  MathBox written = layout_math_numbered_array(c2, {MList{MNode(label)}}, {.display = true}, 300, n);
  EXPECT_EQ(n, 1u);
  EXPECT_NE(drawn_text(written).find("(\U0001D434)"), std::string::npos);
  // Its caret stop after the mark counts on from the mark's offset.
  bool after = false;
  for (const auto& s : written.caretStops) after |= s.index == 4 && s.path == MathPath{{0, 0}};
  EXPECT_TRUE(after);
}

TEST(LayoutEquationArray, AWideArrayPushesItsNumbersPastTheWidth) {
  auto ctx = math_ctx(10);
  uint32_t counter = 0;
  MathBox narrow = layout_math_numbered_array(ctx, {text("a#")}, {.display = true}, 20, counter);
  auto arr = math_ctx(10);
  float M = layout_math_array(arr, {text("a")}, {.display = true}, 1).box.width;
  auto num = math_ctx(10);
  float L = layout_math_inline(num, text("(1)"), {.display = true, .upright = true}).width;
  EXPECT_GT(narrow.width, 20);
  EXPECT_NEAR(narrow.width, M + 10 + L, 0.01);  // array at x 0, one em, the number
  auto* a = find_run(narrow, "\U0001D44E");
  EXPECT_NEAR(a->glyphs[0].x, 0, kEps);
}

TEST(LayoutEquationArray, RowsSplitAtTheirNumberMark) {
  using loom::math::MRun;
  MRun lit;
  lit.text = "#";
  lit.lit = true;
  std::vector<MList> rows{text("a=b#(1)"), text("c"), MList{MNode(lit)}, MList{frac(text("1"), text("2")), run("x#y")}};
  auto splits = equation_rows_split_number(rows, 1000);
  ASSERT_EQ(splits.size(), 4u);
  EXPECT_EQ(splits[0].equation, text("a=b"));
  EXPECT_EQ(splits[0].number, text("(1)"));
  EXPECT_EQ(splits[0].markOffset, 3u);
  EXPECT_EQ(splits[1].equation, text("c"));
  EXPECT_TRUE(splits[1].number.empty());
  EXPECT_FALSE(splits[1].markOffset);
  EXPECT_FALSE(splits[2].markOffset);  // literal text holds no mark
  EXPECT_EQ(splits[3].markOffset, 2u);  // the fraction is one place, then x
  EXPECT_EQ(splits[3].number, text("y"));
  EXPECT_EQ(equation_rows_split_number(std::vector<MList>(1500, text("a")), 1000).size(), 1000u);
}

}  // namespace
}  // namespace penloom::layout
