// Which characters each catalogued font file covers, read from its character maps only.

#include <algorithm>
#include <sys/stat.h>

#include "database_state.hpp"
#include "face_tables.hpp"

namespace penloom::fonts {

namespace {

// Limits that keep a hostile or enormous character map from costing unbounded time or memory.
constexpr uint64_t kMaxCmapRead = 16'777'216;
constexpr uint64_t kMaxMappingsPerFile = 4'456'448;
constexpr size_t kRangesBeforeTidying = 131'071;
constexpr size_t kRangesAfterTidying = 98'304;

std::optional<std::pair<uint64_t, uint64_t>> file_stamp(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  uint64_t mtime = uint64_t(st.st_mtim.tv_sec) * 1'000'000'000ull + uint64_t(st.st_mtim.tv_nsec);
  return std::pair{uint64_t(st.st_size), mtime};
}

}  // namespace

void coverage_ranges_normalize(std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const auto& r : ranges) {
    if (!out.empty()) {
      uint32_t end = out.back().second;
      uint64_t next = end == UINT32_MAX ? uint64_t(UINT32_MAX) : uint64_t(end) + 1;
      if (uint64_t(r.first) <= next) {
        out.back().second = std::max(out.back().second, r.second);
        continue;
      }
    }
    out.push_back(r);
  }
  ranges = std::move(out);
}

const std::vector<std::pair<uint32_t, uint32_t>>& font_file_coverage(CoverageEntry& entry, uint64_t& counter) {
  if (entry.coverage) return *entry.coverage;
  ++counter;
  entry.stamp = file_stamp(entry.path);
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  auto dirs = font_file_table_directories(entry.path);
  if (dirs) {
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    uint64_t mappings = 0;
    bool stop = false;
    for (const auto& records : dirs->faces) {
      if (stop) break;
      const sfnt::TableRecord* cmap = nullptr;
      for (const auto& r : records)
        if (r.tag == sfnt::tag("cmap")) {
          cmap = &r;
          break;
        }
      if (!cmap) continue;
      std::pair<uint32_t, uint32_t> where{cmap->offset, cmap->length};
      if (std::find(seen.begin(), seen.end(), where) != seen.end()) continue;
      seen.push_back(where);
      if (cmap->length > kMaxCmapRead) continue;
      auto bytes = font_file_read_range(*dirs, cmap->offset, cmap->length);
      if (!bytes || bytes->size() < 4) continue;
      auto map = sfnt::choose_cmap(*bytes);
      sfnt::cmap_for_each(map, [&](uint32_t c, uint32_t g) {
        if (g == 0) return true;
        if (mappings >= kMaxMappingsPerFile) {
          stop = true;
          return false;
        }
        ++mappings;
        if (ranges.empty()) {
          ranges.emplace_back(c, c);
        } else if (auto& last = ranges.back(); last.second != UINT32_MAX && last.second + 1 == c) {
          last.second = c;
        } else if (last.first <= c && c <= last.second) {
        } else {
          if (ranges.size() > kRangesBeforeTidying) {
            coverage_ranges_normalize(ranges);
            if (ranges.size() > kRangesAfterTidying) {
              stop = true;
              return false;
            }
          }
          ranges.emplace_back(c, c);
        }
        return true;
      });
    }
  }
  coverage_ranges_normalize(ranges);
  ranges.shrink_to_fit();
  entry.coverage = std::move(ranges);
  return *entry.coverage;
}

std::unique_lock<std::mutex> fontdb_coverage_index(FontDatabase& db) {
  auto& s = db.state();
  s.ensure_catalogue(db);
  std::unique_lock lock(s.coverage.mutex);
  auto& index = s.coverage;
  uint32_t generation = s.catalogue_generation.load();
  if (index.built && index.generation == generation) return lock;
  std::vector<CoverageEntry> old = std::move(index.entries);
  std::vector<std::filesystem::path> paths;
  {
    std::shared_lock cat(s.catalogue_mutex);
    for (const auto& e : s.catalogue) paths.push_back(e.path);
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  index.entries.clear();
  for (const auto& p : paths) {
    auto it = std::lower_bound(old.begin(), old.end(), p, [](const CoverageEntry& e, const auto& v) { return e.path < v; });
    if (it != old.end() && it->path == p) {
      CoverageEntry kept = std::move(*it);
      if (kept.coverage && file_stamp(p) != kept.stamp) {
        kept.coverage.reset();
        kept.stamp.reset();
      }
      index.entries.push_back(std::move(kept));
    } else {
      CoverageEntry e;
      e.path = p;
      e.loaded = index.loaded_paths.contains(p);
      index.entries.push_back(std::move(e));
    }
  }
  index.built = true;
  index.generation = generation;
  return lock;
}

bool font_file_covers_char(CoverageIndex& index, const std::filesystem::path& path, uint32_t c) {
  auto it = std::lower_bound(index.entries.begin(), index.entries.end(), path,
                             [](const CoverageEntry& e, const auto& v) { return e.path < v; });
  if (it == index.entries.end() || it->path != path) return false;
  const auto& ranges = font_file_coverage(*it, index.computations);
  auto r = std::lower_bound(ranges.begin(), ranges.end(), c, [](auto& range, uint32_t v) { return range.second < v; });
  return r != ranges.end() && r->first <= c;
}

bool fontdb_catalog_family_has_char(FontDatabase& db, std::string_view family, uint32_t c) {
  auto files = fontdb_catalog_files_for_family(db, family);
  if (files.empty()) return false;
  auto lock = fontdb_coverage_index(db);
  for (const auto& f : files)
    if (font_file_covers_char(db.state().coverage, f, c)) return true;
  return false;
}

void coverage_mark_loaded(FontDatabase& db, const std::vector<std::filesystem::path>& paths) {
  auto& index = db.state().coverage;
  std::lock_guard lock(index.mutex);
  for (auto& e : index.entries)
    if (std::find(paths.begin(), paths.end(), e.path) != paths.end()) e.loaded = true;
  for (const auto& p : paths) index.loaded_paths.insert(p);
}

uint64_t fontdb_coverage_computations(FontDatabase& db) {
  std::lock_guard lock(db.state().coverage.mutex);
  return db.state().coverage.computations;
}

}  // namespace penloom::fonts
