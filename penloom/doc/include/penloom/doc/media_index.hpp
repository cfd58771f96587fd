#pragma once
// The media store's index: stored bytes -> the name `media` holds them under. It is a cache
// only, never written: whenever it falls out of step with `media` (a reader filled the store, a
// command removed an entry) it is rebuilt from `media`, so it can never hand out a wrong name.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "loom/base/arc.hpp"

namespace penloom::doc {

using MediaBytes = loom::Arc<std::vector<uint8_t>>;

struct MediaIndex {
  struct ByContent {
    std::size_t operator()(const MediaBytes& b) const;
    bool operator()(const MediaBytes& a, const MediaBytes& b) const { return ptr_eq(a, b) || *a == *b; }
  };
  std::unordered_map<MediaBytes, std::string, ByContent, ByContent> names;
  // The number of `media` entries when the index was last brought into step.
  std::size_t syncedCount = 0;
  // The next number tried for a generated name.
  uint64_t nextNumber = 0;

  // Content -> name for every entry in ascending name order (equal content: the greatest name).
  void rebuild(const std::map<std::string, MediaBytes>& media);
  // A cache never makes two documents differ.
  friend bool operator==(const MediaIndex&, const MediaIndex&) { return true; }
};

}  // namespace penloom::doc
