// Character, cluster and run fallback: which face draws what the chosen face cannot.

#include <algorithm>
#include <cmath>

#include <loom/base/ascii.hpp>
#include <penloom/fonts/script_classes.hpp>

#include "database_state.hpp"

namespace penloom::fonts {

namespace {

constexpr uint32_t kBlackCircle = 0x25CF;
constexpr uint32_t kBallotBoxes[3] = {0x2610, 0x2611, 0x2612};
// Bounds of the remembered answers.
constexpr size_t kCharAnswerLimit = 20000;
constexpr size_t kSetAnswerEntryLimit = 4095;
constexpr uint64_t kSetAnswerCharLimit = 1'048'576;
constexpr size_t kSearchedCharLimit = 65536;

const std::string_view kCheckBoxFamilies[] = {"Apple Symbols",     "Segoe UI Symbol",     "DejaVu Sans",
                                              "Noto Sans Symbols", "Noto Sans Symbols 2", "Source Sans 3"};

bool is_ballot(uint32_t c) { return c >= 0x2610 && c <= 0x2612; }

struct RankKey {
  uint32_t script_preference = 0;
  bool lacks_gsub = false;
  uint32_t script_rank = 0;
  bool serif_mismatch = false;
  bool not_default_face = true;
  bool italic = false;
  int32_t weight_distance = 0;
  auto operator<=>(const RankKey&) const = default;
};

int32_t weight_distance(float weight) {
  float d = std::fabs(weight - 400.0f);
  if (std::isnan(d)) return 0;
  if (d >= 2147483648.0f) return INT32_MAX;
  return int32_t(d);
}

bool is_default_family(const FontFace& f) { return loom::ascii_iequals(f.family(), "Source Sans 3"); }

RankKey key_for_char(uint32_t c, bool shaping, const FontFace& f) {
  RankKey k;
  if (is_rtl_char(c)) k.script_preference = rtl_family_position(f.family());
  else if (is_emoji_presentation(c)) k.script_preference = script_family_rank(c, f.family());
  if (shaping) {
    k.lacks_gsub = !f.has_gsub();
    k.script_rank = script_family_rank(c, f.family());
  }
  k.not_default_face = !is_default_family(f);
  k.italic = f.italic();
  k.weight_distance = weight_distance(f.weight());
  return k;
}

RankKey key_for_cluster(bool rtl, std::optional<uint32_t> shaping_char, const FontFace& f) {
  RankKey k;
  if (rtl) k.script_preference = rtl_family_position(f.family());
  if (shaping_char) {
    k.lacks_gsub = !f.has_gsub();
    k.script_rank = script_family_rank(*shaping_char, f.family());
  }
  k.not_default_face = !is_default_family(f);
  k.italic = f.italic();
  k.weight_distance = weight_distance(f.weight());
  return k;
}

struct ClusterTraits {
  bool rtl = false;
  std::optional<uint32_t> shaping;
};
ClusterTraits cluster_traits(std::span<const uint32_t> chars) {
  ClusterTraits t;
  for (uint32_t c : chars) {
    if (!t.rtl && is_rtl_char(c)) t.rtl = true;
    if (!t.shaping && needs_complex_shaping(c)) t.shaping = c;
  }
  return t;
}

bool has_all(const FontFace& f, std::span<const uint32_t> chars) {
  return std::all_of(chars.begin(), chars.end(), [&](uint32_t c) { return f.has_char(c); });
}

bool auto_load(FontDatabase& db) {
  std::lock_guard lock(db.state().fallback_mutex);
  return db.state().auto_load;
}

// Remembers an answer when neither the table length nor the generation moved meanwhile.
void remember_char(FontDatabase& db, uint64_t key, const std::optional<FaceRef>& answer, size_t length, uint64_t gen) {
  auto& s = db.state();
  if (s.face_count.load() != length || s.font_set_generation.load() != gen) return;
  std::unique_lock lock(s.char_answers.mutex);
  if (s.face_count.load() != length || s.font_set_generation.load() != gen) return;
  auto& a = s.char_answers;
  if (a.length_stamp != length || a.generation_stamp != gen || a.map.size() >= kCharAnswerLimit) {
    a.map.clear();
    a.length_stamp = length;
    a.generation_stamp = gen;
  }
  a.map.insert_or_assign(key, answer);
}

void remember_set(FontDatabase& db, SetAnswers& a, SetKey key, const std::optional<FaceRef>& answer, size_t length,
                  uint64_t gen) {
  auto& s = db.state();
  if (key.chars.size() > kSetAnswerCharLimit) return;
  if (s.face_count.load() != length || s.font_set_generation.load() != gen) return;
  std::unique_lock lock(a.mutex);
  if (s.face_count.load() != length || s.font_set_generation.load() != gen) return;
  uint64_t n = key.chars.size();
  uint64_t total = a.held > UINT64_MAX - n ? UINT64_MAX : a.held + n;
  if (a.length_stamp != length || a.generation_stamp != gen || a.map.size() > kSetAnswerEntryLimit ||
      total > kSetAnswerCharLimit) {
    a.map.clear();
    a.length_stamp = length;
    a.generation_stamp = gen;
    a.held = 0;
  }
  a.held = a.held > UINT64_MAX - n ? UINT64_MAX : a.held + n;
  a.map.insert_or_assign(std::move(key), answer);
}

std::optional<std::optional<FaceRef>> lookup_set(FontDatabase& db, SetAnswers& a, const SetKey& key, size_t length,
                                                 uint64_t gen) {
  (void)db;
  std::shared_lock lock(a.mutex);
  if (a.map.empty() || a.length_stamp != length || a.generation_stamp != gen) return std::nullopt;
  auto it = a.map.find(key);
  if (it == a.map.end()) return std::nullopt;
  return it->second;
}

// The bold/italic variant of an answer's family when it can draw the same characters.
std::optional<FaceRef> styled(FontDatabase& db, std::optional<FaceRef> answer, std::span<const uint32_t> chars,
                              uint32_t skipped, bool bold, bool italic) {
  if (!answer || (!bold && !italic)) return answer;
  const char* style = bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic";
  FaceRef variant = fontdb_face_for_family_style(db, (*answer)->family(), style);
  if (loom::ascii_iequals(variant->family(), (*answer)->family()) && face_covers_chars(*variant, **answer, chars) &&
      variant->id() != skipped)
    return variant;
  return answer;
}

}  // namespace

// ---- ranking walks over the loaded faces ----

std::pair<std::optional<FaceRef>, size_t> fontdb_loaded_face_for_char(FontDatabase& db, uint32_t c, uint32_t skipped) {
  auto& s = db.state();
  std::shared_lock lock(s.faces_mutex);
  bool shaping = needs_complex_shaping(c);
  std::vector<std::pair<RankKey, const FaceRef*>> ranked;
  ranked.reserve(s.faces.size());
  for (const auto& f : s.faces)
    if (f->id() != skipped) ranked.emplace_back(key_for_char(c, shaping, *f), &f);
  std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [key, f] : ranked)
    if ((*f)->has_char(c)) return {*f, s.faces.size()};
  return {std::nullopt, s.faces.size()};
}

