#pragma once
// Which tracked-change marks a run or paragraph mark is written with. The shared model has no
// move kinds: an insertion or deletion belongs to a moved passage when its revision carries a
// move name, and then it is written as `w:moveTo` or `w:moveFrom` inside move range markers.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::docx {

// A revision reference and the element it is written as when it is no move: "w:ins" or "w:del".
struct MarkCandidate {
  std::optional<uint32_t> ref;
  std::string_view element;
};
struct MarkElement {
  uint32_t rev = 0;
  std::string_view element;
  friend bool operator==(const MarkElement&, const MarkElement&) = default;
};
// The side of a move a reference stands for: the deletion (moved from) or the insertion (moved to).
enum class MoveSide : uint8_t { From = 0, To = 1 };
struct MoveRef {
  uint32_t rev = 0;
  MoveSide side = MoveSide::From;
  friend bool operator==(const MoveRef&, const MoveRef&) = default;
};

// The marks to write, in candidate order: valid references to insertions and deletions (format
// changes are written elsewhere), renamed `w:moveTo`/`w:moveFrom` when the revision is a move.
std::vector<MarkElement> revision_mark_elements(std::span<const wordmodel::Revision> revisions,
                                                std::span<const MarkCandidate> candidates);
// The valid references whose revisions carry a move name, whatever their kind, in input order.
std::vector<MoveRef> move_revision_refs(std::span<const wordmodel::Revision> revisions,
                                        std::span<const std::pair<std::optional<uint32_t>, MoveSide>> refs);

}  // namespace loom::docx
