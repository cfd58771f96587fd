#pragma once
// One loaded font face.
//
// A `FontFace` is built from the bytes of a font file (plain sfnt or a collection, never a web
// font: `font_data_load` unpacks those first) and a face index. Building reads only the small
// tables (head, hhea, OS/2, name, fvar) straight from the bytes, so a face costs a few
// microseconds and no glyph data is touched until a glyph is asked for. The outline reader
// (FreeType) is opened lazily, one handle per concurrent user, from a small pool kept by the face.
// Faces are immutable once built, apart from values built once on first use (the coverage bitmap,
// the hinting instance) and a few atomic counters; every query may run on any thread.
// Queries never fail: an unreadable face answers "no glyph", half an em, or an empty path.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <loom/base/arc.hpp>

namespace penloom::fonts {

// The bytes a face reads from: compiled into the program, or a shared buffer.
struct FontData {
  std::span<const uint8_t> bytes;
  std::optional<loom::Arc<std::vector<uint8_t>>> owner;  // absent for compiled-in bytes

  static FontData compiled_in(std::span<const uint8_t> bytes) { return FontData{bytes, std::nullopt}; }
  static FontData shared(loom::Arc<std::vector<uint8_t>> buffer) {
    std::span<const uint8_t> view(buffer->data(), buffer->size());
    return FontData{view, std::move(buffer)};
  }
};

// A localised family name and the family it stands for.
struct AliasName {
  std::string name;    // the translated name
  std::string family;  // the face's family (or legacy family) it stands for
  std::string language;
};

struct Variation {
  std::array<char, 4> tag{};
  float value = 0;
  bool operator==(const Variation&) const = default;
};

// A glyph path in font units (or pixels for hinted outlines at a size), y growing downwards.
enum class PathVerb : uint8_t { MoveTo, LineTo, QuadTo, CurveTo, Close };
struct PathElement {
  PathVerb verb = PathVerb::MoveTo;
  std::array<double, 6> pts{};  // x0,y0 (, x1,y1 (, x2,y2)) as the verb needs
  bool operator==(const PathElement&) const = default;
};
struct GlyphPath {
  std::vector<PathElement> elements;
  bool operator==(const GlyphPath&) const = default;
};

// Records the reader's pen commands, negating y and capping the element count.
struct OutlineRecorder {
  GlyphPath path;
  uint64_t remaining = UINT64_MAX;
  bool overflowed = false;

  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void close();

 private:
  bool admit();
};

struct GlyphBounds {
  float left = 0, bottom = 0, right = 0, top = 0;
};

namespace detail {
struct FaceEngine;       // the outline reader's handles of one face
struct HintingEngine;    // one sized, hinted handle
}  // namespace detail

// A face's hinting state at one pixel size; shared by whoever holds it.
class HintingInstance {
 public:
  explicit HintingInstance(std::unique_ptr<detail::HintingEngine> engine);
  ~HintingInstance();
  HintingInstance(const HintingInstance&) = delete;
  HintingInstance& operator=(const HintingInstance&) = delete;
  detail::HintingEngine& engine() const { return *engine_; }

 private:
  std::unique_ptr<detail::HintingEngine> engine_;
};

class FontFace;
using FaceRef = loom::Arc<FontFace>;

// Measures many glyph advances of one face with one reader handle, held until it is dropped.
class AdvanceMeasurer {
 public:
  struct Impl;
  explicit AdvanceMeasurer(std::unique_ptr<Impl> impl);
  AdvanceMeasurer(AdvanceMeasurer&&) noexcept;
  ~AdvanceMeasurer();
  // The same answer as FontFace::glyph_advance.
  double advance(uint32_t glyph) const;

 private:
  std::unique_ptr<Impl> impl_;
};

class FontFace {
 public:
  // Builds a face of the data at `face_index`; nothing when the data does not hold a readable
  // font there. Draws the face id from the process-wide counter whenever the font is readable.
  static std::optional<FaceRef> create(FontData data, uint32_t face_index, std::string family, std::string style,
                                       std::string legacy_family, std::vector<AliasName> aliases,
                                       std::vector<Variation> variations);
  // Builds a face reading its names from the font itself.
  static std::optional<FaceRef> from_data(FontData data, uint32_t face_index);