std::pair<std::optional<FaceRef>, size_t> fontdb_loaded_face_for_chars(FontDatabase& db, std::span<const uint32_t> chars,
                                                                       uint32_t skipped) {
  auto& s = db.state();
  std::shared_lock lock(s.faces_mutex);
  ClusterTraits t = cluster_traits(chars);
  std::vector<std::pair<RankKey, const FaceRef*>> ranked;
  for (const auto& f : s.faces)
    if (f->id() != skipped) ranked.emplace_back(key_for_cluster(t.rtl, t.shaping, *f), &f);
  std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [key, f] : ranked)
    if (has_all(**f, chars)) return {*f, s.faces.size()};
  return {std::nullopt, s.faces.size()};
}

std::pair<std::optional<FaceRef>, size_t> fontdb_best_loaded_face_for_chars(FontDatabase& db,
                                                                            std::span<const uint32_t> chars,
                                                                            uint32_t excluded, uint8_t wish) {
  auto& s = db.state();
  std::shared_lock lock(s.faces_mutex);
  ClusterTraits t = cluster_traits(chars);
  std::vector<std::pair<RankKey, size_t>> ranked;
  for (size_t i = 0; i < s.faces.size(); ++i) {
    const FontFace& f = *s.faces[i];
    if (f.id() == excluded || !has_all(f, chars)) continue;
    RankKey k = key_for_cluster(t.rtl, t.shaping, f);
    k.serif_mismatch = f.is_serif() != (wish == 1);
    ranked.emplace_back(k, i);
  }
  if (ranked.empty()) return {std::nullopt, s.faces.size()};
  std::sort(ranked.begin(), ranked.end());
  return {s.faces[ranked.front().second], s.faces.size()};
}

