// Editing equations at the caret: typing, control words, Backspace and Delete, inserting
// structures, the equation-number wrap, tidying and splitting. Each case checks the tree and the
// caret afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "equation_test_util.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc {
namespace {

using namespace test;
using namespace math_edit;
using K = lm::ScriptKind;

using Edit = std::function<std::optional<MathPos>(MList&, const MathPos&)>;

struct EditCase {
  const char* name;
  MList tree;
  const char* from;
  Edit edit;
  const char* want_tree;
  const char* want_caret;  // "none" when the edit gives none
};

void run_cases(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    MList tree = c.tree;
    const auto got = c.edit(tree, at(c.from));
    EXPECT_EQ(show(tree), c.want_tree) << c.name;
    EXPECT_EQ(show(got), c.want_caret) << c.name;
  }
}

Edit type(std::string text, bool normal = false) {
  return [=](MList& l, const MathPos& p) { return std::optional(insert_text(l, p, text, normal)); };
}
const Edit control_word = [](MList& l, const MathPos& p) { return replace_control_word(l, p); };
const Edit backspace = [](MList& l, const MathPos& p) { return std::optional(delete_backward(l, p)); };
const Edit del = [](MList& l, const MathPos& p) { return std::optional(delete_forward(l, p)); };
Edit insert(MList nodes) {
  return [=](MList& l, const MathPos& p) { return std::optional(insert_nodes(l, p, nodes)); };
}

TEST(DocEquationTyping, InsertTextTable) {
  run_cases({
      {"between two math runs: appended to the first", {r("a"), r("c")}, "@1", type("b"), "ab c", "@2"},
      {"first literal: put in front of the second", {lit("a"), r("c")}, "@1", type("b"), "\"a\" bc", "@2"},
      {"both literal: a run of its own", {lit("a"), lit("c")}, "@1", type("b"), "\"a\" b \"c\"", "@2"},
      {"inside a math run", {r("ac")}, "@1", type("bβ"), "abβc", "@3"},
      {"normal text splits a math run", {r("xy")}, "@1", type("t", true), "x 't' y", "@2"},
      {"normal text joins normal text", {nor("ab")}, "@2", type("c", true), "'abc'", "@3"},
      {"before a fraction at the start", {frac({}, {})}, "@0", type("z"), "z frac(;)", "@1"},
      {"into an empty numerator", {frac({}, {})}, "0.0@0", type("1"), "frac(1;)", "0.0@1"},
      {"nothing typed", {r("a")}, "@1", type(""), "a", "@1"},
      {"stale caret normalised first", {r("a")}, "4.0@0", type("b"), "ab", "@2"},
  });
}

TEST(DocEquationTyping, ControlWords) {
  run_cases({
      {"alpha replaced", {r("x\\alpha")}, "@7", control_word, "xα", "@2"},
      {"word up to the caret only", {r("\\alphabet")}, "@6", control_word, "αbet", "@1"},
      {"a space in the word", {r("\\ab cd")}, "@6", control_word, "\\ab cd", "none"},
      {"backslash alone", {r("\\")}, "@1", control_word, "\\", "none"},
      {"unknown name", {r("\\foo")}, "@4", control_word, "\\foo", "none"},
      {"normal text is never replaced", {nor("\\alpha")}, "@6", control_word, "'\\alpha'", "none"},
      {"literal text is never replaced", {lit("\\alpha")}, "@6", control_word, "\"\\alpha\"", "none"},
      {"caret at the start", {r("\\alpha")}, "@0", control_word, "\\alpha", "none"},
      {"after a structure", {r("\\alpha"), frac({}, {})}, "@7", control_word, "\\alpha frac(;)", "none"},
      {"sum", {r("\\sum")}, "@4", control_word, "∑", "@1"},
  });
}

TEST(DocEquationTyping, NaryOperators) {
  MList sum = {r("∑")};
  EXPECT_TRUE(nary_char_before(sum, at("@1")));
  EXPECT_FALSE(nary_char_before(sum, at("@0")));
  EXPECT_FALSE(nary_char_before({nor("∑")}, at("@1")));
  EXPECT_FALSE(nary_char_before({r("x")}, at("@1")));

  const MList op = {r("a"), nary(U'∑', {}, {}, {})};
  EXPECT_TRUE(nary_before(op, at("@2")));
  EXPECT_FALSE(nary_before(op, at("@1")));
  EXPECT_FALSE(nary_before({r("ab")}, at("@1")));

  // An operand that holds only another operator with an empty operand is followed into it.
  const MList nested = {nary(U'∑', {}, {}, {nary(U'∫', {}, {}, {})})};
  EXPECT_EQ(show(enter_nary_operand(nested, at("@1"))), "0.2/0.2@0");
  const MList filled = {nary(U'∑', {}, {}, {nary(U'∫', {}, {}, {r("x")})})};
  EXPECT_EQ(show(enter_nary_operand(filled, at("@1"))), "@1");
  EXPECT_EQ(show(enter_nary_operand(op, at("@2"))), "1.2@0");
  EXPECT_EQ(show(enter_nary_operand(op, at("@1"))), "@1");
}

