#pragma once
// Where a story's content controls go: around whole blocks ("w:sdt" holding paragraphs and
// tables) or inside a paragraph (holding runs). The shared model marks a control's start and end
// with inline objects and a table's control wrap; WordprocessingML nests elements, so the plan
// pairs the markers and decides each pair's level before the story is written.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "loom/wordmodel/paragraph.hpp"
#include "loom/wordmodel/table.hpp"

namespace loom::docx {

// A table's wrap closes at most this many controls.
inline constexpr uint32_t kSdtMaxTableCloses = 10000;

struct SdtPlan {
  // Per block: controls to open just before it (outermost first), block-level controls to close
  // just after it, and the byte offsets of the control objects written inside the paragraph.
  std::vector<std::vector<const wordmodel::ContentControl*>> open_before;
  std::vector<uint32_t> close_after;
  std::vector<std::vector<std::size_t>> inline_offsets;
};

SdtPlan docx_plan_sdt(const wordmodel::BlockList& blocks);
// Whether the paragraph holds only end, bookmark, comment and permission markers after the
// control end object at byte `offset`.
bool docx_sdt_tail_is_markers(const wordmodel::Paragraph& p, std::size_t offset);

}  // namespace loom::docx
