// Small pure operations of the flow conversions: kept tab stops, grid columns, row spans.
#include "loom/flow/utilities.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace loom::flow {

std::vector<wm::TabStop> flow_import_kept_tab_stops(const std::vector<wm::TabStop>& stops, std::size_t limit) {
  std::vector<wm::TabStop> out;
  for (const auto& s : stops) {
    if (out.size() >= limit) break;
    if (!std::isfinite(s.pos)) continue;
    wm::TabStop t = s;
    t.pos = std::clamp(s.pos, -kTabStopLimit, kTabStopLimit);
    out.push_back(t);
  }
  return out;
}

uint32_t wordmodel_cell_grid_column(const wm::Row& row, std::size_t cell) {
  uint32_t col = std::min(row.props.gridBefore, kMaxGridSpan);
  for (std::size_t k = 0; k < cell && k < row.cells.size(); ++k) {
    uint32_t span = row.cells[k].props.span;
    col += span == 0 ? 1 : std::min(span, kMaxGridSpan);
  }
  return col;
}

std::vector<std::pair<std::size_t, uint32_t>> wordmodel_first_row_continue_cells(const std::vector<wm::Row>& rows,
                                                                                 std::size_t start, std::size_t end) {
  std::vector<std::pair<std::size_t, uint32_t>> out;
  if (rows.empty() || end <= start) return out;
  const wm::Row& first = rows.front();
  for (std::size_t i = start; i < end && i < first.cells.size(); ++i)
    if (first.cells[i].props.vmerge == wm::VMerge::Continue) out.emplace_back(i, wordmodel_cell_grid_column(first, i));
  return out;
}

std::vector<std::pair<std::size_t, const FlowRow*>> flow_nonempty_rows(const std::vector<FlowRow>& rows,
                                                                       std::size_t first, std::size_t limit) {
  std::vector<std::pair<std::size_t, const FlowRow*>> out;
  for (std::size_t i = 0; i < rows.size() && out.size() < limit; ++i)
    if (!rows[i].cells.empty()) out.emplace_back(first + i, &rows[i]);
  return out;
}

std::vector<std::string> flow_level_placeholders(uint8_t lo, uint8_t hi) {
  std::vector<std::string> out;
  for (unsigned n = lo; n <= hi && hi >= lo; ++n) out.push_back("%" + std::to_string(n));
  return out;
}

std::vector<const wm::Paragraph*> flow_block_paragraphs(const std::vector<wm::BlockRef>& blocks) {
  std::vector<const wm::Paragraph*> out;
  for (const auto& b : blocks)
    if (const auto* p = b->para()) out.push_back(p);
  return out;
}

namespace {
uint32_t eff_col(uint32_t s) { return s == 0 ? 1 : std::min(s, kMaxGridSpan); }
uint32_t eff_row(uint32_t s) { return s == 0 ? 1 : std::min<uint32_t>(s, 1000); }
constexpr uint32_t kFillBudget = 0x20000;
}  // namespace

void flow_table_fill_row_spans(FlowTable& table) {
  uint32_t counter = 0;
  auto& rows = table.rows;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    uint64_t g = 0;
    for (std::size_t ci = 0; ci < rows[r].cells.size(); ++ci) {
      const FlowCell spanning = [&] {
        FlowCell c;
        c.col_span = rows[r].cells[ci].col_span;
        c.row_span = rows[r].cells[ci].row_span;
        c.trust_continuations = rows[r].cells[ci].trust_continuations;
        return c;
      }();
      const uint32_t s = eff_row(spanning.row_span);
      for (uint32_t k = 1; k < s; ++k) {
        if (++counter > kFillBudget) return;
        if (r + k >= rows.size()) break;
        auto& below = rows[r + k].cells;
        std::size_t j = 0;
        uint64_t sum = 0;
        while (j < below.size() && sum < g) sum += eff_col(below[j++].col_span);
        if (j < below.size() && sum == g && below[j].merged_from_above &&
            (spanning.trust_continuations || below[j].span_filler))
          continue;
        if (below.size() >= 64) continue;
        FlowCell filler;
        filler.col_span = eff_col(spanning.col_span);
        filler.row_span = 1;
        filler.merged_from_above = true;
        filler.span_filler = true;
        below.insert(below.begin() + static_cast<std::ptrdiff_t>(j), std::move(filler));
      }
      g += eff_col(rows[r].cells[ci].col_span);
    }
  }
}

void flow_table_column_widths(FlowTable& table) {
  uint64_t n = 0;
  for (const auto& row : table.rows) {
    uint64_t sum = 0;
    for (const auto& c : row.cells) sum += eff_col(c.col_span);
    n = std::max(n, sum);
  }
  std::vector<std::optional<float>> slots(static_cast<std::size_t>(n));
  for (const auto& row : table.rows) {
    uint64_t g = 0;
    for (const auto& c : row.cells) {
      if (g < n && c.width && !slots[g]) slots[g] = *c.width;
      g += eff_col(c.col_span);
    }
  }
  table.column_widths.clear();
  if (n == 0 || std::any_of(slots.begin(), slots.end(), [](const auto& s) { return !s; })) return;
  for (const auto& s : slots) table.column_widths.push_back(*s);
}

}  // namespace loom::flow
