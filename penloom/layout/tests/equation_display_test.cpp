// Display equations: one line when they fit, else broken at operators and manual breaks.

#include "equation_test_support.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace penloom::layout {
namespace {
using namespace testing;
using loom::math::BrkBin;
using loom::math::BrkBinSub;
using loom::math::MathProps;

constexpr float kEps = 1e-3f;
const MathStyle kDisplay{.display = true};

// The texts of each line (glyph runs grouped by baseline, top line first) and the baselines.
struct Lines {
  std::vector<std::vector<std::string>> texts;
  std::vector<std::vector<float>> xs;
  std::vector<float> baselines;
};
Lines lines_of(const MathBox& box) {
  std::map<float, std::vector<const MathGlyphRun*>, std::greater<float>> byY;
  for (auto* r : glyph_runs(box)) byY[std::round(r->glyphs[0].y * 1000) / 1000].push_back(r);
  Lines out;
  for (auto& [y, runs] : byY) {
    std::sort(runs.begin(), runs.end(), [](auto* a, auto* b) { return a->glyphs[0].x < b->glyphs[0].x; });
    out.baselines.push_back(y);
    out.texts.emplace_back();
    out.xs.emplace_back();
    for (auto* r : runs) {
      out.texts.back().push_back(r->text);
      out.xs.back().push_back(r->glyphs[0].x);
    }
  }
  return out;
}

MNode broken_run(std::string text, uint8_t align) {
  loom::math::MRun r;
  r.text = std::move(text);
  r.brk = align;
  return MNode(r);
}

const std::string A = "\U0001D44E", B = "\U0001D44F", Cc = "\U0001D450", D = "\U0001D451", E = "\U0001D452";
const std::string X = "\U0001D465", Y = "\U0001D466", MINUS = "\u2212";

TEST(LayoutEquationDisplay, AnEquationThatFitsStaysOneLineWithinTolerance) {
  auto ctx = math_ctx(12);
  MList eq = text("a+b+c+d+e");
  float T = layout_math_inline(ctx, eq, kDisplay).width;
  for (float slack : {0.0f, -0.005f, 50.0f}) {
    auto c = math_ctx(12);
    MathBox box = layout_math_display(c, eq, kDisplay, T + slack, MathProps{});
    EXPECT_EQ(lines_of(box).baselines.size(), 1u) << slack;
    EXPECT_NEAR(box.width, T, kEps);
  }
  auto c = math_ctx(12);
  EXPECT_GT(lines_of(layout_math_display(c, eq, kDisplay, T - 0.5f, MathProps{})).baselines.size(), 1u);
  // Without operators nothing can break: one line wider than the width.
  auto n = math_ctx(12);
  MathBox wide = layout_math_display(n, MList{run("abc"), run("def")}, kDisplay, 5, MathProps{});
  EXPECT_EQ(lines_of(wide).baselines.size(), 1u);
  EXPECT_GT(wide.width, 5);
}

TEST(LayoutEquationDisplay, OperatorsGoWhereBrkBinSays) {
  struct Case {
    BrkBin mode;
    std::vector<std::string> line1, line2;
  };
  const Case cases[] = {
      {BrkBin::before, {A, "+", B, "+", Cc}, {"+", D, "+", E}},
      {BrkBin::after, {A, "+", B, "+", Cc, "+"}, {D, "+", E}},
      {BrkBin::repeat, {A, "+", B, "+", Cc, "+"}, {"+", D, "+", E}},
  };
  auto probe = math_ctx(12);
  MList eq = text("a+b+c+d+e");
  // Room for "a+b+c+" and a bit, not for the rest.
  float room = layout_math_inline(probe, text("a+b+c+"), kDisplay).width + 3;
  for (const auto& c : cases) {
    auto ctx = math_ctx(12);
    MathProps props;
    props.brkBin = c.mode;
    props.wrapIndent = 10;
    Lines l = lines_of(layout_math_display(ctx, eq, kDisplay, room, props));
    ASSERT_EQ(l.texts.size(), 2u) << int(c.mode);
    EXPECT_EQ(l.texts[0], c.line1) << int(c.mode);
    EXPECT_EQ(l.texts[1], c.line2) << int(c.mode);
    EXPECT_NEAR(l.xs[1][0], 10, kEps);  // continuation indent
    EXPECT_NEAR(l.baselines[1], -15, kEps);  // 1.25 em below
  }
}

TEST(LayoutEquationDisplay, RepeatedMinusBecomesPlusThenMinus) {
  auto probe = math_ctx(12);
  MList eq = text("x-y");
  float T = layout_math_inline(probe, eq, kDisplay).width;
  struct Case {
    BrkBinSub sub;
    std::string end, start;
  };
  for (auto c : {Case{BrkBinSub::plusMinus, "+", MINUS}, Case{BrkBinSub::minusPlus, MINUS, "+"},
                 Case{BrkBinSub::minusMinus, MINUS, MINUS}}) {
    auto ctx = math_ctx(12);
    MathProps props;
    props.brkBin = BrkBin::repeat;
    props.brkBinSub = c.sub;
    MathBox box = layout_math_display(ctx, eq, kDisplay, T - 1, props);
    Lines l = lines_of(box);
    ASSERT_EQ(l.texts.size(), 2u);
    EXPECT_EQ(l.texts[0], (std::vector<std::string>{X, c.end}));
    EXPECT_EQ(l.texts[1], (std::vector<std::string>{c.start, Y}));
    // The replaced minus keeps its caret stops (indices 1 and 2) on the first line.
    for (const auto& s : box.caretStops) {
      if (s.index == 1) {
        EXPECT_EQ(s.y, 0);
      }
    }
  }
}

TEST(LayoutEquationDisplay, ManualBreaksAndAlignment) {
  auto ctx = math_ctx(12);
  // A manual break on a later box breaks even when everything fits; one on the first box does not.
  MathBox manual = layout_math_display(ctx, MList{run("a+b"), broken_run("c", 0)}, kDisplay, 1000, MathProps{});
  EXPECT_EQ(lines_of(manual).texts.size(), 2u);
  EXPECT_NEAR(lines_of(manual).xs[1][0], std::min(72.0f, 500.0f), kEps);
  auto first = math_ctx(12);
  EXPECT_EQ(lines_of(layout_math_display(first, MList{broken_run("a+b", 0)}, kDisplay, 1000, MathProps{})).texts.size(), 1u);

  // A break with alignment index 2 starts under the second operator of the first line.
  auto aligned = math_ctx(12);
  MathBox box = layout_math_display(aligned, MList{run("a=b+c"), broken_run("+d", 2)}, kDisplay, 1000, MathProps{});
  Lines l = lines_of(box);
  ASSERT_EQ(l.texts.size(), 2u);
  ASSERT_EQ(l.texts[0][3], "+");
  EXPECT_NEAR(l.xs[1][0], l.xs[0][3], kEps);
  // Index 5 with only two operators on the first line: the indent instead.
  auto missing = math_ctx(12);
  MathProps props;
  props.wrapIndent = 20;
  Lines m = lines_of(layout_math_display(missing, MList{run("a=b+c"), broken_run("+d", 5)}, kDisplay, 1000, props));
  EXPECT_NEAR(m.xs[1][0], 20, kEps);
}

TEST(LayoutEquationDisplay, IndentsAreBoundedAndRightAlignmentEndsAtTheWidestLine) {
  struct Case {
    float indent, width, expectedX;
  };
  for (auto c : {Case{3000, 100, 50}, Case{3000, 10000, 1584}, Case{NAN, 1000, 0}, Case{-5, 1000, 0}}) {
    auto ctx = math_ctx(12);
    MathProps props;
    props.wrapIndent = c.indent;
    Lines l = lines_of(layout_math_display(ctx, MList{run("a+b"), broken_run("+c", 0)}, kDisplay, c.width, props));
    ASSERT_EQ(l.texts.size(), 2u);
    EXPECT_NEAR(l.xs[1][0], c.expectedX, kEps) << c.indent << " " << c.width;
  }
  // Right-aligned continuation lines: with only manual breaks they end at the widest line.
  auto ctx = math_ctx(12);
  MathProps right;
  right.wrapRight = true;
  MList eq{run("a+b+c+d"), broken_run("+e", 0)};
  MathBox box = layout_math_display(ctx, eq, kDisplay, 1000, right);
  float firstWidth = layout_math_inline(ctx, text("a+b+c+d"), kDisplay).width;
  EXPECT_NEAR(box.width, firstWidth, kEps);
  auto lastRun = glyph_runs(box).back();
  float end = lastRun->glyphs[0].x + float(lastRun->face->glyph_advance(lastRun->glyphs[0].glyph)) * 12 / ctx.unitsPerEm;
  EXPECT_NEAR(end, firstWidth, kEps);
  // Broken for width, they end at the available width.
  auto w = math_ctx(12);
  float room = layout_math_inline(w, text("a+b+c+"), kDisplay).width + 3;
  MathBox forWidth = layout_math_display(w, text("a+b+c+d+e"), kDisplay, room, right);
  EXPECT_NEAR(forWidth.width, room, kEps);
}

TEST(LayoutEquationDisplay, TallLinesStackByTheirExtents) {
  auto ctx = math_ctx(12);
  MList eq{run("a"), broken_run("=", 0), frac(text("1"), text("2"))};
  MathBox box = layout_math_display(ctx, eq, kDisplay, 1000, MathProps{});
  auto probe = math_ctx(12);
  MathBox second = layout_math_inline(probe, MList{run("="), frac(text("1"), text("2"))}, kDisplay);
  MathBox first = layout_math_inline(probe, text("a"), kDisplay);
  float distance = std::max(first.descent + 0.2f * 12 + second.ascent, 15.0f);
  ASSERT_GT(distance, 15);
  // The equals sign stands on the second line's baseline.
  float eqY = 0;
  for (auto* r : glyph_runs(box))
    if (r->text == "=") eqY = r->glyphs[0].y;
  EXPECT_NEAR(eqY, -distance, kEps);
}

}  // namespace
}  // namespace penloom::layout
