#include <gtest/gtest.h>

#include "equation_builders.hpp"
#include "equation_dump.hpp"
#include "penloom/doc/equation_text.hpp"

namespace penloom::doc {
namespace {

using test::eq_dump;
using namespace test::eqb;
namespace ml = math_latex;

struct Case {
  const char* input;
  const char* tree;
};

TEST(DocEquationLatexRead, ReadsMathNotation) {
  const Case cases[] = {
      {"", ""},
      {"x^2_1", "script.subSup['x']['1']['2']"},
      {"x^a^b", "script.sup[script.sup['x'][]['a']][]['b']"},
      {"^2", "script.sup[][]['2']"},
      {"\\sum_{i=1}^n x_i + y", "nary.\u2211['i=1']['n'][script.sub['x']['i'][]] '+y'"},
      {"\\int\\limits_0^1", "nary.\u222B.undOvr['0']['1'][]"},
      {"\\sum\\nolimits", "nary.\u2211.subSup.nosub.nosup[][][]"},
      {"\\sum", "nary.\u2211.nosub.nosup[][][]"},
      {"\\sin x", "func['sin':plain]['x']"},
      {"\\sin", "'sin':plain"},
      {"\\sin^2 x", "func[script.sup['sin':plain][]['2']]['x']"},
      {"\\lim_{x\\to0} f", "func[lim.low['lim':plain]['x\u21920']]['f']"},
      {"\\frac12", "frac.bar['1']['2']"},
      {"\\binom{n}{k}", "delim(()-)[frac.noBar['n']['k']]"},
      {"\\genfrac{}{}{0pt}{}{a}{b}", "frac.noBar['a']['b']"},
      {"\\genfrac(]{1pt}{}{a}{b}", "delim((]-)[frac.bar['a']['b']]"},
      {"\\genfrac{}{}{0}{}{a}{b}", "frac.bar['a']['b']"},
      {"\\left( x \\middle| y \\right.", "delim((-|)['x']['y']"},
      {"\\left[ x \\right]", "delim([]-)['x']"},
      {"\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\\\ \\end{pmatrix}", "delim(()-)[matrix{['1']['2']}{['3']['4']}]"},
      {"\\begin{array}{cl} a & b \\end{array}", "matrix{['a']['b']}.center.left"},
      {"\\begin{align*} a &= b \\\\ c &= d \\end{align*}", "eqarr['a&=b']['c&=d']"},
      {"\\begin{cases} a \\\\ b \\end{cases}", "delim({--)[eqarr['a']['b']]"},
      {"\\text{a  b}", "'a b':plain:nor"},
      {"\\mathbb{R}", "'R':doubleStruck"},
      {"\\mathrm{\\mathcal{A}}", "'A':plain:script"},
      {"\\mathbf{x}", "'x':bold"},
      {"E=mc^2 \\tag{1}", "eqarr['E=m' script.sup['c'][]['2'] '# (1)']"},
      {"\\#", "eqarr['#':lit]"},
      {"\\foo", "'\\foo'"},
      {"\\over", "'/'"},
      {"\\alpha+\\beta", "'\u03B1+\u03B2'"},
      {"\\sqrt[3]{x}", "rad['3']['x']"},
      {"\\sqrt{x}", "rad.hide[]['x']"},
      {"\\overbrace{x}^{n}", "lim.up[groupchr.\u23DE.top['x']]['n']"},
      {"\\underset{a}{b}", "lim.low['b']['a']"},
      {"\\hat{x}", "acc.\u0302['x']"},
      {"\\operatorname{sgn} x", "func['sgn':plain]['x']"},
      {"\\operatorname*{arg\\,max}_x f", "lim.low['arg,max':plain]['x'] 'f'"},
      {"a}b", "'ab'"},
      {"\\left( x", "delim((--)['x']"},
      {"\\qquad", "'\u2003\u2003'"},
      {"\\big( x", "'(x'"},
      {"\\boxed{x}", "borderbox['x']"},
      {"\\phantom{x}", "phant['x']"},
  };
  for (const Case& c : cases) EXPECT_EQ(eq_dump(ml::from_latex(c.input)), c.tree) << c.input;
}

TEST(DocEquationLatexRead, LimitsBoundHostileInput) {
  std::string long_text(30000, 'x');
  auto nodes = ml::from_latex(long_text);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].get_if<loom::math::MRun>()->text.size(), 20000u);

