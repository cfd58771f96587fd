// The equation caret: normal form, the eight moves over fractions, scripts, radicals, operators,
// equation arrays and matrices, and the caret's JSON form.

#include <gtest/gtest.h>

#include <functional>

#include "equation_test_util.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/equation_caret.hpp"

namespace penloom::doc {
namespace {

using namespace test;
using namespace math_edit;
using K = lm::ScriptKind;

using Move = std::function<std::optional<MathPos>(const MList&, const MathPos&)>;
const Move right = [](const MList& l, const MathPos& p) { return move_right(l, p); };
const Move left = [](const MList& l, const MathPos& p) { return move_left(l, p); };
const Move up = [](const MList& l, const MathPos& p) { return move_vertical(l, p, true); };
const Move down = [](const MList& l, const MathPos& p) { return move_vertical(l, p, false); };
const Move home = [](const MList& l, const MathPos& p) { return std::optional(move_home_end(l, p, false)); };
const Move end = [](const MList& l, const MathPos& p) { return std::optional(move_home_end(l, p, true)); };
const Move next = [](const MList& l, const MathPos& p) { return jump_to_empty_slot(l, p, false); };
const Move prev = [](const MList& l, const MathPos& p) { return jump_to_empty_slot(l, p, true); };
const Move norm = [](const MList& l, const MathPos& p) { return std::optional(normalize_pos(l, p)); };

struct MoveCase {
  const char* name;
  MList tree;
  const char* from;
  Move move;
  const char* want;
};

// "ab" then a fraction 1/2.
MList ab_frac() { return {r("ab"), frac({r("1")}, {r("2")})}; }

TEST(DocEquationCaret, MovesTable) {
  const std::vector<MoveCase> cases = {
      // Runs and a fraction.
      {"right in a run", ab_frac(), "@0", right, "@1"},
      {"third right enters the numerator", ab_frac(), "@2", right, "1.0@0"},
      {"right at the end of the numerator goes to the denominator", ab_frac(), "1.0@1", right, "1.1@0"},
      {"right at the end of the denominator leaves", ab_frac(), "1.1@1", right, "@3"},
      {"right at the end of the root", ab_frac(), "@3", right, "none"},
      {"left at the start of the root", ab_frac(), "@0", left, "none"},
      {"left after a fraction enters its last slot at its end", ab_frac(), "@3", left, "1.1@1"},
      {"left at the start of the denominator", ab_frac(), "1.1@0", left, "1.0@1"},
      {"left at the start of the numerator leaves", ab_frac(), "1.0@0", left, "@2"},
      {"left over a multi-byte character", {r("αβ")}, "@2", left, "@1"},
      // Scripts: a pre-script visits both scripts before the base.
      {"pre-script entered at its lower script", {script(K::pre, {r("X")}, {r("i")}, {r("j")})}, "@0", right, "0.1@0"},
      {"pre-script lower to upper", {script(K::pre, {r("X")}, {r("i")}, {r("j")})}, "0.1@1", right, "0.2@0"},
      {"pre-script upper to base", {script(K::pre, {r("X")}, {r("i")}, {r("j")})}, "0.2@1", right, "0.0@0"},
      {"superscript skips the absent subscript", {sup({r("x")}, {r("2")})}, "0.0@1", right, "0.2@0"},
      // Hidden slots are not entered.
      {"radical with hidden degree entered in its argument", {rad({r("3")}, {r("y")}, true)}, "@0", right, "0.1@0"},
      {"radical with degree entered in its degree", {rad({r("3")}, {r("y")})}, "@0", right, "0.0@0"},
      {"operator without limits entered in its operand", {nary(U'∑', {}, {}, {r("k")}, true, true)}, "@0", right,
       "0.2@0"},
      // Vertical moves.
      {"down from numerator", ab_frac(), "1.0@1", down, "1.1@1"},
      {"up from denominator", ab_frac(), "1.1@0", up, "1.0@0"},
      {"up from numerator has nowhere to go", ab_frac(), "1.0@0", up, "none"},
      {"down in the root has nowhere to go", ab_frac(), "@1", down, "none"},
      {"down from a superscript moves the enclosing fraction, to the end",
       {frac({sup({r("x")}, {r("2")})}, {r("ab")})}, "0.0/0.2@1", down, "0.1@2"},
      {"up from a base to its superscript", {sup({r("x")}, {r("2")})}, "0.0@1", up, "0.2@1"},
      {"subSup: down from the upper script", {script(K::subSup, {r("x")}, {r("i")}, {r("n")})}, "0.2@0", down,
       "0.1@0"},
      {"operator: lower to upper limit", {nary(U'∑', {r("i")}, {r("n")}, {r("k")})}, "0.0@1", up, "0.1@1"},
      {"operator: upper to hidden lower limit", {nary(U'∑', {r("i")}, {r("n")}, {r("k")}, true)}, "0.1@0", down,
       "none"},
      {"equation array row down", {eqarr({{r("a")}, {r("bc")}})}, "0.0@1", down, "0.1@1"},
      {"equation array first row up", {eqarr({{r("a")}, {r("bc")}})}, "0.0@1", up, "none"},
      {"2x3 matrix: down from the last cell of row 0", {grid_matrix(2, 3)}, "0.2@0", down, "0.5@0"},
      {"2x3 matrix: up from the first cell of row 1", {grid_matrix(2, 3)}, "0.3@2", up, "0.0@2"},
      {"matrix: down into a shorter row lands in its last cell",
       {matrix({{{r("a")}, {r("b")}, {r("c")}}, {{r("d")}}})}, "0.2@1", down, "0.3@1"},
      {"matrix: down into an empty row has nowhere to go", {matrix({{{r("a")}}, {}})}, "0.0@0", down, "none"},
      // Home and end, in two stages.
      {"home in a numerator", {frac({r("abc")}, {})}, "0.0@3", home, "0.0@0"},
      {"home again goes to the root", {frac({r("abc")}, {})}, "0.0@0", home, "@0"},
      {"end in a numerator", {frac({r("abc")}, {})}, "0.0@1", end, "0.0@3"},
      {"end again goes to the root", {frac({r("abc")}, {})}, "0.0@3", end, "@1"},
      // Next and previous empty slot, wrapping.
      {"next empty slot", {r("a"), frac({}, {}), sup({r("x")}, {})}, "@0", next, "1.0@0"},
      {"next from an empty slot", {r("a"), frac({}, {}), sup({r("x")}, {})}, "1.0@0", next, "1.1@0"},
      {"next wraps", {r("a"), frac({}, {}), sup({r("x")}, {})}, "2.2@0", next, "1.0@0"},
      {"prev wraps", {r("a"), frac({}, {}), sup({r("x")}, {})}, "1.0@0", prev, "2.2@0"},
      {"prev from the root takes the last", {r("a"), frac({}, {}), sup({r("x")}, {})}, "@1", prev, "2.2@0"},
      {"no empty slot", ab_frac(), "@0", next, "none"},
      {"no empty slot backwards", ab_frac(), "@0", prev, "none"},
      // Normal form.
      {"node index past the end", {r("ab")}, "5.0@1", norm, "@2"},
      {"slot the node lacks lands before it", {r("ab"), frac({}, {})}, "1.7@0", norm, "@2"},
      {"slot of a run lands before it", {r("ab"), r("c")}, "1.0@0", norm, "@2"},
      {"matrix slot past its cells", {grid_matrix(2, 2)}, "0.4@0", norm, "@0"},
      {"offset past the end", {r("ab")}, "@99", norm, "@2"},
      {"moves normalise first", {r("ab")}, "3.1@9", right, "none"},
  };
  for (const MoveCase& c : cases) {
    const MList before = c.tree;
    EXPECT_EQ(show(c.move(c.tree, at(c.from))), c.want) << c.name;
    EXPECT_EQ(c.tree, before) << c.name;
  }
}

TEST(DocEquationCaret, DeepPathsAreFollowedSixtyFourSteps) {
  MList tree = {r("x")};
  for (int i = 0; i < 70; ++i) tree = {frac(std::move(tree), {})};
  MathPos deep;
  for (int i = 0; i < 70; ++i) deep.path.push_back({0, 0});
  deep.off = 1;
  const MathPos p = normalize_pos(tree, deep);
  EXPECT_EQ(p.path.size(), kMaxCaretSteps);
  EXPECT_EQ(p.off, 1u);  // the 64th list holds one fraction

  // "next" collects no list deeper than 64: the first empty slot it finds is the denominator of
  // the 64th fraction, and "prev" wraps to the outermost denominator.
  MathPos root;
  const auto n = jump_to_empty_slot(tree, root, false);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->path.size(), kMaxSlotPathDepth);
  EXPECT_EQ(n->path.back(), (MathStep{0, 1}));
  EXPECT_EQ(show(jump_to_empty_slot(tree, root, true)), "0.1@0");
}

TEST(DocEquationCaret, SlotsAndLengths) {
  EXPECT_EQ(list_char_len({r("aβ"), frac({r("xyz")}, {}), r("")}), 3u);
  EXPECT_EQ(char_to_byte("aβc", 2), 3u);
  EXPECT_EQ(char_to_byte("aβc", 9), 4u);
  EXPECT_EQ(nav_slots(script(K::pre, {}, {}, {})), (std::vector<uint32_t>{1, 2, 0}));
  EXPECT_EQ(nav_slots(nary(U'∑', {}, {}, {}, true, false)), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(nav_slots(r("x")), std::vector<uint32_t>{});
  const MNode m = matrix({{{r("a")}, {r("b")}}, {}, {{r("c")}}});
  ASSERT_NE(child_list(m, 2), nullptr);
  EXPECT_EQ(show(*child_list(m, 2)), "c");
  EXPECT_EQ(child_list(m, 3), nullptr);
  EXPECT_EQ(child_list(frac({}, {}), 2), nullptr);
}

TEST(DocEquationCaret, JsonForm) {
  const MathPos p = at("1.0/0.2@3");
  const std::string text = loom::json::to_compact(p);
  EXPECT_EQ(text, R"({"path":[[1,0],[0,2]],"off":3})");
  auto back = loom::json::from_text<MathPos>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
  EXPECT_EQ(loom::json::to_compact(MathPos{}), R"({"path":[],"off":0})");
  EXPECT_FALSE(loom::json::from_text<MathPos>(R"({"path":[[1]],"off":0})"));
  EXPECT_FALSE(loom::json::from_text<MathPos>(R"({"path":[],"off":-1})"));
  EXPECT_FALSE(loom::json::from_text<MathPos>(R"({"off":0})"));
}

}  // namespace
}  // namespace penloom::doc
