// Grid column widths, percentages, automatic widths and cell border choice.

#include <gtest/gtest.h>

#include <cmath>

#include "penloom/layout/table_grid.hpp"

namespace penloom::layout {
namespace {

doc::Table cells_table(std::vector<std::vector<std::optional<float>>> widths, std::vector<float> grid) {
  doc::Table t;
  t.grid = std::move(grid);
  for (auto& row : widths) {
    doc::Row r;
    for (auto w : row) {
      doc::Cell c;
      c.props.width = w;
      r.cells.push_back(std::move(c));
    }
    t.rows.push_back(std::move(r));
  }
  return t;
}

void expect_widths(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01) << what << " column " << i;
}

TEST(LayoutTableGrid, ColumnCountFromRowsAndGrid) {
  doc::Table t;
  t.grid = {10, 10};
  auto row = [](uint32_t before, std::vector<uint32_t> spans, uint32_t after) {
    doc::Row r;
    r.props.gridBefore = before;
    r.props.gridAfter = after;
    for (uint32_t s : spans) {
      doc::Cell c;
      c.props.span = s;
      r.cells.push_back(std::move(c));
    }
    return r;
  };
  t.rows = {row(1, {1, 1}, 0), row(0, {2, 0, 1}, 1), row(0, {1}, 3)};
  EXPECT_EQ(table_grid_count(t), 5u);
  t.rows.push_back(row(0, {100}, 0));  // a span counts at most 63 columns
  EXPECT_EQ(table_grid_count(t), 63u);
  t.rows.push_back(row(200, {1}, 200));  // empty columns before and after count 63 each
  EXPECT_EQ(table_grid_count(t), 127u);
  EXPECT_EQ(table_grid_count(doc::Table{}), 1u);
}

TEST(LayoutTableGrid, GridWidths) {
  struct Case {
    std::string what;
    doc::Table table;
    float available;
    std::vector<float> want;
  };
  std::vector<Case> cases;
  cases.push_back({"grid values taken, zero and NaN replaced", cells_table({{std::nullopt, std::nullopt, std::nullopt}}, {100, 0, NAN}), 500, {100, 4, 72}});
  cases.push_back({"grid shorter than the rows: equal shares", cells_table({{std::nullopt, std::nullopt}}, {100}), 300, {150, 150}});
  cases.push_back({"equal shares of nothing", cells_table({{std::nullopt, std::nullopt}}, {}), 0, {0, 0}});
  {
    doc::Table t = cells_table({{100.f, 200.f}, {100.f, 200.f}}, {100, 100});
    t.props.width = 300;
    cases.push_back({"column boundaries from the cells' widths", t, 500, {100, 200}});
    t.grid = {150, 150};
    cases.push_back({"first row's widths repeated by every row", t, 500, {100, 200}});
    t.rows[1].cells[1].props.width = 150;
    cases.push_back({"rows that disagree keep the grid", t, 500, {150, 150}});
  }
  {
    doc::Table t = cells_table({{std::nullopt, std::nullopt}}, {100, 100});
    t.rows[0].cells[0].props.widthPct = 30;
    t.rows[0].cells[1].props.widthPct = 30;
    cases.push_back({"percentages fill the available width", t, 600, {300, 300}});
    t.grid = {299.9f, 299.9f};
    cases.push_back({"percentages close to the grid keep it", t, 600, {299.9f, 299.9f}});
    t.grid = {100, 100};
    t.rows[0].cells[0].props.widthPct = 80;
    t.rows[0].cells[1].props.widthPct = 80;
    t.props.width = 100;  // the reference is the grid's sum (200)
    t.grid = {50, 50};
    cases.push_back({"percentages past 100 share the reference", t, 600, {80, 20}});
  }
  {
    doc::Table t = cells_table({{std::nullopt, std::nullopt}}, {100, 100});
    t.rows[0].cells[1].props.span = 2;
    t.rows[0].cells[1].props.widthPct = 50;
    t.grid = {100, 100, 100};
    cases.push_back({"a spanning percentage past the last column", t, 600, {100, 100, 100}});
  }
  for (const Case& c : cases) expect_widths(layout_table_grid_widths(c.table, c.available), c.want, c.what);
}

TEST(LayoutTableGrid, PercentWidthsHoldTheMinimum) {
  const std::vector<float> p{80, 80};
  expect_widths(layout_percent_widths(p, 100, 0), {80, 20}, "no minimum");
  expect_widths(layout_percent_widths(p, 100, 30), {56, 30}, "second column held at 30");
  const std::vector<float> many(50, 10);
  const auto w = layout_percent_widths(many, 100, 5);
  float sum = 0;
  for (float v : w) {
    EXPECT_GE(v, 5.f);
    sum += v;
  }
  EXPECT_LE(sum, 100 + 50 * 5.f);
}

TEST(LayoutTableGrid, AutofitWidths) {
  const std::vector<ColumnContent> cols{{50, 200}, {50, 100}};
  expect_widths(layout_autofit_widths(cols, 200), {125, 75}, "between least and natural");
  expect_widths(layout_autofit_widths(cols, 400), {200, 100}, "natural widths fit");
  expect_widths(layout_autofit_widths(cols, 90), {50, 50}, "least widths when nothing fits");
  const std::vector<ColumnContent> wide{{1000, 3000}, {1000, 3000}};
  expect_widths(layout_autofit_widths(wide, 1e9f), {1000, 1000}, "available width above 1584 counts as 1584");
  const std::vector<ColumnContent> odd{{NAN, 50}, {30, 10}};
  expect_widths(layout_autofit_widths(odd, NAN), {0, 30}, "NaN as 0, natural raised to least");
}

TEST(LayoutTableGrid, CellBordersWeighCellRowAndTable) {
  const doc::Border single{doc::BorderStyle::single, 0.5f, std::nullopt, 0};
  const doc::Border thick{doc::BorderStyle::thick, 3, std::nullopt, 0};
  const doc::Border dotted{doc::BorderStyle::dotted, 1, std::nullopt, 0};
  doc::Table t = cells_table({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {10, 10, 10});
  doc::Borders tb;
  tb.between = single;
  tb.inside_v = dotted;
  tb.left = thick;
  tb.bottom = thick;
  t.props.borders = tb;
  auto b = layout_cell_borders(t, 0, 1);
  EXPECT_FALSE(b[0]) << "row 0 takes the table's top, which is absent";
  EXPECT_EQ(b[2], single) << "inside rows take the between border below";
  EXPECT_EQ(b[1], dotted);
  EXPECT_EQ(b[3], dotted) << "interior edges take inside_v";
  b = layout_cell_borders(t, 1, 0);
  EXPECT_EQ(b[0], single);
  EXPECT_EQ(b[1], thick) << "the first cell's left edge is the table's left";
  EXPECT_FALSE(b[3] != dotted);
  b = layout_cell_borders(t, 2, 2);
  EXPECT_EQ(b[2], thick) << "the last row takes the table's bottom";
  EXPECT_FALSE(b[3]) << "the last cell's right edge is the table's right, absent";

  // Row exceptions come before the table, the cell's own before both.
  doc::TableProps ex;
  ex.borders = doc::Borders{};
  ex.borders->inside_v = thick;
  t.rows[1].props.exceptions = ex;
  t.rows[1].cells[1].props.borders = doc::Borders{};
  t.rows[1].cells[1].props.borders->right = single;
  b = layout_cell_borders(t, 1, 1);
  EXPECT_EQ(b[1], thick);
  EXPECT_EQ(b[3], single);
  // A cell index past the row's cells still gets the row's and the table's borders.
  b = layout_cell_borders(t, 1, 7);
  EXPECT_EQ(b[0], single);
  EXPECT_FALSE(layout_cell_borders(t, 9, 0)[0]);
  EXPECT_TRUE(border_drawn(single));
  EXPECT_FALSE(border_drawn(doc::Border{doc::BorderStyle::none, 1, std::nullopt, 0}));
  EXPECT_FALSE(border_drawn(doc::Border{doc::BorderStyle::single, 0, std::nullopt, 0}));
}

}  // namespace
}  // namespace penloom::layout