// ---- one character ----

std::optional<FaceRef> fontdb_face_for_char(FontDatabase& db, uint32_t c, uint32_t skipped, bool bold, bool italic) {
  auto& s = db.state();
  uint64_t gen = s.font_set_generation.load();
  size_t length = s.face_count.load();
  uint64_t key = (uint64_t(c) << 32) | skipped;
  std::optional<FaceRef> answer;
  bool found = false;
  {
    std::shared_lock lock(s.char_answers.mutex);
    auto& a = s.char_answers;
    if (!a.map.empty() && a.length_stamp == length && a.generation_stamp == gen) {
      auto it = a.map.find(key);
      if (it != a.map.end()) {
        answer = it->second;
        found = true;
      }
    }
  }
  if (!found) {
    size_t seen = length;
    bool decided = false;
    if (c == kBlackCircle) {
      auto take = [&]() -> bool {
        auto f = fontdb_find_face(db, "Times New Roman", "Regular");
        if (f && (*f)->id() != skipped && (*f)->has_char(c)) {
          answer = *f;
          return true;
        }
        return false;
      };
      decided = take();
      if (!decided && auto_load(db) && fontdb_catalog_family_has_char(db, "Times New Roman", c)) {
        fontdb_load_family(db, "Times New Roman");
        decided = take();
      }
      if (decided) seen = s.face_count.load();
    }
    if (!decided && is_ballot(c)) {
      auto [f, len] = fontdb_check_box_face(db, c, skipped);
      if (f) {
        answer = f;
        seen = len;
        decided = true;
      }
    }
    if (!decided) {
      auto [f, len] = fontdb_loaded_face_for_char(db, c, skipped);
      answer = f;
      seen = len;
      if (!f) {
        std::lock_guard load_lock(s.fallback_load_mutex);
        auto [f2, len2] = fontdb_loaded_face_for_char(db, c, skipped);
        answer = f2;
        seen = len2;
        if (!f2 && fontdb_load_fallback_for_char(db, c, 0, 2)) {
          auto [f3, len3] = fontdb_loaded_face_for_char(db, c, skipped);
          answer = f3;
          seen = len3;
        }
      }
    }
    remember_char(db, key, answer, seen, gen);
  }
  uint32_t one[1] = {c};
  return styled(db, std::move(answer), one, skipped, bold, italic);
}

// ---- a set of characters ----

std::optional<FaceRef> fontdb_face_for_chars(FontDatabase& db, std::span<const uint32_t> chars, uint32_t skipped,
                                             bool bold, bool italic) {
  if (chars.empty()) return std::nullopt;
  auto& s = db.state();
  SetKey key{sorted_unique(chars), skipped, uint8_t((bold ? 1 : 0) | (italic ? 2 : 0))};
  uint64_t gen = s.font_set_generation.load();
  size_t length = s.face_count.load();
  if (auto hit = lookup_set(db, s.set_answers, key, length, gen)) return *hit;
  std::optional<FaceRef> answer;
  size_t seen = length;
  bool all_ballot = std::all_of(key.chars.begin(), key.chars.end(), is_ballot);
  if (all_ballot) {
    auto [f, len] = fontdb_check_box_face(db, key.chars.front(), skipped);
    answer = f;
    seen = len;
  }
  if (!answer) {
    auto [f, len] = fontdb_loaded_face_for_chars(db, key.chars, skipped);
    answer = f;
    seen = len;
  }
  if (!answer) {
    for (uint32_t c : key.chars) {
      bool served = false;
      {
        std::shared_lock lock(s.faces_mutex);
        for (const auto& f : s.faces)
          if (f->id() != skipped && f->has_char(c)) {
            served = true;
            break;
          }
      }
      if (served) continue;
      if (fontdb_load_fallback_for_char(db, c, 0, 2)) {
        auto [f, len] = fontdb_loaded_face_for_chars(db, key.chars, skipped);
        seen = len;
        if (f) {
          answer = f;
          break;
        }
      }
    }
    if (!answer) {
      fontdb_load_fallback_for_run(db, key.chars, 0, 2);
      auto [f, len] = fontdb_loaded_face_for_chars(db, key.chars, skipped);
      answer = f;
      seen = len;
    }
  }
  answer = styled(db, std::move(answer), key.chars, skipped, bold, italic);
  remember_set(db, s.set_answers, std::move(key), answer, seen, gen);
  return answer;
}

