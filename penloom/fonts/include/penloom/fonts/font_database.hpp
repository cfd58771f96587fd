#pragma once
// The process-wide font database.
//
// It holds the table of loaded faces (the compiled-in faces first, in a fixed order, then faces
// added from documents, users and system font files), a catalogue of the faces found in the
// system font folders (names only, built on first need), and the caches of character fallback,
// run fallback, glyph outlines, family resolution and per-face answers (line metrics, MATH
// tables), every one bounded or emptied when the set of faces changes. Every operation may be called from any thread; locks are
// held only for lookups and insertions, never while a font file is read or an outline drawn.
// Answers never fail: family resolution always ends in a face, fallback answers "no face" when
// nothing can draw a character, and that answer is remembered until the set of faces changes.
//
// Lock order wherever two are held: family-load lock, then face table; fallback-load lock, then
// fallback state or face table; user font state, then face table; run answers, then face table;
// coverage index, then catalogue, then face table.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <loom/base/result.hpp>
#include <penloom/fonts/font_face.hpp>
#include <penloom/fonts/font_file.hpp>

namespace penloom::fonts {

// One face of one system font file, known by its names only.
struct CatalogEntry {
  std::string family;
  std::string style;
  std::string second_family;
  std::vector<AliasName> aliases;
  std::filesystem::path path;
  std::optional<std::string> full_name;
  std::optional<std::string> postscript_name;
  uint32_t face_index = 0;
  std::vector<Variation> variations;  // a named instance's settings; empty for a default instance
};

// Font file bytes to add, with the family name a document lists them under.
struct FaceSource {
  std::vector<uint8_t> bytes;
  std::optional<std::string> family;
};

struct UserFontRecord {
  std::string file;
  std::vector<std::pair<std::string, std::string>> faces;  // (family, style)
  std::vector<uint32_t> face_ids;
  std::optional<std::filesystem::path> path;
};

// The family names of a record, each kept at its first occurrence (ASCII case ignored).
std::vector<std::string> user_font_families(const UserFontRecord& record);

struct UserFontAdded {
  UserFontRecord record;
  std::optional<std::string> warning;
};

class FontDatabase {
 public:
  struct State;  // defined in the component's sources

  // A database over these system font folders, holding the compiled-in faces.
  static std::unique_ptr<FontDatabase> create(std::vector<std::filesystem::path> font_folders);
  ~FontDatabase();
  FontDatabase(const FontDatabase&) = delete;
  FontDatabase& operator=(const FontDatabase&) = delete;

  // A snapshot of the face table, in table order.
  std::vector<FaceRef> faces() const;
  size_t face_count() const;
  // A snapshot of the catalogue (builds it on first need).
  std::vector<CatalogEntry> catalogue() const;
  const std::vector<std::filesystem::path>& font_folders() const;
  uint64_t font_set_generation() const;
  uint32_t catalogue_generation() const;
  // Whether fallback may load catalogued system fonts on demand (set when built).
  void set_auto_load(bool on);
  // The folder where added user fonts are stored; none keeps them for this process only.
  void set_user_font_folder(std::optional<std::filesystem::path> folder);

  State& state() const { return *state_; }

