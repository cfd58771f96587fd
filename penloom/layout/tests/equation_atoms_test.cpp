// The atom pass: caret indices, alignment columns, break marks, the depth limit and the node
// budget, and hostile trees that must end within the limits.

#include "equation_test_support.hpp"

#include <algorithm>
#include <cmath>

namespace penloom::layout {
namespace {
using namespace testing;

std::vector<uint64_t> stop_indices(const MathBox& box) {
  std::vector<uint64_t> out;
  for (const auto& s : box.caretStops) out.push_back(s.index);
  return out;
}

TEST(LayoutEquationAtoms, CaretIndicesCountCharactersAndOnePlacePerStructure) {
  auto ctx = math_ctx(10);
  MList nodes{run("abc"), frac(text("1"), text("2")), run("d")};
  auto atoms = layout_math_atoms(ctx, nodes, {}, 0);
  ASSERT_EQ(atoms.size(), 3u);
  EXPECT_EQ(stop_indices(atoms[0].box), (std::vector<uint64_t>{0, 1, 2, 3}));
  // The fraction's own two stops (its children's stops carry their own paths).
  std::vector<uint64_t> own;
  for (const auto& s : atoms[1].box.caretStops)
    if (s.path.empty()) own.push_back(s.index);
  EXPECT_EQ(own, (std::vector<uint64_t>{3, 4}));
  EXPECT_EQ(stop_indices(atoms[2].box), (std::vector<uint64_t>{4, 5}));
  // The fraction's children are told apart by their slots.
  std::vector<MathPath> childPaths;
  for (const auto& s : atoms[1].box.caretStops)
    if (!s.path.empty()) childPaths.push_back(s.path);
  EXPECT_NE(std::find(childPaths.begin(), childPaths.end(), MathPath{{1, 0}}), childPaths.end());
  EXPECT_NE(std::find(childPaths.begin(), childPaths.end(), MathPath{{1, 1}}), childPaths.end());
  EXPECT_TRUE(ctx.path.empty());
  EXPECT_TRUE(ctx.nodeIndexStack.empty());

  // N-ary operators take one place too: before the operator, after the operand.
  loom::math::MNary n;
  n.chr = U'\u2211';
  n.e = text("x");
  auto nary = layout_math_atoms(ctx, MList{run("a"), MNode(n)}, {}, 0, 10);
  ASSERT_EQ(nary.size(), 3u);
  EXPECT_EQ(stop_indices(nary[0].box), (std::vector<uint64_t>{10, 11}));
  EXPECT_EQ(nary[1].box.caretStops.back().index, 11u);
  EXPECT_EQ(nary[2].box.caretStops.back().index, 12u);
  EXPECT_FLOAT_EQ(nary[2].box.caretStops.back().x, nary[2].box.width);
}

TEST(LayoutEquationAtoms, AlignmentMarksOpenColumnsAndRunsCarryTheirBreaks) {
  auto ctx = math_ctx(10);
  loom::math::MRun broken;
  broken.text = "c";
  broken.brk = 2;
  auto atoms = layout_math_atoms(ctx, MList{run("a&=b"), MNode(broken)}, {}, 0);
  std::vector<uint64_t> columns;
  for (auto& a : atoms) columns.push_back(a.column);
  EXPECT_EQ(columns, (std::vector<uint64_t>{0, 1, 1, 1, 1}));
  EXPECT_FALSE(atoms[0].box.manualBreak);
  EXPECT_TRUE(atoms[4].box.manualBreak);
  EXPECT_EQ(atoms[4].box.alignIndex, 2);
}

MList nested_fractions(size_t levels) {
  MList list = text("x");
  for (size_t i = 0; i < levels; ++i) {
    MList outer;  // built by moves: an initialiser list would copy the whole tree at every level
    outer.push_back(frac(std::move(list), {}));
    list = std::move(outer);
  }
  return list;
}

// Takes nested fractions apart one level at a time: destroying 10,000 levels by recursion would
// overflow the stack of a sanitizer build.
void dismantle_fractions(MList list) {
  while (!list.empty()) {
    auto* f = std::get_if<loom::math::MFrac>(static_cast<loom::math::MNodeBase*>(&list.front()));
    MList inner = f ? std::move(f->num) : MList{};
    list = std::move(inner);
  }
}

TEST(LayoutEquationAtoms, DeepListsEndAtTheDepthLimit) {
  auto ctx = math_ctx(10);
  // 40 nested fractions: the 33rd sits in a list at depth 64 and becomes an empty box that keeps
  // its two caret stops; nothing inside it is laid out.
  MathBox box = layout_math_inline(ctx, nested_fractions(40), {});
  EXPECT_TRUE(glyph_runs(box).empty());
  size_t deepest = 0, emptyBoxStops = 0;
  for (const auto& s : box.caretStops) {
    deepest = std::max(deepest, s.path.size());
    // The 33rd fraction's list is the 32nd numerator: slot 0 at every step.
    if (s.path.size() == 32 && s.path.back().second == 0) ++emptyBoxStops;
  }
  EXPECT_EQ(deepest, 32u);  // the 32nd fraction's empty denominator shows its placeholder there too
  EXPECT_EQ(emptyBoxStops, 2u);
  EXPECT_TRUE(layout_math_atoms(ctx, text("x"), {}, 65).empty());
  EXPECT_EQ(layout_math_atoms(ctx, text("x"), {}, 64).size(), 1u);  // text still shows at 64

  // 10,000 levels: the same bounded work, whatever the tree's depth.
  auto deep = math_ctx(10);
  MList hostile = nested_fractions(10000);
  MathBox b = layout_math_inline(deep, hostile, {});
  EXPECT_LE(deep.nodeCount, 40u);
  EXPECT_GT(b.width, 0);
  dismantle_fractions(std::move(hostile));
}

TEST(LayoutEquationAtoms, TheNodeBudgetStopsAnEquationAtItsLimit) {
  auto ctx = math_ctx(10);
  MList nodes(MATH_NODE_BUDGET - 1, run(""));
  nodes.push_back(run("x"));  // node 200,000: laid out
  nodes.push_back(run("y"));  // node 200,001: dropped
  auto atoms = layout_math_atoms(ctx, nodes, {}, 0);
  ASSERT_EQ(atoms.size(), 1u);
  EXPECT_EQ(drawn_text(atoms[0].box), "\U0001D465");
  // Once spent, the budget stays spent for the rest of the equation.
  EXPECT_TRUE(layout_math_atoms(ctx, text("z"), {}, 0).empty());
}

TEST(LayoutEquationAtoms, HostileShapesStayWithinTheirLimits) {
  auto ctx = math_ctx(10);
  // A matrix far past the row and cell limits.
  loom::math::MMatrix huge;
  huge.rows.assign(1200, std::vector<MList>(70, text("1")));
  loom::math::MDelim around;
  around.elems = {MList{MNode(huge)}};
  MathBox box = layout_math_inline(ctx, MList{MNode(around)}, {});
  size_t digits = 0;
  for (auto* r : glyph_runs(box))
    if (r->text == "1") ++digits;
  EXPECT_EQ(digits, 1000u * 64);
  // The parentheses around it are assembled, with at most 100 repeats of each extender.
  auto runs = glyph_runs(box);
  ASSERT_TRUE(std::isfinite(box.ascent) && std::isfinite(box.descent));
  EXPECT_GT(box.ascent + box.descent, 1000 * 10);
  EXPECT_LE(runs.front()->glyphs.size(), 3u + 100);

  // A long run of normal text: one caret stop per character boundary.
  loom::math::MRun prose;
  prose.text = std::string(20000, 'a');
  prose.nor = true;
  auto c = math_ctx(10);
  EXPECT_EQ(layout_math_inline(c, MList{MNode(prose)}, {}).caretStops.size(), 20001u);

  // A stretchy delimiter around content at the largest size, many levels deep.
  auto big = math_ctx(1638);
  loom::math::MDelim d;
  d.elems = {nested_fractions(30)};
  MathBox tall = layout_math_inline(big, MList{MNode(d)}, {.display = true});
  EXPECT_TRUE(std::isfinite(tall.ascent));
  EXPECT_TRUE(std::isfinite(tall.width));
}

}  // namespace
}  // namespace penloom::layout
