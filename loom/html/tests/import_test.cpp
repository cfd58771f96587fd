#include "loom/html/import.hpp"

#include <gtest/gtest.h>

#include "loom/flow/text.hpp"

namespace loom::html {
namespace {

// Blocks as one line each: kind marks, then the paragraph's text; tables as [cell|cell/row].
std::string describe(const flow::FlowBlocks& blocks) {
  std::string out;
  for (const flow::FlowBlock& b : blocks) {
    if (!out.empty()) out += "\n";
    if (const auto* p = b.para()) {
      if (p->kind == flow::FlowParaKind::Heading) out += "h" + std::to_string(p->heading_level) + ":";
      if (p->kind == flow::FlowParaKind::Quote) out += "q:";
      if (p->kind == flow::FlowParaKind::Code) out += "pre:";
      if (p->kind == flow::FlowParaKind::Rule) out += "hr";
      if (p->list) out += std::string(p->list->ordered ? "ol" : "ul") + std::to_string(p->list->level) + ":";
      out += flow::flow_paragraph_plain_text(*p);
    } else {
      const flow::FlowTable& t = *b.table();
      out += "[";
      for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (r) out += "/";
        for (std::size_t c = 0; c < t.rows[r].cells.size(); ++c) {
          if (c) out += "|";
          out += describe(t.rows[r].cells[c].blocks);
        }
      }
      out += "]";
    }
  }
  return out;
}

std::string read(std::string_view html) { return describe(html_to_flow(html, null_resolver(), true).blocks); }

TEST(HtmlImport, BuildsParagraphsFromTheElementStack) {
  const std::pair<const char*, const char*> cases[] = {
      {"<p>  a   b  </p>", "a b"},
      {"<p>a</p>\n  <p>b</p>", "a\nb"},
      {"<p></p>", ""},
      {"a\nb", "a b"},
      {"a\r\nb\rc", "a b c"},
      {"<p>one<p>two", "one\ntwo"},
      {"<div>a<p>b</p>c</div>", "a\nb\nc"},
      {"<h2>T</h2><blockquote>q</blockquote>", "h2:T\nq:q"},
      {"<h1>a<h2>b", "h1:a\nh2:b"},
      {"<pre>\n\nline1\n\nline3\n</pre>", "pre:line1\npre:\npre:line3"},
      {"<ul><li>a<li>b<ol><li>c</ol></ul>", "ul0:a\nul0:b\nol1:c"},
      {"<ul><li></li></ul>", "ul0:"},
      {"<li>one<p>two</p></li>", "one\ntwo"},
      {"<ul><li>one<p>two</p></li></ul>", "ul0:one\ntwo"},
      {"a<br>b<hr>c", "a\nb\nhr\nc"},
      {"<b>bold</b> <i>it</i>", "bold it"},
      {"<script>x<y</script><style>p{}</style><textarea>t</textarea>z", "z"},
      {"<style>p{color:red}", ""},
      {"<noscript>n</noscript><template>t</template>ok", "ok"},
      {"<head><title>A</title><p>x", "x"},
      {"<img alt=\"picture\" src=\"missing.png\">", "picture"},
      {"<ruby>\u6F22<rp>(</rp><rt>kan</rt><rp>)</rp></ruby>", "\u6F22"},
      {"<a name=top></a>x", "x"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(read(in), want) << in;
}

TEST(HtmlImport, BuildsTables) {
  const std::pair<const char*, const char*> cases[] = {
      {"<table><tr><td>a<td>b<tr><td>c</table>", "[a|b/c]"},
      {"<table><tr><td>a</td></tr></table>after", "[a]\nafter"},
      {"<table>stray<tr><td>x</table>", "stray\n[x]"},
      {"<table> \u00A0 <tr> <td>x</td> </tr></table>", "[x]"},
      {"<table><tr><td>open", "[open]"},
      {"<table><tr><td><table><tr><td>in</table>out</td></tr></table>", "[[in]\nout]"},
      {"<div><table><tr><td></div>kept</td></tr></table>", "[kept]"},
      {"<table><tr><td>a</td></table>", "[a]"},
      {"<td>loose</td>", "loose"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(read(in), want) << in;
  auto doc = html_to_flow("<table><tr><th colspan=2>h</th><td rowspan=3>r</td></tr></table>", null_resolver(), true);
  ASSERT_EQ(doc.blocks.size(), 1u);
  const auto& cells = doc.blocks[0].table()->rows[0].cells;
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_TRUE(cells[0].header);
  EXPECT_EQ(cells[0].col_span, 2u);
  EXPECT_EQ(cells[1].row_span, 3u);
}

TEST(HtmlImport, ReadsRunStylesAndLinks) {
  auto doc = html_to_flow(
      "<p align=right><b>B<i>BI</i></b><a href=\"http://x\">L</a><span style=\"color:#00ff00\">G</span>"
      "<code>c</code><sup>2</sup></p>",
      null_resolver(), true);
  ASSERT_EQ(doc.blocks.size(), 1u);
  const auto& p = *doc.blocks[0].para();
  EXPECT_EQ(p.align, 2);
  std::vector<const flow::inl::Text*> runs;
  for (const auto& i : p.inlines)
    if (auto* t = i.get_if<flow::inl::Text>()) runs.push_back(t);
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_TRUE(runs[0]->style.is_bold());
  EXPECT_FALSE(runs[0]->style.is_italic());
  EXPECT_TRUE(runs[1]->style.is_bold() && runs[1]->style.is_italic());
  ASSERT_TRUE(runs[2]->style.link);
  EXPECT_EQ(**runs[2]->style.link, "http://x");
  EXPECT_EQ(runs[3]->style.color, (flow::Rgb{0, 255, 0}));
  EXPECT_TRUE(runs[4]->style.monospace);
  EXPECT_TRUE(runs[5]->style.superscript);
  // A whole document carries the browser default font; a fragment does not.
  ASSERT_TRUE(runs[0]->style.font);
  EXPECT_EQ(**runs[0]->style.font, "Times New Roman");
  auto fragment = html_to_flow("<p>x</p>", null_resolver(), false);
  EXPECT_FALSE(fragment.blocks[0].para()->inlines[0].get_if<flow::inl::Text>()->style.font);
}

TEST(HtmlImport, DocumentStringsAndHead) {
  auto doc = html_to_flow(
      "<html><head><title>  a \n b  </title><meta name=author content=Ann><meta name=DESCRIPTION content=D>"
      "stray head text</head><body>x</body></html>",
      null_resolver(), true);
  EXPECT_EQ(doc.title, "a b");
  EXPECT_EQ(doc.author, "Ann");
  EXPECT_EQ(doc.description, "D");
  EXPECT_EQ(describe(doc.blocks), "x");
  EXPECT_EQ(html_to_flow("<title> a  b", null_resolver(), true).title, " a  b");
}

TEST(HtmlImport, PicturesComeFromTheResolver) {
  // A 2x4 PNG header is enough for the size; the bytes are kept as they are.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0,    0,   0,   2,   0,  0,  0,  4};
  std::string asked;
  ResourceResolver resolver = [&](std::string_view url) -> std::optional<SharedBytes> {
    asked = url;
    return SharedBytes::make(png);
  };
  auto doc = html_to_flow("<p><img src=\"pics/a.png\" alt=A></p>", resolver, true);
  EXPECT_EQ(asked, "pics/a.png");
  ASSERT_EQ(doc.blocks.size(), 1u);
  const auto* im = doc.blocks[0].para()->inlines.at(0).get_if<flow::inl::Image>();
  ASSERT_TRUE(im);
  EXPECT_EQ(im->format, "png");
  EXPECT_FLOAT_EQ(im->size[0], 1.5f);
  EXPECT_FLOAT_EQ(im->size[1], 3.0f);
  // Bytes that are no picture show the alternative text.
  png[1] = 'X';
  EXPECT_EQ(describe(html_to_flow("<img src=a.png alt=Alt>", resolver, true).blocks), "Alt");
}

TEST(HtmlImport, EquationsFromMathMl) {
  auto doc = html_to_flow("<p>x <m:math display=block><mi>a</mi><mo>+</mo><mi>b</mi></m:math><math/></p>",
                          null_resolver(), true);
  ASSERT_EQ(doc.blocks.size(), 1u);
  std::size_t equations = 0;
  for (const auto& i : doc.blocks[0].para()->inlines)
    if (auto* eq = i.get_if<flow::inl::Equation>()) {
      ++equations;
      EXPECT_TRUE(eq->display);
      EXPECT_EQ(eq->text, "a+b");
    }
  EXPECT_EQ(equations, 1u);
}

TEST(HtmlImport, DeepAndHostileInputEnds) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<div><span>";
  deep += "t";
  EXPECT_EQ(read(deep), "t");
  std::string tables;
  for (int i = 0; i < 40; ++i) tables += "<table><tr><td>";
  tables += "in";
  EXPECT_NE(read(tables).find("in"), std::string::npos);
  EXPECT_EQ(read(std::string(100000, '<')), std::string(100000, '<'));
  std::string math = "<math>";
  for (int i = 0; i < 10000; ++i) math += "<mrow>";
  read(math);
  // The whole import into the shared model, on a fragment and a document.
  auto wd = html_import_fragment("<p>a<table><tr><td>b");
  EXPECT_GE(wd.body.size(), 2u);
}

}  // namespace
}  // namespace loom::html
