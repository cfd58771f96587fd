// Structural table edits. A table is shown row by row as "text:span:merge" cells, merge being
// "" (none), "R" (restart) or "C" (continue).

#include <gtest/gtest.h>

#include "test_util.hpp"

namespace penloom::doc {
namespace {

std::string show(const Table& t) {
  std::string out;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    if (r) out += " / ";
    for (std::size_t c = 0; c < t.rows[r].cells.size(); ++c) {
      const Cell& cell = t.rows[r].cells[c];
      if (c) out += ' ';
      out += test::show(cell.blocks) + ":" + std::to_string(cell.props.span);
      out += cell.props.vmerge == VMerge::restart ? ":R" : cell.props.vmerge == VMerge::continue_ ? ":C" : "";
    }
  }
  return out;
}

Table spans(std::vector<std::vector<uint32_t>> rows) {
  uint32_t cols = 0;
  for (uint32_t s : rows[0]) cols += s;
  Table t = Table::new_grid(static_cast<uint32_t>(rows.size()), cols, 25.0f * static_cast<float>(cols));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    t.rows[r].cells.clear();
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      Cell cell = Cell::create();
      cell.props.span = rows[r][c];
      cell.blocks[0] = share(test::para("r" + std::to_string(r) + "c" + std::to_string(c)));
      t.rows[r].cells.push_back(std::move(cell));
    }
  }
  return t;
}

Table merged_column(std::size_t n) {
  Table t = test::grid(static_cast<uint32_t>(n), 2);
  for (std::size_t r = 0; r < n; ++r) t.rows[r].cells[0].props.vmerge = r == 0 ? VMerge::restart : VMerge::continue_;
  return t;
}

TEST(DocTableEdit, Rows) {
  Table t = merged_column(2);
  t.rows[0].props.header = true;
  CharProps b = test::bold();
  t.rows[0].cells[1].blocks[0] = share(Paragraph::from_text("x", b));
  t.insert_row(1, 0);
  EXPECT_EQ(show(t), "r0c0:1:R x:1 / :1 :1 / r1c0:1:C r1c1:1");
  EXPECT_FALSE(t.rows[1].props.header);
  EXPECT_EQ(t.rows[1].cells[1].blocks[0]->para()->mark, b);
  t.insert_row(99, 2);  // past the end appends; a continue cell stays continue
  EXPECT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[3].cells[0].props.vmerge, VMerge::continue_);

  Table big = test::grid(1, 1);
  big.insert_row(0, 5);
  EXPECT_EQ(big.rows.size(), 2u);
  big.rows.resize(kMaxNewRows, big.rows[0]);
  big.insert_row(0, 0);
  EXPECT_EQ(big.rows.size(), kMaxNewRows);

  Table three = merged_column(3);
  three.delete_row(0);
  EXPECT_EQ(show(three), "r1c0:1:R r1c1:1 / r2c0:1:C r2c1:1");
  Table two = merged_column(2);
  two.delete_row(0);
  EXPECT_EQ(show(two), "r1c0:1 r1c1:1");
  two.delete_row(7);
  EXPECT_EQ(two.rows.size(), 1u);
}

TEST(DocTableEdit, Columns) {
  struct Case {
    std::size_t at;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{{2, "r0c0:1 r0c1:4"}, {1, "r0c0:1 :1 r0c1:3"}, {0, ":1 r0c0:1 r0c1:3"}, {9, "r0c0:1 r0c1:3 :1"}}) {
    Table t = spans({{1, 3}});
    t.insert_column(c.at);
    EXPECT_EQ(show(t), c.want) << c.at;
    EXPECT_EQ(t.grid.size(), 5u);
  }
  Table full = test::grid(1, 63);
  full.insert_column(0);
  EXPECT_EQ(full.grid.size(), 63u);
  Table empty;
  empty.insert_column(0);
  EXPECT_EQ(empty.grid, std::vector<float>{72});

  Table one = test::grid(2, 1);
  one.delete_column(0);
  EXPECT_EQ(one.rows.size(), 2u);
  Table t = spans({{2, 1}, {1, 1, 1}});
  t.delete_column(0);
  EXPECT_EQ(show(t), "r0c0:1 r0c1:1 / r1c1:1 r1c2:1");
  Table gone = spans({{1, 1}, {2}});
  gone.rows[1].cells[0].props.span = 1;  // this row covers only column 0
  gone.delete_column(0);
  EXPECT_EQ(show(gone), "r0c1:1");
}

