// New content controls and the edits their locks refuse.

#include "penloom/doc/control_locks.hpp"

#include <algorithm>

namespace penloom::doc {

ContentControl ContentControl::create(ControlKind kind) {
  ContentControl c;
  c.placeholderText = std::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, control_kind::RichText> || std::is_same_v<K, control_kind::Text> ||
                      std::is_same_v<K, control_kind::Gallery>)
          return "Type here.";
        else if constexpr (std::is_same_v<K, control_kind::ComboBox> || std::is_same_v<K, control_kind::DropDown>)
          return "Pick an option.";
        else if constexpr (std::is_same_v<K, control_kind::Date>)
          return "Pick a date.";
        else
          return {};
      },
      kind);
  c.kind = std::move(kind);
  return c;
}

Pos located_control_inner_start(const ControlSpan& c) {
  return Pos{c.start.story, c.start.path, c.start.off + kObjectMark.size()};
}

namespace {

bool story_has_locked_control(const Document& doc, const StoryRef& story) {
  const Blocks* list = doc.story_blocks(story);
  return list && (list->facts() & kHasLockedControl);
}

}  // namespace

DocResult<void> check_control_locks(const Document& doc, const Pos& a, const Pos& b) {
  const Pos lo = std::min(a, b), hi = std::max(a, b);
  // Most documents hold no locked control: the block list's cached chunk facts settle it
  // without a walk, so an edit of a long document does not pay its length.
  if (!story_has_locked_control(doc, lo.story)) return {};
  const bool insertion = lo == hi;
  for (const ControlSpan& c : doc.content_controls(lo.story)) {
    const Pos inner = located_control_inner_start(c);
    const Pos after{c.end.story, c.end.path, c.end.off + kObjectMark.size()};
    bool whole = !insertion && !(lo > c.start) && !(after > hi);
    bool reaches = insertion ? !(lo < inner) && !(c.end < lo) : lo < c.end && inner < hi;
    if (whole && c.control.locks_deletion()) return loom::fail(DocError::other(std::string(kControlUndeletable)));
    if (!whole && reaches && c.control.locks_content())
      return loom::fail(DocError::other(std::string(kControlContentLocked)));
  }
  return {};
}

}  // namespace penloom::doc
