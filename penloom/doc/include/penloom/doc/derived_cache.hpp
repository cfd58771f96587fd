#pragma once
// Data derived from paragraphs and tables (laid-out lines, measured words, ...) kept across
// edits. Entries are keyed by content fingerprints, not by position, so inserting or moving
// blocks keeps them valid; what an entry holds is its producer's business. A document holds the
// cache shared with its copies and unshares it before changing it.
//
// When a pass changes blocks' content in place (rewriting inline objects), the entries of the
// old fingerprints would be lost: `cache_rekey_block` carries them over to the new ones.

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "loom/base/arc.hpp"

namespace penloom::doc {

struct Block;

// What a producer keeps for one block; an entry without bytes marks "nothing worth keeping" and
// is never carried over to a new key.
struct CachedRecord {
  std::vector<uint8_t> bytes;
  bool empty() const { return bytes.empty(); }
  friend bool operator==(const CachedRecord&, const CachedRecord&) = default;
};
// A handle to data shared with its users; an absent handle is the empty marker.
using CachedHandle = std::optional<loom::Arc<CachedRecord>>;

struct DerivedCache {
  std::unordered_map<uint64_t, CachedHandle> paragraphHandles;
  std::unordered_map<uint64_t, CachedRecord> paragraphRecords;
  std::map<std::pair<uint64_t, uint64_t>, CachedRecord> stampedRecords;  // (fingerprint, stamp)
  std::unordered_map<uint64_t, uint64_t> paragraphWords;
  std::unordered_map<uint64_t, CachedHandle> tableHandles;
  std::unordered_map<uint64_t, CachedRecord> tableRecords;
};

// One top-level block as the re-keying sees it: a table's fingerprint (none for a paragraph)
// and each of its paragraphs' (fingerprint, stamp) in document order.
struct BlockView {
  std::optional<uint64_t> owner;
  std::vector<std::pair<uint64_t, uint64_t>> items;
  friend bool operator==(const BlockView&, const BlockView&) = default;
};

BlockView block_view(const Block& block);

// Moves the entries of `before`'s keys to `after`'s, pair by pair over the shorter item list and
// then for the table itself. An entry already under the new key wins; empty entries are dropped.
void cache_rekey_block(DerivedCache& cache, const BlockView& before, const BlockView& after);

}  // namespace penloom::doc
