#pragma once
// Table geometry that needs no text: the grid column count, the column widths a table's grid,
// preferred widths and percentages give, automatic widths from content widths, and the borders
// one cell draws once cell, row, and table borders have been weighed against each other.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "penloom/doc/block.hpp"

namespace penloom::layout {

// Grid columns of a table: the longest of its grid and of every row's cells with their empty
// columns before and after; at least 1.
uint32_t table_grid_count(const doc::Table& table);

// One width per grid column for an available width `width`.
std::vector<float> layout_table_grid_widths(const doc::Table& table, float width);

// Widths for percentages of `reference` that may add up past 100: a column whose share falls
// below `minimum` is held there and the others share the rest.
std::vector<float> layout_percent_widths(std::span<const float> percents, float reference, float minimum);

// (least, natural) content width of one grid column.
struct ColumnContent {
  float min = 0, max = 0;
  friend bool operator==(const ColumnContent&, const ColumnContent&) = default;
};

// Column widths from content widths for an available width: natural widths when they fit,
// least widths when not even those fit, else each column between the two in proportion.
std::vector<float> layout_autofit_widths(std::span<const ColumnContent> columns, float available);

// Whether a border takes part in drawing (present, a style, a positive width).
bool border_drawn(const std::optional<doc::Border>& border);

// The top, left, bottom and right borders of cell `cell` of row `row`: the cell's own border,
// else the row's exceptions, else the table's (outer edges) or its inside borders.
std::array<std::optional<doc::Border>, 4> layout_cell_borders(const doc::Table& table, std::size_t row,
                                                                std::size_t cell);
// The same with the table's grid column count and the cell's first grid column already known,
// the table's borders merged with its style's, and the borders the style's regions give the
// cell (after the row's exceptions, before the table's).
std::array<std::optional<doc::Border>, 4> layout_cell_borders(const doc::Table& table, std::size_t row,
                                                                std::size_t cell, uint32_t grid_count,
                                                                uint32_t start_column,
                                                                const doc::Borders& table_borders,
                                                                const doc::Borders& region);

}  // namespace penloom::layout
