#include <gtest/gtest.h>

#include "loom/markdown/reader.hpp"
#include "loom/markdown/writer.hpp"

namespace loom::markdown {
namespace {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowParagraph;
using flow::FlowParaKind;
using flow::FlowRunStyle;

FlowInline text(std::string t, FlowRunStyle s = {}) { return FlowInline{flow::inl::Text{std::move(s), std::move(t)}}; }
FlowRunStyle bold() { FlowRunStyle s; s.bold = flow::FlowTri::On; return s; }
FlowRunStyle italic() { FlowRunStyle s; s.italic = flow::FlowTri::On; return s; }
FlowRunStyle mono() { FlowRunStyle s; s.monospace = true; return s; }
FlowRunStyle linked(FlowRunStyle s, std::string target) { s.link = flow::SharedText::make(std::move(target)); return s; }

FlowParagraph para(std::string t, FlowParaKind kind = FlowParaKind::Normal) {
  FlowParagraph p;
  if (!t.empty()) p.inlines.push_back(text(std::move(t)));
  p.kind = kind;
  return p;
}
FlowParagraph item(std::string t, bool ordered, uint8_t level, uint32_t start = 1) {
  FlowParagraph p = para(std::move(t));
  p.list = flow::FlowListInfo{};
  p.list->ordered = ordered;
  p.list->level = level;
  p.list->start = start;
  return p;
}
std::string write(std::vector<FlowBlock> blocks) {
  flow::FlowDocument d;
  d.blocks = std::move(blocks);
  return markdown_write_flow(d);
}

TEST(MarkdownWriterEscapes, LineStarts) {
  const std::pair<std::string, std::string> cases[] = {
      {"# not a heading", "\\# not a heading"}, {"> not a quote", "\\> not a quote"},
      {"- item", "\\- item"}, {"-item", "-item"}, {"--", "\\--"}, {"---  ", "\\---  "}, {"-", "\\-"},
      {"***", "\\***"}, {"_ _ _", "\\_ _ _"}, {"2023. A year", "2023\\. A year"}, {"1) x", "1\\) x"},
      {"1.5 litres", "1.5 litres"}, {"=", "\\="}, {"==", "\\=="}, {"    four spaces", "   four spaces"},
      {"  two", "  two"}, {"\tx", "   x"}, {"a\\\n# b", "a\\\n\\# b"}, {"", ""}, {"     ", "   "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(markdown_escape_line_starts(in), out) << in;
}

TEST(MarkdownWriterEscapes, Headings) {
  const std::pair<std::string, std::string> cases[] = {
      {"Item#", "Item#"}, {"Issue #", "Issue \\#"}, {"##", "\\##"}, {"", ""}, {"a\\\nb", "a b"}, {"x ## ", "x \\## "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(markdown_escape_heading(in), out) << in;
}

TEST(MarkdownWriterEscapes, LinkDestinations) {
  const std::pair<std::string, std::string> cases[] = {
      {"docs/a.html?b=1&c=2", "docs/a.html?b=1&c=2"}, {"docs/a b.html", "<docs/a b.html>"}, {"f(x)", "<f(x)>"},
      {"a&amp;b", "a\\&amp;b"}, {"&#169;", "\\&#169;"}, {"&#x1F600;", "\\&#x1F600;"}, {"&;", "&;"}, {"& x;", "<& x;>"},
      {"a&b", "a&b"}, {"a\\*b", "a\\\\*b"}, {"a\\b", "a\\b"}, {"a\\", "a\\\\"}, {"a\tb", "ab"}, {"<x>", "<\\<x\\>>"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(markdown_link_destination(in), out) << in;
}

TEST(MarkdownWriterEscapes, CodeSpans) {
  const std::pair<std::string, std::string> cases[] = {
      {"a", "`a`"}, {"a`b", "``a`b``"}, {"``", "``` `` ```"}, {"`x", "`` `x ``"}, {" a ", "`  a  `"},
      {"   ", "`   `"}, {"", "``"}, {"line1\r\nline2", "`line1 line2`"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(markdown_code_span(in), out) << in;
}

TEST(MarkdownWriterInlines, EmphasisLinksAndObjects) {
  FlowRunStyle bi = bold();
  bi.italic = flow::FlowTri::On;
  struct Case {
    std::vector<FlowInline> in;
    std::string out;
  };
  std::vector<Case> cases;
  cases.push_back({{text("  bold  ", bold())}, "  **bold**  "});
  cases.push_back({{text("a", bold()), text("b", italic())}, "**a***b*"});
  cases.push_back({{text("a", bi), text("b", italic())}, "***a****b*"});
  cases.push_back({{text("a.", bold()), text("b")}, "**a.**<!-- -->b"});
  cases.push_back({{text("a"), text(".b", bold())}, "a<!-- -->**.b**"});
  cases.push_back({{text("text", linked(bold(), "a.html"))}, "[**text**](a.html)"});
  cases.push_back({{text("x", linked({}, "javascript:alert(1)"))}, "x"});
  cases.push_back({{text("a", linked({}, "u")), text("b", linked(bold(), "u"))}, "[a**b**](u)"});
  cases.push_back({{text("line\nnext\tx")}, "line\\\nnext    x"});
  cases.push_back({{text("*")}, "\\*"});
  cases.push_back({{FlowInline{flow::inl::BookmarkStart{"a b!"}}}, "<a id=\"ab\"></a>"});
  flow::inl::Image im;
  im.format = "png";
  im.alt = "Logo";
  cases.push_back({{text("see", linked({}, "u")), FlowInline{im}}, "[see](u)![Logo](image.png)"});
  cases.push_back({{FlowInline{flow::inl::AltText{"a chart [1]"}}}, "![a chart \\[1\\]]()"});
  cases.push_back({{}, ""});
  for (const auto& c : cases) EXPECT_EQ(markdown_render_inlines(c.in, false), c.out) << c.out;
  EXPECT_EQ(markdown_render_inlines({text("a|b", mono())}, true), "`a\\|b`");
  EXPECT_EQ(markdown_render_inlines({text("a|b", mono())}, false), "`a|b`");
}

TEST(MarkdownWriterBlocks, Walk) {
  EXPECT_EQ(write({}), "\n");
  EXPECT_EQ(write({para("x", FlowParaKind::Code), para("y", FlowParaKind::Code)}), "```\nx\ny\n```\n");
  EXPECT_EQ(write({para("a```b", FlowParaKind::Code)}), "````\na```b\n````\n");
  FlowParagraph code_item = item("x`", false, 0);
  code_item.kind = FlowParaKind::Code;
  EXPECT_EQ(write({code_item}), "- `` x` ``\n");
  EXPECT_EQ(write({item("a", true, 0), para(""), item("b", true, 0)}), "1. a\n\n1. b\n");
  EXPECT_EQ(write({item("a", true, 0, 5), item("b", true, 0, 9)}), "5. a\n6. b\n");
  EXPECT_EQ(write({item("a", false, 0), item("b", true, 0)}), "- a\n1. b\n");
  EXPECT_EQ(write({item("a", true, 0), item("x", true, 1), item("y", true, 1), item("b", true, 0), item("z", true, 1)}),
            "1. a\n    1. x\n    2. y\n2. b\n    1. z\n");
  EXPECT_EQ(write({item("--", false, 0), item("-", false, 0)}), "- \\--\n- \\-\n");
  EXPECT_EQ(write({item("a\nb", true, 0)}), "1. a\\\n   b\n");
  FlowParagraph h9 = para("H", FlowParaKind::Heading);
  h9.heading_level = 9;
  FlowParagraph h0 = para("G", FlowParaKind::Heading);
  EXPECT_EQ(write({h9, h0, para("q", FlowParaKind::Quote), para("", FlowParaKind::Rule), para("T", FlowParaKind::Title)}),
            "###### H\n\n# G\n\n> q\n\n---\n\n# T\n");
  FlowParagraph cont = para("more");
  cont.list_continuation = true;
  EXPECT_EQ(write({item("a", true, 0), cont}), "1. a\n\n   more\n");
}

flow::FlowCell cell(std::string t, uint32_t span = 1, std::optional<uint8_t> align = std::nullopt) {
  flow::FlowCell c;
  FlowParagraph p = para(std::move(t));
  p.align = align;
  c.blocks.push_back(std::move(p));
  c.col_span = span;
  return c;
}

TEST(MarkdownWriterTables, PipeTables) {
  flow::FlowTable t;
  t.rows.push_back({{cell("a")}});
  EXPECT_EQ(write({t}), "| a |\n| --- |\n");
  flow::FlowTable wide;
  wide.rows.push_back({{cell("a", 3, 1), cell("b", 1, 2)}});
  flow::FlowCell two = cell("x");
  two.blocks.push_back(para("y\nz"));
  flow::FlowCell merged = cell("gone");
  merged.merged_from_above = true;
  flow::FlowTable nested;
  nested.rows.push_back({{cell("p"), cell("q")}});
  flow::FlowCell holder;
  holder.blocks.push_back(nested);
  wide.rows.push_back({{cell("|"), two, merged, holder}});
  wide.rows.push_back({{cell("s")}});
  EXPECT_EQ(write({wide}),
            "| a |  |  | b |\n| :---: | --- | --- | ---: |\n| \\| | x<br>y<br>z |  | p q |\n| s |  |  |  |\n");
  EXPECT_EQ(write({flow::FlowTable{}}), "\n");
}

// Markdown read into a document and written back settles after one round.
TEST(MarkdownWriterRoundTrip, FixedPointAfterOneRound) {
  const char* fixtures[] = {
      "# Title\n\nSome *emphasis*, **strong** and ~~gone~~ text with `code` and [a link](http://x.org/a b).\n",
      "1. one\n2. two\n    - nested\n    - more\n3. three\n\n- a\n- b\n",
      "> quoted\n\n```\nlet x = 1;\n# not heading\n```\n\n---\n",
      "| h1 | h2 |\n| :--- | ---: |\n| a\\|b | `c|d` |\n| x<br>y |  |\n",
      "\\# literal\n\n2023\\. year\n\nIssue \\#\n\n<a id=\"mark\"></a>Anchor text\n",
      "Line one\\\nline two\n\n![Logo](image.png)\n\n***a****b*\n",
      "## 1. Not a list #\n\n+ plus\n+ more\n\n* star\n\n_under_ and __strong__ and a_b_c\n\n1) paren\n",
      "- a\n\n  continued\n- b\n\n> - quoted item\n> - another\n\n    indented code\n\n~~~\n```\n~~~\n",
      "Setext\n======\n\nText with &amp; &lt;tag&gt; and \\* and <http://x.org> and [ref][r]\n\n[r]: /u \"t\"\n",
      "| a |\n| - |\n| **b** ~~c~~ `d` |\n\n5. five\n7. six\n    1. inner\n",
  };
  for (const char* md : fixtures) {
    const std::string first = markdown_export(markdown_import_flow(md));
    const std::string second = markdown_export(markdown_import_flow(first));
    EXPECT_EQ(first, second) << md;
  }
}

TEST(MarkdownWriterRoundTrip, AnchorsReadBackAsBookmarks) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"<a id=\"mark\"></a>Anchor\n", "<a id=\"mark\"></a>Anchor\n"},
      {"x <A NAME='n-1'></A>y\n", "x <a id=\"n-1\"></a>y\n"},
      {"<a id=m></a>z\n", "<a id=\"m\"></a>z\n"},
      {"<a href=\"u\"></a>gone\n", "gone\n"},
      {"<a id=\"t\">text</a>\n", "\\<a id=\"t\"\\>text\\</a\\>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(markdown_write_flow(markdown_parse_flow(c.in)), c.out) << c.in;
}

TEST(MarkdownWriterRoundTrip, ReadBackDocumentWritesTheSameText) {
  const std::string md =
      "# Title\n\nSome *emphasis*, **strong** and ~~gone~~ with `code` and [a link](<http://x.org/a b>).\n\n"
      "1. one\n2. two\n    - nested\n\n| h1 | h2 |\n| :--- | ---: |\n| a\\|b | `c\\|d` |\n\n"
      "<a id=\"mark\"></a>Anchor\n";
  EXPECT_EQ(markdown_export(markdown_import_flow(md)), md);
}
}  // namespace
}  // namespace loom::markdown