  struct BuildKey {
   private:
    BuildKey() = default;
    friend class FontFace;
  };
  explicit FontFace(BuildKey);
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  FontFace(FontFace&&) = delete;
  ~FontFace();

  // Whether the outline reader opens the face (checked for fonts from outside the program).
  bool readable() const;

  // Names.
  const std::string& family() const { return family_; }
  const std::string& style() const { return style_; }
  const std::string& legacy_family() const { return legacy_family_; }
  const std::vector<AliasName>& aliases() const { return aliases_; }
  const std::optional<std::string>& full_name() const { return full_name_; }
  const std::optional<std::string>& postscript_name() const { return postscript_name_; }
  const std::vector<Variation>& variations() const { return variations_; }
  const std::vector<int16_t>& coords() const { return coords_; }

  // Identity and style.
  uint32_t id() const { return id_; }
  uint32_t face_index() const { return face_index_; }
  float weight() const { return weight_; }
  bool italic() const { return italic_; }
  const FontData& data() const { return data_; }

  // Metrics in font units.
  double units_per_em() const { return units_per_em_; }
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  double cap_height() const { return cap_height_; }
  double x_height() const { return x_height_; }
  double average_width() const { return average_width_; }

  // True when `name` equals (ASCII case-insensitively) the family, legacy family, full name or
  // PostScript name.
  bool answers_to_family(std::string_view name) const;
  bool matches_name(std::string_view name) const { return answers_to_family(name); }

  // Characters and glyphs.
  bool has_char(uint32_t c) const;
  uint32_t glyph_index(uint32_t c) const;
  double glyph_advance(uint32_t glyph) const;
  AdvanceMeasurer advance_measurer() const;
  std::vector<std::pair<uint32_t, uint32_t>> char_map() const;
  bool has_gsub() const;
  bool has_color_tables() const;
  bool is_cjk() const;
  bool is_serif() const;
  // The sfnt table `tag` of this face, empty when absent.
  std::span<const uint8_t> table(std::string_view tag) const;

  // Outlines.
  GlyphPath glyph_outline(uint32_t glyph, uint64_t budget = UINT64_MAX) const;
  std::optional<loom::Arc<HintingInstance>> hinting_instance_at(float pixel_size) const;
  std::optional<GlyphPath> draw_hinted(uint32_t glyph, const HintingInstance& instance) const;
  bool hinting_disabled() const { return hinting_disabled_.load(); }

  // Tags used in reports and tests.
  std::string debug_name() const { return family_ + " " + style_; }

 private:
  friend struct detail::FaceEngine;
  void build_coverage() const;

  FontData data_;
  uint32_t face_index_ = 0;
  uint32_t id_ = 0;
  std::string family_, style_, legacy_family_;
  std::vector<AliasName> aliases_;
  std::vector<Variation> variations_;
  std::vector<int16_t> coords_;
  std::optional<std::string> full_name_, postscript_name_;
  double units_per_em_ = 1000, ascent_ = 0, descent_ = 0, cap_height_ = 0, x_height_ = 0, average_width_ = 0;
  float weight_ = 400;
  bool italic_ = false;

  // Table offsets within the data, found once at build.
  struct Tables;
  std::unique_ptr<Tables> tables_;

  mutable std::once_flag coverage_once_;
  mutable std::unique_ptr<uint64_t[]> coverage_;
  mutable std::unique_ptr<detail::FaceEngine> engine_;
  mutable std::atomic<uint32_t> hinted_glyphs_{0};
  mutable std::atomic<uint32_t> slow_hinted_glyphs_{0};
  mutable std::atomic<bool> hinting_disabled_{false};
  mutable std::atomic<int8_t> serif_class_{-1};  // -1 until first asked
};

// The compiled-in Source Sans 3 Regular face, built once and held outside any database.
FaceRef compiled_in_fallback_face();

}  // namespace penloom::fonts
