#pragma once
// The table layouter: a table laid out once at an available width into row records that the
// block flow stacks and the page pass's table flow places, cuts and repeats.

#include <optional>
#include <utility>
#include <vector>

#include "pass_state.hpp"
#include "penloom/layout/table_grid.hpp"

namespace penloom::layout {

// A cell's content moved down for its vertical alignment: items [first, end) of the row by
// `offset`, computed from `content_height`; `valign` 1 center, 2 bottom.
struct CellAlignment {
  uint64_t first = 0, end = 0;
  float offset = 0, content_height = 0;
  uint8_t valign = 0;
};

struct TableCellLayout {
  std::optional<float> content_bottom;
  std::optional<CellAlignment> alignment;
  uint64_t item_first = 0, item_end = 0;  // the cell's items, its placement region last
  float content_top = 0;
};

// One laid-out row (or a piece of one), at x 0 = the left edge of grid column 0, y 0 = its top.
struct TableRowLayout {
  std::vector<PageItem> items;
  std::vector<TableCellLayout> cells;
  // Fills and top rules of merged cells running through the row, drawn when it starts a page.
  std::vector<PageItem> backgrounds;
  // Bottom rules of cells whose merge goes on below, drawn when the table is cut after the row.
  std::vector<PageItem> bottom_rules;
  std::vector<std::pair<float, float>> continuing_merges, ending_merges;  // (x, width)
  float height = 0;
  float bottom_reserve = 0;
  float border_below = 0;
};

struct TableLayout {
  std::vector<TableRowLayout> rows;
  float x = 0;      // the table's left edge from the left of the available space
  float width = 0;  // the sum of the column widths
  std::vector<float> columns;
};

// Which rows to lay out and emit: all, the first `count`, or only `row` (all laid out), with
// the merged cells starting in it held to `limit`.
struct RowSelection {
  enum class Kind : uint8_t { all, first_rows, one_row } kind = Kind::all;
  uint64_t count = 0;
  uint64_t row = 0;
  float limit = 0;
};

// Nested tables are measured for content widths at most this deep.
inline constexpr uint32_t kMaxContentWidthDepth = 8;

TableLayout layout_table(PassState& st, const doc::StoryRef& story, const doc::Table& table,
                         const doc::BlockPath& path, float width, uint32_t depth, RowSelection rows = {});

// How far a floating table's text start lies right of its grid's left edge, negated: the first
// cell's margin less the indent, or less half the leading border.
float layout_table_edge_offset(const PassState& st, const doc::Table& table);

// (least, natural) width per grid column of the table's content, or nothing when no cell has
// content wider than nothing.
std::optional<std::vector<ColumnContent>> layout_table_content_widths(PassState& st, const doc::Table& table,
                                                                      uint32_t depth,
                                                                      const std::vector<float>& grid);

// Cuts a laid-out row at `y` (row-local): the head above, the tail below moved up. Nothing when
// the cut would leave a side empty or (strict) cut through a cell that keeps nothing above it.
std::optional<std::pair<TableRowLayout, TableRowLayout>> layout_table_row_split(const TableRowLayout& row, float y,
                                                                                bool strict);

// The height the start of a body table needs on a page: its header rows and the least first
// piece of its first body row (the header rows alone with older compatibility modes). A
// paragraph kept with the table stays on the page only when this much follows it.
float table_leading_height(PassState& st, const doc::Table& table, std::size_t block, float width);

// Flows a body table into the page pass: rows placed, cut and moved on, headers repeated.
void table_flow_place(PassState& st, const doc::Table& table, std::size_t block);

}  // namespace penloom::layout
