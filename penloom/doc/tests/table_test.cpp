// New tables within limits, and cells found by grid column.

#include <gtest/gtest.h>

#include <limits>

#include "penloom/doc/block.hpp"

namespace penloom::doc {
namespace {

TEST(DocTable, NewGridLimits) {
  struct Case {
    uint32_t rows, cols;
    float width;
    std::size_t want_rows, want_cols;
    float want_w;
  };
  Case cases[] = {{0, 0, 100, 1, 1, 100},  {0, 0, 3, 1, 1, 6},          {1, 100, 468, 1, 63, 468.f / 63},
                  {1, 4, 12, 1, 4, 6},     {40000, 1, 100, 32767, 1, 100}, {2, 2, std::numeric_limits<float>::quiet_NaN(), 2, 2, 6}};
  for (const Case& c : cases) {
    Table t = Table::new_grid(c.rows, c.cols, c.width);
    EXPECT_EQ(t.rows.size(), c.want_rows);
    ASSERT_EQ(t.grid.size(), c.want_cols);
    EXPECT_FLOAT_EQ(t.grid[0], c.want_w);
    EXPECT_EQ(t.rows[0].cells.size(), c.want_cols);
    EXPECT_EQ(t.rows[0].cells[0].props.width, c.want_w);
    EXPECT_EQ(t.rows[0].cells[0].blocks.size(), 1u);
  }
  Table t = Table::new_grid(1, 1, 100);
  EXPECT_EQ(t.props.style, "TableGrid");
  EXPECT_TRUE(t.props.look.headerRow && t.props.look.bandedRows && t.props.look.firstColumn);
  EXPECT_FALSE(t.props.look.totalRow || t.props.look.lastColumn || t.props.look.bandedColumns);
}

Table rows_of(std::vector<std::vector<std::pair<uint32_t, VMerge>>> rows, uint32_t grid_before = 0) {
  Table t;
  for (auto& r : rows) {
    Row row;
    row.props.gridBefore = grid_before;
    for (auto [span, vm] : r) {
      Cell c = Cell::create();
      c.props.span = span;
      c.props.vmerge = vm;
      row.cells.push_back(c);
    }
    t.rows.push_back(row);
  }
  return t;
}

TEST(DocTable, ColumnsAndSpans) {
  const auto N = VMerge::none;
  Table t = rows_of({{{0, N}, {100, N}}}, 2);
  EXPECT_EQ(t.column_of_cell(0, 0), 2u);
  EXPECT_EQ(t.column_of_cell(0, 1), 3u);   // span 0 counts as 1
  EXPECT_EQ(t.column_of_cell(0, 5), 66u);  // past the end: after the last cell (span 100 counts 63)
  EXPECT_EQ(t.column_of_cell(9, 0), 0u);
  EXPECT_FALSE(t.cell_at_column(0, 0));
  EXPECT_FALSE(t.cell_at_column(0, 1));
  EXPECT_EQ(t.cell_at_column(0, 2), 0u);
  EXPECT_EQ(t.cell_at_column(0, 65), 1u);
  EXPECT_FALSE(t.cell_at_column(0, 66));
  EXPECT_EQ(t.column_count(), 66u);  // rows wider than the (empty) grid
  Table empty;
  empty.grid = {10, 10, 10};
  EXPECT_EQ(empty.column_count(), 3u);
}

TEST(DocTable, VerticalMerges) {
  const auto N = VMerge::none, R = VMerge::restart, C = VMerge::continue_;
  Table t = rows_of({{{1, R}, {1, N}}, {{1, C}, {1, N}}, {{1, C}, {1, C}}, {{1, N}, {1, N}}});
  EXPECT_EQ(t.vmerge_extent(0, 0), (std::pair<std::size_t, std::size_t>{0, 3}));
  EXPECT_EQ(t.vmerge_extent(1, 0), (std::pair<std::size_t, std::size_t>{0, 3}));
  EXPECT_EQ(t.vmerge_extent(0, 1), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(t.vmerge_extent(2, 1), (std::pair<std::size_t, std::size_t>{2, 1}));  // under a none: its own top
  EXPECT_FALSE(t.vmerge_extent(9, 0));
  EXPECT_FALSE(t.vmerge_extent(0, 9));
}

Table chain(int tables) {
  Table t = Table::new_grid(1, 1, 10);
  for (int i = 1; i < tables; ++i) {
    Table outer = Table::new_grid(1, 1, 10);
    outer.rows[0].cells[0].blocks.push_back(share(std::move(t)));
    t = std::move(outer);
  }
  return t;
}

TEST(DocTable, DepthAndTooDeep) {
  EXPECT_EQ(chain(18).depth(), 18u);
  Block b{chain(16)};  // tables at nesting levels 0 to 15
  EXPECT_FALSE(b.holds_too_deep(0));
  EXPECT_TRUE(b.holds_too_deep(1));
  EXPECT_FALSE(Block{Paragraph{}}.holds_too_deep(20));
}

}  // namespace
}  // namespace penloom::doc
