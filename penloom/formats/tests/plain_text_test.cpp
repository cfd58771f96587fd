// Plain text: bytes to paragraphs, and flow documents to CR LF lines with list markers and
// tab-separated table rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/flow/from_wordmodel.hpp"
#include "loom/wordmodel/table.hpp"
#include "penloom/formats/plain_text.hpp"

namespace {

namespace fmt = penloom::formats;
namespace wm = loom::wordmodel;
namespace doc = penloom::doc;

std::span<const uint8_t> bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::vector<std::string> texts(const doc::Document& d) {
  std::vector<std::string> out;
  for (const doc::SharedBlock& b : d.body) out.push_back(b->para() ? b->para()->text : "<table>");
  return out;
}

TEST(FormatsTextImport, LinesBecomeParagraphs) {
  struct Case {
    std::string input;
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      {"one\r\ntwo\rthree", {"one", "two", "three"}},
      {"a\n", {"a", ""}},
      {"", {""}},
      {"\n\n", {"", "", ""}},
      {"x\r\r\ny", {"x", "", "y"}},
      // NUL, ESC and U+0085 go; tab, form feed and shift out stay; a vertical tab breaks the line
      // inside the paragraph.
      {std::string("a\0b\x1B" "c\xC2\x85" "d", 8), {"abcd"}},
      {"t\tf\x0Cs\x0E" "v\x0Bw", {"t\tf\x0Cs\x0Ev\nw"}},
      {"del\x7F" "ete", {"delete"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(fmt::text_import(bytes(c.input))), c.paragraphs) << c.input;
}

TEST(FormatsTextImport, ParagraphsHaveOneRunAndNoProperties) {
  doc::Document d = fmt::text_import(bytes("Hello\n"));
  const doc::Paragraph& p = *d.body[0]->para();
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].len, 5u);
  EXPECT_EQ(p.props, doc::ParaProps{});
  EXPECT_TRUE(d.body[1]->para()->runs.empty());
  EXPECT_EQ(d.lastSection, doc::Document().lastSection);
}

TEST(FormatsTextImport, DecodesByteOrderMarksAndGuessedEncodings) {
  struct Case {
    std::string input;
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      // UTF-32LE with a stray final byte.
      {std::string("\xFF\xFE\0\0h\0\0\0i\0\0\0!", 13), {"hi"}},
      {std::string("\0\0\xFE\xFF", 4), {""}},
      {std::string("\xFF\xFEh\0\n\0i\0", 8), {"h", "i"}},
      {std::string("\xFE\xFF\0h\0i", 6), {"hi"}},
      {std::string("h\0e\0l\0l\0o\0", 10), {"hello"}},
      {"\xEF\xBB\xBF" "bom", {"bom"}},
      {"caf\xE9 \x80", {"caf\xC3\xA9 \xE2\x82\xAC"}},
      {"ok \xE2\x82\xAC", {"ok \xE2\x82\xAC"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(fmt::text_import(bytes(c.input))), c.paragraphs);
}

TEST(FormatsTextImport, WithSectionTakesTheCallersPage) {
  doc::SectionProps s;
  s.pageW = 595.3f;
  s.pageH = 841.9f;
  doc::Document d = fmt::text_import_with_section(bytes("x"), s);
  EXPECT_EQ(d.lastSection, s);
}

TEST(FormatsTextImport, LongLinesAndManyLines) {
  const std::string line(10'000'000, 'a');
  doc::Document d = fmt::text_import(bytes(line));
  ASSERT_EQ(d.body.size(), 1u);
  EXPECT_EQ(d.body[0]->para()->text.size(), line.size());
  const std::string lines(200'000, '\n');
  EXPECT_EQ(fmt::text_import(bytes(lines)).body.size(), 200'001u);
}

TEST(FormatsTextImport, LinesPastTheParagraphLimitJoinTheLastParagraph) {
  doc::Document d = fmt::text_import(bytes("a\r\nb\nc\rd\n"), fmt::TextImportLimits{3});
  EXPECT_EQ(texts(d), (std::vector<std::string>{"a", "b", "c\nd\n"}));
}

// ---- export: shared-model documents through the flow document to text

wm::Paragraph para(std::string_view text) { return wm::Paragraph::from_text(text, loom::Shared<wm::CharProps>()); }

std::string text_of(std::vector<wm::BlockRef> blocks, const wm::WordDocument* base = nullptr) {
  wm::WordDocument d = base ? *base : wm::WordDocument();
  d.body.assign(blocks);
  return fmt::flow_document_text(loom::flow::wordmodel_to_flow(d, {}));
}

wm::Cell cell(std::vector<wm::BlockRef> blocks, uint32_t span = 1, wm::VMerge vm = wm::VMerge::None) {
  wm::Cell c;
  c.blocks.assign(blocks);
  c.props.span = span;
  c.props.vmerge = vm;
  return c;
}

wm::BlockRef table(std::vector<std::vector<wm::Cell>> rows) {
  wm::Table t;
  for (auto& cells : rows) {
    wm::Row r;
    r.cells = std::move(cells);
    t.rows.push_back(std::move(r));
  }
  return wm::make_block(std::move(t));
}

TEST(FormatsTextExport, ParagraphsJoinWithCrLfAndNoFinalLineEnd) {
  EXPECT_EQ(text_of({wm::make_block(para("one")), wm::make_block(para("two"))}), "one\r\ntwo");
  // A line feed becomes CR LF; the flow document splits the paragraph at its page break.
  EXPECT_EQ(text_of({wm::make_block(para("a\nb\x0C" "c"))}), "a\r\nb\r\nc");
  EXPECT_EQ(text_of({wm::make_block(para("s\x0E" "o"))}), "so");
  EXPECT_EQ(text_of({}), "");
}

TEST(FormatsTextExport, TableRowsAreTabSeparated) {
  struct Case {
    const char* name;
    wm::BlockRef table;
    std::string text;
  };
  const Case cases[] = {
      {"two cells", table({{cell({wm::make_block(para("a"))}), cell({wm::make_block(para("b"))})}}), "a\tb"},
      {"two paragraphs in a cell",
       table({{cell({wm::make_block(para("one")), wm::make_block(para("")), wm::make_block(para("two"))})}}), "one two"},
      {"a span of two",
       table({{cell({wm::make_block(para("x"))}), cell({wm::make_block(para("y"))}), cell({wm::make_block(para("z"))})},
              {cell({wm::make_block(para("wide"))}, 2), cell({wm::make_block(para("end"))})}}),
       "x\ty\tz\r\nwide\t\tend"},
      {"short rows are padded",
       table({{cell({wm::make_block(para("1"))}), cell({wm::make_block(para("2"))}), cell({wm::make_block(para("3"))})},
              {cell({wm::make_block(para("4"))})}}),
       "1\t2\t3\r\n4\t\t"},
      {"breaks inside a cell become spaces", table({{cell({wm::make_block(para("l1\nl2\tend"))})}}), "l1 l2 end"},
      {"a continued vertical merge is empty",
       table({{cell({wm::make_block(para("top"))}, 1, wm::VMerge::Restart), cell({wm::make_block(para("r"))})},
              {cell({wm::make_block(para("hidden"))}, 1, wm::VMerge::Continue), cell({wm::make_block(para("s"))})}}),
       "top\tr\r\n\ts"},
      {"a nested table is one cell text",
       table({{cell({table({{cell({wm::make_block(para("in1"))}), cell({wm::make_block(para("in2"))})}})}),
               cell({wm::make_block(para("out"))})}}),
       "in1 in2\tout"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of({c.table}), c.text) << c.name;
}

uint32_t add_list(wm::WordDocument& d, wm::NumFormat format, std::string level_text) {
  auto& n = d.numbering_mut();
  wm::AbstractNum a;
  a.id = static_cast<uint32_t>(n.abstracts.size());
  for (int i = 0; i < 9; ++i) {
    wm::Level l;
    l.format = format;
    l.text = format == wm::NumFormat::Bullet ? level_text : "%" + std::to_string(i + 1) + level_text;
    l.indent = 36.0f * static_cast<float>(i + 1);
    a.levels.push_back(l);
  }
  n.abstracts.push_back(a);
  const uint32_t id = static_cast<uint32_t>(n.nums.size() + 1);
  wm::Num num;
  num.id = id;
  num.abstractId = a.id;
  n.nums.push_back(num);
  return id;
}

wm::BlockRef item(std::string_view text, uint32_t num, uint8_t level) {
  wm::Paragraph p = para(text);
  p.props.numbering = wm::NumRef{num, level};
  return wm::make_block(std::move(p));
}

TEST(FormatsTextExport, ListItemsCarryTheirMarkers) {
  wm::WordDocument d;
  const uint32_t bullets = add_list(d, wm::NumFormat::Bullet, "\xE2\x80\xA2");
  const uint32_t numbers = add_list(d, wm::NumFormat::Decimal, ".");
  EXPECT_EQ(text_of({item("top", bullets, 0), item("inner", bullets, 1)}, &d),
            "\xE2\x80\xA2\ttop\r\n\t\xE2\x97\xA6\tinner");
  EXPECT_EQ(text_of({item("a", numbers, 0), item("b", numbers, 0), wm::make_block(para("gap")), item("c", numbers, 0)}, &d),
            "1.\ta\r\n2.\tb\r\ngap\r\n3.\tc");
  // A table cell counts its own list from the start.
  EXPECT_EQ(text_of({item("a", numbers, 0), table({{cell({item("b", numbers, 0)})}})}, &d), "1.\ta\r\n1. b");
}

}  // namespace
