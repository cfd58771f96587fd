#include "penloom/pdf/inline_objects.hpp"

#include <algorithm>

#include <penloom/doc/document.hpp>

namespace penloom::pdf {

namespace {
bool boundary(std::string_view s, uint64_t i) {
  return i == 0 || i == s.size() || (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80);
}
constexpr std::string_view OBJECT_MARK = "\xEF\xBF\xBC";  // U+FFFC
}  // namespace

const doc::InlineObject* InlineObjectIndex::inline_object_at(const doc::StoryRef& story, const doc::BlockPath& path,
                                                             uint64_t offset) {
  const doc::Paragraph* para = doc_.paragraph_at(story, path);
  if (!para) return nullptr;
  std::string_view text = para->text;
  if (offset > text.size() || !boundary(text, offset) || text.substr(offset, 3) != OBJECT_MARK) return nullptr;
  Entry& e = entries_[{{static_cast<uint8_t>(story.kind), story.id}, path}];
  if (e.scanned < offset + 3) {
    if (!boundary(text, e.scanned) || offset + 3 > text.size()) return nullptr;
    for (uint64_t i = e.scanned; i < offset + 3;) {
      if (text.substr(i, 3) == OBJECT_MARK) {
        if (e.consumed < para->objects.size()) e.anchors.emplace_back(i, &para->objects[e.consumed]);
        ++e.consumed;
        i += 3;
      } else {
        ++i;
      }
    }
    scanned_total_ += offset + 3 - e.scanned;
    e.scanned = offset + 3;
  }
  auto it = std::lower_bound(e.anchors.begin(), e.anchors.end(), offset,
                             [](const auto& a, uint64_t off) { return a.first < off; });
  return it != e.anchors.end() && it->first == offset ? it->second : nullptr;
}

}  // namespace penloom::pdf
