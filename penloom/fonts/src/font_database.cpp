// The font database: construction with the compiled-in faces, adding faces, the catalogue of the
// system font folders and the family queries.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <unicode/ustring.h>

#include <loom/base/ascii.hpp>
#include <loom/base/utf8.hpp>
#include <penloom/fonts/names.hpp>

#include "name_text.hpp"
#include "compiled_fonts.hpp"
#include "database_state.hpp"
#include "face_tables.hpp"

namespace penloom::fonts {

namespace fs = std::filesystem;

namespace {

// Faces built from one font file.
constexpr size_t kMaxFacesPerSource = 256;
// Characters of a document's family name that are kept.
constexpr size_t kMaxGivenFamilyChars = 128;

std::string unicode_lower(std::string_view s) {
  std::u16string u16;
  for (char32_t c : loom::utf8::CodePoints(s)) {
    if (c < 0x10000) u16.push_back(char16_t(c));
    else {
      u16.push_back(char16_t(0xD7C0 + (c >> 10)));
      u16.push_back(char16_t(0xDC00 | (c & 0x3FF)));
    }
  }
  std::u16string out(u16.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                           reinterpret_cast<const UChar*>(u16.data()), int32_t(u16.size()), "", &status);
  if (U_FAILURE(status)) return std::string(s);
  std::string result;
  for (int32_t i = 0; i < n;) {
    UChar32 cp;
    U16_NEXT(out.data(), i, n, cp);
    loom::utf8::append(result, char32_t(cp));
  }
  return result;
}

bool entry_matches(const CatalogEntry& e, std::string_view name) {
  return loom::ascii_iequals(name, e.family) || loom::ascii_iequals(name, e.second_family) ||
         (e.full_name && loom::ascii_iequals(name, *e.full_name)) || (e.postscript_name && loom::ascii_iequals(name, *e.postscript_name));
}

std::string trim_to(std::string_view s, size_t max_chars) {
  s = trim_ascii_space(s);
  size_t count = 0, i = 0;
  while (i < s.size() && count < max_chars) {
    loom::utf8::decode(s, i);
    ++count;
  }
  return std::string(s.substr(0, i));
}

// Builds the faces of one file's bytes.
std::vector<FaceRef> build_faces(FontData data, const std::optional<std::string>& given) {
  std::vector<FaceRef> out;
  for (auto& df : font_data_faces(data.bytes, kMaxFacesPerSource)) {
    std::string family = *df.names.family, legacy = df.names.legacy;
    if (given) {
      bool known = loom::ascii_iequals(*given, family) || loom::ascii_iequals(*given, legacy) ||
                   (df.names.full_name && loom::ascii_iequals(*given, *df.names.full_name)) ||
                   (df.names.postscript_name && loom::ascii_iequals(*given, *df.names.postscript_name)) ||
                   std::any_of(df.names.aliases.begin(), df.names.aliases.end(),
                               [&](const AliasName& a) { return loom::ascii_iequals(*given, a.name); });
      if (!known) family = legacy = *given;
    }
    auto face = FontFace::create(data, df.index, family, df.names.style, legacy, df.names.aliases, df.names.variations);
    // Fonts from outside the program must also open in the outline reader.
    if (face && (!data.owner || (*face)->readable())) out.push_back(std::move(*face));
  }
  return out;
}

}  // namespace

uint32_t FontDatabase::State::append_unique(std::vector<FaceRef> added) {
  std::unique_lock lock(faces_mutex);
  std::set<std::pair<std::string, std::string>> keys;
  for (const auto& f : faces) keys.emplace(loom::ascii_lowercase(f->family()), loom::ascii_lowercase(f->style()));
  uint32_t count = 0;
  for (auto& f : added) {
    if (!keys.emplace(loom::ascii_lowercase(f->family()), loom::ascii_lowercase(f->style())).second) continue;
    faces.push_back(std::move(f));
    ++count;
  }
  face_count.store(faces.size());
  return count;
}

void FontDatabase::State::ensure_catalogue(FontDatabase& db) {
  std::call_once(catalogue_once, [&] { fontdb_catalog_system_fonts(db); });
}

// ---- construction ----

FontDatabase::FontDatabase() : state_(std::make_unique<State>()) {}
FontDatabase::~FontDatabase() = default;

std::unique_ptr<FontDatabase> FontDatabase::create(std::vector<fs::path> font_folders) {
  std::unique_ptr<FontDatabase> db(new FontDatabase());
  State& s = *db->state_;
  s.folders = std::move(font_folders);
  std::vector<FaceRef> faces;
  for (size_t i = 0; i < kCompiledBaseFiles; ++i) {
    auto built = build_faces(FontData::compiled_in(compiled_font_bytes(i)), std::nullopt);
    for (auto& f : built) faces.push_back(std::move(f));
  }
  std::vector<CompiledScriptFace> japanese, others;
  for (const auto& r : compiled_script_faces()) (r.scripts.find("Jpan") != std::string_view::npos ? japanese : others).push_back(r);
  std::stable_sort(japanese.begin(), japanese.end(), [](const CompiledScriptFace& a, const CompiledScriptFace& b) {
    auto key = [](const CompiledScriptFace& r) {
      return std::pair{r.family.find("Mincho") == std::string_view::npos, r.style != "Regular"};
    };
    return key(a) < key(b);
  });
  for (const auto* group : {&japanese, &others})
    for (const auto& r : *group) {
      auto built = build_faces(FontData::compiled_in(compiled_font_bytes(r.file)), std::nullopt);
      for (auto& f : built) faces.push_back(std::move(f));
    }
  std::unique_lock lock(s.faces_mutex);
  s.faces = std::move(faces);
  s.face_count.store(s.faces.size());
  return db;
}

std::vector<FaceRef> FontDatabase::faces() const {
  std::shared_lock lock(state_->faces_mutex);
  return state_->faces;
}
size_t FontDatabase::face_count() const { return state_->face_count.load(); }
std::vector<CatalogEntry> FontDatabase::catalogue() const {
  state_->ensure_catalogue(const_cast<FontDatabase&>(*this));
  std::shared_lock lock(state_->catalogue_mutex);
  return state_->catalogue;
}
const std::vector<fs::path>& FontDatabase::font_folders() const { return state_->folders; }
uint64_t FontDatabase::font_set_generation() const { return state_->font_set_generation.load(); }
uint32_t FontDatabase::catalogue_generation() const { return state_->catalogue_generation.load(); }
void FontDatabase::set_auto_load(bool on) {
  std::lock_guard lock(state_->fallback_mutex);
  state_->auto_load = on;
}
void FontDatabase::set_user_font_folder(std::optional<fs::path> folder) {
  std::unique_lock lock(state_->user_mutex);
  state_->user_folder = std::move(folder);
}

FaceRef fontdb_face_by_index(FontDatabase& db, const FaceRef& face) {
  return *db.state().registered_faces.get_or_build(face->id(), [&] { return std::optional(face); });
}

std::array<size_t, 3> fontdb_face_cache_sizes(FontDatabase& db) {
  auto& s = db.state();
  return {s.registered_faces.size(), s.face_metrics.size(), s.math_tables.size()};
}

FontDatabase& fontdb_global() {
  static std::unique_ptr<FontDatabase> db = FontDatabase::create(system_font_folders());
  return *db;
}

// ---- the system font folders (the stand-in for the Windows font folders) ----

std::vector<fs::path> system_font_folders() {
  std::vector<fs::path> out;
  auto env = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
  // The machine's folders, in XDG data order (which holds /usr/local/share and /usr/share).
  std::string dirs = env("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && fs::path(dir).is_absolute()) out.push_back(fs::path(dir) / "fonts");
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // The user's folders.
  auto home = env("HOME");
  if (auto data_home = env("XDG_DATA_HOME"); data_home && fs::path(*data_home).is_absolute())
    out.push_back(fs::path(*data_home) / "fonts");
  else if (home)
    out.push_back(fs::path(*home) / ".local/share/fonts");
  if (home) out.push_back(fs::path(*home) / ".fonts");
  return out;
}

// ---- adding faces ----

uint32_t fontdb_add_faces(FontDatabase& db, std::vector<FaceSource> sources) {
  uint32_t added = 0;
  for (auto& source : sources) {
    std::optional<std::string> given;
    if (source.family) {
      std::string t = trim_to(*source.family, kMaxGivenFamilyChars);
      if (!t.empty()) given = std::move(t);
    }
    auto buffer = loom::Arc<std::vector<uint8_t>>::make(std::move(source.bytes));
    auto faces = build_faces(FontData::shared(buffer), given);
    added += db.state().append_unique(std::move(faces));
  }
  return added;
}

// ---- the catalogue ----

uint32_t fontdb_catalog_system_fonts(FontDatabase& db) {
  auto& s = db.state();
  std::vector<CatalogEntry> entries;
  std::vector<fs::path> stack(s.folders.rbegin(), s.folders.rend());
  std::reverse(stack.begin(), stack.end());
  std::set<fs::path> visited;
  while (!stack.empty()) {
    fs::path folder = stack.back();
    stack.pop_back();
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    if (ec) canonical = folder;
    if (!visited.insert(canonical).second) continue;
    fs::directory_iterator it(folder, ec);
    if (ec) continue;
    std::vector<fs::directory_entry> listed;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      listed.push_back(*it);
    }
    std::sort(listed.begin(), listed.end());
    for (const auto& entry : listed) {
      std::error_code tec;
      if (entry.is_symlink(tec) && !tec) {
        // A linked folder is not entered; a linked file is read like any other.
        if (entry.is_directory(tec)) continue;
      } else if (entry.is_directory(tec)) {
        stack.push_back(entry.path());
        continue;
      }
      if (tec) continue;
      std::string name = entry.path().filename().string();
      size_t dot = name.rfind('.');
      if (dot == std::string::npos || dot == 0) continue;
      std::string ext = loom::ascii_lowercase(name.substr(dot + 1));
      if (ext != "ttf" && ext != "otf" && ext != "ttc" && ext != "otc") continue;
      for (auto& e : catalog_face_names(entry.path())) entries.push_back(std::move(e));
    }
  }
  uint32_t count = uint32_t(entries.size());
  {
    std::unique_lock lock(s.catalogue_mutex);
    s.catalogue = std::move(entries);
    s.catalogue_generation.fetch_add(1);
  }
  {
    std::lock_guard lock(s.fallback_mutex);
    s.searched.clear();
    s.attempted.clear();
  }
  {
    std::unique_lock lock(s.char_answers.mutex);
    s.char_answers.map.clear();
  }
  {
    std::unique_lock lock(s.set_answers.mutex);
    s.set_answers.map.clear();
    s.set_answers.held = 0;
  }
  return count;
}

namespace {

// Runs `use(index, catalogue)` with the catalogue read-locked and its index current.
template <class Use> auto with_catalogue_index(FontDatabase::State& s, Use&& use) {
  std::shared_lock lock(s.catalogue_mutex);
  CatalogueIndex& index = s.catalogue_index;
  std::lock_guard index_lock(index.mutex);
  uint32_t g = s.catalogue_generation.load();
  if (index.generation != g) {
    index.by_name.clear();
    index.by_family.clear();
    index.aliases.clear();
    for (uint32_t i = 0; i < s.catalogue.size(); ++i) {
      const CatalogEntry& e = s.catalogue[i];
      auto add = [&](const std::string& name) {
        auto& list = index.by_name[loom::ascii_lowercase(name)];
        if (list.empty() || list.back() != i) list.push_back(i);
      };
      add(e.family);
      add(e.second_family);
      if (e.full_name) add(*e.full_name);
      if (e.postscript_name) add(*e.postscript_name);
      index.by_family[loom::ascii_lowercase(e.family)].push_back(i);
      for (const auto& a : e.aliases) index.aliases.try_emplace(loom::ascii_lowercase(a.name), a.family);
    }
    index.generation = g;
  }
  return use(static_cast<const CatalogueIndex&>(index), static_cast<const std::vector<CatalogEntry>&>(s.catalogue));
}

}  // namespace

bool fontdb_has_family(FontDatabase& db, std::string_view name) {
  auto& s = db.state();
  {
    std::shared_lock lock(s.faces_mutex);
    for (const auto& f : s.faces)
      if (f->answers_to_family(name)) return true;
  }
  s.ensure_catalogue(db);
  std::string key = loom::ascii_lowercase(name);
  if (with_catalogue_index(s, [&](const CatalogueIndex& index, auto&) { return index.by_name.contains(key); }))
    return true;
  return fontdb_family_alias(db, name).has_value();
}

std::optional<std::string> fontdb_family_alias(FontDatabase& db, std::string_view name) {
  auto& s = db.state();
  {
    std::shared_lock lock(s.faces_mutex);
    for (const auto& f : s.faces)
      for (const auto& a : f->aliases())
        if (loom::ascii_iequals(a.name, name)) return a.family;
  }
  s.ensure_catalogue(db);
  std::string key = loom::ascii_lowercase(name);
  return with_catalogue_index(s, [&](const CatalogueIndex& index, auto&) -> std::optional<std::string> {
    if (auto it = index.aliases.find(key); it != index.aliases.end()) return it->second;
    return std::nullopt;
  });
}

std::vector<fs::path> fontdb_catalog_files_for_family(FontDatabase& db, std::string_view name) {
  auto& s = db.state();
  s.ensure_catalogue(db);
  std::string key = loom::ascii_lowercase(name);
  return with_catalogue_index(s, [&](const CatalogueIndex& index, const std::vector<CatalogEntry>& catalogue) {
    std::vector<fs::path> paths;
    auto named = index.by_name.find(key);
    if (named == index.by_name.end()) return paths;
    std::unordered_set<std::string> families;
    for (uint32_t i : named->second) families.insert(loom::ascii_lowercase(catalogue[i].family));
    std::vector<uint32_t> entries;
    for (const auto& family : families)
      if (auto it = index.by_family.find(family); it != index.by_family.end())
        entries.insert(entries.end(), it->second.begin(), it->second.end());
    // Catalogue order before the stable sort, so equal-comparing spellings keep the first one listed.
    std::sort(entries.begin(), entries.end());
    for (uint32_t i : entries) paths.push_back(catalogue[i].path);
    std::stable_sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
  });
}

void fontdb_load_family(FontDatabase& db, std::string_view name) {
  auto& s = db.state();
  std::lock_guard family_lock(s.family_load_mutex);
  {
    std::shared_lock lock(s.faces_mutex);
    for (const auto& f : s.faces)
      if (f->answers_to_family(name)) return;
  }
  auto paths = fontdb_catalog_files_for_family(db, name);
  std::vector<FaceSource> sources;
  std::vector<fs::path> loaded;
  for (const auto& p : paths) {
    auto bytes = font_file_read(p);
    if (!bytes) continue;
    sources.push_back({std::move(*bytes), std::nullopt});
    loaded.push_back(p);
  }
  fontdb_add_faces(db, std::move(sources));
  coverage_mark_loaded(db, loaded);
}

std::vector<std::string> fontdb_list_families(FontDatabase& db) {
  auto& s = db.state();
  std::vector<std::string> names;
  {
    std::shared_lock lock(s.faces_mutex);
    for (const auto& f : s.faces) names.push_back(f->family());
  }
  s.ensure_catalogue(db);
  {
    std::shared_lock lock(s.catalogue_mutex);
    for (const auto& e : s.catalogue) names.push_back(e.family);
  }
  std::vector<std::pair<std::string, size_t>> keyed;
  for (size_t i = 0; i < names.size(); ++i) keyed.emplace_back(unicode_lower(names[i]), i);
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& [key, i] : keyed)
    if (out.empty() || !loom::ascii_iequals(out.back(), names[i])) out.push_back(names[i]);
  return out;
}

