// Column grids made up from the cells of tables that have none.
#include "loom/docx/table_grid.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace loom::docx {

namespace wm = wordmodel;

namespace {

int32_t total_order_key(float f) noexcept {
  int32_t bits = std::bit_cast<int32_t>(f);
  if (bits < 0) bits ^= 0x7FFFFFFF;
  return bits;
}

uint32_t clamp_span(uint32_t span) { return std::clamp<uint32_t>(span, 1, kTableGridMaxColumns); }

}  // namespace

std::strong_ordering spanning_cell_order(const SpanningCellWidth& a, const SpanningCellWidth& b) noexcept {
  if (const auto c = (a.start + a.span) <=> (b.start + b.span); c != 0) return c;
  if (const auto c = a.start <=> b.start; c != 0) return c;
  return total_order_key(a.width) <=> total_order_key(b.width);
}

uint32_t table_grid_column_count(const wm::Table& table) {
  uint32_t n = 1;
  for (const auto& row : table.rows) {
    uint32_t spans = 0;
    for (const auto& cell : row.cells) spans = std::min(spans + clamp_span(cell.props.span), kTableGridMaxColumns);
    const uint32_t total = std::min(row.props.gridBefore, kTableGridMaxColumns) + spans +
                           std::min(row.props.gridAfter, kTableGridMaxColumns);
    n = std::max(n, std::min(total, kTableGridMaxColumns));
  }
  return n;
}

std::vector<float> table_grid_from_cells(const wm::Table& table) {
  const uint32_t n = table_grid_column_count(table);
  std::vector<std::optional<float>> cols(n);
  std::vector<SpanningCellWidth> requests;
  for (const auto& row : table.rows) {
    uint32_t col = std::min(row.props.gridBefore, kTableGridMaxColumns);
    for (const auto& cell : row.cells) {
      if (col >= n) break;
      const uint32_t span = std::min(clamp_span(cell.props.span), n - col);
      if (const auto w = cell.props.width; w && std::isfinite(*w) && *w > 0) {
        const float width = std::max(*w, kTableGridMinColumn);
        if (span == 1)
          cols[col] = std::max(cols[col].value_or(0.0f), width);
        else
          requests.push_back({col, span, width});
      }
      col += span;
    }
  }
  std::stable_sort(requests.begin(), requests.end(),
                   [](const auto& a, const auto& b) { return spanning_cell_order(a, b) < 0; });
  for (const auto& r : requests) {
    float known = 0;
    uint32_t unknown = 0;
    for (uint64_t c = r.start; c < r.start + r.span; ++c) {
      if (cols[c]) known += *cols[c];
      else ++unknown;
    }
    if (unknown > 0) {
      const float each = std::max((r.width - known) / static_cast<float>(unknown), kTableGridMinColumn);
      for (uint64_t c = r.start; c < r.start + r.span; ++c)
        if (!cols[c]) cols[c] = each;
    } else if (known < r.width) {
      const float extra = (r.width - known) / static_cast<float>(r.span);
      for (uint64_t c = r.start; c < r.start + r.span; ++c) *cols[c] += extra;
    }
  }
  std::vector<float> grid;
  grid.reserve(n);
  for (const auto& c : cols) grid.push_back(c.value_or(kTableGridDefaultColumn));
  return grid;
}

}  // namespace loom::docx