  const std::string units[] = {"{", "\\frac{", "x^{", "\\sqrt{", "\\left(", "\\sum_{", "\\sin{", "\\begin{matrix}"};
  for (const std::string& u : units) {
    std::string text;
    while (text.size() < 40000) text += u;
    for (const auto& n : ml::from_latex(text)) EXPECT_LT(test::eq_dump_depth(n), 200) << u;
  }
}

struct WriteCase {
  loom::math::MList nodes;
  const char* linear;
  const char* latex;
};

TEST(DocEquationTextWrite, WritesLinearAndLatex) {
  using loom::math::FracKind;
  using loom::math::ScriptKind;
  using loom::math::Sty;
  const WriteCase cases[] = {
      {{}, "", ""},
      {{r("abc")}, "abc", "abc"},
      {{frac({r("a")}, {r("b")})}, "a/b", "\\frac{a}{b}"},
      {{frac({r("a+b")}, {r("c")})}, "(a+b)/c", "\\frac{a+b}{c}"},
      {{frac({r("n")}, {r("k")}, FracKind::noBar)}, "n\u00A6k", "\\genfrac{}{}{0pt}{}{n}{k}"},
      {{frac({frac({r("a")}, {r("b")})}, {r("c")})}, "(a/b)/c", "\\frac{\\frac{a}{b}}{c}"},
      {{frac({r("x")}, {r("y")}, FracKind::skewed)}, "x\u2044y", "{x}/{y}"},
      {{sup({r("x")}, {r("2")})}, "x^2", "{x}^{2}"},
      {{sup({r("x")}, {r("2n")})}, "x^2n", "{x}^{2n}"},
      {{sup({r("x")}, {rs("ab", Sty::plain)})}, "x^(ab)", "{x}^{\\mathrm{ab}}"},
      {{sup({r("x")}, {rs("max", Sty::plain)})}, "x^max", "{x}^{\\max }"},
      {{sup({r("x")}, {r("-1")})}, "x^(-1)", "{x}^{-1}"},
      {{sup({r("x")}, {})}, "x^()", "{x}^{}"},
      {{sup({r("x")}, {r("2")}), r("y")}, "x^2 y", "{x}^{2}y"},
      {{sup({r("x")}, {r("2")}), r("+")}, "x^2+", "{x}^{2}+"},
      {{script(ScriptKind::subSup, {r("x")}, {r("1")}, {r("2")})}, "x_1^2", "{x}_{1}^{2}"},
      {{script(ScriptKind::pre, {r("X")}, {r("a")}, {r("b")})}, "_a^b\u2592X", "{}_{a}^{b}{X}"},
      {{rad({}, {r("x")}, true)}, "\u221Ax", "\\sqrt{x}"},
      {{rad({r("3")}, {r("x")}, false)}, "\u221A(3&x)", "\\sqrt[3]{x}"},
      {{nary(0x2211, {}, {}, {r("x")}, true, true)}, "\u2211\u2592x", "\\sum {x}"},
      {{nary(0x2211, {r("i=1")}, {}, {r("x")}, false, true)}, "\u2211_(i=1)\u2592x", "\\sum_{i=1} {x}"},
      {{nary(0x2211, {r("i")}, {r("n")}, {r("x")}, false, false, loom::math::LimLoc::undOvr)},
       "\u2211_i^n\u2592x", "\\sum\\limits_{i}^{n} {x}"},
      {{nary(0x2211, {r("i")}, {r("n")}, {r("x")}, false, false, loom::math::LimLoc::subSup)},
       "\u2211_i^n\u2592x", "\\sum\\nolimits_{i}^{n} {x}"},
      {{nary(0x222B, {r("0")}, {r("1")}, {r("f")}, false, false, loom::math::LimLoc::subSup)},
       "\u222B_0^1\u2592f", "\\int_{0}^{1} {f}"},
      {{func({rs("sin", Sty::plain)}, {r("x")})}, "sin\u2061x", "\\sin {x}"},
      {{delim({{r("a+b")}}, U'(', U')')}, "(a+b)", "\\left(a+b\\right)"},
      {{delim({{r("x")}}, U'|', U'|')}, "\u251C|x|\u2524", "\\left|x\\right|"},
      {{delim({{r("x")}}, U'[', std::nullopt)}, "\u251C[x\u2524", "\\left[x\\right."},
      {{delim({{r("a")}, {r("b")}}, std::nullopt, std::nullopt)}, "\u3016a\u2502b\u3017", "\\left.a\\middle|b\\right."},
      {{delim({{r("x")}}, 0x27E8, 0x27E9)}, "\u27E8x\u27E9", "\\left\\langle x\\right\\rangle"},
      {{matrix({{{r("1")}, {r("2")}}, {{r("3")}, {r("4")}}})}, "\u25A0(1&2@3&4)",
       "\\begin{matrix}1&2\\\\3&4\\end{matrix}"},
      {{eq_arr({{r("a&=b")}, {r("c&=d")}})}, "\u2588(a&=b@c&=d)", "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}"},
      {{eq_arr({{r("E=mc#(1)")}})}, "E=mc#(1)", "E=mc\\#(1)"},
      {{lim(true, {group_chr(0x23DE, true, {r("x")})}, {r("n")})}, "(\u23DEx)\u2534n", "\\overbrace{x}^{n}"},
      {{lim(false, {rs("lim", Sty::plain)}, {r("n\u2192\u221E")})}, "lim\u252C(n\u2192\u221E)",
       "\\lim _{n\\rightarrow \\infty }"},
      {{acc(0x030A, {r("x")})}, "x\u030A", "\\vec{x}"},
      {{r("\u03B1+\u03B2")}, "\u03B1+\u03B2", "\\alpha +\\beta"},
      {{r("\u2192")}, "\u2192", "\\rightarrow"},
      {{r("\u2264")}, "\u2264", "\\le"},
      {{r("x_1")}, "x_1", "x\\_1"},
      {{r("a\\b")}, "a\\b", "a\\backslash b"},
      {{rs("sin", Sty::plain)}, "sin", "\\sin"},
      {{r("\u2592")}, "\u2592", "\u2592"},
  };
  for (const WriteCase& c : cases) {
    EXPECT_EQ(ml::to_linear(c.nodes), c.linear) << test::eq_dump(c.nodes);
    EXPECT_EQ(ml::to_latex(c.nodes), c.latex) << test::eq_dump(c.nodes);
  }
}

