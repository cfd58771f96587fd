// Structure actions on the structures around the equation caret, and build-up of typed text.

#include <gtest/gtest.h>

#include "equation_test_util.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc {
namespace {

using namespace test;
using namespace math_edit;
using K = lm::ScriptKind;

std::string list_ids(const std::vector<StructureAction>& actions) {
  std::string out;
  for (const auto& a : actions) out += (out.empty() ? "" : " ") + a.action + ":" + std::to_string(a.level);
  return out;
}

TEST(DocEquationActions, Listing) {
  // A fraction in the argument of a radical: the fraction's actions first, at level 1.
  const MList tree = {rad({}, {frac({r("a")}, {r("b")})})};
  const auto actions = structure_actions(tree, at("0.1/0.0@0"));
  EXPECT_EQ(list_ids(actions), "frac.skewed:1 frac.linear:1 frac.noBar:1 remove:1 rad.toggleDegree:0 remove:0");
  EXPECT_EQ(actions[3].label, "Remove Fraction");
  EXPECT_EQ(actions[4].label, "Hide Degree");
  EXPECT_EQ(actions[5].label, "Remove Radical");

  struct Case {
    const char* name;
    MList tree;
    const char* caret;
    const char* want;
  };
  lm::MNary integral = *nary(U'∫', {}, {}, {r("x")}).get_if<lm::MNary>();
  lm::MNary sum = *nary(U'∑', {}, {}, {r("x")}).get_if<lm::MNary>();
  sum.grow = true;
  sum.sub_hide = true;
  const std::vector<Case> cases = {
      {"root list", {r("x")}, "@1", ""},
      {"integral with unset limits", {MNode(integral)}, "0.2@0",
       "nary.limitsUnder:0 nary.toggleLower:0 nary.toggleUpper:0 nary.toggleGrow:0 remove:0"},
      {"sum with unset limits", {MNode(sum)}, "0.2@0",
       "nary.limitsSide:0 nary.toggleLower:0 nary.toggleUpper:0 nary.toggleGrow:0 remove:0"},
      {"one-argument brackets", {delim({{r("a")}})}, "0.0@0", "delim.addSeparator:0 delim.toggleGrow:0 remove:0"},
      {"two-argument brackets", {delim({{r("a")}, {}})}, "0.1@0",
       "delim.addSeparator:0 delim.deleteArgument:0 delim.toggleGrow:0 remove:0"},
      {"superscript", {sup({r("x")}, {r("2")})}, "0.2@0", "script.addSub:0 remove:0"},
      {"both scripts", {script(K::subSup, {r("x")}, {}, {})}, "0.0@0",
       "script.removeSub:0 script.removeSup:0 remove:0"},
      {"pre-script", {script(K::pre, {r("x")}, {}, {})}, "0.0@0", "remove:0"},
      {"equation array", {eqarr({{r("a")}})}, "0.0@0", "eqarr.rowAbove:0 eqarr.rowBelow:0 eqarr.deleteRow:0 remove:0"},
      {"matrix", {grid_matrix(1, 1)}, "0.0@0",
       "matrix.rowAbove:0 matrix.rowBelow:0 matrix.colBefore:0 matrix.colAfter:0 matrix.deleteRow:0 "
       "matrix.deleteCol:0 remove:0"},
      {"accent", {MNode(lm::MAcc{U'\u0302', {r("a")}})}, "0.0@0", "remove:0"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_ids(structure_actions(c.tree, at(c.caret))), c.want) << c.name;

  const auto labels = structure_actions({MNode(sum)}, at("0.2@0"));
  EXPECT_EQ(labels[1].label, "Show Lower Limit");
  EXPECT_EQ(labels[2].label, "Hide Upper Limit");
  EXPECT_EQ(labels[3].label, "Don't Grow with Argument");
  EXPECT_EQ(labels[4].label, "Remove Operator");
  EXPECT_EQ(structure_actions({MNode(lm::MAcc{U'\u0302', {r("a")}})}, at("0.0@0"))[0].label, "Remove Accent");
  EXPECT_EQ(structure_actions({MNode(lm::MBoxed{{r("a")}})}, at("0.0@0"))[0].label, "Remove Structure");
}

TEST(DocEquationActions, JsonForm) {
  const StructureAction a{"frac.bar", 2, "Change to Stacked Fraction"};
  const std::string text = loom::json::to_compact(a);
  EXPECT_EQ(text, R"({"action":"frac.bar","label":"Change to Stacked Fraction","level":2})");
  auto back = loom::json::from_text<StructureAction>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, a);
}

struct ApplyCase {
  const char* name;
  MList tree;
  const char* caret;
  uint32_t level;
  const char* id;
  const char* want_tree;
  const char* want_caret;
};

TEST(DocEquationActions, ApplyTable) {
  MList skewed = {frac({r("a")}, {r("b")}, lm::FracKind::skewed)};
  MNode group = MNode(lm::MGroupChr{U'\u23DF', false, {r("x")}});
  MNode arrow = MNode(lm::MGroupChr{U'\u2190', false, {r("x")}});
  std::vector<std::vector<MList>> wide(1);
  for (int i = 0; i < 63; ++i) wide[0].push_back({});
  MNode m63 = matrix(wide);
  wide[0].push_back({});
  MNode m64 = matrix(wide);
  const std::vector<ApplyCase> cases = {
      {"frac.bar on a stacked fraction", {frac({r("a")}, {r("b")})}, "0.0@1", 0, "frac.bar", "frac(a;b)", "0.0@1"},
      {"any other frac. id sets stacked", skewed, "0.1@0", 0, "frac.whatever", "frac(a;b)", "0.1@0"},
      {"linear fraction", {frac({r("a")}, {r("b")})}, "0.0@0", 0, "frac.linear", "frac.linear(a;b)", "0.0@0"},
      {"unknown id for the variant", {frac({r("a")}, {r("b")})}, "0.0@0", 0, "bar.flip", "frac(a;b)", "none"},
      {"level beyond the path", {frac({r("a")}, {r("b")})}, "0.0@0", 1, "frac.bar", "frac(a;b)", "none"},
      {"remove a fraction", {r("x"), frac({r("a")}, {r("b")})}, "1.1@1", 0, "remove", "xab", "@1"},
      {"remove a pre-script: lower, upper, base", {script(K::pre, {r("X")}, {r("i")}, {nor("j")})}, "0.1@0", 0,
       "remove", "i 'j' X", "@0"},
      {"remove a radical with hidden degree", {rad({r("3")}, {r("y")}, true)}, "0.1@0", 0, "remove", "y", "@0"},
      {"remove a radical with its degree", {rad({nor("3")}, {r("y")})}, "0.1@0", 0, "remove", "'3' y", "@0"},
      {"remove the outer structure", {rad({}, {frac({r("a")}, {r("b")})})}, "0.1/0.0@0", 0, "remove",
       "frac(a;b)", "@0"},
      {"hide a degree with content", {rad({r("3")}, {r("y")})}, "0.0@1", 0, "rad.toggleDegree", "rad-(;y)",
       "0.1@0"},
      {"show a hidden degree", {rad({}, {r("y")}, true)}, "0.1@1", 0, "rad.toggleDegree", "rad(;y)", "0.0@0"},
      {"add a subscript", {sup({r("x")}, {r("2")})}, "0.2@1", 0, "script.addSub", "subSup(x;;2)", "0.1@0"},
      {"remove a superscript", {script(K::subSup, {r("x")}, {r("i")}, {r("2")})}, "0.2@1", 0, "script.removeSup",
       "sub(x;i;)", "0.1@0"},
      {"remove a subscript", {script(K::subSup, {r("x")}, {r("i")}, {r("2")})}, "0.0@1", 0, "script.removeSub",
       "sup(x;;2)", "0.2@0"},
      {"hide a lower limit", {nary(U'∑', {r("i")}, {r("n")}, {r("k")})}, "0.0@1", 0, "nary.toggleLower",
       "nary-(;n;k)", "0.2@0"},
      {"show an upper limit", {nary(U'∑', {}, {}, {r("k")}, false, true)}, "0.2@1", 0, "nary.toggleUpper",
       "nary(;;k)", "0.1@0"},
      {"argument after the last of two", {delim({{r("a")}, {r("b")}})}, "0.1@1", 0, "delim.addSeparator",
       "delim(a;b;)", "0.2@0"},
      {"delete an argument", {delim({{r("a")}, {r("b")}})}, "0.1@1", 0, "delim.deleteArgument", "delim(a)",
       "0.0@0"},
      {"delete the only argument", {delim({{r("a")}})}, "0.0@1", 0, "delim.deleteArgument", "delim(a)", "none"},
      {"flip a bar", {MNode(lm::MBar{false, {r("x")}})}, "0.0@1", 0, "bar.flip", "overbar(x)", "0.0@1"},
      {"flip a bottom curly bracket", {group}, "0.0@0", 0, "group.flip", "groupTop(x)", "0.0@0"},
      {"flip an arrow", {arrow}, "0.0@0", 0, "group.flip", "groupTop(x)", "0.0@0"},
      {"equation before", {eqarr({{r("a")}, {r("b")}})}, "0.1@1", 0, "eqarr.rowAbove", "eqarr(a;;b)", "0.1@0"},
      {"equation after", {eqarr({{r("a")}, {r("b")}})}, "0.0@1", 0, "eqarr.rowBelow", "eqarr(a;;b)", "0.1@0"},
      {"delete an equation", {eqarr({{r("a")}, {r("b")}})}, "0.1@1", 0, "eqarr.deleteRow", "eqarr(a)", "0.0@0"},
      {"delete the only equation", {eqarr({{r("a")}})}, "0.0@1", 0, "eqarr.deleteRow", "eqarr(a)", "0.0@1"},
      {"row below in a matrix", {grid_matrix(2, 2)}, "0.1@0", 0, "matrix.rowBelow", "matrix(00,01;,;10,11)",
       "0.3@0"},
      {"row above in a matrix", {grid_matrix(2, 2)}, "0.2@0", 0, "matrix.rowAbove", "matrix(00,01;,;10,11)",
       "0.2@0"},
      {"column before", {grid_matrix(2, 2)}, "0.3@0", 0, "matrix.colBefore", "matrix(00,,01;10,,11)", "0.4@0"},
      {"column after", {grid_matrix(2, 2)}, "0.0@0", 0, "matrix.colAfter", "matrix(00,,01;10,,11)", "0.1@0"},
      {"delete the last column", {grid_matrix(2, 3)}, "0.5@0", 0, "matrix.deleteCol", "matrix(00,01;10,11)",
       "0.3@0"},
      {"delete a row", {grid_matrix(2, 2)}, "0.3@0", 0, "matrix.deleteRow", "matrix(00,01)", "0.1@0"},
      {"delete the only row", {grid_matrix(1, 2)}, "0.1@0", 0, "matrix.deleteRow", "matrix(00,01)", "0.1@0"},
      {"delete the only column", {grid_matrix(2, 1)}, "0.1@0", 0, "matrix.deleteCol", "matrix(00;10)", "0.1@0"},
  };
  for (const ApplyCase& c : cases) {
    MList tree = c.tree;
    const auto got = apply_structure_action(tree, at(c.caret), c.level, c.id);
    EXPECT_EQ(show(tree), c.want_tree) << c.name;
    EXPECT_EQ(show(got), c.want_caret) << c.name;
  }

  MList g = {group};
  apply_structure_action(g, at("0.0@0"), 0, "group.flip");
  EXPECT_EQ(g[0].get_if<lm::MGroupChr>()->chr, U'\u23DE');
  MList d = {delim({{r("a")}})};
  apply_structure_action(d, at("0.0@0"), 0, "delim.addSeparator");
  EXPECT_EQ(d[0].get_if<lm::MDelim>()->sep, U'|');

  // A matrix grows to 64 columns and no further.
  MList at63 = {m63};
  ASSERT_TRUE(apply_structure_action(at63, at("0.0@0"), 0, "matrix.colAfter"));
  EXPECT_EQ(at63[0].get_if<lm::MMatrix>()->rows[0].size(), 64u);
  MList at64 = {m64};
  EXPECT_EQ(show(apply_structure_action(at64, at("0.0@0"), 0, "matrix.colAfter")), "0.0@0");
  EXPECT_EQ(at64[0].get_if<lm::MMatrix>()->rows[0].size(), 64u);
}

struct BuildCase {
  const char* name;
  MList tree;
  const char* caret;
  bool latex;
  const char* want_tree;
  const char* want_caret;
};

TEST(DocEquationBuildUp, Table) {
  lm::MRun bold;
  bold.text = "a/";
  bold.sty = lm::Sty::bold;
  lm::MRun colored;
  colored.text = "a/";
  colored.color = lm::Rgb{255, 0, 0};
  const std::vector<BuildCase> cases = {
      {"a/b", {r("a/b")}, "@3", false, "frac(a;b)", "@1"},
      {"x+1: no build-up character", {r("x+1")}, "@3", false, "x+1", "none"},
      {"caret at the start", {r("a/b")}, "@0", false, "a/b", "none"},
      {"caret inside a run: what follows stays", {r("a/bc")}, "@3", false, "frac(a;b) c", "@1"},
      {"nothing built inside a run: the halves merge again", {r("x+1y")}, "@2", false, "x+1y", "none"},
      {"normal text stops the scan", {nor("t"), r("a/b")}, "@4", false, "'t' frac(a;b)", "@2"},
      {"an equation array stops the scan", {eqarr({{r("q")}}), r("a/b")}, "@4", false, "eqarr(q) frac(a;b)", "@2"},
      {"a coloured run stops the scan", {MNode(colored), r("b")}, "@3", false, "a/ b", "none"},
      {"a bold run is part of the segment", {MNode(bold), r("b")}, "@3", false, "frac(a;b)", "@1"},
      {"a function name builds", {r("sin x")}, "@5", false, "func(sin;x)", "@1"},
      {"an unclosed bracket is unfinished", {r("(a")}, "@2", false, "(a", "none"},
      {"latex fraction", {r("\\frac{a}{b}")}, "@11", true, "frac(a;b)", "@1"},
      {"latex with an open brace", {r("\\frac{a}{b")}, "@10", true, "\\frac{a}{b", "none"},
      {"latex plain letters", {r("ab")}, "@2", true, "ab", "none"},
      {"into a numerator", {frac({r("x^2")}, {})}, "0.0@3", false, "frac(sup(x;;2);)", "0.0@1"},
      // Runs left apart above the caret: tidying them must not move the caret's structure.
      {"built below untidy runs: the caret follows", {r("a"), r("b"), frac({r("c/d")}, {})}, "2.0@3", false,
       "ab frac(frac(c;d);)", "1.0@1"},
      {"nothing built below untidy runs: the caller's caret still holds", {r("a"), r("b"), frac({r("x+1")}, {})},
       "2.0@3", false, "a b frac(x+1;)", "none"},
  };
  for (const BuildCase& c : cases) {
    MList tree = c.tree;
    const auto got = build_up_at_caret(tree, at(c.caret), c.latex);
    EXPECT_EQ(show(tree), c.want_tree) << c.name;
    EXPECT_EQ(show(got), c.want_caret) << c.name;
  }
}

TEST(DocEquationBuildUp, UnfinishedInput) {
  EXPECT_TRUE(has_unfinished_input(r("a\\b")));
  EXPECT_FALSE(has_unfinished_input(r("ab")));
  lm::MDelim open = *delim({{r("a")}}).get_if<lm::MDelim>();
  open.end.reset();
  EXPECT_TRUE(has_unfinished_input(MNode(open)));
  EXPECT_TRUE(has_unfinished_input(frac({}, {MNode(open)})));
  // Hidden slots count too.
  EXPECT_TRUE(has_unfinished_input(rad({r("\\x")}, {}, true)));
  // Below 64 levels everything counts as finished.
  MList deep = {r("\\")};
  for (int i = 0; i < 65; ++i) deep = {frac(std::move(deep), {})};
  EXPECT_FALSE(has_unfinished_input(deep[0]));
}

}  // namespace
}  // namespace penloom::doc
