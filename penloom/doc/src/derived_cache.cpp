// Views of blocks and the re-keying of derived data after an in-place change.

#include "penloom/doc/derived_cache.hpp"

#include <algorithm>

#include "penloom/doc/fingerprint.hpp"

namespace penloom::doc {

BlockView block_view(const Block& block) {
  BlockView v;
  if (const Paragraph* p = block.para()) {
    v.items.emplace_back(paragraph_fingerprint(*p), p->stamp);
    return v;
  }
  v.owner = table_fingerprint(*block.table());
  std::vector<const Paragraph*> paras;
  for (const Row& r : block.table()->rows)
    for (const Cell& c : r.cells) collect_paragraphs(c.blocks, 1, paras);
  v.items.reserve(paras.size());
  for (const Paragraph* p : paras) v.items.emplace_back(paragraph_fingerprint(*p), p->stamp);
  return v;
}

namespace {

// Moves the entry of `from` to `to` unless `to` has one already; `keep` says whether the removed
// value is worth carrying. Values not carried are released with the removed entry.
template <class Map, class Keep>
void move_entry(Map& map, const typename Map::key_type& from, const typename Map::key_type& to, Keep keep) {
  auto node = map.extract(from);
  if (node.empty() || !keep(node.mapped()) || map.contains(to)) return;
  node.key() = to;
  map.insert(std::move(node));
}

bool handle_present(const CachedHandle& h) { return h.has_value(); }
bool record_full(const CachedRecord& r) { return !r.empty(); }
bool any_word(uint64_t) { return true; }

}  // namespace

void cache_rekey_block(DerivedCache& cache, const BlockView& before, const BlockView& after) {
  const std::size_t n = std::min(before.items.size(), after.items.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto [o, os] = before.items[i];
    const auto [k, ks] = after.items[i];
    if (o == k && os == ks) continue;
    // With an unchanged fingerprint an entry goes back under its own key, unless it is empty.
    move_entry(cache.paragraphHandles, o, k, handle_present);
    move_entry(cache.paragraphRecords, o, k, record_full);
    move_entry(cache.paragraphWords, o, k, any_word);
    move_entry(cache.stampedRecords, {o, os}, {k, ks}, record_full);
  }
  if (before.owner && after.owner && *before.owner != *after.owner) {
    move_entry(cache.tableHandles, *before.owner, *after.owner, handle_present);
    move_entry(cache.tableRecords, *before.owner, *after.owner, record_full);
  }
}

}  // namespace penloom::doc
