#include "loom/docx/revision_marks.hpp"

namespace loom::docx {

std::vector<MarkElement> revision_mark_elements(std::span<const wordmodel::Revision> revisions,
                                                std::span<const MarkCandidate> candidates) {
  std::vector<MarkElement> out;
  for (const auto& c : candidates) {
    if (!c.ref || *c.ref >= revisions.size()) continue;
    const wordmodel::Revision& r = revisions[*c.ref];
    if (r.kind == "format") continue;
    std::string_view element = c.element;
    if (!r.move_name.empty()) {
      if (element == "w:ins") element = "w:moveTo";
      else if (element == "w:del") element = "w:moveFrom";
    }
    out.push_back({*c.ref, element});
  }
  return out;
}

std::vector<MoveRef> move_revision_refs(std::span<const wordmodel::Revision> revisions,
                                        std::span<const std::pair<std::optional<uint32_t>, MoveSide>> refs) {
  std::vector<MoveRef> out;
  for (const auto& [ref, side] : refs) {
    if (!ref || *ref >= revisions.size() || revisions[*ref].move_name.empty()) continue;
    out.push_back({*ref, side});
  }
  return out;
}

}  // namespace loom::docx
