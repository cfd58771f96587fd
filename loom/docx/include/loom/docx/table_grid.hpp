#pragma once
// Column grids for tables read without usable `w:tblGrid` columns.

#include <compare>
#include <cstdint>
#include <vector>

#include "loom/wordmodel/table.hpp"

namespace loom::docx {

inline constexpr uint32_t kTableGridMaxColumns = 63;
inline constexpr float kTableGridDefaultColumn = 72;  // points
inline constexpr float kTableGridMinColumn = 1.3f;    // points

// The width request of a cell spanning several grid columns.
struct SpanningCellWidth {
  uint64_t start = 0;
  uint64_t span = 0;
  float width = 0;
  friend bool operator==(const SpanningCellWidth&, const SpanningCellWidth&) = default;
};
// By the column after the last spanned one, then the first column, then the width under IEEE 754
// totalOrder: requests that end earlier are applied first, and of those ending together the wider.
std::strong_ordering spanning_cell_order(const SpanningCellWidth& a, const SpanningCellWidth& b) noexcept;

// The largest gridBefore + spans + gridAfter of the rows (each term at most 63), within 1..63.
uint32_t table_grid_column_count(const wordmodel::Table& table);
// A grid from the rows' absolute cell widths: single-span cells set their column (the largest
// wins), spanning cells spread what their columns lack over them; columns no cell sizes get 72 pt.
std::vector<float> table_grid_from_cells(const wordmodel::Table& table);

}  // namespace loom::docx
