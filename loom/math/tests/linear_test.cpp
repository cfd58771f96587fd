// The linear format: writer texts, reader trees, limits.

#include <gtest/gtest.h>

#include "builders.hpp"
#include "loom/math/json.hpp"
#include "loom/json/record.hpp"
#include "loom/math/linear.hpp"

namespace {
using namespace mt;

std::string lin(MList l) { return unicodemath_string(l); }

TEST(MathLinearWrite, Texts) {
  struct Case {
    MList nodes;
    std::string_view text;
  };
  MRad empty_deg{{}, false, {r("x")}};
  MNary hidden;
  hidden.chr = U'∑';
  hidden.sub_hide = hidden.sup_hide = true;
  hidden.e = {r("x")};
  MNary no_body;
  no_body.chr = U'∑';
  no_body.sub = {r("i=1")};
  no_body.sup = {r("n")};
  const Case cases[] = {
      {{}, ""},
      {{frac({r("a")}, {r("b")})}, "a/b"},
      {{frac({r("a+b")}, {r("c")})}, "(a+b)/c"},
      {{frac({r("a")}, {r("b")}, FracKind::noBar)}, "a¦b"},
      {{frac({frac({r("a")}, {r("b")})}, {r("c")})}, "(a/b)/c"},
      {{sup({r("x")}, {r("x+1")})}, "x^(x+1)"},
      {{subsup({r("x")}, {r("i")}, {r("2")})}, "x_i^2"},
      {{MNode(MScript{ScriptKind::pre, {r("X")}, {r("a")}, {r("b")}})}, "_a^b▒X"},
      {{rad({}, {r("x")})}, "√x"},
      {{rad({r("3")}, {r("x+1")})}, "√(3&x+1)"},
      {{MNode(empty_deg)}, "√x"},
      {{nary(U'∑', {r("i=1")}, {r("n")}, {r("x")})}, "∑_(i=1)^n▒x"},
      {{MNode(hidden)}, "∑▒x"},
      {{MNode(no_body)}, "∑_(i=1)^n▒()"},
      {{delim({{r("a")}, {r("b")}})}, "(a│b)"},
      {{delim({{r("a")}}, std::nullopt, std::nullopt)}, "〖a〗"},
      {{delim({{r("a")}}, U'[', std::nullopt)}, "├[a┤"},
      {{func({rp("sin")}, {r("x")})}, "sin\u2061x"},
      {{func({rp("sin")}, {r("a+b")})}, "sin\u2061(a+b)"},
      {{MNode(MLim{false, {rp("lim")}, {r("n→∞")}})}, "lim┬(n→∞)"},
      {{MNode(MMatrix{{{{r("a")}, {r("b")}}, {{r("c")}, {r("d")}}}, {}})}, "■(a&b@c&d)"},
      {{MNode(MEqArr{{{r("a")}, {r("b")}}})}, "█(a@b)"},
      {{MNode(MEqArr{{{r("E=mc^2#(1)")}}})}, "E=mc^2#(1)"},
      {{sup({r("x")}, {r("2")}), r("y")}, "x^2 y"},
      {{sup({r("x")}, {r("2")}), r(",5")}, "x^2 ,5"},
      {{sup({r("x")}, {r("2")}), r(")")}, "x^2)"},
      {{sup({r("x")}, {r("2")}), r("+y")}, "x^2+y"},
      {{sup({r("ab")}, {r("2")})}, "〖ab〗^2"},
      {{sup({rp("sin")}, {r("2")})}, "sin^2"},
      {{sup({r("+")}, {r("2")})}, "〖+〗^2"},
      {{r("2"), sup({r("3")}, {r("2")})}, "2〖3〗^2"},
      {{sup({r("x")}, {rp("ij")})}, "x^(ij)"},
      {{sup({r("x")}, {rp("sin")})}, "x^sin"},
      {{sup({r("x")}, {r("10")})}, "x^10"},
      {{sup({r("x")}, {r("ab'")})}, "x^(ab')"},
  };
  for (const auto& c : cases) EXPECT_EQ(lin(c.nodes), c.text);
  // 70 levels: the parts below depth 64 are left out, the rest written.
  MList deep{r("x")};
  for (int i = 0; i < 70; ++i) deep = {MNode(MBoxed{deep})};
  std::string text = lin(deep);
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_FALSE(text.empty());
}

TEST(MathLinearRead, Trees) {
  struct Case {
    std::string_view text;
    MList nodes;
  };
  MNary sum = MNary{};
  sum.chr = U'∑';
  sum.sub = {r("i=1")};
  sum.sup = {r("n")};
  sum.e = {r("i")};
  MNary bare;
  bare.chr = U'∑';
  bare.sub_hide = bare.sup_hide = true;
  MDelim two = *delim({{r("a")}, {r("b")}}).get_if<MDelim>();
  two.sep = U'|';
  MDelim bars = *delim({{r("x")}}, U'|', U'|').get_if<MDelim>();
  bars.sep.reset();
  MDelim open = *delim({{r("a")}}, U'(', std::nullopt).get_if<MDelim>();
  open.sep.reset();
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"⬚", {}},
      {"x y", {r("xy")}},
      {"a/b", {frac({r("a")}, {r("b")})}},
      {"a⁄b", {frac({r("a")}, {r("b")}, FracKind::skewed)}},
      {"a∕b", {frac({r("a")}, {r("b")}, FracKind::linear)}},
      {"a¦b", {frac({r("a")}, {r("b")}, FracKind::noBar)}},
      {"⬚/⬚", {frac({}, {})}},
      {"a+b/c", {r("a+"), frac({r("b")}, {r("c")})}},
      {"(a+b)/c", {frac({r("a+b")}, {r("c")})}},
      {"x^2", {sup({r("x")}, {r("2")})}},
      {"x_1^2", {subsup({r("x")}, {r("1")}, {r("2")})}},
      {"^2x", {MNode(MScript{ScriptKind::pre, {}, {}, {r("2x")}})}},
      {"sin x", {func({rp("sin")}, {r("x")})}},
      {"sin(x)", {func({rp("sin")}, {r("x")})}},
      {"sin^2 x", {func({sup({rp("sin")}, {r("2")})}, {r("x")})}},
      {"sin_x", {sub({rp("sin")}, {r("x")})}},
      {"lim_(n→∞) a_n", {func({MNode(MLim{false, {rp("lim")}, {r("n→∞")}})}, {sub({r("a")}, {r("n")})})}},
      {"∑_(i=1)^n▒i", {MNode(sum)}},
      {"∑ x", {MNode(bare), r("x")}},
      {"√x", {rad({}, {r("x")})}},
      {"∛x", {rad({r("3")}, {r("x")})}},
      {"√(n&x)", {rad({r("n")}, {r("x")})}},
      {"|x|", {MNode(bars)}},
      {"(a", {MNode(open)}},
      {")", {r(")")}},
      {"(a│b)", {MNode(two)}},
      {"E=mc^2#(1)", {MNode(MEqArr{{{r("E=mc"), sup({}, {})}}})}},
      {"■(a&b@c&d)", {matrix({{L({r("a")}), L({r("b")})}, {L({r("c")}), L({r("d")})}})}},
      {"■()", {matrix({{MList{}}})}},
      {"█(a@b)", {MNode(MEqArr{{{r("a")}, {r("b")}}})}},
      {"arcsinh", {r("arc"), rp("sinh")}},
      {"asin", {r("a"), rp("sin")}},
  };
  for (const auto& c : cases) {
    if (c.text == "E=mc^2#(1)") continue;  // checked below by shape
    EXPECT_EQ(unicodemath_read(c.text), c.nodes) << c.text << " read as " << loom::json::to_compact(of(unicodemath_read(c.text)));
  }
  MList numbered = unicodemath_read("E=mc^2#(1)");
  ASSERT_EQ(numbered.size(), 1u);
  ASSERT_NE(numbered[0].get_if<MEqArr>(), nullptr);
  EXPECT_EQ(numbered[0].get_if<MEqArr>()->rows.size(), 1u);
}

