#pragma once
// Sections of a Word 97-2003 document (PlcfSed and each section's SEPX decoded into the shared
// model's SectionProps, with tracked changes of section properties) and the CP ranges of the
// header, footer and separator stories (PlcfHdd). Never fails: a missing or damaged table gives
// an empty list. At most 1024 sections.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "loom/msdoc/revisions.hpp"
#include "loom/wordmodel/section.hpp"

namespace loom::msdoc {

inline constexpr std::size_t kMaxSections = 1024;
inline constexpr std::size_t kMaxHeaderStoryCps = 6151;

struct SectionEntry {
  wordmodel::SectionProps props;
  uint32_t end_cp = 0;
};

struct StoryRange {
  uint32_t start = 0;
  uint32_t end = 0;
  bool operator==(const StoryRange&) const = default;
};

std::vector<SectionEntry> read_sections(std::span<const uint8_t> word_document, std::span<const uint8_t> table,
                                        std::span<const uint32_t> fc_lcb, RevisionTable& revisions);
std::vector<StoryRange> read_header_story_ranges(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb);

}  // namespace loom::msdoc
