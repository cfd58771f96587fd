// Table assembly over paragraphs with table markers: cells, rows, merges, nested tables laid
// out flat, unfinished rows, and tracked changes of table, row and cell properties.
#include <gtest/gtest.h>

#include "loom/msdoc/table_assembly.hpp"

using namespace loom::msdoc;
namespace wm = loom::wordmodel;

namespace {

StoryParagraph para(std::string text, std::optional<ParagraphTableInfo> table = std::nullopt) {
  StoryParagraph p;
  p.paragraph.text = std::move(text);
  p.table = std::move(table);
  return p;
}

ParagraphTableInfo cell(bool end = true, uint32_t depth = 1) {
  ParagraphTableInfo t;
  t.in_table = true;
  t.cell_end = end;
  t.depth = depth;
  return t;
}

ParagraphTableInfo row(std::vector<float> edges) {
  ParagraphTableInfo t = cell();
  t.row_end = true;
  t.cell_edges = std::move(edges);
  return t;
}

}  // namespace

TEST(MsdocTableAssembly, RowsCellsAndMerges) {
  ParagraphTableInfo end = row({0, 50, 100, 150});
  end.merges = {{0, 2}};
  end.height = 20;
  end.height_rule = HeightRule::Exact;
  std::vector<StoryParagraph> ps;
  ps.push_back(para("before"));
  ps.push_back(para("a1", cell(false)));
  ps.push_back(para("a2", cell()));
  ps.push_back(para("", cell()));
  ps.push_back(para("c", cell()));
  ps.push_back(para("", end));
  ps.push_back(para("after"));
  const auto blocks = assemble_tables(std::move(ps));
  ASSERT_EQ(blocks.size(), 3u);
  const auto* t = blocks[1]->table();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->grid, (std::vector<float>{50, 50, 50}));
  ASSERT_EQ(t->rows.size(), 1u);
  const auto& r = t->rows[0];
  ASSERT_EQ(r.cells.size(), 2u);
  EXPECT_EQ(r.cells[0].props.span, 2u);
  ASSERT_EQ(r.cells[0].blocks.size(), 2u) << "the empty merged cell adds nothing";
  EXPECT_EQ(r.cells[0].blocks[1]->para()->text, "a2");
  EXPECT_EQ(r.cells[1].blocks[0]->para()->text, "c");
  EXPECT_EQ(r.props.height, 20);
  EXPECT_EQ(r.props.heightRule, wm::HeightRule::Exact);
}

TEST(MsdocTableAssembly, NestedTablesAndUnfinishedRows) {
  std::vector<StoryParagraph> nested;
  nested.push_back(para("outer", cell(true, 1)));
  nested.push_back(para("inner", cell(true, 2)));
  nested.push_back(para("", row({0, 10})));
  const auto flat = assemble_tables(std::move(nested));
  ASSERT_EQ(flat.size(), 2u) << "a table holding a nested one is laid out flat";
  EXPECT_EQ(flat[0]->para()->text, "outer");

  ParagraphTableInfo first = cell();
  first.cell_edges = {0, 30, 90};
  std::vector<StoryParagraph> open;
  open.push_back(para("x", first));
  open.push_back(para("y", cell()));
  open.push_back(para("z"));
  const auto blocks = assemble_tables(std::move(open));
  ASSERT_EQ(blocks.size(), 2u);
  const auto* t = blocks[0]->table();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rows.size(), 1u);
  ASSERT_EQ(t->rows[0].cells.size(), 2u);
  EXPECT_EQ(t->rows[0].cells[1].props.width, 60) << "widths from the grid";
}

TEST(MsdocTableAssembly, TrackedChanges) {
  ParagraphTableInfo end = row({0, 100});
  end.align = TableAlign::Center;
  end.widths = {{0, 200}};
  end.header = true;
  end.revision = 5;
  ParagraphTableInfo before = row({0, 100});
  before.align = TableAlign::Left;
  before.widths = {{0, 100}};
  end.previous = before;
  std::vector<StoryParagraph> ps;
  ps.push_back(para("a", cell()));
  ps.push_back(para("", end));
  const auto blocks = assemble_tables(std::move(ps));
  ASSERT_EQ(blocks.size(), 1u);
  const auto* t = blocks[0]->table();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->props.align, wm::Align::Center);
  ASSERT_TRUE(t->props.fmtChange);
  EXPECT_EQ(t->props.fmtChange->rev, 5u);
  EXPECT_EQ(t->props.fmtChange->old.align, wm::Align::Left);
  const auto& r = t->rows[0];
  ASSERT_TRUE(r.props.fmtChange);
  EXPECT_FALSE(r.props.fmtChange->old.header);
  ASSERT_TRUE(r.cells[0].props.fmtChange);
  EXPECT_EQ(r.cells[0].props.fmtChange->old.width, 100);
  EXPECT_EQ(r.cells[0].props.width, 200);
}
