// LaTeX math: the reader's table of commands and environments (as linear text and warnings),
// styles and colours, bounds; the text converters to and from linear text.

#include <gtest/gtest.h>

#include "builders.hpp"
#include "loom/math/latex.hpp"
#include "loom/math/linear.hpp"

namespace {
using namespace mt;

struct Case {
  std::string_view latex;
  std::string_view linear;
  std::string_view warning = "";
};

TEST(MathLatex, CommandsAndEnvironments) {
  const Case cases[] = {
      // grammar
      {"", ""},
      {"a & b", "a&b"},
      {"a \\\\ b", "ab"},
      {"a } b", "ab"},
      {"x^2_1", "x_1^2"},
      {"x^2^3", "〖x^2〗^3"},
      {"^2", "〖〗^2"},
      {"\\sum_{i=1}^n i^2 = x", "∑_(i=1)^n▒(i^2)=x"},
      {"\\int f(x)\\,dx = 1", "∫▒(f(x)\u2009dx)=1"},
      {"% note\n x", "x"},
      {"E=mc^2 \\tag{1}", "E=mc^2# (1)"},
      {"\\#", "#"},
      // fractions, roots, binomials
      {"\\frac12", "1/2"},
      {"\\frac{a}", "a/()"},
      {"\\frac", "()/()"},
      {"\\sqrt[3]{x}", "√(3&x)"},
      {"\\sqrt{x}", "√x"},
      {"\\binom nk", "(n¦k)"},
      {"\\genfrac{}{}{0pt}{}{a}{b}", "a¦b"},
      {"\\genfrac(]{1pt}{}{a}{b}", "├(a/b]┤"},
      {"\\genfrac{}{}{0}{}{a}{b}", "a/b"},
      // delimiters
      {"\\left( x \\middle| y \\right)", "(x│y)"},
      {"\\left. x \\right|", "├x|┤"},
      {"\\left( x", "├(x┤"},
      {"\\left\\langle x \\right\\rangle", "⟨x⟩"},
      {"\\left\\{ x \\right.", "├{x┤"},
      {"\\big( x \\big)", "(x)"},
      {"\\abs{x}", "├|x|┤"},
      // accents, bars, group characters, limits above and below
      {"\\hat{x}", "x̂"},
      {"\\vec v", "v⃗"},
      {"\\overline{x}", "¯x"},
      {"\\underline{x}", "▁x"},
      {"\\overbrace{a+b}^{n}", "(⏞(a+b))┴n"},
      {"\\overbrace{a+b}_{n}", "〖⏞(a+b)〗_n"},
      {"\\underbrace{a+b}_{n}", "(⏟(a+b))┬n"},
      {"\\overset{!}{=}", "(=)┴!"},
      {"\\boxed{x}", "▭x"},
      {"\\phantom{x}", "⟡x"},
      // functions
      {"\\lim_{x\\to0} f(x)", "lim┬(x→0)\u2061f(x)"},
      {"\\sin^2 x", "sin^2\u2061x"},
      {"\\sin x^2", "sin\u2061(x^2)"},
      {"\\sin", "sin"},
      {"\\operatorname{sn}_k x", "〖sn〗_k\u2061x"},
      {"\\operatorname*{argmax}_{x} f", "argmax┬x f"},
      // text, styles, spaces, numbers
      {"\\text{if } x", "if x"},
      {"\\text{ab\\alpha}", "abα"},
      {"\\text{\\foo}", "foo", "The command \\foo"},
      {"\\text{\\textbf{x}}", "textbf{x}", "The command \\textbf"},
      {"\\text{a {b} c}", "a {b} c"},
      {"\\mathbf{x}", "x"},
      {"\\tag*{A}", "#A"},
      {"\\tag{2}", "# (2)"},
      {"\\quad", "\u2003"},
      {"a\\,b\\;c\\:d\\!e", "a\u2009b\u2005c\u205Fde"},
      // symbols and unknown commands
      {"\\alpha\\le\\beta", "α≤β"},
      {"\\varepsilon\\epsilon\\phi\\varphi", "εϵϕφ"},
      {"\\to\\rightarrow", "→→"},
      {"\\matrix", "■"},
      {"\\doubleR\\doublea\\scriptL\\frakturg", "ℝ𝕒ℒ𝔤"},
      {"\\doubleRR", "\\doubleRR", "The command \\doubleRR"},
      {"\\double", "\\double", "The command \\double"},
      {"\\foo", "\\foo", "The command \\foo"},
      {"\\tiny x", "\\tinyx", "The text size command \\tiny"},
      {"\\href", "\\href", "The link \\href"},
      {"\\scriptstyle", "\\scriptstyle", "The script style command \\scriptstyle"},
      {"\\(", "\\(", "The command \\("},
      // environments
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "(■(a&b@c&d))"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\\\ \\end{pmatrix}", "(■(a&b@c&d))"},
      {"\\begin{array}{l|cr} 1 & 2 & 3 \\end{array}", "■(1&2&3)"},
      {"\\begin{cases} x & x>0 \\\\ -x & \\text{otherwise} \\end{cases}", "├{█(x&x>0@-x&otherwise)┤"},
      {"\\begin{rcases} a \\end{rcases}", "├█(a)}┤"},
      {"\\begin{align*} a &= b \\end{align*}", "█(a&=b)"},
      {"\\begin{foo} x \\end{foo}", "█(x)", "The environment foo"},
      {"\\begin{matrix} a", "■(a)"},
      {"\\begin{matrix} a } b \\end{matrix}", "■(a&b)"},
      {"\\begin{vmatrix} a \\end{vmatrix}", "├|■(a)|┤"},
      {"\\begin{Vmatrix} a \\end{Vmatrix}", "├‖■(a)‖┤"},
      {"\\begin{bmatrix} a \\end{bmatrix}", "[■(a)]"},
      {"\\begin{Bmatrix} a \\end{Bmatrix}", "{■(a)}"},
      // colours (warnings only; colours are checked below)
      {"\\textcolor[rgb]{0,1,0.5}{a}", "a", "The colour 0,1,0.5"},
      {"\\textcolor[HTML]{0F8}{a}", "a", "The colour 0F8"},
      {"\\textcolor{#00FF8880}{a}", "a", "The translucent colour #00FF8880"},
      {"\\color{transparent} a", "a", "The translucent colour transparent"},
      {"\\textcolor{Red}{a}", "a", "The colour Red"},
      {"\\color", "", "The colour "},
      {"\\textcolor{red}{\\sqrt{x}}", "√x", "The colour of a radical sign"},
  };
  for (const auto& c : cases) {
    LatexMathResult r = latex_math_read(c.latex);
    EXPECT_EQ(unicodemath_string(r.nodes), c.linear) << c.latex;
    EXPECT_EQ(r.warning.value_or(""), c.warning) << c.latex;
  }
}

MList nodes(std::string_view latex) { return latex_math_read(latex).nodes; }
const MRun& run_at(const MList& l, std::size_t i) { return *l.at(i).get_if<MRun>(); }

TEST(MathLatex, SymbolLookup) {
  EXPECT_EQ(latex_symbol_lookup("double1"), U'\U0001D7D9');
  EXPECT_EQ(latex_symbol_lookup("doubleR"), U'ℝ');
  EXPECT_FALSE(latex_symbol_lookup("scripta") == std::nullopt);
  EXPECT_FALSE(latex_symbol_lookup("script1"));
  EXPECT_FALSE(latex_symbol_lookup("fraktur"));
  EXPECT_FALSE(latex_symbol_lookup("doubleRR"));
  EXPECT_EQ(latex_symbol_lookup("langle"), U'⟨');
  EXPECT_EQ(latex_symbol_lookup("sqrt"), U'√');
}

TEST(MathLatex, TreesStylesAndColours) {
  MList sum = nodes("\\sum_{i=1}^n i^2 = x");
  ASSERT_EQ(sum.size(), 2u);
  const MNary& n = *sum[0].get_if<MNary>();
  EXPECT_EQ(n.chr, U'∑');
  EXPECT_FALSE(n.sub_hide);
  EXPECT_FALSE(n.sup_hide);
  EXPECT_FALSE(n.lim_loc);
  EXPECT_EQ(nodes("\\sum\\limits_i")[0].get_if<MNary>()->lim_loc, LimLoc::undOvr);
  EXPECT_EQ(nodes("\\int\\nolimits")[0].get_if<MNary>()->lim_loc, LimLoc::subSup);
  EXPECT_EQ(nodes("x\\limits"), L({r("x")}));
  MList eq = nodes("E=mc^2 \\tag{1}");
  ASSERT_EQ(eq.size(), 1u);
  EXPECT_EQ(eq[0].get_if<MEqArr>()->rows.size(), 1u);
  EXPECT_TRUE(run_at(nodes("\\#"), 0).lit);

  MList text = nodes("\\text{a  b}");
  EXPECT_EQ(run_at(text, 0).text, "a b");
  EXPECT_TRUE(run_at(text, 0).nor);
  EXPECT_EQ(run_at(text, 0).sty, Sty::plain);
  MList spaced = nodes("\\text {a}");
  EXPECT_TRUE(run_at(spaced, 0).nor);
  MList mixed = nodes("\\text x{y}");
  EXPECT_TRUE(run_at(mixed, 0).nor);
  EXPECT_FALSE(run_at(mixed, 1).nor);
  EXPECT_EQ(run_at(nodes("\\mathbf{x}"), 0).sty, Sty::bold);
  MRun bb = run_at(nodes("\\mathbb R"), 0);
  EXPECT_EQ(bb.scr, Scr::doubleStruck);
  EXPECT_FALSE(bb.sty);
  MRun both = run_at(nodes("\\mathrm{\\mathbb{R}}"), 0);
  EXPECT_EQ(both.sty, Sty::plain);
  EXPECT_EQ(both.scr, Scr::doubleStruck);
  EXPECT_FALSE(run_at(nodes("\\differentialD"), 0).sty);
  EXPECT_EQ(run_at(nodes("\\exponentialE"), 0).sty, Sty::plain);
  EXPECT_EQ(run_at(nodes("\\textbf{b}"), 0).sty, Sty::bold);
  EXPECT_EQ(run_at(nodes("\\textsf{b}"), 0).scr, Scr::sansSerif);

  const Rgb red{255, 0, 0}, blue{0, 0, 255}, mint{0, 0xFF, 0x88};
  EXPECT_EQ(run_at(nodes("\\color{red} x"), 0).color, red);
  MList scoped = nodes("{\\color{red} x} y");
  EXPECT_EQ(run_at(scoped, 0).color, red);
  EXPECT_FALSE(run_at(scoped, 1).color);
  EXPECT_EQ(run_at(nodes("\\textcolor{#0F8}{a}"), 0).color, mint);
  EXPECT_EQ(run_at(nodes("\\textcolor{#00ff88}{a}"), 0).color, mint);
  EXPECT_EQ(run_at(nodes("\\textcolor[HTML]{00FF88}{a}"), 0).color, mint);
  MList nested = nodes("\\textcolor{blue}{\\textcolor{red}{a} b}");
  EXPECT_EQ(run_at(nested, 0).color, red);
  EXPECT_EQ(run_at(nested, 1).color, blue);
  MList root = nodes("\\textcolor{red}{\\sqrt{x}}");
  EXPECT_EQ(root[0].get_if<MRad>()->e, L({[&] {
              MRun x;
              x.text = "x";
              x.color = red;
              return MNode(x);
            }()}));
  MList fn = nodes("\\sin\\color{red} x");
  EXPECT_EQ(fn[0].get_if<MFunc>()->e[0].get_if<MRun>()->color, red);
}

TEST(MathLatex, Bounds) {
  LatexMathResult exact = latex_math_read(std::string(20000, 'a'));
  EXPECT_FALSE(exact.warning);
  LatexMathResult cut = latex_math_read(std::string(20001, 'a'));
  EXPECT_EQ(cut.warning, "The input past 20000 characters");
  EXPECT_EQ(run_at(cut.nodes, 0).text.size(), 20000u);
  // 70 nested braces: read as far as the bound allows, the rest consumed, no warning.
  std::string braces = std::string(70, '{') + "x" + std::string(70, '}') + "y";
  EXPECT_FALSE(latex_math_read(braces).warning);
  // Hostile input: deep nesting, a megabyte of one token, unbalanced braces and delimiters.
  for (std::string_view unit : {"{", "}", "\\frac{", "x^{", "\\sqrt{", "\\left(", "\\right)", "\\begin{matrix}", "\\sum_",
                                "\\textcolor{red}{", "\\text{", "\\middle|", "\\\\", "&"}) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += unit;
    LatexMathResult r = latex_math_read(text);
    (void)r;
  }
  EXPECT_EQ(run_at(nodes(std::string(1 << 20, 'z')), 0).text.size(), 20000u);
  std::string chain;
  for (int i = 0; i < 5000; ++i) chain += "x^";
  EXPECT_FALSE(nodes(chain).empty());
}