TEST(DocTableEdit, Merges) {
  Table t = test::grid(1, 2);
  t.rows[0].cells[0].blocks[0] = share(Paragraph{});
  t.rows[0].cells[1].blocks[0] = share(test::para("abc"));
  t.merge_cells_in_row(0, 0, 1);
  EXPECT_EQ(show(t), "abc:2");

  Table v = test::grid(2, 1);
  v.rows[1].cells[0].blocks.push_back(share(Paragraph{}));
  v.merge_cells(0, 1, 0, 0);
  EXPECT_EQ(show(v), "r0c0|r1c0:1:R / :1:C");

  Table rect = test::grid(3, 3);
  Table before = rect;
  rect.merge_cells(0, 1, 0, 1);
  EXPECT_EQ(show(rect), "r0c0|r0c1|r1c0|r1c1:2:R r0c2:1 / :2:C r1c2:1 / r2c0:1 r2c1:1 r2c2:1");
  // The cells of the rows left alone still share their blocks with the copy taken before.
  EXPECT_TRUE(before.rows[2].cells[0].blocks.same_storage(rect.rows[2].cells[0].blocks));
}

TEST(DocTableEdit, SplitCells) {
  Table four = merged_column(4);
  Table before = four;
  EXPECT_FALSE(four.split_cell(1, 0, 1, 3));
  EXPECT_EQ(show(four), show(before));
  ASSERT_TRUE(four.split_cell(1, 0, 1, 2));
  EXPECT_EQ(show(four), "r0c0:1:R r0c1:1 / r1c0:1:C r1c1:1 / r2c0:1:R r2c1:1 / r3c0:1:C r3c1:1");
  Table single = merged_column(4);
  ASSERT_TRUE(single.split_cell(0, 0, 1, 4));
  for (const Row& r : single.rows) EXPECT_EQ(r.cells[0].props.vmerge, VMerge::none);

  // Rows: the other cells of the row stretch over the new rows.
  Table rows = test::grid(1, 2);
  ASSERT_TRUE(rows.split_cell(0, 0, 1, 3));
  EXPECT_EQ(show(rows), "r0c0:1 r0c1:1:R / :1 :1:C / :1 :1:C");

  // Columns: a 100-point column in four; the other row's cell widens to cover them.
  Table cols = test::grid(2, 1);
  cols.grid = {100};
  ASSERT_TRUE(cols.split_cell(0, 0, 4, 1));
  EXPECT_EQ(cols.grid, (std::vector<float>{25, 25, 25, 25}));
  EXPECT_EQ(show(cols), "r0c0:1 :1 :1 :1 / r1c0:4");
  EXPECT_EQ(cols.split_cell_columns(1, 0, 4), (std::vector<uint32_t>{1, 1, 1, 1}));
  EXPECT_EQ(cols.grid.size(), 4u);  // the boundaries already there are reused

  Table wide = test::grid(1, 63);
  EXPECT_EQ(wide.split_cell_columns(0, 5, 2), (std::vector<uint32_t>{1}));
  EXPECT_EQ(wide.grid.size(), 63u);
}

TEST(DocTableEdit, SplitTableAndCopyRect) {
  Table t = merged_column(3);
  ContentControl wrap;
  wrap.id = 7;
  t.rows[0].controls.open.push_back(wrap);
  t.rows[2].controls.close = 1;
  t.controls.close = 2;
  Table tail = t.split_off_rows(1);
  EXPECT_EQ(show(t), "r0c0:1 r0c1:1");
  EXPECT_EQ(show(tail), "r1c0:1:R r1c1:1 / r2c0:1:C r2c1:1");
  EXPECT_EQ(t.rows[0].controls.close, 1u);
  ASSERT_EQ(tail.rows[0].controls.open.size(), 1u);
  EXPECT_FALSE(tail.rows[0].controls.open[0].id);
  EXPECT_EQ(tail.controls.close, 2u);
  EXPECT_EQ(t.controls.close, 0u);
  Table all = test::grid(2, 1);
  EXPECT_EQ(all.split_off_rows(0).rows.size(), 2u);
  EXPECT_TRUE(all.rows.empty());
  EXPECT_TRUE(test::grid(2, 1).split_off_rows(9).rows.empty());

  Table src = spans({{1, 2}, {1, 1, 1}});
  src.props.width = 75;
  src.props.widthPct = 50;
  Table part = src.copy_rect(0, 1, 1, 1);  // cuts through a two-column cell
  EXPECT_EQ(show(part), "r0c1:2 / r1c1:1 r1c2:1");
  EXPECT_EQ(part.grid.size(), 2u);
  EXPECT_EQ(part.props.width, 50);
  EXPECT_FALSE(part.props.widthPct);
  EXPECT_TRUE(part.rows[0].cells[0].blocks.same_storage(src.rows[0].cells[1].blocks));
  Table whole = src.copy_rect(0, 1, 0, 2);
  EXPECT_EQ(whole.props.width, 75);
  EXPECT_EQ(whole.props.widthPct, 50);
}

}  // namespace
}  // namespace penloom::doc
