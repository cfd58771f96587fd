#pragma once
// What the engine's table commands ask of a table without laying out a page: the borders a cell
// really shows and the margins it really has, with the table's style taken into account.

#include <array>
#include <cstdint>
#include <optional>

#include "penloom/doc/document.hpp"

namespace penloom::layout {

// A table with its style resolved once for many border queries.
struct TableBorderContext {
  std::optional<doc::ResolvedTableStyle> style;
  doc::Borders borders;  // the table's edges over its style's
  const doc::Table* table = nullptr;
  uint32_t grid_count = 1;
};

TableBorderContext layout_table_border_context(const doc::Document& document, const doc::Table& table);

// The top, left, bottom and right borders cell `cell` of row `row` shows; all absent when the
// cell does not exist.
std::array<std::optional<doc::Border>, 4> layout_cell_borders_at(const TableBorderContext& context, std::size_t row,
                                                                   std::size_t cell);

// The cell's top, left, bottom and right margins: its own, else the table's, else the style's,
// else 0 and 5.4 points.
std::array<float, 4> layout_cell_margins_at(const doc::Document& document, const doc::Table& table, std::size_t row,
                                            std::size_t cell);

}  // namespace penloom::layout
