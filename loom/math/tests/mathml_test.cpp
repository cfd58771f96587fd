// MathML: the writer's forms (the equation table included) and the reader's rules.

#include <gtest/gtest.h>

#include <map>

#include "builders.hpp"
#include "equations.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "loom/math/omml.hpp"

namespace {
using namespace mt;

std::string body(const MList& l, bool eq_array = false) {
  std::string s;
  mathml_write(l, s, 0, eq_array);
  return s;
}
MRun styled(std::string t, std::optional<Sty> sty, Scr scr = Scr::roman) {
  MRun r;
  r.text = std::move(t);
  r.sty = sty;
  r.scr = scr;
  return r;
}

TEST(MathMathml, EquationTableWritesMathmlWithItsLinearText) {
  for (const auto& eq : equation_table()) {
    SCOPED_TRACE(eq.name);
    auto m = omml_read_first_math(wrap_omath(eq.omml));
    ASSERT_TRUE(m && *m);
    std::string ml = mathml_write_math((*m)->nodes, true, "");
    EXPECT_TRUE(ml.starts_with("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><semantics><mrow>"));
    EXPECT_NE(ml.find("<annotation encoding=\"application/x-unicodemath\">" + mathml_escape(eq.linear) + "</annotation>"),
              std::string::npos);
    // The markup reads back into the same linear text where the notation carries everything.
    auto tree = mathml_parse(ml);
    ASSERT_TRUE(tree);
    auto back = mathml_to_unicodemath(*tree);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, eq.linear == "x if " ? "x if" : eq.linear);
    EXPECT_TRUE(back->second);
  }
}

// Without the annotation, the markup itself reads back into linear text: the same text where the
// markup carries the construct, a plainer one where it does not.
TEST(MathMathml, EquationTableMarkupReadsBack) {
  const std::map<std::string_view, std::string_view> plainer = {
      {"linear fraction", "x/y"},          {"parentheses with separator", "(a|b)"},
      {"opening brace alone", "{x"},       {"accent", "→v"},  // an arrow over one letter is a group character
      {"box", "x"},                        {"text run", "x if"},
      {"alignment", "█(a=b@c=d)"},         {"coloured, sized and styled runs", "\U0001D58C"}};
  for (const auto& eq : equation_table()) {
    SCOPED_TRACE(eq.name);
    auto m = omml_read_first_math(wrap_omath(eq.omml));
    ASSERT_TRUE(m && *m);
    std::string ml = mathml_write_math((*m)->nodes, false, "");
    auto a = ml.find("<annotation");
    ml.erase(a, ml.find("</annotation>") + 13 - a);
    auto tree = mathml_parse(ml);
    ASSERT_TRUE(tree);
    auto back = mathml_to_unicodemath(*tree);
    ASSERT_TRUE(back);
    auto it = plainer.find(eq.name);
    EXPECT_EQ(back->first, it == plainer.end() ? eq.linear : std::string(it->second));
  }
}

