#pragma once
// List labels: level texts ("%1.%2)") to the flow model's marker fields and back, the visible
// marker of a list paragraph for plain-character writers, and the nine levels of a list
// definition built from a flow list.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::flow {

inline constexpr std::size_t kListAffixLimit = 8;

// At most 8 bytes of `text` without control characters and "%"; the first character that does
// not fit ends it.
std::string flow_list_affix(std::string_view text);
FlowListMarker flow_list_item_from_level_text(uint8_t format, std::string_view text);
// Also serves as the marker parse of a level's number format and level text.
inline FlowListMarker flow_list_marker_parse(uint8_t format, std::string_view text) {
  return flow_list_item_from_level_text(format, text);
}
std::string flow_list_level_text(const FlowListMarker& marker, uint8_t level);

// Counters of one writer across the list paragraphs of a document (or of one table cell).
struct FlowListCounters {
  std::array<uint32_t, 9> counts{};
  std::array<uint8_t, 9> ordered{};
};
// Call once per list paragraph, in document order.
std::string flow_list_marker_text(FlowListCounters& counters, const FlowListInfo& list);

// The nine levels of a new list definition. `kinds`: 1 numbered, 0 bullet, 2 not stated.
std::vector<wm::Level> flow_list_levels(const std::array<uint8_t, 9>& kinds, uint8_t default_kind,
                                        const std::vector<wm::Level>& numbered, const std::vector<wm::Level>& bullets,
                                        const std::array<std::optional<uint32_t>, 9>& starts,
                                        const std::array<const FlowListInfo*, 9>& items);
// The ready-made numbered (decimal, letters, roman) and bullet levels.
std::vector<wm::Level> flow_numbered_levels();
std::vector<wm::Level> flow_bullet_levels(char32_t first_bullet = 0);

}  // namespace loom::flow