 private:
  FontDatabase();
  std::unique_ptr<State> state_;
};

// The process-wide database over the system font folders, built on first call.
FontDatabase& fontdb_global();

// Adding faces and the catalogue.
uint32_t fontdb_add_faces(FontDatabase& db, std::vector<FaceSource> sources);
uint32_t fontdb_catalog_system_fonts(FontDatabase& db);
bool fontdb_has_family(FontDatabase& db, std::string_view name);
std::optional<std::string> fontdb_family_alias(FontDatabase& db, std::string_view name);
std::vector<std::filesystem::path> fontdb_catalog_files_for_family(FontDatabase& db, std::string_view name);
void fontdb_load_family(FontDatabase& db, std::string_view name);
std::vector<std::string> fontdb_list_families(FontDatabase& db);
// serif_wish: 0 sans, 1 serif, 2 either.
bool fontdb_any_face_covers(FontDatabase& db, std::span<const uint32_t> chars, uint32_t skipped_face, uint8_t serif_wish);

// Family and style resolution.
std::optional<FaceRef> fontdb_find_face(FontDatabase& db, std::string_view family, std::string_view style);
FaceRef fontdb_face_for_family_style(FontDatabase& db, std::string_view family, std::string_view style);

// Character fallback.
std::optional<FaceRef> fontdb_face_for_char(FontDatabase& db, uint32_t c, uint32_t skipped_face, bool bold, bool italic);
std::optional<FaceRef> fontdb_face_for_chars(FontDatabase& db, std::span<const uint32_t> chars, uint32_t skipped_face,
                                             bool bold, bool italic);
std::pair<std::optional<FaceRef>, size_t> fontdb_loaded_face_for_char(FontDatabase& db, uint32_t c, uint32_t skipped_face);
std::pair<std::optional<FaceRef>, size_t> fontdb_loaded_face_for_chars(FontDatabase& db, std::span<const uint32_t> chars,
                                                                       uint32_t skipped_face);

// Run fallback and the check-box face.
std::optional<FaceRef> fontdb_fallback_face_for_run(FontDatabase& db, std::span<const uint32_t> chars,
                                                    uint32_t excluded_face, uint8_t serif_wish);
std::pair<std::optional<FaceRef>, size_t> fontdb_best_loaded_face_for_chars(FontDatabase& db,
                                                                            std::span<const uint32_t> chars,
                                                                            uint32_t excluded_face, uint8_t serif_wish);
std::pair<std::optional<FaceRef>, size_t> fontdb_check_box_face(FontDatabase& db, uint32_t c, uint32_t excluded_face);

// On-demand loading of system fonts for fallback.
bool fontdb_load_fallback_for_char(FontDatabase& db, uint32_t c, uint32_t excluded_face, uint8_t serif_wish);
void fontdb_load_fallback_for_run(FontDatabase& db, std::span<const uint32_t> chars, uint32_t excluded_face,
                                  uint8_t serif_wish);
bool fontdb_scan_files_for_chars(FontDatabase& db, std::span<const uint32_t> chars, bool whole_family,
                                 uint32_t excluded_face, uint8_t serif_wish);

// Catalogue coverage.
bool fontdb_catalog_family_has_char(FontDatabase& db, std::string_view family, uint32_t c);
uint64_t fontdb_coverage_computations(FontDatabase& db);
// Whether `candidate` may draw `chars` in place of `reference` (ballot boxes stay together).
bool face_covers_chars(const FontFace& candidate, const FontFace& reference, std::span<const uint32_t> chars);

// Glyph outline caches.
inline constexpr size_t OUTLINE_CACHE_LIMIT = 16384;
inline constexpr size_t HINTED_OUTLINE_CACHE_LIMIT = 8192;
inline constexpr size_t HINTING_INSTANCE_CACHE_LIMIT = 128;
loom::Arc<GlyphPath> fontdb_glyph_outline_cached(FontDatabase& db, const FaceRef& face, uint32_t glyph);
std::optional<loom::Arc<GlyphPath>> fontdb_hinted_outline_cached(FontDatabase& db, const FaceRef& face, uint32_t glyph,
                                                                 float pixel_size);
std::optional<GlyphBounds> fontdb_glyph_bounds(FontDatabase& db, const FaceRef& face, uint32_t glyph);
// Entry counts of the three caches (outline, hinted outline, hinting instance).
std::array<size_t, 3> fontdb_outline_cache_sizes(FontDatabase& db);

// Per-face caches. Their entries stay valid for good (a face's id is never reused), so each is
// bounded only to keep a long-running process from growing with every face it ever built; an
// evicted answer is computed again, the same, on its next request.
// Faces kept by fontdb_face_by_index. Each entry keeps its face (its font bytes and shaping
// tables) alive, so this is the tightest bound: far more faces than one document lays out with.
inline constexpr size_t FACE_TABLE_LIMIT = 1024;
// Line metrics: two numbers per face, so every face of a large system catalogue fits.
inline constexpr size_t FACE_METRICS_CACHE_LIMIT = 4096;
// MATH tables, present or absent: a math font's table holds thousands of glyph constructions
// (hundreds of kilobytes); documents use one or two math fonts and a choice tries at most 11.
inline constexpr size_t MATH_TABLE_CACHE_LIMIT = 256;
// Registers the face in the database's face table under its id and returns the face held there
// (the same face: ids are never reused).
FaceRef fontdb_face_by_index(FontDatabase& db, const FaceRef& face);
// Entry counts of the per-face caches (face table, line metrics, MATH tables).
std::array<size_t, 3> fontdb_face_cache_sizes(FontDatabase& db);

// User fonts.
loom::Result<UserFontAdded, FontFileError> fontdb_add_user_font(FontDatabase& db, std::string_view source_name,
                                                               std::span<const uint8_t> data);
loom::Result<std::vector<UserFontRecord>, FontFileError> fontdb_remove_user_font(FontDatabase& db,
                                                                                 std::string_view family);
std::optional<std::filesystem::path> fontdb_user_font_folder(FontDatabase& db);
std::vector<UserFontRecord> fontdb_user_fonts(FontDatabase& db);
void fontdb_font_set_changed(FontDatabase& db);
std::string user_font_file_name(std::string_view source_name, std::span<const uint8_t> data);
std::string unique_user_font_label(std::string_view candidate, const std::vector<UserFontRecord>& records);
loom::Result<std::filesystem::path, std::string> store_user_font_file(const std::filesystem::path& folder,
                                                                      std::string_view file_name,
                                                                      std::span<const uint8_t> data);

// The system font folders of this platform, in catalogue order.
std::vector<std::filesystem::path> system_font_folders();

}  // namespace penloom::fonts
