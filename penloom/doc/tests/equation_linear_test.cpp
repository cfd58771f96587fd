#include <gtest/gtest.h>

#include "equation_dump.hpp"
#include "penloom/doc/equation_text.hpp"

namespace penloom::doc {
namespace {

using test::eq_dump;
using test::eq_dump_depth;

struct Case {
  const char* input;
  const char* tree;
};

TEST(DocEquationLinearRead, ReadsTheNotation) {
  const Case cases[] = {
      {"", ""},
      {"a/b", "frac.bar['a']['b']"},
      {"a+b/c", "'a+' frac.bar['b']['c']"},
      {"(a+b)/c", "frac.bar['a+b']['c']"},
      {"1/(a+b)", "frac.bar['1']['a+b']"},
      {"/b", "frac.bar[]['b']"},
      {"a+/b", "'a+' frac.bar[]['b']"},
      {"a\u2044b", "frac.skewed['a']['b']"},
      {"a\u2215b", "frac.linear['a']['b']"},
      {"n\u00A6k", "frac.noBar['n']['k']"},
      {"a/=", "frac.bar['a']['=']"},
      {"a^b_c", "script.subSup['a']['c']['b']"},
      {"a_c^b", "script.subSup['a']['c']['b']"},
      {"a^b^c", "script.sup[script.sup['a'][]['b']][]['c']"},
      {"x^10", "script.sup['x'][]['10']"},
      {"x^2.5", "script.sup['x'][]['2.5']"},
      {"x^-1", "script.sup['x'][]['-1']"},
      {"x^(n+1)", "script.sup['x'][]['n+1']"},
      {"^2 x", "script.pre[][]['2'] 'x'"},
      {"^2\u2592x", "script.pre['x'][]['2']"},
      {"sin x", "func['sin':plain]['x']"},
      {"sinx", "'sinx'"},
      {"sin(x)", "func['sin':plain]['x']"},
      {"sin^2 x", "func[script.sup['sin':plain][]['2']]['x']"},
      {"lim_(n\u2192\u221E) a_n", "func[lim.low['lim':plain]['n\u2192\u221E']][script.sub['a']['n'][]]"},
      {"x^sin", "script.sup['x'][]['sin':plain]"},
      {"\u221A(3&x)", "rad['3']['x']"},
      {"\u221Bx", "rad['3']['x']"},
      {"\u221Ax", "rad.hide[]['x']"},
      {"\u221Aa+b", "rad.hide[]['a'] '+b'"},
      {"\u2211_(i=1)^n\u2592i", "nary.\u2211['i=1']['n']['i']"},
      {"\u2211_(i=1)^n i", "nary.\u2211['i=1']['n'][] 'i'"},
      {"\u222Bx", "nary.\u222B.nosub.nosup[][]['x']"},
      {"\u25A0(a&b@c&d)", "matrix{['a']['b']}{['c']['d']}"},
      {"\u25A0()", "matrix{[]}"},
      {"\u2588(a&=b@c&=d)", "eqarr['a&=b']['c&=d']"},
      {"\u25A0x", "'\u25A0x'"},
      {"|x|", "delim(||-)['x']"},
      {"|x", "'|x'"},
      {"(a\u2502b)", "delim(()|)['a']['b']"},
      {"(a", "delim((--)['a']"},
      {")", "')'"},
      {"[a]", "delim([]-)['a']"},
      {"\u3016a\u3017", "delim(---)['a']"},
      {"\u251C(a\u2524", "delim((--)['a']"},
      {"\u251C]a[\u2524", "delim(][-)['a']"},
      {"\u251C(a)\u2524", "delim(()-)['a']"},
      {"\u251C((a)\u2524", "delim((--)[delim(()-)['a']]"},
      {"\u251Ca", "delim(---)['a']"},
      {"a b", "'ab'"},
      {"\u2B1A\u2B1A", ""},
      {"E=mc^2#(1)", "eqarr['E=m' script.sup['c'][]['2'] '#' delim(()-)['1']]"},
      {"\u00AFx", "bar.top['x']"},
      {"\u2581x", "bar.bot['x']"},
      {"\u25A1x", "boxed['x']"},
      {"\u25ADx", "borderbox['x']"},
      {"\u27E1x", "phant['x']"},
      {"\u23DE(a+b)\u2534n", "lim.up[groupchr.\u23DE.top['a+b']]['n']"},
      {"\u23DFx", "groupchr.\u23DF.bot['x']"},
      {"x\u0302", "acc.\u0302['x']"},
      {"\u0302", "acc.\u0302[]"},
      {"x\u2534n", "lim.up['x']['n']"},
      {"\u252Cn", "lim.low[]['n']"},
  };
  for (const Case& c : cases) EXPECT_EQ(eq_dump(math_from_linear_text(c.input)), c.tree) << c.input;
}

TEST(DocEquationLinearRead, SeventyParenthesesNestSixtyFourGroups) {
  std::string text(70, '(');
  text += "x";
  text += std::string(70, ')');
  auto nodes = math_from_linear_text(text);
  int groups = 0;
  const loom::math::MList* list = &nodes;
  for (;;) {
    ASSERT_EQ(list->size(), 1u);
    auto* d = (*list)[0].get_if<loom::math::MDelim>();
    if (!d) break;
    ++groups;
    EXPECT_FALSE(d->end.has_value());
    ASSERT_EQ(d->elems.size(), 1u);
    list = &d->elems[0];
  }
  EXPECT_EQ(groups, 64);
  auto* r = (*list)[0].get_if<loom::math::MRun>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->text, std::string(6, '(') + "x" + std::string(70, ')'));
}

TEST(DocEquationLinearRead, ReadsOnlyTheFirst20000Characters) {
  std::string text(20001, 'x');
  text[20000] = 'y';
  auto nodes = math_from_linear_text(text);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].get_if<loom::math::MRun>()->text, std::string(20000, 'x'));
}

TEST(DocEquationLinearRead, HostileNestingStaysBoundedAndShallow) {
  const std::string units[] = {"a^", "\u221A", "\u2211_", "/(", "\u251C", "\u25A0(", "x\u0302", "a_(", "\u00AF"};
  for (const std::string& u : units) {
    std::string text;
    while (text.size() < 60000) text += u;
    auto nodes = math_from_linear_text(text);
    for (const auto& n : nodes) EXPECT_LT(eq_dump_depth(n), 200) << u;
  }
}

}  // namespace
}  // namespace penloom::doc