// ---- runs ----

std::optional<FaceRef> fontdb_fallback_face_for_run(FontDatabase& db, std::span<const uint32_t> chars,
                                                    uint32_t excluded, uint8_t wish) {
  if (chars.empty()) return std::nullopt;
  auto& s = db.state();
  SetKey key{sorted_unique(chars), excluded, wish};
  uint64_t gen = s.font_set_generation.load();
  size_t length = s.face_count.load();
  if (auto hit = lookup_set(db, s.run_answers, key, length, gen)) return *hit;
  auto serif_matches = [&](const std::optional<FaceRef>& f) { return f && (*f)->is_serif() == (wish == 1); };
  auto [best, stamp] = fontdb_best_loaded_face_for_chars(db, key.chars, excluded, wish);
  bool done = serif_matches(best);
  if (!done) {
    for (uint32_t c : key.chars) {
      bool served = false;
      {
        std::shared_lock lock(s.faces_mutex);
        for (const auto& f : s.faces)
          if (f->id() != excluded && f->has_char(c) && f->is_serif() == (wish == 1)) {
            served = true;
            break;
          }
      }
      if (served) continue;
      if (!fontdb_load_fallback_for_char(db, c, excluded, wish)) continue;
      auto [r, len] = fontdb_best_loaded_face_for_chars(db, key.chars, excluded, wish);
      if (!r) continue;
      best = r;
      stamp = len;
      if (serif_matches(best)) {
        done = true;
        break;
      }
    }
  }
  if (!done && !serif_matches(best)) {
    fontdb_load_fallback_for_run(db, key.chars, excluded, wish);
    auto [r, len] = fontdb_best_loaded_face_for_chars(db, key.chars, excluded, wish);
    if (r) {
      best = r;
      stamp = len;
    }
  }
  remember_set(db, s.run_answers, std::move(key), best, stamp, gen);
  return best;
}

std::pair<std::optional<FaceRef>, size_t> fontdb_check_box_face(FontDatabase& db, uint32_t c, uint32_t excluded) {
  auto& s = db.state();
  size_t length = s.face_count.load();
  if (!is_ballot(c)) return {std::nullopt, length};
  auto passes = [&](const std::optional<FaceRef>& f) {
    return f && (*f)->id() != excluded && has_all(**f, kBallotBoxes);
  };
  for (std::string_view family : kCheckBoxFamilies) {
    auto f = fontdb_find_face(db, family, "Regular");
    if (passes(f)) return {f, length};
    if (!auto_load(db)) continue;
    bool loaded = false;
    {
      std::shared_lock lock(s.faces_mutex);
      for (const auto& face : s.faces)
        if (face->answers_to_family(family)) {
          loaded = true;
          break;
        }
    }
    if (loaded) continue;
    bool covers = std::all_of(std::begin(kBallotBoxes), std::end(kBallotBoxes),
                              [&](uint32_t b) { return fontdb_catalog_family_has_char(db, family, b); });
    if (!covers) continue;
    fontdb_load_family(db, family);
    f = fontdb_find_face(db, family, "Regular");
    if (passes(f)) return {f, length};
  }
  return {std::nullopt, length};
}

bool face_covers_chars(const FontFace& candidate, const FontFace& reference, std::span<const uint32_t> chars) {
  bool ballot_run = std::all_of(chars.begin(), chars.end(), is_ballot) && has_all(reference, kBallotBoxes);
  if (!has_all(candidate, chars)) return false;
  if (ballot_run) return has_all(candidate, kBallotBoxes);
  return true;
}

// ---- on-demand loading of system fonts ----