bool fontdb_any_face_covers(FontDatabase& db, std::span<const uint32_t> chars, uint32_t skipped, uint8_t wish) {
  auto& s = db.state();
  std::shared_lock lock(s.faces_mutex);
  for (const auto& f : s.faces) {
    if (wish != 2 && (f->id() == skipped || f->is_serif() != (wish == 1))) continue;
    if (std::all_of(chars.begin(), chars.end(), [&](uint32_t c) { return f->has_char(c); })) return true;
  }
  return false;
}

// ---- family and style resolution ----

namespace {

std::optional<FaceRef> find_plain(FontDatabase& db, std::string_view family, std::string_view style) {
  auto& s = db.state();
  std::shared_lock lock(s.faces_mutex);
  std::vector<const FaceRef*> found;
  for (const auto& f : s.faces)
    if (loom::ascii_iequals(f->family(), family)) found.push_back(&f);
  if (found.empty())
    for (const auto& f : s.faces)
      if (loom::ascii_iequals(f->legacy_family(), family)) found.push_back(&f);
  if (found.empty()) {
    for (const auto& f : s.faces)
      if (f->full_name() && loom::ascii_iequals(*f->full_name(), family)) return f;
    for (const auto& f : s.faces)
      if (f->postscript_name() && loom::ascii_iequals(*f->postscript_name(), family)) return f;
    return std::nullopt;
  }
  if (found.size() == 1) return *found.front();
  std::string wanted = style_text_key(style);
  for (const auto* f : found)
    if (style_text_key((*f)->style()) == wanted) return *f;
  float weight = style_text_weight(style);
  bool italic = style_text_is_italic(style);
  const FaceRef* best = nullptr;
  double best_score = 0;
  for (const auto* f : found) {
    double score = std::fabs(double((*f)->weight()) - weight) + ((*f)->italic() != italic ? 1000 : 0);
    if (!best || score < best_score) {
      best = f;
      best_score = score;
    }
  }
  return *best;
}

std::string_view trim_view(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<FaceRef> fontdb_find_face(FontDatabase& db, std::string_view family, std::string_view style) {
  size_t brace = style.find('{');
  if (brace == std::string_view::npos) return find_plain(db, family, style);
  auto& s = db.state();
  {
    std::shared_lock lock(s.faces_mutex);
    for (const auto& f : s.faces)
      if (f->answers_to_family(family) && f->style() == style) return f;
  }
  auto base = find_plain(db, family, trim_view(style.substr(0, brace)));
  if (!base) return std::nullopt;
  auto axes = sfnt::read_axes((*base)->table("fvar"));
  if (axes.empty()) return base;
  std::vector<Variation> merged = (*base)->variations();
  std::string_view body = style.substr(brace + 1);
  size_t close = body.find('}');
  if (close != std::string_view::npos) body = body.substr(0, close);
  size_t start = 0;
  while (start <= body.size()) {
    size_t comma = body.find(',', start);
    std::string_view item = body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view t = trim_view(item.substr(0, colon));
    std::string value(trim_view(item.substr(colon + 1)));
    if (t.size() != 4 || value.empty()) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(value.c_str(), &end);
    if (end != value.c_str() + value.size() || !std::isfinite(v)) return std::nullopt;
    Variation var;
    std::copy(t.begin(), t.end(), var.tag.begin());
    var.value = v;
    auto it = std::find_if(merged.begin(), merged.end(), [&](const Variation& m) { return m.tag == var.tag; });
    if (it != merged.end()) it->value = v;
    else merged.push_back(var);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  auto made = FontFace::create((*base)->data(), (*base)->face_index(), (*base)->family(), std::string(style),
                               (*base)->legacy_family(), (*base)->aliases(), merged);
  if (!made) return std::nullopt;
  std::unique_lock lock(s.faces_mutex);
  s.faces.push_back(*made);
  s.face_count.store(s.faces.size());
  return made;
}

FaceRef fontdb_face_for_family_style(FontDatabase& db, std::string_view family, std::string_view style) {
  if (auto f = fontdb_find_face(db, family, style)) return *f;
  fontdb_load_family(db, family);
  if (auto f = fontdb_find_face(db, family, style)) return *f;
  if (auto alias = fontdb_family_alias(db, family); alias && !loom::ascii_iequals(*alias, family)) {
    if (auto f = fontdb_find_face(db, *alias, style)) return *f;
    fontdb_load_family(db, *alias);
    if (auto f = fontdb_find_face(db, *alias, style)) return *f;
  }
  if (auto f = fontdb_find_face(db, "Source Sans 3", style)) return *f;
  if (auto f = fontdb_find_face(db, "Source Sans 3", "Regular")) return *f;
  {
    std::shared_lock lock(db.state().faces_mutex);
    if (!db.state().faces.empty()) return db.state().faces.front();
  }
  return compiled_in_fallback_face();
}

std::vector<uint32_t> sorted_unique(std::span<const uint32_t> chars) {
  std::vector<uint32_t> out(chars.begin(), chars.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> user_font_families(const UserFontRecord& record) {
  std::vector<std::string> out;
  for (const auto& [family, style] : record.faces)
    if (std::none_of(out.begin(), out.end(), [&](const std::string& f) { return loom::ascii_iequals(f, family); }))
      out.push_back(family);
  return out;
}

}  // namespace penloom::fonts