TEST(MathLatexConvert, SharedHelpers) {
  EXPECT_EQ(trim_trailing_ascii_letters("2.5pt"), "2.5");
  EXPECT_EQ(trim_trailing_ascii_letters("pt"), "");
  std::string joined;
  append_without_spaces(joined, "0 \u2009p\u2005t\u205F\n");
  EXPECT_EQ(joined, "0pt");
  auto m = match_brackets(U"(a(b))c)(", '(', ')');
  EXPECT_EQ(m[0], 5u);
  EXPECT_EQ(m[2], 4u);
  EXPECT_FALSE(m[8]);
  EXPECT_FALSE(m[1]);
}

TEST(MathLatexConvert, ToLinear) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\\frac{a+b}{2}", "(a+b)/2"},
      {"\\frac12", "1/2"},
      {"\\frac{x}{}", "x/()"},
      {"x^{10}", "x^10"},
      {"x_{i,j}", "x_(i,j)"},
      {"\\sqrt[3]{x+1}", "√(3&x+1)"},
      {"\\binom{n}{k}", "(n¦k)"},
      {"\\left( a \\right)", "( a )"},
      {"\\left. x \\right|", "x |"},
      {"\\mathbb{R}", "R"},
      {"\\alpha\\le\\beta", "α≤β"},
      {"\\sin x", "sin x"},
      {"\\foo", "\\foo"},
      {"a % comment\nb", "a b"},
      {"a}b", "a"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(latex_to_linear(in), out) << in;
  std::string deep(5000, '{');
  EXPECT_EQ(latex_to_linear(deep + "x"), "x");
}

TEST(MathLatexConvert, ToLatex) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"(a+b)/(c)", "\\frac{a+b}{c}"},
      {"(a)/b", "(a)/b"},
      {"x^(2n)", "x^{2n}"},
      {"√(x)", "\\sqrt{x}"},
      {"√(3&x)", "\\sqrt[3]{x}"},
      {"α x", "\\alpha x"},
      {"αx", "\\alpha x"},
      {"50%", "50\\%"},
      {"〖a+b〗^2", "{a+b}^2"},
      {"√", "\\surd"},
      {"\\sin x", "\\sin x"},
      {"\\foo", "\\backslash foo"},
      {"x^^y", "x^{}^y"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(linear_to_latex(in), out) << in;
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "(";
  deep += "x";
  for (int i = 0; i < 3000; ++i) deep += ")/(y)";
  EXPECT_FALSE(linear_to_latex(deep).empty());
}

}  // namespace
