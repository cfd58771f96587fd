#pragma once
// Positions: a story, a block path and a byte offset into the paragraph's text.

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "penloom/doc/error.hpp"

namespace penloom::doc {

// A block index, then (row, cell, block) for each enclosing table: 1 + 3 × depth indices.
// The empty path addresses block 0 of the story.
using BlockPath = std::vector<uint32_t>;

// The indices joined by "/"; the empty path gives the empty text.
std::string fmt_block_path(const BlockPath& path);

// The number of tables enclosing the block the path addresses.
inline std::size_t path_depth(const BlockPath& p) { return p.empty() ? 0 : (p.size() - 1) / 3; }

struct Pos {
  StoryRef story;
  BlockPath path;
  std::size_t off = 0;

  // By story (the body first, then parts by id), then path index by index (a prefix first),
  // then offset.
  friend auto operator<=>(const Pos& a, const Pos& b) {
    if (auto c = a.story <=> b.story; c != 0) return c;
    if (auto c = a.path <=> b.path; c != 0) return c;
    return a.off <=> b.off;
  }
  friend bool operator==(const Pos&, const Pos&) = default;
};

}  // namespace penloom::doc
