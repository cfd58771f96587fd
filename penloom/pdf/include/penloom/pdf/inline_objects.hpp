#pragma once
// Which inline object (picture, shape, equation...) is anchored at a character of a paragraph:
// the k-th U+FFFC of a paragraph anchors its k-th object. Each paragraph's text is scanned at
// most once per export, up to the furthest anchor asked for.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <penloom/doc/error.hpp>
#include <penloom/doc/position.hpp>

namespace penloom::doc {
struct Document;
struct InlineObject;
}  // namespace penloom::doc

namespace penloom::pdf {

class InlineObjectIndex {
 public:
  explicit InlineObjectIndex(const doc::Document& document) : doc_(document) {}

  // The object anchored at this byte offset of the paragraph, or nothing.
  const doc::InlineObject* inline_object_at(const doc::StoryRef& story, const doc::BlockPath& path, uint64_t offset);

  // Characters walked so far over all paragraphs (for tests of the scan-once rule).
  uint64_t scanned_bytes() const { return scanned_total_; }

 private:
  struct Entry {
    uint64_t scanned = 0;
    std::vector<std::pair<uint64_t, const doc::InlineObject*>> anchors;
    uint64_t consumed = 0;
  };
  const doc::Document& doc_;
  std::map<std::pair<std::pair<uint8_t, uint32_t>, doc::BlockPath>, Entry> entries_;
  uint64_t scanned_total_ = 0;
};

}  // namespace penloom::pdf