bool fontdb_load_fallback_for_char(FontDatabase& db, uint32_t c, uint32_t excluded, uint8_t wish) {
  if (is_blank_for_fallback(c)) return false;
  auto& s = db.state();
  {
    std::lock_guard lock(s.fallback_mutex);
    if (!s.auto_load || s.searched.contains(c)) return false;
  }
  s.ensure_catalogue(db);
  std::set<std::string> installed;
  {
    std::shared_lock lock(s.catalogue_mutex);
    for (const auto& e : s.catalogue) {
      installed.insert(loom::ascii_lowercase(e.family));
    }
  }
  std::vector<std::string_view> candidates(script_fallback_families(c).begin(), script_fallback_families(c).end());
  if (is_rtl_char(c)) candidates.insert(candidates.end(), rtl_fallback_families().begin(), rtl_fallback_families().end());
  candidates.insert(candidates.end(), general_fallback_families().begin(), general_fallback_families().end());
  auto suitable = [&] {
    std::shared_lock lock(s.faces_mutex);
    for (const auto& f : s.faces) {
      if (wish != 2 && (f->id() == excluded || f->is_serif() != (wish == 1))) continue;
      if (f->has_char(c)) return true;
    }
    return false;
  };
  for (std::string_view family : candidates) {
    {
      std::shared_lock lock(s.faces_mutex);
      if (std::any_of(s.faces.begin(), s.faces.end(), [&](const FaceRef& f) { return f->answers_to_family(family); }))
        continue;
    }
    if (!installed.contains(loom::ascii_lowercase(family))) continue;
    if (!fontdb_catalog_family_has_char(db, family, c)) continue;
    {
      std::lock_guard lock(s.fallback_mutex);
      if (!s.attempted.insert(std::string(family)).second) continue;
    }
    fontdb_load_family(db, family);
    if (suitable()) return true;
  }
  uint32_t one[1] = {c};
  if (fontdb_scan_files_for_chars(db, one, false, excluded, wish)) return true;
  bool remember = wish == 2;
  if (!remember) {
    std::shared_lock lock(s.faces_mutex);
    remember = std::none_of(s.faces.begin(), s.faces.end(), [&](const FaceRef& f) { return f->has_char(c); });
  }
  if (remember) {
    std::lock_guard lock(s.fallback_mutex);
    if (s.searched.size() >= kSearchedCharLimit) s.searched.clear();
    s.searched.insert(c);
  }
  return false;
}

void fontdb_load_fallback_for_run(FontDatabase& db, std::span<const uint32_t> chars, uint32_t excluded, uint8_t wish) {
  if (!auto_load(db)) return;
  for (uint32_t c : chars)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return;
  fontdb_scan_files_for_chars(db, chars, true, excluded, wish);
}

bool fontdb_scan_files_for_chars(FontDatabase& db, std::span<const uint32_t> chars, bool whole_family,
                                 uint32_t excluded, uint8_t wish) {
  auto& s = db.state();
  auto lock = fontdb_coverage_index(db);
  auto& index = s.coverage;
  for (size_t i = 0; i < index.entries.size(); ++i) {
    CoverageEntry& entry = index.entries[i];
    if (entry.loaded) continue;
    const auto& ranges = font_file_coverage(entry, index.computations);
    bool covers = std::all_of(chars.begin(), chars.end(), [&](uint32_t c) {
      auto it = std::lower_bound(ranges.begin(), ranges.end(), c, [](auto& r, uint32_t v) { return r.second < v; });
      return it != ranges.end() && it->first <= c;
    });
    if (!covers) continue;
    entry.loaded = true;
    std::vector<std::filesystem::path> files;
    if (whole_family) {
      s.ensure_catalogue(db);
      std::optional<std::string> family;
      {
        std::shared_lock cat(s.catalogue_mutex);
        for (const auto& e : s.catalogue)
          if (e.path == entry.path) {
            family = e.family;
            break;
          }
      }
      if (family) {
        auto family_files = fontdb_catalog_files_for_family(db, *family);
        for (auto& other : index.entries) {
          bool take = other.path == entry.path ||
                      (!other.loaded && std::find(family_files.begin(), family_files.end(), other.path) != family_files.end());
          if (!take) continue;
          other.loaded = true;
          files.push_back(other.path);
        }
      }
    }
    if (files.empty()) files.push_back(entry.path);
    std::vector<FaceSource> sources;
    for (const auto& p : files)
      if (auto bytes = font_file_read(p)) sources.push_back({std::move(*bytes), std::nullopt});
    uint32_t added = fontdb_add_faces(db, std::move(sources));
    if (added > 0 && fontdb_any_face_covers(db, chars, excluded, wish)) return true;
  }
  return false;
}

}  // namespace penloom::fonts
