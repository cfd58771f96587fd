#pragma once
// Lists: the list definitions (LSTF and their LVL levels) and the list instances (LFO with
// their start and level overrides) of the table stream, as shared-model numbering.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::msdoc {

inline constexpr uint32_t kMaxLists = 2000;
inline constexpr uint32_t kMaxListInstances = 2000;
inline constexpr std::size_t kMaxLevels = 9;
inline constexpr std::size_t kMaxLevelTextUnits = 64;
inline constexpr uint32_t kMaxListStart = 32767;

struct LvlRecord {
  std::vector<uint8_t> papx, chpx;
  std::u16string text;
  uint32_t start = 0;
  uint8_t nfc = 0;
  uint8_t flags = 0;  // bits 0-1 jc, bit 2 legal, bit 3 no restart
  uint8_t follow = 0;
  uint8_t placeholders[9] = {};
  uint64_t size = 0;
};

std::optional<LvlRecord> read_lvl(std::span<const uint8_t> table, uint64_t at);
wordmodel::Level convert_list_level(const LvlRecord& record, std::size_t level, std::span<const std::string> fonts);
wordmodel::Numbering read_lists(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb, std::span<const std::string> fonts);

}  // namespace loom::msdoc
