#include <gtest/gtest.h>

#include "loom/latex/reader.hpp"

namespace {

using namespace loom::latex;

// A compact picture of a token list: C(name) G{ G} T"text" P & ~ M"src" M2"src" V"text" v"text" B(env) E(env).
std::string show(const std::vector<LatexToken>& ts) {
  std::string s;
  for (const auto& t : ts) {
    if (!s.empty()) s += ' ';
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, tok::ControlSeq>) s += "C(" + v.name + ")";
          else if constexpr (std::is_same_v<T, tok::GroupOpen>) s += "G{";
          else if constexpr (std::is_same_v<T, tok::GroupClose>) s += "G}";
          else if constexpr (std::is_same_v<T, tok::Chars>) s += "T\"" + v.text + "\"";
          else if constexpr (std::is_same_v<T, tok::ParBreak>) s += "P";
          else if constexpr (std::is_same_v<T, tok::AlignTab>) s += "&";
          else if constexpr (std::is_same_v<T, tok::Tie>) s += "~";
          else if constexpr (std::is_same_v<T, tok::MathSource>) s += (v.display ? "M2\"" : "M\"") + v.source + "\"";
          else if constexpr (std::is_same_v<T, tok::VerbatimBlock>) s += "V\"" + v.text + "\"";
          else if constexpr (std::is_same_v<T, tok::VerbText>) s += "v\"" + v.text + "\"";
          else if constexpr (std::is_same_v<T, tok::EnvBegin>) s += "B(" + v.name + ")";
          else if constexpr (std::is_same_v<T, tok::EnvEnd>) s += "E(" + v.name + ")";
        },
        t);
  }
  return s;
}

TEST(LatexTokenizer, Cases) {
  struct Case {
    const char* src;
    const char* tokens;
  };
  const Case cases[] = {
      {"one\ntwo", "T\"one two\""},
      {"one\n   \ntwo", "T\"one\" P T\"two\""},
      {"one% note\ntwo", "T\"onetwo\""},
      {"a% c\n\nb", "T\"a\" P T\"b\""},
      {"\\section*{T}", "C(section*) G{ T\"T\" G}"},
      {"\\begin{verbatim} lost\nkept \\x\n\\end{verbatim}", "V\"kept \\x\n\""},
      {"\\begin{comment}x\ny\\end{comment}z", "T\"z\""},
      {"\\verb x", "T\"x\""},
      {"\\verb|a b", "v\"a b\""},
      {"$x", "M\"x\""},
      {"$a\\$b$", "M\"a\\\" T\"b\" M\"\""},
      {"$$x$$ \\(y\\) \\[z\\]", "M2\"x\" T\" \" M\"y\" T\" \" M2\"z\""},
      {"\\begin{align}a&b\\end{align}", "M2\"a&b\""},
      {"\\\\*[2pt]", "C(\\) T\"[2pt]\""},
      {"\\foo\nbar", "C(foo) T\"bar\""},
      {"\\foo\n\nbar", "C(foo) P T\"bar\""},
      {"a~b & c", "T\"a\" ~ T\"b \" & T\" c\""},
      {"\\end {itemize}", "E(itemize)"},
      {"a\\", "T\"a\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(latex_tokenize(c.src)), c.tokens) << c.src;
  }
  // An environment name longer than 64 bytes is no environment.
  const auto ts = latex_tokenize("\\begin{" + std::string(65, 'a') + "}");
  ASSERT_FALSE(ts.empty());
  EXPECT_EQ(show({ts[0]}), "C(begin)");
}

}  // namespace