TEST(MathMathml, WriterForms) {
  EXPECT_EQ(mathml_write_math({}, false, ""),
            "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow></mrow></semantics></math>");
  EXPECT_EQ(body({r("x2")}), "<mi>x</mi><mn>2</mn>");
  EXPECT_EQ(body({rp("sin")}), "<mi mathvariant=\"normal\">s</mi><mi mathvariant=\"normal\">i</mi><mi mathvariant=\"normal\">n</mi>");
  EXPECT_EQ(body({func({rp("sin")}, {r("x")})}), "<mrow><mi>sin</mi><mo>\u2061</mo><mrow><mi>x</mi></mrow></mrow>");
  EXPECT_EQ(body({MNode(styled("x", Sty::bold))}), "<mi>\U0001D431</mi>");
  EXPECT_EQ(body({MNode(styled("3.5", Sty::bold))}), "<mn>\U0001D7D1.\U0001D7D3</mn>");
  EXPECT_EQ(body({r("a < b")}), "<mi>a</mi><mo>&lt;</mo><mi>b</mi>");
  EXPECT_EQ(body({r("x&=1")}, true), "<mi>x</mi><mo>=</mo><mn>1</mn>");
  EXPECT_EQ(body({r("x&=1")}), "<mi>x</mi><mo>&amp;</mo><mo>=</mo><mn>1</mn>");
  MDelim d;
  d.beg.reset();
  d.end.reset();
  d.elems = {{r("a")}, {r("b")}, {r("c")}};
  std::string three = body({MNode(d)});
  EXPECT_EQ(three.find("fence"), std::string::npos);
  EXPECT_NE(three.find("<mo separator=\"true\">|</mo><mrow><mi>b</mi></mrow><mo separator=\"true\">|</mo>"), std::string::npos);
  EXPECT_NE(body({MNode(MBorderBox{{}, {}, {r("x")}})}).find("notation=\"box\""), std::string::npos);
  EXPECT_NE(body({MNode(MBorderBox{{true, false, false, false}, {}, {r("x")}})}).find("notation=\"bottom left right\""),
            std::string::npos);
  EXPECT_EQ(body({MNode(MPhant{false, false, false, false, {r("x")}})}), "<mphantom><mi>x</mi></mphantom>");
  EXPECT_NE(body({nary(U'∫', {r("a")}, {r("b")}, {r("x")})}).find("<msubsup>"), std::string::npos);
  EXPECT_NE(body({nary(U'∑', {r("a")}, {r("b")}, {r("x")})}).find("<munderover>"), std::string::npos);
  MRun red = styled("x", std::nullopt);
  red.color = Rgb{255, 0, 0};
  EXPECT_EQ(body({MNode(red)}), "<mi mathcolor=\"#FF0000\">x</mi>");
  EXPECT_EQ(body({MNode(styled("R", std::nullopt, Scr::doubleStruck))}), "<mi>\u211D</mi>");
  EXPECT_EQ(body({MNode(styled("x", Sty::plain, Scr::fraktur))}), "<mi>\U0001D535</mi>");
  EXPECT_EQ(math_alnum_char(U'h', false, true, Scr::roman), U'\u210E');
  EXPECT_EQ(math_alnum_char(U'α', true, false, Scr::roman), U'\U0001D6C2');
  EXPECT_EQ(math_alnum_char(U'ϕ', true, false, Scr::roman), U'ϕ');
  EXPECT_EQ(math_alnum_char(U'ϕ', false, true, Scr::roman), U'\U0001D719');
  EXPECT_EQ(mathml_from_linear("a/b", false),
            "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow><mfrac><mrow><mi>a</mi></mrow><mrow><mi>b</mi>"
            "</mrow></mfrac></mrow><annotation encoding=\"application/x-unicodemath\">a/b</annotation></semantics></math>");
  // Deep trees lose what lies below 64 levels.
  MList deep{r("x")};
  for (int i = 0; i < 70; ++i) deep = {MNode(MBoxed{deep})};
  EXPECT_EQ(body(deep).find("<mi>x</mi>"), std::string::npos);
}

