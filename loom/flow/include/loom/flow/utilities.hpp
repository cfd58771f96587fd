#pragma once
// Small pure operations that both directions of the flow conversion share.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::flow {

inline constexpr uint32_t kMaxGridSpan = 63;
inline constexpr float kTabStopLimit = 1584;

std::vector<wm::TabStop> flow_import_kept_tab_stops(const std::vector<wm::TabStop>& stops, std::size_t limit);
uint32_t wordmodel_cell_grid_column(const wm::Row& row, std::size_t cell);
std::vector<std::pair<std::size_t, uint32_t>> wordmodel_first_row_continue_cells(const std::vector<wm::Row>& rows,
                                                                                 std::size_t start, std::size_t end);
std::vector<std::pair<std::size_t, const FlowRow*>> flow_nonempty_rows(const std::vector<FlowRow>& rows,
                                                                       std::size_t first, std::size_t limit);
template <class V> std::vector<uint32_t> flow_used_ids_from(const std::map<uint32_t, V>& map, uint32_t bound) {
  std::vector<uint32_t> out;
  for (auto it = map.lower_bound(bound); it != map.end(); ++it) out.push_back(it->first);
  return out;
}
std::vector<std::string> flow_level_placeholders(uint8_t lo, uint8_t hi);
std::vector<const wm::Paragraph*> flow_block_paragraphs(const std::vector<wm::BlockRef>& blocks);

// ---- tables read from row-spanning formats (HTML)
void flow_table_fill_row_spans(FlowTable& table);
void flow_table_column_widths(FlowTable& table);

}  // namespace loom::flow
