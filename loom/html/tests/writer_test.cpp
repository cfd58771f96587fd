#include <gtest/gtest.h>

#include "loom/html/import.hpp"
#include "loom/html/writer.hpp"

namespace loom::html {
namespace {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowParagraph;
using flow::FlowParaKind;
using flow::FlowRunStyle;

FlowInline text(std::string t, FlowRunStyle s = {}) { return FlowInline{flow::inl::Text{std::move(s), std::move(t)}}; }
FlowParagraph para(std::string t, FlowParaKind kind = FlowParaKind::Normal) {
  FlowParagraph p;
  if (!t.empty()) p.inlines.push_back(text(std::move(t)));
  p.kind = kind;
  return p;
}
FlowParagraph item(std::string t, bool ordered, uint8_t level) {
  FlowParagraph p = para(std::move(t));
  p.list = flow::FlowListInfo{};
  p.list->ordered = ordered;
  p.list->level = level;
  return p;
}
std::string body(std::vector<FlowBlock> blocks, bool fragment = false) {
  std::string out;
  html_write_blocks(blocks, out, 0, fragment);
  return out;
}

TEST(HtmlWriterText, EscapesSpacesAndNumbers) {
  EXPECT_EQ(html_escape("a < b & \"c\" 'd'\f"), "a &lt; b &amp; &quot;c&quot; 'd'");
  const std::tuple<std::string, bool, std::string> cases[] = {
      {"  two", true, "&nbsp;&nbsp;two"}, {"a  b", false, "a &nbsp;b"}, {" x", false, " x"},
      {"a\tb", false, "a<span style=\"white-space:pre\">\t</span>b"}, {"a\n b", false, "a<br>&nbsp;b"},
  };
  for (const auto& [in, start, out] : cases) EXPECT_EQ(html_write_text(in, start), out) << in;
  EXPECT_EQ(css_number(12.0f), "12");
  EXPECT_EQ(css_number(10.5f), "10.5");
  EXPECT_EQ(css_number(0.25f), "0.25");
}

TEST(HtmlWriterInlines, RunsLinksPicturesFieldsAndMath) {
  FlowRunStyle bir;
  bir.bold = bir.italic = flow::FlowTri::On;
  bir.color = flow::Rgb{255, 0, 0};
  EXPECT_EQ(html_write_inlines({text("x", bir)}), "<strong><em><span style=\"color:#FF0000\">x</span></em></strong>");
  FlowRunStyle font;
  font.size = 10.5f;
  font.font = flow::SharedText::make("Arial");
  EXPECT_EQ(html_write_inlines({text("x", font)}), "<span style=\"font-size:10.5pt;font-family:'Arial'\">x</span>");
  font.font = flow::SharedText::make("O'Neil");
  EXPECT_EQ(html_write_inlines({text("x", font)}), "<span style=\"font-size:10.5pt;font-family:'O\\27 Neil'\">x</span>");
  FlowRunStyle link;
  link.link = flow::SharedText::make("http://a.org/?x=1&y=2");
  EXPECT_EQ(html_write_inlines({text("go", link)}), "<a href=\"http://a.org/?x=1&amp;y=2\">go</a>");
  link.link = flow::SharedText::make("javascript:alert(1)");
  EXPECT_EQ(html_write_inlines({text("go", link)}), "go");
  // A space after the first run is plain even when that run ended with one.
  EXPECT_EQ(html_write_inlines({text("a "), text(" b")}), "a  b");

  flow::inl::Image im;
  im.format = "png";
  im.alt = "L\"o";
  im.size = {72, 36};
  im.media = flow::SharedBytes::make(std::vector<uint8_t>{'a', 'b', 'c', 'd'});
  EXPECT_EQ(html_write_inlines({FlowInline{im}}),
            "<img src=\"data:image/png;base64,YWJjZA==\" alt=\"L&quot;o\" width=\"96\" height=\"48\">");
  im.format = "tif";
  EXPECT_NE(html_write_inlines({FlowInline{im}}).find("data:application/octet-stream;"), std::string::npos);
  EXPECT_EQ(html_write_inlines({FlowInline{flow::inl::BookmarkStart{"a&b"}}}), "<a id=\"a&amp;b\"></a>");

  flow::inl::Field set;
  set.instr = " set x 5";
  set.result = "5";
  flow::inl::Field page;
  page.instr = "PAGE";
  page.result = "3";
  EXPECT_EQ(html_write_inlines({FlowInline{set}, FlowInline{page}}), "3");
  EXPECT_EQ(html_write_inlines_pre({FlowInline{set}, text("a  b\tc")}), "5a  b\tc");

  const std::string math = html_write_inlines({FlowInline{flow::inl::Equation{false, "x^2"}}});
  EXPECT_TRUE(math.starts_with("<math")) << math;
  EXPECT_NE(math.find("<msup>"), std::string::npos) << math;
}

TEST(HtmlWriterBlocks, ParagraphsListsQuotesAndCode) {
  FlowParagraph h0 = para("", FlowParaKind::Heading);
  FlowParagraph h9 = para("H", FlowParaKind::Heading);
  h9.heading_level = 9;
  FlowParagraph centred = para("c");
  centred.align = 1;
  centred.page_break_before = true;
  centred.indent_first = 18;
  centred.space_before = 6.125f;
  EXPECT_EQ(body({para(""), h0, h9, para("", FlowParaKind::Rule), centred}),
            "<p>&nbsp;</p>\n<h1></h1>\n<h6>H</h6>\n<hr>\n"
            "<p style=\"text-align:center;break-before:page;page-break-before:always\">c</p>\n");
  EXPECT_EQ(body({centred}, true),
            "<p style=\"text-align:center;margin-top:6.13pt;text-indent:18pt;break-before:page;page-break-before:always\">"
            "c</p>\n");
  EXPECT_EQ(body({item("one", false, 0), item("two", false, 0)}), "<ul><li>one</li>\n<li>two</li></ul>\n");
  EXPECT_EQ(body({item("a", false, 0), item("b", false, 2)}), "<ul><li>a<ul><li><ul><li>b</li></ul></li></ul></li></ul>\n");
  EXPECT_EQ(body({item("a", false, 0), item("b", true, 0)}), "<ul><li>a</li></ul><ol><li>b</li></ol>\n");
  FlowParagraph cont = para("more");
  cont.list_continuation = true;
  FlowParagraph deep = cont;
  deep.list_continuation_level = 3;
  EXPECT_EQ(body({item("a", false, 0), cont, deep}), "<ul><li>a<p>more</p></li></ul>\n<p>more</p>\n");
  EXPECT_EQ(body({para("q", FlowParaKind::Quote), para("r", FlowParaKind::Quote)}),
            "<blockquote>\n<p>q</p>\n<p>r</p>\n</blockquote>\n");
  FlowParagraph code_c = para("z", FlowParaKind::Code);
  code_c.align = 1;
  EXPECT_EQ(body({para("x <y>", FlowParaKind::Code), para("  y", FlowParaKind::Code), code_c}),
            "<pre><code>x &lt;y&gt;\n  y</code></pre>\n<pre style=\"text-align:center\"><code>z</code></pre>\n");
}

flow::FlowCell cell(std::string t) {
  flow::FlowCell c;
  c.blocks.push_back(para(std::move(t)));
  return c;
}

TEST(HtmlWriterTables, SpansMergesAndNesting) {
  flow::FlowTable t;
  flow::FlowCell wide = cell("w");
  wide.col_span = 5000;
  flow::FlowCell top = cell("t");
  flow::FlowCell centred = cell("c");
  centred.blocks[0].para()->align = 1;
  t.rows.push_back({{top, centred}});
  flow::FlowCell merged = cell("gone");
  merged.merged_from_above = true;
  flow::FlowCell two = cell("x");
  two.blocks.push_back(para("y"));
  t.rows.push_back({{merged, two}});
  t.rows.push_back({{wide}});
  const std::string style = "border:1px solid #999;padding:4px 6px;vertical-align:top";
  EXPECT_EQ(body({t}), "<table style=\"border-collapse:collapse\">\n"
                       "<tr><td rowspan=\"2\" style=\"" + style + "\">t</td><td style=\"" + style +
                       ";text-align:center\">c</td></tr>\n"
                       "<tr><td style=\"" + style + "\">\n<p>x</p>\n<p>y</p>\n</td></tr>\n"
                       "<tr><td colspan=\"5000\" style=\"" + style + "\">w</td></tr>\n</table>\n");
  // A table inside seven enclosing tables is written; inside eight it is dropped.
  auto nest = [](int levels) {
    flow::FlowTable inner;
    inner.rows.push_back({{cell("deep")}});
    for (int k = 0; k < levels; ++k) {
      flow::FlowCell holder;
      holder.blocks.push_back(inner);
      flow::FlowTable outer;
      outer.rows.push_back({{holder}});
      inner = outer;
    }
    return inner;
  };
  EXPECT_NE(body({nest(7)}).find("deep"), std::string::npos);
  EXPECT_EQ(body({nest(8)}).find("deep"), std::string::npos);
}

TEST(HtmlWriterDocument, HeadAndFixedPointAfterOneRound) {
  flow::FlowDocument d;
  d.title = "A <b> & \"c\"\f";
  d.author = "Ann";
  const std::string page = html_write_head(d, "en\"x");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en&quot;x\">\n<head>\n<meta charset=\"utf-8\">\n"
                               "<meta name=\"generator\" content=\"Penloom\">\n"
                               "<title>A &lt;b&gt; &amp; &quot;c&quot;</title>\n<meta name=\"author\" content=\"Ann\">\n<style>\n"))
      << page;
  EXPECT_TRUE(page.ends_with("</style>\n</head>\n<body>\n</body>\n</html>\n")) << page;

