#include "loom/html/tokenizer.hpp"

#include <gtest/gtest.h>

namespace loom::html {
namespace {

// Tokens in a compact form: T(text) S(name a=v ... /) E(name).
std::string tokens(std::string_view in) {
  HtmlTokenizer t(in);
  std::string out;
  while (auto tok = html_next_token(t)) {
    if (auto* x = std::get_if<tok::Text>(&*tok)) {
      out += "T(" + x->text + ")";
    } else if (auto* s = std::get_if<tok::StartTag>(&*tok)) {
      out += "S(" + s->name;
      for (auto& [n, v] : s->attributes) out += " " + n + "=" + v;
      if (s->self_closing) out += " /";
      out += ")";
    } else {
      out += "E(" + std::get<tok::EndTag>(*tok).name + ")";
    }
  }
  return out;
}

TEST(HtmlTokenizer, ScansTextTagsAndSkippedMarkup) {
  const std::pair<const char*, const char*> cases[] = {
      {"a < b", "T(a < b)"},
      {"a<b>c", "T(a)S(b)T(c)"},
      {"<P CLASS=X>", "S(p class=X)"},
      {"<img src=a/b.png/>", "S(img src=a/b.png/)"},
      {"<br/><br />", "S(br /)S(br /)"},
      {"<input disabled>", "S(input disabled=)"},
      {"<a href = \"x y\">", "S(a href=x y)"},
      {"<a title='it\"s'>", "S(a title=it\"s)"},
      {"<a title='open", "S(a title=open)"},
      {"<!-- a -- b -->x", "T(x)"},
      {"<!---->y<!-->z<!--->w", "T(y)T(z)T(w)"},
      {"<!DOCTYPE html><?xml version=\"1.0\"?>", ""},
      {"</>", ""},
      {"</ p>", "T(</ p>)"},
      {"</p junk=\"1\">", "E(p)"},
      {"&amp;<a t=\"&amp;&ampx\">", "T(&)S(a t=&&ampx)"},
      {"x<", "T(x<)"},
      {"<!-- never closed", ""},
      {"<a b=1 b=2>", "S(a b=1 b=2)"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(tokens(in), want) << in;
}

TEST(HtmlTokenizer, KeepsAtMost64AttributesAndShortNames) {
  std::string tag = "<p";
  for (int i = 0; i < 70; ++i) tag += " a" + std::to_string(i);
  tag += ">";
  HtmlTokenizer t(tag);
  auto tok = html_next_token(t);
  ASSERT_TRUE(tok);
  const auto& s = std::get<tok::StartTag>(*tok);
  ASSERT_EQ(s.attributes.size(), 64u);
  EXPECT_EQ(s.attributes.back().first, "a63");

  const std::string long_tag = "<" + std::string(65, 'x') + " id=1>";
  HtmlTokenizer t2(long_tag);
  auto long_name = html_next_token(t2);
  ASSERT_TRUE(long_name);
  EXPECT_EQ(std::get<tok::StartTag>(*long_name).name, "");
  EXPECT_EQ(std::get<tok::StartTag>(*long_name).attributes.size(), 1u);
}

TEST(HtmlTokenizer, RawTextRunsToItsEndTagOrTheEnd) {
  HtmlTokenizer t("<script>if (a<b) x='</scripty>';</SCRIPT >after");
  html_next_token(t);
  EXPECT_EQ(html_skip_raw_text(t, "script"), "if (a<b) x='</scripty>';");
  auto tok = html_next_token(t);
  ASSERT_TRUE(tok);
  EXPECT_EQ(std::get<tok::Text>(*tok).text, "after");

  HtmlTokenizer open("<style>p{}");
  html_next_token(open);
  EXPECT_EQ(html_skip_raw_text(open, "style"), "p{}");
  EXPECT_FALSE(html_next_token(open));
}

TEST(HtmlTokenizer, EveryPrefixOfHostileInputEnds) {
  const std::string samples[] = {std::string(100000, '<'), "<a " + std::string(100000, '"'),
                                 std::string(50000, '&') + "#x", "<!--" + std::string(100000, '-')};
  for (const std::string& s : samples) {
    HtmlTokenizer t(s);
    std::size_t n = 0, last = 0;
    while (html_next_token(t)) {
      ASSERT_GT(t.position, last);  // every token consumes input
      last = t.position;
      ++n;
    }
    EXPECT_LE(n, s.size());
  }
}

}  // namespace
}  // namespace loom::html
