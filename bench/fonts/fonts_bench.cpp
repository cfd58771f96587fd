// Font database speed: start-up with the compiled-in faces, character fallback over mixed text and
// family queries over the system catalogue.

#include <benchmark/benchmark.h>

#include <mutex>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include <loom/base/ascii.hpp>

#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/math_table.hpp>
#include <penloom/fonts/resolve.hpp>

using namespace penloom::fonts;

namespace {

// Building the database (26 compiled-in faces) and the first family lookup; goal under 20 ms.
void BM_BuildDatabaseAndFirstFamilyLookup(benchmark::State& state) {
  for (auto _ : state) {
    auto db = FontDatabase::create({});
    FaceRef face = fontdb_face_for_family_style(*db, "Source Serif 4", "Bold");
    benchmark::DoNotOptimize(face->id());
  }
}
BENCHMARK(BM_BuildDatabaseAndFirstFamilyLookup)->Unit(benchmark::kMillisecond);

// The same through the document-facing resolution (substitutes, caches).
void BM_BuildDatabaseAndFirstResolve(benchmark::State& state) {
  for (auto _ : state) {
    auto db = FontDatabase::create({});
    auto r = fontdb_resolve_family(*db, "Times New Roman", true, false);
    benchmark::DoNotOptimize(r.face->id());
  }
}
BENCHMARK(BM_BuildDatabaseAndFirstResolve)->Unit(benchmark::kMillisecond);

// 100,000 characters of mixed scripts, in words of one script each.
std::vector<uint32_t> mixed_text() {
  const std::vector<std::pair<uint32_t, uint32_t>> scripts = {
      {'a', 'z'},        {0x00C0, 0x00FF}, {0x0391, 0x03A9}, {0x0410, 0x044F}, {0x0627, 0x064A},
      {0x05D0, 0x05EA},  {0x0915, 0x0939}, {0x0E01, 0x0E2E}, {0x10D0, 0x10FA}, {0xAC00, 0xAD00},
      {0x4E00, 0x4FFF},  {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x2190, 0x21FF}, {0x2600, 0x26FF}};
  std::mt19937 rng(7);
  std::vector<uint32_t> text;
  while (text.size() < 100'000) {
    auto [lo, hi] = scripts[rng() % scripts.size()];
    size_t word = 2 + rng() % 8;
    for (size_t i = 0; i < word && text.size() < 100'000; ++i) text.push_back(lo + rng() % (hi - lo + 1));
    if (text.size() < 100'000) text.push_back(' ');
  }
  return text;
}

void BM_CharacterFallbackMixedScripts(benchmark::State& state) {
  auto db = FontDatabase::create({});
  db->set_auto_load(false);
  auto text = mixed_text();
  FaceRef primary = fontdb_face_for_family_style(*db, "Source Serif 4", "Regular");
  for (uint32_t c : text) benchmark::DoNotOptimize(fontdb_face_for_char(*db, c, primary->id(), false, false));
  size_t found = 0;
  for (auto _ : state) {
    for (uint32_t c : text) found += fontdb_face_for_char(*db, c, primary->id(), false, false).has_value();
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CharacterFallbackMixedScripts)->Unit(benchmark::kMillisecond);

// Cached per-face answers (line metrics, MATH table, the face table) asked for every face of the
// database in turn, all hits; the reference is the least such a cache can cost: one locked hash
// look-up of the face's id in a map of the same size.
enum class Lookup { Reference, Metrics, MathTable, FaceByIndex };

void BM_CachedFaceLookups(benchmark::State& state, Lookup kind) {
  auto db = FontDatabase::create({});
  auto faces = db->faces();
  std::mutex mutex;
  std::unordered_map<uint32_t, std::pair<double, double>> reference;
  for (const FaceRef& f : faces) {
    reference.emplace(f->id(), std::pair(f->ascent(), f->descent()));
    benchmark::DoNotOptimize(fontdb_face_metrics_cached(*db, *f));
    benchmark::DoNotOptimize(fontdb_math_table(*db, *f));
    benchmark::DoNotOptimize(fontdb_face_by_index(*db, f));
  }
  double sum = 0;
  for (auto _ : state) {
    for (const FaceRef& f : faces) {
      switch (kind) {
        case Lookup::Reference: {
          std::lock_guard lock(mutex);
          sum += reference.find(f->id())->second.first;
          break;
        }
        case Lookup::Metrics: sum += fontdb_face_metrics_cached(*db, *f).first; break;
        case Lookup::MathTable: sum += fontdb_math_table(*db, *f).has_value(); break;
        case Lookup::FaceByIndex: sum += fontdb_face_by_index(*db, f)->id(); break;
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(faces.size()));
}
BENCHMARK_CAPTURE(BM_CachedFaceLookups, reference_locked_map, Lookup::Reference);
BENCHMARK_CAPTURE(BM_CachedFaceLookups, face_metrics, Lookup::Metrics);
BENCHMARK_CAPTURE(BM_CachedFaceLookups, math_table, Lookup::MathTable);
BENCHMARK_CAPTURE(BM_CachedFaceLookups, face_by_index, Lookup::FaceByIndex);

// Family queries against the catalogue of this machine's system font folders: catalogued family
// names in mixed case (none loaded) and names nobody has, as a document's font table asks them.
// The reference is the least such a query can cost: the name lower-cased and looked up in one
// locked hash set of the catalogue's names.
enum class FamilyQuery { Reference, HasFamily, FilesForFamily };

void BM_CatalogueFamilyQueries(benchmark::State& state, FamilyQuery kind) {
  auto db = FontDatabase::create(system_font_folders());
  db->set_auto_load(false);
  std::vector<std::string> names;
  std::unordered_set<std::string> reference;
  for (const auto& e : db->catalogue()) {
    reference.insert(loom::ascii_lowercase(e.family));
    if (names.size() < 200) names.push_back(e.family);
  }
  if (names.empty()) {
    state.SkipWithError("no system fonts catalogued");
    return;
  }
  for (size_t i = 0; i < names.size(); i += 2) names[i] = loom::ascii_lowercase(names[i]);
  for (const char* missing : {"Wingdings 3", "Garamond Premier", "Helvetica Neue", "MS Mincho", "Segoe UI"})
    names.push_back(missing);
  std::mutex mutex;
  size_t found = 0;
  for (auto _ : state) {
    for (const auto& n : names) {
      switch (kind) {
        case FamilyQuery::Reference: {
          std::string key = loom::ascii_lowercase(n);
          std::lock_guard lock(mutex);
          found += reference.contains(key);
          break;
        }
        case FamilyQuery::HasFamily: found += fontdb_has_family(*db, n); break;
        case FamilyQuery::FilesForFamily: found += fontdb_catalog_files_for_family(*db, n).size(); break;
      }
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
  state.counters["catalogue"] = double(db->catalogue().size());
}
BENCHMARK_CAPTURE(BM_CatalogueFamilyQueries, reference_locked_set, FamilyQuery::Reference);
BENCHMARK_CAPTURE(BM_CatalogueFamilyQueries, has_family, FamilyQuery::HasFamily);
BENCHMARK_CAPTURE(BM_CatalogueFamilyQueries, files_for_family, FamilyQuery::FilesForFamily);

}  // namespace

BENCHMARK_MAIN();