TEST(MathMathml, StructureElements) {
  const std::string x = "<mrow><mi>x</mi></mrow>", y = "<mrow><mi>y</mi></mrow>";
  MNary undecided;
  undecided.chr = U'∑';
  undecided.sub = {r("i")};
  undecided.sup_hide = true;
  undecided.sup = {r("n")};
  undecided.e = {r("x")};
  const std::pair<MNode, std::string> cases[] = {
      {frac({r("x")}, {r("y")}, FracKind::noBar), "<mfrac linethickness=\"0\">" + x + y + "</mfrac>"},
      {frac({r("x")}, {r("y")}, FracKind::skewed), "<mrow>" + x + "<mo>\u2044</mo>" + y + "</mrow>"},
      {frac({r("x")}, {r("y")}, FracKind::linear), "<mrow>" + x + "<mo>/</mo>" + y + "</mrow>"},
      {MNode(MScript{ScriptKind::pre, {r("x")}, {}, {r("y")}}),
       "<mmultiscripts>" + x + "<mprescripts/><none/>" + y + "</mmultiscripts>"},
      {rad({r("y")}, {r("x")}), "<mroot>" + x + y + "</mroot>"},
      {rad({}, {r("x")}), "<msqrt><mi>x</mi></msqrt>"},
      {MNode(undecided), "<mrow><munder><mo largeop=\"true\" movablelimits=\"false\">∑</mo><mrow><mi>i</mi></mrow></munder>"
                         "<mrow><mi>x</mi></mrow></mrow>"},
      {MNode(MLim{true, {rp("max")}, {r("y")}}), "<mover><mi>max</mi>" + y + "</mover>"},
      {MNode(MAcc{0x303, {r("x")}}), "<mover accent=\"true\">" + x + "<mo>~</mo></mover>"},
      {MNode(MBar{false, {r("x")}}), "<munder accentunder=\"true\">" + x + "<mo>_</mo></munder>"},
      {MNode(MBar{true, {r("x")}}), "<mover accent=\"true\">" + x + "<mo>\u203E</mo></mover>"},
      {MNode(MBorderBox{{true, true, true, true}, {false, false, true, true}, {r("x")}}),
       "<menclose notation=\"updiagonalstrike downdiagonalstrike\"><mi>x</mi></menclose>"},
      {MNode(MBoxed{{r("x")}}), x},
      {MNode(MGroupChr{0x23DF, false, {r("x")}}), "<munder>" + x + "<mo stretchy=\"true\">⏟</mo></munder>"},
      {MNode(MEqArr{{{r("x")}}}), "<mtable displaystyle=\"true\"><mtr><mtd><mi>x</mi></mtd></mtr></mtable>"},
      {MNode(MMatrix{{{{r("x")}, {r("y")}}}, {ColJc::right}}),
       "<mtable><mtr><mtd columnalign=\"right\"><mi>x</mi></mtd><mtd><mi>y</mi></mtd></mtr></mtable>"},
      {MNode(MPhant{true, true, false, true, {r("x")}}), "<mpadded width=\"0\" depth=\"0\">" + x + "</mpadded>"},
      {delim({{r("x")}}, U'[', U')'), "<mrow><mo fence=\"true\" form=\"prefix\">[</mo>" + x +
                                          "<mo fence=\"true\" form=\"postfix\">)</mo></mrow>"},
  };
  for (const auto& [node, xml] : cases) EXPECT_EQ(body({node}), xml);
  MDelim still = *delim({{r("x")}, {r("y")}}).get_if<MDelim>();
  still.grow = false;
  still.sep = U';';
  EXPECT_NE(body({MNode(still)}).find("<mo separator=\"true\" stretchy=\"false\">;</mo>"), std::string::npos);
}

std::optional<std::pair<std::string, bool>> read(std::string_view xml) {
  auto tree = mathml_parse(xml);
  EXPECT_TRUE(tree);
  if (!tree) return std::nullopt;
  return mathml_to_unicodemath(*tree);
}
std::string lin(std::string_view xml) {
  auto r = read(xml);
  return r ? r->first : std::string("<none>");
}