TEST(DocEquationTextWrite, DeepTreesAreCutOffBelowTheLimit) {
  auto deep = nested_fractions(80);
  std::string linear = ml::to_linear(deep);
  EXPECT_EQ(linear.find('x'), std::string::npos);
  EXPECT_NE(linear.find("()/()"), std::string::npos);
  std::string latex = ml::to_latex(deep);
  EXPECT_EQ(latex.find('x'), std::string::npos);
  EXPECT_NE(latex.find("\\frac{}{}"), std::string::npos);
  EXPECT_EQ(ml::to_linear(nested_fractions(3)), "((x/y)/y)/y");
}

TEST(DocEquationTextWrite, ReadersTakeBackWhatTheWritersWrite) {
  const char* linear_inputs[] = {"a/b", "x^2 y", "\u2211_(i=1)^n\u2592i", "\u25A0(a&b@c&d)", "\u221A(3&x)",
                                 "sin\u2061x", "(a\u2502b)"};
  for (const char* in : linear_inputs) {
    auto tree = math_from_linear_text(in);
    EXPECT_EQ(eq_dump(math_from_linear_text(ml::to_linear(tree))), eq_dump(tree)) << in;
  }
  const char* latex_inputs[] = {"\\frac{a}{b}", "x^{2}", "\\sqrt[3]{x}", "\\left(x\\right)", "\\sin x",
                                "\\sum_{i=1}^{n} x", "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}"};
  for (const char* in : latex_inputs) {
    auto tree = ml::from_latex(in);
    EXPECT_EQ(eq_dump(ml::from_latex(ml::to_latex(tree))), eq_dump(tree)) << in;
  }
}

}  // namespace
}  // namespace penloom::doc
