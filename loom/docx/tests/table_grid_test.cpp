#include "loom/docx/table_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "loom/docx/reader.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

std::vector<SpanningCellWidth> sorted(std::vector<SpanningCellWidth> v) {
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return spanning_cell_order(a, b) < 0; });
  return v;
}

TEST(DocxTableGrid, SpanningRequestsEndingEarlierComeFirst) {
  EXPECT_EQ(sorted({{0, 3, 10}, {1, 2, 10}, {0, 2, 10}}),
            (std::vector<SpanningCellWidth>{{0, 2, 10}, {0, 3, 10}, {1, 2, 10}}));
  EXPECT_EQ(sorted({{0, 2, 30}, {0, 2, 20}}), (std::vector<SpanningCellWidth>{{0, 2, 20}, {0, 2, 30}}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto order = sorted({{0, 2, nan}, {0, 2, 0.0f}, {0, 2, -0.0f}, {0, 2, -nan}, {0, 2, -1}});
  EXPECT_TRUE(std::signbit(order[0].width) && std::isnan(order[0].width));
  EXPECT_EQ(order[1].width, -1);
  EXPECT_TRUE(std::signbit(order[2].width));
  EXPECT_FALSE(std::signbit(order[3].width));
  EXPECT_TRUE(std::isnan(order[4].width));
}

wm::Cell cell(uint32_t span, std::optional<float> width) {
  wm::Cell c;
  c.props.span = span;
  c.props.width = width;
  return c;
}

wm::Table table(std::vector<std::vector<wm::Cell>> rows) {
  wm::Table t;
  for (auto& cells : rows) {
    wm::Row r;
    r.cells = std::move(cells);
    t.rows.push_back(std::move(r));
  }
  return t;
}

TEST(DocxTableGrid, ColumnsFromCellWidths) {
  // Single cells set their column (largest wins). Spans ending at column 3 apply widest first:
  // 300 over 80 + 60 leaves 160 for column 2, after which 60 + 160 already holds the 200.
  const auto t = table({{cell(1, 50), cell(2, 200), cell(1, std::nullopt)},
                        {cell(1, 80), cell(1, 60), cell(1, std::nullopt), cell(1, std::nullopt)},
                        {cell(3, 300)}});
  EXPECT_EQ(table_grid_column_count(t), 4u);
  EXPECT_EQ(table_grid_from_cells(t), (std::vector<float>{80, 60, 160, 72}));
  const auto wide = table({{cell(1, 10), cell(1, 10)}, {cell(2, 40)}});
  EXPECT_EQ(table_grid_from_cells(wide), (std::vector<float>{20, 20}));
  // Tiny widths are raised to 1.3 pt; before and after cells count as columns.
  auto t2 = table({{cell(1, 0.5f), cell(2, 1)}});
  t2.rows[0].props.gridBefore = 1;
  t2.rows[0].props.gridAfter = 100;
  EXPECT_EQ(table_grid_column_count(t2), 63u);
  const auto grid = table_grid_from_cells(t2);
  ASSERT_EQ(grid.size(), 63u);
  EXPECT_EQ(grid[0], 72);
  EXPECT_EQ(grid[1], 1.3f);
  EXPECT_EQ(grid[2], 1.3f);
  EXPECT_EQ(grid[3], 1.3f);
  EXPECT_EQ(grid[62], 72);
}

TEST(DocxReadTableGrid, MissingOrEmptyGridsAreMadeUp) {
  const std::string rows =
      "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"2880\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>"
      "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc></w:tr>";
  const auto read = [](std::string_view tbl) {
    auto doc = read_docx_package(testing::package_of(
        {{"word/document.xml", testing::bytes_of(testing::document_xml(std::string(tbl) + "<w:p/>"))}}));
    EXPECT_TRUE(doc);
    return doc ? doc->body[0]->table()->grid : std::vector<float>{};
  };
  EXPECT_EQ(read("<w:tbl>" + rows + "</w:tbl>"), (std::vector<float>{144, 100, 100}));
  EXPECT_EQ(read("<w:tbl><w:tblGrid/>" + rows + "</w:tbl>"), (std::vector<float>{72, 72, 72}));
  EXPECT_EQ(read("<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/></w:tblGrid>" + rows + "</w:tbl>"),
            (std::vector<float>{72}));
}

}  // namespace
}  // namespace loom::docx