TEST(DocEquationDelete, BackspaceAndDeleteTable) {
  run_cases({
      // Backspace.
      {"after a fraction with content: enters the denominator", {frac({r("1")}, {})}, "@1", backspace, "frac(1;)",
       "0.1@0"},
      {"start of the denominator: end of the numerator", {frac({r("1")}, {})}, "0.1@0", backspace, "frac(1;)",
       "0.0@1"},
      {"start of the numerator: the fraction dissolves", {frac({r("1")}, {})}, "0.0@0", backspace, "1", "@0"},
      {"after an empty fraction: removed at once", {r("a"), frac({}, {})}, "@2", backspace, "a", "@1"},
      {"inside a run", {r("abc")}, "@2", backspace, "ac", "@1"},
      {"an emptied run goes, its neighbours merge", {r("a"), lit("x"), r("b")}, "@2", backspace, "ab", "@1"},
      {"start of the root", {r("ab")}, "@0", backspace, "ab", "@0"},
      {"runs above the caret merge, the caret follows its fraction", {r("a"), r("b"), frac({r("xy")}, {})},
       "2.0@2", backspace, "ab frac(x;)", "1.0@1"},
      {"operator with hidden lower limit dissolves from its upper limit",
       {nary(U'∑', {r("i")}, {r("n")}, {r("k")}, true)}, "0.1@0", backspace, "nk", "@0"},
      {"start of a superscript: end of the base", {sup({r("x")}, {r("2")})}, "0.2@0", backspace, "sup(x;;2)",
       "0.0@1"},
      {"start of a matrix cell after the first", {grid_matrix(1, 2)}, "0.1@0", backspace, "matrix(00,01)",
       "0.0@2"},
      {"start of the first matrix cell: the matrix dissolves", {grid_matrix(2, 2)}, "0.0@0", backspace,
       "00011011", "@0"},
      {"inside an empty row of an array: the array goes", {r("a"), eqarr({{}, {}})}, "1.1@0", backspace, "a",
       "@1"},
      {"a hidden degree is dropped with the radical", {rad({r("3")}, {r("y")}, true)}, "0.1@0", backspace, "y",
       "@0"},
      // Delete.
      {"before a radical with hidden degree: enters its argument", {rad({}, {r("y")}, true)}, "@0", del,
       "rad-(;y)", "0.1@0"},
      {"end of a superscript: leaves the script", {sup({r("x")}, {r("2")})}, "0.2@1", del, "sup(x;;2)", "@1"},
      {"end of the numerator: start of the denominator", {frac({r("1")}, {r("2")})}, "0.0@1", del, "frac(1;2)",
       "0.1@0"},
      {"inside a run", {r("abc")}, "@1", del, "ac", "@1"},
      {"before an empty structure", {r("a"), frac({}, {}), r("b")}, "@1", del, "ab", "@1"},
      {"inside an empty structure", {r("a"), frac({}, {})}, "1.1@0", del, "a", "@1"},
      {"end of the root", {r("ab")}, "@2", del, "ab", "@2"},
      {"end of a matrix's last cell", {grid_matrix(2, 2)}, "0.3@2", del, "matrix(00,01;10,11)", "@1"},
      {"end of a delimiter argument: the next argument", {delim({{r("a")}, {r("b")}})}, "0.0@1", del,
       "delim(a;b)", "0.1@0"},
  });
}

TEST(DocEquationInsert, InsertNodesTable) {
  run_cases({
      {"fraction into the middle of a run", {r("abcd")}, "@2", insert({frac({}, {})}), "ab frac(;) cd", "1.0@0"},
      {"script with a base: caret in the superscript", {}, "@0", insert({sup({r("x")}, {})}), "sup(x;;)", "0.2@0"},
      {"pre-script: caret in its lower script", {}, "@0", insert({script(K::pre, {}, {}, {})}), "pre(;;)", "0.1@0"},
      {"nothing empty: caret after, runs merged", {r("ab")}, "@1", insert({r("q"), rad({}, {r("y")}, true)}),
       "aq rad-(;y) b", "@3"},
      {"empty slot found deeper", {r("a")}, "@1", insert({frac({sup({r("x")}, {})}, {r("1")})}),
       "a frac(sup(x;;);1)", "1.0/0.2@0"},
      {"matrix cells", {}, "@0", insert({matrix({{{r("1")}, {}}})}), "matrix(1,)", "0.1@0"},
      {"into a nested list", {frac({r("ab")}, {})}, "0.0@1", insert({frac({}, {})}), "frac(a frac(;) b;)",
       "0.0/1.0@0"},
  });
}