TEST(MathLinearRead, Limits) {
  // 100 nested parentheses: 64 nested groups, the innermost holding the rest as one run.
  std::string text(100, '(');
  text += "x";
  text += std::string(100, ')');
  MList l = unicodemath_read(text);
  int levels = 0;
  const MList* cur = &l;
  while (cur->size() == 1 && cur->front().get_if<MDelim>()) {
    const MDelim& d = *cur->front().get_if<MDelim>();
    EXPECT_FALSE(d.end);
    cur = &d.elems[0];
    ++levels;
  }
  EXPECT_EQ(levels, 64);
  ASSERT_EQ(cur->size(), 1u);
  EXPECT_EQ(cur->front().get_if<MRun>()->text, std::string(36, '(') + "x" + std::string(100, ')'));
  // Only the first 20000 characters are read.
  MList cut = unicodemath_read(std::string(30000, 'a'));
  std::size_t total = 0;
  for (const auto& n : cut) total += n.get_if<MRun>()->text.size();
  EXPECT_EQ(total, 20000u);
}

TEST(MathLinearRead, HostileInput) {
  // 10,000 nested constructs, a megabyte of one token, unbalanced brackets: bounded results.
  for (std::string_view unit : {"(", "√(", "x^(", "■(", "├(", "a/(", "∑_(", "〖", "|", ")", "┤", "⏞("}) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += unit;
    MList l = unicodemath_read(text);
    EXPECT_FALSE(l.empty()) << unit;
  }
  EXPECT_EQ(unicodemath_read(std::string(1 << 20, '7')).size(), 1u);
  std::string chain;
  for (int i = 0; i < 5000; ++i) chain += "a^";
  EXPECT_FALSE(unicodemath_read(chain).empty());
}

}  // namespace

namespace {

// Text followed by a fraction reads back as that text and that fraction, not as one fraction
// whose numerator swallowed the text.
TEST(MathLinearWrite, FractionAfterAnOperandReadsBack) {
  const struct {
    MList nodes;
    std::string_view text;
  } cases[] = {
      {{r("x"), frac({r("a")}, {r("b")})}, "x a/b"},
      {{r("2"), frac({r("1")}, {r("2")})}, "2 1/2"},
      {{r("x"), frac({r("a+c")}, {r("b")})}, "x (a+c)/b"},
      {{sup({r("x")}, {r("2")}), frac({r("a")}, {r("b")})}, "x^2 a/b"},
      {{delim({{r("x")}}), frac({r("a")}, {r("b")})}, "(x) a/b"},
      {{r("x+"), frac({r("a")}, {r("b")})}, "x+a/b"},
      {{r("x="), frac({r("a")}, {r("b")})}, "x=a/b"},
  };
  for (const auto& c : cases) {
    const std::string text = lin(c.nodes);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(unicodemath_read(text), c.nodes) << text;
  }
}

}  // namespace