  const char* fixtures[] = {
      "<h1>Title</h1><p>one &amp; <b>two</b> <i>three</i> <a href=\"http://x.org/\">link</a></p>",
      "<ul><li>a</li><li>b<ol><li>c</li></ol></li></ul><blockquote><p>q</p></blockquote><pre>x  y\nz</pre>",
      "<table><tr><td>a</td><td>b</td></tr><tr><td colspan=\"2\">c</td></tr></table><p><a id=\"m\"></a>anchor</p>",
  };
  for (const char* f : fixtures) {
    const std::string first = html_export(html_import_document(f, null_resolver()));
    const std::string second = html_export(html_import_document(first, null_resolver()));
    EXPECT_EQ(first, second) << f;
  }
  const std::string fragment = html_write_fragment(html_import_document("<p>x</p>", null_resolver()));
  EXPECT_TRUE(fragment.starts_with("<meta charset=\"utf-8\"><p")) << fragment;
  EXPECT_EQ(fragment.find("<html"), std::string::npos) << fragment;
  EXPECT_TRUE(fragment.ends_with("</p>\n")) << fragment;
  // Bookmarks are written as anchors and read back as bookmarks.
  const std::string page2 = html_export(html_import_document("<p><a id=\"m\"></a>anchor</p>", null_resolver()));
  EXPECT_NE(page2.find("<p><a id=\"m\"></a><span"), std::string::npos) << page2;
}

}  // namespace
}  // namespace loom::html