TEST(DocEquationInsert, FirstEmptySlot) {
  EXPECT_FALSE(first_empty_slot(r("x")));
  EXPECT_FALSE(first_empty_slot(frac({r("a")}, {r("b")})));
  auto p = first_empty_slot(delim({{r("a")}, {frac({r("1")}, {})}}));
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (std::vector<MathStep>{{0, 1}, {0, 1}}));
  // Hidden slots are not offered.
  EXPECT_FALSE(first_empty_slot(rad({}, {r("y")}, true)));
}

TEST(DocEquationInsert, NumberedEquationWrap) {
  MList eq = {r("E=mc^2#(1)")};
  EXPECT_TRUE(wrap_numbered_in_eqarr(eq));
  EXPECT_EQ(show(eq), "eqarr(E=mc^2#(1))");
  EXPECT_FALSE(wrap_numbered_in_eqarr(eq));  // already one array
  EXPECT_EQ(show(eq), "eqarr(E=mc^2#(1))");

  for (MList no : {MList{nor("a#1")}, MList{lit("a#1")}, MList{frac({r("#")}, {})}, MList{r("a")}, MList{}}) {
    const MList before = no;
    EXPECT_FALSE(wrap_numbered_in_eqarr(no));
    EXPECT_EQ(no, before);
  }
}

TEST(DocEquationTree, TidyNodes) {
  lm::MRun x;
  x.text = "x";
  x.brk = 2;
  MList list = {r("a"), r(""), r("b"), frac({r("c"), r("d"), r("")}, {}), MNode(x), r("y"), lit("z")};
  tidy_nodes(list);
  EXPECT_EQ(show(list), "ab frac(cd;) xy \"z\"");
  EXPECT_EQ(list[2].get_if<lm::MRun>()->brk, 2);

  // Runs of different formatting stay apart; a NaN size equals nothing.
  lm::MRun big;
  big.text = "q";
  big.size = NAN;
  MList apart = {r("a"), nor("b"), MNode(big), MNode(big)};
  tidy_nodes(apart);
  EXPECT_EQ(apart.size(), 4u);

  // Lists deeper than 64 are left as they are, empty runs included.
  MList deep = {r("x"), r("")};
  for (int i = 0; i < 66; ++i) deep = {frac(std::move(deep), {})};
  MList copy = deep;
  tidy_nodes(deep);
  EXPECT_EQ(deep, copy);
}

TEST(DocEquationTree, SplitAtChar) {
  struct Case {
    MList list;
    std::size_t off;
    const char* want;
    std::size_t index;
  };
  const std::vector<Case> cases = {
      {{r("abc")}, 1, "a bc", 1},
      {{r("abc")}, 3, "abc", 1},
      {{r("abc")}, 0, "abc", 0},
      {{frac({}, {}), r("xy")}, 2, "frac(;) x y", 2},
      {{r("αβγ")}, 2, "αβ γ", 1},
      {{r("ab"), r("cd")}, 2, "ab cd", 1},
      {{r("ab")}, 9, "ab", 1},
  };
  for (const Case& c : cases) {
    MList l = c.list;
    EXPECT_EQ(split_at_char(l, c.off), c.index) << c.want;
    EXPECT_EQ(show(l), c.want);
  }
  // The split-off run keeps every property.
  MList l = {nor("ab")};
  split_at_char(l, 1);
  EXPECT_EQ(*l[1].get_if<lm::MRun>(), *nor("b").get_if<lm::MRun>());
}

TEST(DocEquationTree, Footprint) {
  lm::Math m;
  EXPECT_EQ(math_footprint(m), 0u);
  m.omml = "<m:oMath/>";
  m.nodes = {r("abc")};
  const uint64_t one_run = math_footprint(m);
  EXPECT_EQ(one_run, 10 + sizeof(MNode) + 3);
  m.nodes.push_back(frac({r("x")}, {}));
  EXPECT_EQ(math_footprint(m), one_run + 2 * sizeof(MNode) + 2 * sizeof(MList) + 1);
  // A deep tree is walked without deep recursion.
  MList deep = {r("x")};
  for (int i = 0; i < 5000; ++i) {
    MList up;
    up.push_back(MNode(lm::MBar{false, std::move(deep)}));
    deep = std::move(up);
  }
  lm::Math d;
  d.nodes = std::move(deep);
  EXPECT_EQ(math_footprint(d), 5001 * sizeof(MNode) + 5000 * sizeof(MList) + 1);
  // Take the deep tree apart level by level: its destructor would recurse 5000 levels.
  MList* l = &d.nodes;
  std::vector<MList> levels;
  levels.reserve(5001);
  while (!l->empty() && l->front().get_if<lm::MBar>()) {
    levels.push_back(std::move(l->front().get_if<lm::MBar>()->e));
    l = &levels.back();
  }
}

}  // namespace
}  // namespace penloom::doc
