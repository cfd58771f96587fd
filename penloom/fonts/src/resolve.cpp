// Family resolution with substitutes, the availability caches and face line metrics.

#include <penloom/fonts/resolve.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

#include <loom/base/ascii.hpp>
#include <penloom/fonts/names.hpp>

#include "name_text.hpp"
#include "database_state.hpp"
#include "sfnt.hpp"

namespace penloom::fonts {

namespace {

using SV = std::string_view;

// Requests longer than this are not cached per text; lists are cached by hash instead.
constexpr size_t kCachedRequestBytes = 256;
constexpr size_t kCacheEntryLimit = 4095;
constexpr uint32_t kProbeBudget = 32;
constexpr uint32_t kThaiProbe[] = {0x0E19, 'A', 'z', '0', '9'};


LookupCaches& caches_of(FontDatabase& db) { return db.state().lookups; }

SV base_name(SV name) {
  if (loom::ascii_iequals(trim_ascii_space(name), "symbol (pcl6)")) return "Symbol";
  return strip_charset_suffix(name);
}

// The pieces of a list that are short enough to cache.
std::vector<SV> segments(SV text) {
  std::vector<SV> out = family_list_pieces(text);
  std::erase_if(out, [](SV piece) { return piece.size() > kCachedRequestBytes; });
  return out;
}

FamilyChoice choose_single(FontDatabase& db, SV request) {
  if (fontdb_has_family(db, request)) return {std::string(request), false, std::nullopt};
  SV b = base_name(request);
  if (b != request && fontdb_has_family(db, b)) return {std::string(b), false, std::nullopt};
  auto sub = fontdb_fallback_family(db, b);
  return {std::string(sub.value_or("Source Sans 3")), true, metric_family_canonical(b)};
}

FamilyChoice choose_list(FontDatabase& db, SV request) {
  auto segs = segments(request);
  if (segs.empty()) return {"Source Sans 3", true, std::nullopt};
  uint32_t budget = kProbeBudget;
  for (SV s : segs) {
    SV c = base_name(s);
    if (fontdb_family_known(db, s, budget)) return {std::string(s), false, std::nullopt};
    if (c != s && fontdb_family_known(db, c, budget)) return {std::string(c), false, std::nullopt};
  }
  for (SV s : segs) {
    SV c = base_name(s);
    if (family_is_thai(c)) {
      if (auto f = fontdb_fallback_family(db, c)) return {std::string(*f), true, metric_family_canonical(c)};
      continue;
    }
    uint32_t seg_budget = kProbeBudget;
    SV tc = trim_ascii_space(c);
    for (const auto& group : metric_compatible_groups()) {
      if (std::none_of(group.begin(), group.end(), [&](SV m) { return loom::ascii_iequals(m, tc); })) continue;
      for (SV m : group)
        if (!loom::ascii_iequals(m, tc) && fontdb_family_known(db, m, seg_budget))
          return {std::string(m), true, metric_family_canonical(c)};
    }
  }
  for (SV s : segs) {
    SV c = base_name(s);
    SubstituteList k = family_substitutes(c);
    bool default_sans = k.families.size() == 7 && k.families[0] == "Carlito";
    if (!k.definite && default_sans && !family_is_thai(c)) continue;
    if (auto f = fontdb_fallback_family(db, c)) return {std::string(*f), true, metric_family_canonical(c)};
  }
  SV c0 = base_name(segs.front());
  if (auto f = fontdb_fallback_family(db, c0)) return {std::string(*f), true, metric_family_canonical(c0)};
  return {"Source Sans 3", true, metric_family_canonical(segs.front())};
}

// The line ascent and descent of a face: fixed for the two PostScript core names, else from hhea
// or OS/2 Windows metrics when they are plausible (within two ems), else the face's own.
std::pair<double, double> line_metrics(const FontFace& face) {
  double upem = face.units_per_em();
  std::string name = loom::ascii_lowercase(trim_ascii_space(face.family()));
  std::pair<double, double> answer;
  if (name == "courier") {
    answer = {1705 * upem / 2048, 615 * upem / 2048};
  } else if (name == "times") {
    answer = {1912 * upem / 2048, 443 * upem / 2048};
  } else {
    double asc = face.ascent();
    answer = {std::isnan(asc) ? 1.0 : std::max(asc, 1.0), std::fabs(face.descent())};
    auto hhea = face.table("hhea");
    auto os2 = face.table("OS/2");
    bool done = false;
    if (hhea.size() >= 36) {
      double gap = sfnt::i16(hhea, 8);
      double a = sfnt::i16(hhea, 4) + (gap > 0 ? gap : 0), d = std::fabs(double(sfnt::i16(hhea, 6)));
      if (a > 0 && a + d <= 2 * upem) {
        answer = {a, d};
        done = true;
      }
    }
    if (!done && os2.size() >= 78) {
      double a = sfnt::u16(os2, 74), d = sfnt::u16(os2, 76);
      if (a > 0 && a + d <= 2 * upem) answer = {a, d};
    }
  }
  return answer;
}

}  // namespace

bool fontdb_family_known(FontDatabase& db, SV name, uint32_t& budget) {
  SV t = trim_ascii_space(name);
  if (t.empty() || t.size() > kCachedRequestBytes) return false;
  std::string n = loom::ascii_lowercase(t);
  auto& caches = caches_of(db);
  uint64_t g = db.font_set_generation();
  {
    std::lock_guard lock(caches.mutex);
    caches.refresh(g);
    if (caches.known_names.empty())
      for (const auto& f : fontdb_list_families(db)) caches.known_names.insert(loom::ascii_lowercase(f));
    if (caches.known_names.contains(n)) return true;
    if (auto it = caches.known_answers.find(n); it != caches.known_answers.end()) return it->second;
  }
  if (budget == 0) return false;
  --budget;
  bool answer = fontdb_has_family(db, t);
  std::lock_guard lock(caches.mutex);
  if (caches.generation == g) {
    if (caches.known_answers.size() > kCacheEntryLimit) caches.known_answers.clear();
    caches.known_answers.emplace(n, answer);
  }
  return answer;
}

std::optional<SV> fontdb_fallback_family(FontDatabase& db, SV name) {
  SV t = trim_ascii_space(name);
  for (const auto& group : metric_compatible_groups()) {
    if (std::none_of(group.begin(), group.end(), [&](SV m) { return loom::ascii_iequals(m, t); })) continue;
    for (SV m : group)
      if (!loom::ascii_iequals(m, t) && fontdb_has_family(db, m)) return m;
  }
  SubstituteList k = family_substitutes(name);
  if (family_is_thai(name)) {
    std::vector<SV> candidates;
    for (SV f : k.families)
      if (fontdb_has_family(db, f)) candidates.push_back(f);
    auto regular_maps = [&](SV f, std::span<const uint32_t> chars) {
      FaceRef face = fontdb_face_for_family_style(db, f, "Regular");
      return face->answers_to_family(f) &&
             std::all_of(chars.begin(), chars.end(), [&](uint32_t c) { return face->has_char(c); });
    };
    for (SV f : candidates)
      if (regular_maps(f, kThaiProbe)) return f;
    for (SV f : candidates)
      if (regular_maps(f, std::span<const uint32_t>(kThaiProbe, 1))) return f;
    if (!candidates.empty()) return candidates.front();
    return std::nullopt;
  }
  for (SV f : k.families)
    if (fontdb_has_family(db, f)) return f;
  return std::nullopt;
}

ResolvedFont fontdb_resolve_family(FontDatabase& db, SV family, bool bold, bool italic) {
  auto& caches = caches_of(db);
  uint64_t g = db.font_set_generation();
  bool cacheable = family.size() <= kCachedRequestBytes || family.find(';') != SV::npos;
  RequestKey key{std::string(family), bold, italic};
  if (cacheable) {
    std::lock_guard lock(caches.mutex);
    caches.refresh(g);
    if (auto it = caches.resolved.find(key); it != caches.resolved.end()) return it->second;
  }
  FamilyChoice choice;
  if (family.find(';') != SV::npos) {
    bool hit = false;
    {
      std::lock_guard lock(caches.mutex);
      caches.refresh(g);
      if (auto it = caches.list_choices.find(key.text); it != caches.list_choices.end()) {
        choice = it->second;
        hit = true;
      }
    }
    if (!hit) {
      choice = choose_list(db, family);
      std::lock_guard lock(caches.mutex);
      if (caches.generation == g) {
        if (caches.list_choices.size() > kCacheEntryLimit) caches.list_choices.clear();
        caches.list_choices.emplace(key.text, choice);
      }
    }
  } else {
    choice = choose_single(db, family);
  }
  const char* style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
  FaceRef face = fontdb_face_for_family_style(db, choice.family, style);
  ResolvedFont result{choice.metric_family, face, bold && face->weight() < 600.0f, italic && !face->italic(),
                      choice.substituted};
  if (cacheable) {
    std::lock_guard lock(caches.mutex);
    if (caches.generation == g) {
      if (caches.resolved.size() > kCacheEntryLimit) caches.resolved.clear();
      caches.resolved.insert_or_assign(std::move(key), result);
    }
  }
  return result;
}

bool family_substitute_installed(FontDatabase& db, SV name) {
  SV s = strip_charset_suffix(name);
  if (!family_has_known_substitutes(s)) return false;
  return fontdb_fallback_family(db, s).has_value();
}

std::pair<double, double> fontdb_face_metrics_cached(FontDatabase& db, const FontFace& face) {
  return *db.state().face_metrics.get_or_build(face.id(), [&] { return std::optional(line_metrics(face)); });
}

}  // namespace penloom::fonts
