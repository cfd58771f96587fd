#pragma once
// The fields of the font database, shared by the sources that implement its operations.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include <penloom/fonts/font_database.hpp>

#include "lookup_caches.hpp"

namespace penloom::fonts {

// A map of at most `maximum` entries, evicted first in, first out; absent values are kept too.
// The mutex is held for lookups and insertions only, never while a value is built.
template <class K, class V, class H = std::hash<K>> class BoundedCache {
 public:
  explicit BoundedCache(size_t maximum) : maximum_(maximum) {}

  // `build` returns std::optional<V>. The hit path is kept small enough to be inlined into each
  // caller (one lock, one hash look-up); building and inserting stays out of line.
  template <class Build> std::optional<V> get_or_build(const K& key, Build&& build) {
    {
      std::lock_guard lock(mutex_);
      auto it = map_.find(key);
      if (it != map_.end()) return it->second;
    }
    return build_and_insert(key, build);
  }
  std::optional<std::optional<V>> lookup(const K& key) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }
  void insert(const K& key, const std::optional<V>& value) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it != map_.end()) {
      it->second = value;  // built meanwhile by another thread: keep its place in the queue
      return;
    }
    while (map_.size() >= maximum_ && !queue_.empty()) {
      map_.erase(queue_.front());
      queue_.pop_front();
    }
    queue_.push_back(key);
    map_.emplace(key, value);
  }
  size_t size() {
    std::lock_guard lock(mutex_);
    return map_.size();
  }

 private:
  template <class Build> [[gnu::noinline]] std::optional<V> build_and_insert(const K& key, Build& build) {
    std::optional<V> value = build();
    insert(key, value);
    return value;
  }

  std::mutex mutex_;
  std::deque<K> queue_;
  std::unordered_map<K, std::optional<V>, H> map_;
  size_t maximum_;
};

struct PairHash {
  size_t operator()(const std::pair<uint32_t, uint32_t>& k) const {
    uint64_t v = (uint64_t(k.first) << 32) | k.second;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    return size_t(v);
  }
};
struct TripleHash {
  size_t operator()(const std::tuple<uint32_t, uint32_t, uint32_t>& k) const {
    return PairHash{}({std::get<0>(k) ^ (std::get<2>(k) * 0x9E3779B9u), std::get<1>(k)});
  }
};

// Key of the character-set and run answers: sorted distinct code points, a face id and flags.
struct SetKey {
  std::vector<uint32_t> chars;
  uint32_t face = 0;
  uint8_t flags = 0;
  bool operator==(const SetKey&) const = default;
};
struct SetKeyHash {
  size_t operator()(const SetKey& k) const {
    uint64_t h = 1469598103934665603ULL ^ (uint64_t(k.face) << 8) ^ k.flags;
    for (uint32_t c : k.chars) h = (h ^ c) * 1099511628211ULL;
    return size_t(h);
  }
};

struct CharAnswers {
  std::shared_mutex mutex;
  std::unordered_map<uint64_t, std::optional<FaceRef>> map;
  uint64_t length_stamp = 0;
  uint64_t generation_stamp = 0;
};
struct SetAnswers {
  std::shared_mutex mutex;
  std::unordered_map<SetKey, std::optional<FaceRef>, SetKeyHash> map;
  uint64_t length_stamp = 0;
  uint64_t generation_stamp = 0;
  uint64_t held = 0;
};

struct CoverageEntry {
  std::filesystem::path path;
  std::optional<std::pair<uint64_t, uint64_t>> stamp;
  std::optional<std::vector<std::pair<uint32_t, uint32_t>>> coverage;
  bool loaded = false;
};
struct CoverageIndex {
  std::mutex mutex;
  std::vector<CoverageEntry> entries;
  bool built = false;
  uint32_t generation = 0;
  std::set<std::filesystem::path> loaded_paths;
  uint64_t computations = 0;
};

// The catalogue's names keyed by their ASCII lower case (the comparison of family queries), built
// once per catalogue generation so a family query is a hash look-up, not a pass over every entry.
// Entry numbers index the catalogue of the generation the index carries.
struct CatalogueIndex {
  std::mutex mutex;
  std::optional<uint32_t> generation;
  // Family, second family, full and PostScript names -> entries answering to them.
  std::unordered_map<std::string, std::vector<uint32_t>> by_name;
  std::unordered_map<std::string, std::vector<uint32_t>> by_family;
  // Alias name -> the family of the first entry listing it.
  std::unordered_map<std::string, std::string> aliases;
};

struct FontDatabase::State {
  std::vector<std::filesystem::path> folders;

  mutable std::shared_mutex faces_mutex;
  std::vector<FaceRef> faces;
  std::atomic<size_t> face_count{0};  // the table's length, written under the write lock

  BoundedCache<std::pair<uint32_t, uint32_t>, loom::Arc<GlyphPath>, PairHash> outlines{OUTLINE_CACHE_LIMIT};
  BoundedCache<std::tuple<uint32_t, uint32_t, uint32_t>, loom::Arc<GlyphPath>, TripleHash> hinted{
      HINTED_OUTLINE_CACHE_LIMIT};
  BoundedCache<std::pair<uint32_t, uint32_t>, loom::Arc<HintingInstance>, PairHash> instances{
      HINTING_INSTANCE_CACHE_LIMIT};

  CharAnswers char_answers;
  SetAnswers set_answers;
  SetAnswers run_answers;

  mutable std::shared_mutex catalogue_mutex;
  std::vector<CatalogEntry> catalogue;
  std::once_flag catalogue_once;
  std::atomic<uint32_t> catalogue_generation{0};  // advanced under the catalogue's write lock
  CatalogueIndex catalogue_index;

  std::shared_mutex user_mutex;
  std::vector<UserFontRecord> user_fonts;
  std::optional<std::filesystem::path> user_folder;

  std::atomic<uint64_t> font_set_generation{0};

  std::mutex fallback_mutex;
  std::unordered_set<uint32_t> searched;
  std::set<std::string> attempted;
  bool auto_load = true;

  CoverageIndex coverage;

  std::mutex family_load_mutex;
  std::mutex fallback_load_mutex;

  // Per-face answers, keyed by face id.
  BoundedCache<uint32_t, FaceRef> registered_faces{FACE_TABLE_LIMIT};
  BoundedCache<uint32_t, std::pair<double, double>> face_metrics{FACE_METRICS_CACHE_LIMIT};
  BoundedCache<uint32_t, loom::Arc<MathTable>> math_tables{MATH_TABLE_CACHE_LIMIT};

  LookupCaches lookups;
  MathChoices math_choices;

  // Appends faces under the write lock, dropping those whose (family, style) is already present.
  uint32_t append_unique(std::vector<FaceRef> faces);
  void ensure_catalogue(FontDatabase& db);
};

// Sorted, de-duplicated copy of the characters.
std::vector<uint32_t> sorted_unique(std::span<const uint32_t> chars);
// Marks loaded files in the coverage index without refreshing it.
void coverage_mark_loaded(FontDatabase& db, const std::vector<std::filesystem::path>& paths);
// Locks and refreshes the coverage index.
std::unique_lock<std::mutex> fontdb_coverage_index(FontDatabase& db);
const std::vector<std::pair<uint32_t, uint32_t>>& font_file_coverage(CoverageEntry& entry, uint64_t& counter);
bool font_file_covers_char(CoverageIndex& index, const std::filesystem::path& path, uint32_t c);
void coverage_ranges_normalize(std::vector<std::pair<uint32_t, uint32_t>>& ranges);

}  // namespace penloom::fonts
