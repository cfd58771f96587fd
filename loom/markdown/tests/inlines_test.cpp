#include <gtest/gtest.h>

#include "loom/markdown/reader.hpp"

namespace loom::markdown {
namespace {

// Runs as flags{text}: B bold, I italic, S strike, M code, and the link after "@".
std::string runs(std::string_view text, const LinkDefinitions& defs = {}) {
  std::string out;
  for (const flow::FlowInline& i : markdown_parse_inlines(text, {}, 0, defs)) {
    if (const auto* t = i.get_if<flow::inl::Text>()) {
      std::string flags;
      if (t->style.is_bold()) flags += "B";
      if (t->style.is_italic()) flags += "I";
      if (t->style.is_strike()) flags += "S";
      if (t->style.monospace) flags += "M";
      out += flags + "{" + t->text + "}";
      if (t->style.link) out += "@" + **t->style.link;
    } else if (const auto* im = i.get_if<flow::inl::Image>()) {
      out += "<img " + im->alt + ">";
    } else {
      out += "<other>";
    }
  }
  return out;
}

TEST(MarkdownInlines, EmphasisCodeEscapesAndReferences) {
  const std::pair<const char*, const char*> cases[] = {
      {"*a* **b** ***c***", "I{a}{ }B{b}{ }BI{c}"},
      {"_a_b foo_bar_", "I{a_b foo_bar}"},
      {"foo_bar_ *a", "{foo_bar_ *a}"},
      {"*a **b** c*", "I{a }BI{b}I{ c}"},
      {"**a*", "{*}I{a}"},
      {"~~gone~~ ~one~", "S{gone}{ }S{one}"},
      {"~~~no~~~", "{~~~no~~~}"},
      {"`a*b*` `` x`y ``", "M{a*b*}{ }M{x`y}"},
      {"`open", "{`open}"},
      {"\\*not\\* \\a", "{*not* \\a}"},
      {"&copy; &amp &#65;", "{\u00A9 &amp A}"},
      {"* a *", "{* a *}"},
      {"*$*a *\u20AC*b", "{*$*a *\u20AC*b}"},
      {"a<br>b <!-- c -->d", "{a\nb d}"},
      {"<b>kept</b>", "{<b>kept</b>}"},
      {"<http://x.test/a> <me@x.test>", "{http://x.test/a}@http://x.test/a{ }{me@x.test}@mailto:me@x.test"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(runs(in), want) << in;
}

TEST(MarkdownInlines, LinksAndImages) {
  LinkDefinitions defs;
  defs.emplace("ref label", flow::SharedText::make("http://ref"));
  const std::pair<const char*, const char*> cases[] = {
      {"[a *b*](http://x \"t\")", "{a }@http://xI{b}@http://x"},
      {"[a](<x y>)", "{a}@x y"},
      {"[a](b(c)d)", "{a}@b(c)d"},
      {"[t][Ref  LABEL] [ref label] [ref label][]", "{t}@http://ref{ }{ref label}@http://ref{ }{ref label}@http://ref"},
      {"[no]", "{[no]}"},
      {"[a [b](x)](y)", "{[a }{b}@x{](y)}"},
      {"![alt *x*](pic.png)", "{alt x}"},
      {"[a](x", "{[a](x}"},
      {"a]b", "{a]b}"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(runs(in, defs), want) << in;
}

// Hostile runs come back as their own text (the speed of these is measured in bench/).
TEST(MarkdownInlines, PathologicalInputKeepsItsText) {
  const char* units[] = {"[", "*a ", "_a ", "[a](", "[a](<", "**a_", "<", "![", "[a][", "a]"};
  for (const char* unit : units) {
    std::string text;
    for (int k = 0; k < 50000; ++k) text += unit;
    std::string joined;
    for (const auto& i : markdown_parse_inlines(text, {}, 0, {}))
      if (const auto* t = i.get_if<flow::inl::Text>()) joined += t->text;
    EXPECT_EQ(joined, text) << unit;
  }
}

}  // namespace
}  // namespace loom::markdown