TEST(MathMathml, ReaderRules) {
  EXPECT_TRUE(read("<math display='BLOCK'><mi>x</mi></math>")->second);
  EXPECT_TRUE(read("<math display='inline' mode='display'><mi>x</mi></math>")->second);
  EXPECT_FALSE(read("<math><mi>x</mi></math>")->second);
  EXPECT_EQ(lin("<math><semantics><mi>x</mi><annotation encoding='Application/X-UnicodeMath'> a/b </annotation>"
                "</semantics></math>"),
            "a/b");
  EXPECT_EQ(lin("<math><semantics><mi>x</mi><annotation encoding='application/x-unicodemath'> </annotation>"
                "<annotation encoding='application/x-unicodemath'>y</annotation></semantics></math>"),
            "x");
  EXPECT_EQ(lin("<math><semantics><annotation encoding='application/x-tex'>\\frac{a}{b}</annotation></semantics></math>"),
            "a/b");
  EXPECT_EQ(lin("<math><mi>sin</mi><mi>x</mi></math>"), "sin\u2061x");
  EXPECT_EQ(lin("<math><mi>sin</mi><mo>\u2061</mo><mi>x</mi></math>"), "sin\u2061x");
  EXPECT_EQ(lin("<math><mi>Sin</mi><mi>x</mi></math>"), "Sinx");
  EXPECT_EQ(lin("<math><munderover><mo>∑</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi></munderover><mi>x</mi></math>"),
            "∑_(i=1)^n▒x");
  EXPECT_EQ(lin("<math><mfrac linethickness='0px'><mi>a</mi><mi>b</mi></mfrac></math>"), "a¦b");
  EXPECT_EQ(lin("<math><mfrac linethickness='0px' bevelled='TRUE'><mi>a</mi><mi>b</mi></mfrac></math>"), "a⁄b");
  EXPECT_EQ(lin("<math><mfrac bevelled=' true'><mi>a</mi><mi>b</mi></mfrac></math>"), "a/b");
  EXPECT_EQ(lin("<math><mover><mi>x</mi><mo>^</mo></mover></math>"), "x\u0302");
  EXPECT_EQ(lin("<math><mover><mi>x</mi><mo>.</mo></mover></math>"), "x┴.");
  EXPECT_EQ(lin("<math><mover><mi>AB</mi><mo>→</mo></mover></math>"), "AB\u20D7");
  EXPECT_EQ(lin("<math><mover><mi>x</mi><mo>→</mo></mover></math>"), "→x");
  EXPECT_EQ(lin("<math><munder><mi>x</mi><mo>_</mo></munder></math>"), "▁x");
  EXPECT_EQ(lin("<math><menclose><mi>x</mi></menclose></math>"), "x");
  EXPECT_EQ(lin("<math><menclose notation='radical'><mi>x</mi></menclose></math>"), "√x");
  EXPECT_EQ(lin("<math><menclose notation='box updiagonalstrike'><mi>x</mi></menclose></math>"), "▭x");
  EXPECT_EQ(lin("<math><mtable><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd></mtr></mtable></math>"), "■(a@b)");
  EXPECT_EQ(lin("<math><mtable displaystyle='true'><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd></mtr></mtable></math>"),
            "█(a@b)");
  EXPECT_EQ(lin("<math><mmultiscripts><mi>X</mi><mi>a</mi><none/><mprescripts/><mi>b</mi><mi>c</mi></mmultiscripts></math>"),
            "〖_b^c▒X〗_a");
  EXPECT_EQ(lin("<math><mfenced open=''><mi>a</mi></mfenced></math>"), "├a)┤");
  EXPECT_EQ(lin("<math><mtext> if </mtext></math>"), "if");
  EXPECT_EQ(lin("<math>\x01 \x02</math>"), "<none>");
  EXPECT_EQ(lin("<math><mi>\x01</mi></math>"), "<none>");
}

TEST(MathMathml, ReaderTreesAndBounds) {
  auto tree = mathml_parse("<math><mpadded width='0'><mphantom><mi>x</mi></mphantom></mpadded></math>");
  ASSERT_TRUE(tree);
  MList l = mathml_read_math(*tree);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(*l[0].get_if<MPhant>(), (MPhant{false, true, false, false, {r("x")}}));
  tree = mathml_parse("<math><mtable columnalign='left right other'><mtr><mtd><mi>a</mi></mtd><mtd/><mtd/></mtr></mtable></math>");
  ASSERT_TRUE(tree);
  EXPECT_EQ(mathml_read_math(*tree)[0].get_if<MMatrix>()->col_jc,
            (std::vector<ColJc>{ColJc::left, ColJc::right, ColJc::center}));
  // 70 nested rows keep nothing below level 64; 30000 mi keep the first 20000.
  std::string deep = "<math>";
  for (int i = 0; i < 70; ++i) deep += "<mrow>";
  deep += "<mi>x</mi>";
  for (int i = 0; i < 70; ++i) deep += "</mrow>";
  deep += "</math>";
  EXPECT_EQ(lin(deep), "<none>");
  std::string many = "<math>";
  for (int i = 0; i < 30000; ++i) many += "<mi>a</mi>";
  many += "</math>";
  EXPECT_EQ(lin(many).size(), 20000u);
  // Hostile nesting: the XML bound refuses it; with a larger bound the reader's own bound holds.
  std::string hostile;
  for (int i = 0; i < 10000; ++i) hostile += "<mrow>";
  EXPECT_FALSE(mathml_parse("<math>" + hostile + "</math>"));
}

}  // namespace
