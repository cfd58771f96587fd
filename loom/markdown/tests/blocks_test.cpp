#include <gtest/gtest.h>

#include "loom/flow/text.hpp"
#include "loom/markdown/reader.hpp"

namespace loom::markdown {
namespace {

// One line per block: kind marks, list data, then the text; tables as [cell|cell/row].
std::string describe(const flow::FlowBlocks& blocks) {
  std::string out;
  for (const flow::FlowBlock& b : blocks) {
    if (!out.empty()) out += "\n";
    if (const auto* p = b.para()) {
      if (p->kind == flow::FlowParaKind::Heading) out += "h" + std::to_string(p->heading_level) + ":";
      if (p->kind == flow::FlowParaKind::Quote) out += "q:";
      if (p->kind == flow::FlowParaKind::Code) out += "code:";
      if (p->kind == flow::FlowParaKind::Rule) out += "hr";
      if (p->list)
        out += std::string(p->list->ordered ? "ol" : "ul") + std::to_string(p->list->level) + "#" +
               std::to_string(p->list->start) + ":";
      if (p->list_continuation) out += "cont" + std::to_string(p->list_continuation_level) + ":";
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

std::string read(std::string_view md) { return describe(markdown_parse_flow(md).blocks); }

TEST(MarkdownBlocks, LeafBlocks) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"\n\n  \n", ""},
      {"\xEF\xBB\xBF", ""},
      {"a\r\nb", "a b"},
      {"a\rb", "a\rb"},
      {"#", "h1:"},
      {"####### x", "####### x"},
      {"#x", "#x"},
      {"## a #", "h2:a"},
      {"## a\t#", "h2:a\t#"},
      {"a\n===", "h1:a"},
      {"a\nb\n---", "h2:a b"},
      {"---", "hr"},
      {"---\nkey: v\n---", "hr\nh2:key: v"},
      {"a\n***", "a\nhr"},
      {"a\n= =", "a = ="},
      {"~~~\nx\n````\ny\n~~~~", "code:x\ncode:````\ncode:y"},
      {"```\nx\n``` z\n", "code:x\ncode:``` z\ncode:"},
      {"```info\ncode", "code:code"},
      {"a\n    b", "a b"},
      {"a\n\n    b\n\n    c\n\n", "a\ncode:b\ncode:\ncode:c"},
      {"\tx", "code:x"},
      {" \tx", "code:x"},
      {"<!--\nhidden\n-->\nafter", "after"},
      {"<!-- open\nrest", ""},
      {"a  \nb\\\nc\\", "a\nb\nc\\"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(read(in), want) << in;
}

TEST(MarkdownBlocks, QuotesAndLists) {
  const std::pair<const char*, const char*> cases[] = {
      {"- a\n\n- b", "ul0#1:a\nul0#1:b"},
      {"- a\n\n  more", "ul0#1:a\ncont0:more"},
      {"3. a\n4. b", "ol0#3:a\nol0#3:b"},
      {"a\n2. b", "a 2. b"},
      {"a\n1. b", "a\nol0#1:b"},
      {"1234567890. x", "1234567890. x"},
      {"- a\n+ b", "ul0#1:a\nul0#1:b"},
      {"* a\n* * *\n* b", "ul0#1:a\nhr\nul0#1:b"},
      {"-a", "-a"},
      {"-", "ul0#1:"},
      {"-      code", "code:ul0#1: code"},
      {"- a\n  - b", "ul0#1:a\nul1#1:b"},
      {"- - b", "ul0#1:\nul1#1:b"},
      {"- a\n\n  # h", "ul0#1:a\nh"},
      {"> a\nb", "q:a b"},
      {"> a\n>\nb", "q:a\nb"},
      {"> # h", "h1:h"},
      {"> - a", "q:ul0#1:a"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(read(in), want) << in;
  // Past 32 levels the rest stays plain text.
  EXPECT_EQ(read(std::string(34, '>') + " x"), "q:>> x");
}

TEST(MarkdownBlocks, PipeTables) {
  const std::pair<const char*, const char*> cases[] = {
      {"a | b\n--|:-:\n1|\n1|2|3", "[a|b/1|/1|2]"},
      {"p\na | b\n--|--", "p a | b --|--"},
      {"a|b\n::--::|-", "[a|b]"},
      {"a|b\n:|-", "a|b :|-"},
      {"a|b\n- -|-", "a|b\nul0#1:-|-"},
      {"a\\|b|c\n-|-", "[a|b|c]"},
      {"a|b\n-|-\n> q|x", "[a|b]\nq:q|x"},
      {"a|b\n-|-\nno bar", "[a|b]\nno bar"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(read(in), want) << in;
  auto doc = markdown_parse_flow("a|b\n-|:-:");
  const auto& cells = doc.blocks[0].table()->rows[0].cells;
  EXPECT_TRUE(cells[0].header);
  EXPECT_FALSE(cells[0].blocks[0].para()->align);
  EXPECT_EQ(cells[1].blocks[0].para()->align, 1);
}

TEST(MarkdownBlocks, TableLimits) {
  std::string wide;
  for (int c = 0; c < 64; ++c) wide += "h|";
  wide += "\n";
  for (int c = 0; c < 64; ++c) wide += "-|";
  flow::flow_import_warned_flags() = 0;
  auto doc = markdown_parse_flow(wide);
  ASSERT_TRUE(doc.blocks[0].table());
  EXPECT_EQ(doc.blocks[0].table()->rows[0].cells.size(), 63u);
  EXPECT_NE(flow::flow_import_warned_flags(), 0);

  std::string tall = "a|\n-|\n";
  tall.reserve(40000 * 4);
  for (int r = 0; r < 40000; ++r) tall += "|x\n";
  doc = markdown_parse_flow(tall + "after");
  ASSERT_EQ(doc.blocks.size(), 2u);
  ASSERT_TRUE(doc.blocks[0].table());
  EXPECT_EQ(doc.blocks[0].table()->rows.size(), 32767u);

  // The cell budget spans the document: 8 tables of 32767 two-column rows ask for too much.
  std::string many;
  for (int t = 0; t < 5; ++t) {
    many += "a|b\n-|-\n";
    for (int r = 0; r < 32766; ++r) many += "x|y\n";
    many += "\n";
  }
  doc = markdown_parse_flow(many);
  std::size_t cells = 0;
  for (const auto& b : doc.blocks)
    if (b.table())
      for (const auto& row : b.table()->rows) cells += row.cells.size();
  EXPECT_LE(cells, kCellBudget);
  EXPECT_GT(cells, kCellBudget - 2);
}

TEST(MarkdownBlocks, LinkDefinitions) {
  const std::pair<const char*, const char*> cases[] = {
      {"[x]: http://a\n[x]", "x"},
      {"para\n[x]: http://a", "para [x]: http://a"},
      {"# h\n[x]: http://a \"t\"\n[y]: <b> 'u'\n[x] [y]", "h1:h\nx y"},
      {"```\n[x]: http://a\n```", "code:[x]: http://a"},
      {"[x]: http://a \"t", "[x]: http://a \"t"},
      {"[^x]: note", "[^x]: note"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(read(in), want) << in;
  auto doc = markdown_parse_flow("[A  b]: first\n[a B]: second\n[a b]");
  const auto* t = doc.blocks[0].para()->inlines[0].get_if<flow::inl::Text>();
  ASSERT_TRUE(t && t->style.link);
  EXPECT_EQ(**t->style.link, "first");
}

TEST(MarkdownBlocks, DeepNestingEnds) {
  std::string quotes(100000, '>');
  EXPECT_FALSE(read(quotes + " x").empty());
  std::string lists;
  for (int i = 0; i < 200; ++i) lists += std::string(i * 2, ' ') + "- x\n";
  EXPECT_FALSE(read(lists).empty());
  auto wd = markdown_import_flow("# T\n\n- a\n\n|a|\n|-|\n|b|\n");
  EXPECT_GE(wd.body.size(), 3u);
}

}  // namespace
}  // namespace loom::markdown
