// Which control encloses a position, how many controls are editable, and the everyone group.

#include "penloom/doc/document.hpp"

namespace penloom::doc {

namespace {

bool contains(const ControlSpan& r, const Pos& p) {
  if (!(r.start.story == p.story)) return false;
  Pos inside{r.start.story, r.start.path, r.start.off + kObjectMark.size()};
  Pos at{r.start.story, p.path, p.off};
  return !(at < inside) && !(r.end < at);
}

}  // namespace

std::optional<ControlSpan> first_control_containing(std::vector<ControlSpan>& ranges, const Pos& pos,
                                                    std::size_t& rest) {
  for (std::size_t i = 0; i < ranges.size(); ++i)
    if (contains(ranges[i], pos)) {
      rest = i + 1;
      return std::move(ranges[i]);
    }
  rest = ranges.size();
  return std::nullopt;
}

ControlSpan innermost_control_containing(ControlSpan best, std::vector<ControlSpan>& ranges, std::size_t rest,
                                         const Pos& pos) {
  for (std::size_t i = rest; i < ranges.size(); ++i)
    if (contains(ranges[i], pos) && !(ranges[i].start < best.start)) best = std::move(ranges[i]);
  return best;
}

uint64_t count_editable_controls(const Document& doc, const std::vector<StoryRef>& stories, uint64_t start) {
  for (const StoryRef& s : stories)
    for (const ControlSpan& c : doc.content_controls(s))
      if (c.control.lock == ControlLock::unlocked || c.control.lock == ControlLock::sdtLocked) ++start;
  return start;
}

bool perm_group_is_everyone(std::string_view group) {
  static constexpr std::string_view kEveryone = "everyone";
  if (group.size() != kEveryone.size()) return false;
  for (std::size_t i = 0; i < group.size(); ++i) {
    char c = group[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEveryone[i]) return false;
  }
  return true;
}

}  // namespace penloom::doc
