#pragma once
// Colour glyphs: the layered paint of COLR faces and the bitmaps of sbix and CBDT strikes, loaded
// per (face, glyph, size bucket) into a process-wide cache with an entry and a byte budget, and
// drawn into the raster canvas under a glyph transform with the run's colour and opacity.

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/geometry/path.hpp"
#include "penloom/fonts/colour.hpp"
#include "penloom/render/canvas.hpp"
#include "penloom/render/display_list.hpp"

namespace penloom::render {

struct ColourBitmap {
  loom::Arc<Pixmap> pixmap;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // glyph space, font units, y down
};
struct ColourGlyph {
  std::variant<ColourBitmap, std::vector<fonts::PaintCommand>> value;
};

inline constexpr size_t COLOUR_GLYPH_ENTRY_LIMIT = 4096;
inline constexpr uint64_t COLOUR_GLYPH_BYTE_LIMIT = 33'554'432;

// The power of two (1..4096) a pixel size loads at; 64 for a size that is not finite.
uint32_t colour_glyph_bucket(double pixel_size);
// The cache's cost model for one entry.
uint64_t colour_glyph_cost(const std::optional<loom::Arc<ColourGlyph>>& glyph);
// The glyph's colour form at a size bucket, or nothing.
std::optional<ColourGlyph> colour_glyph_load(const fonts::FontFace& face, uint32_t glyph, uint32_t bucket);

class ColourGlyphCache {
 public:
  static ColourGlyphCache& global();
  std::optional<loom::Arc<ColourGlyph>> get(const fonts::FaceRef& face, uint32_t glyph, double pixel_size);
  size_t size() const;
  uint64_t total_cost() const;

  // Inserting a loaded value; exposed so that the budget rules can be checked without fonts.
  void insert(std::array<uint32_t, 3> key, std::optional<loom::Arc<ColourGlyph>> value, uint64_t cost);
  bool contains(std::array<uint32_t, 3> key) const;

 private:
  struct KeyHash {
    size_t operator()(const std::array<uint32_t, 3>& k) const {
      return (size_t(k[0]) * 0x9E3779B97F4A7C15ull) ^ (size_t(k[1]) << 20) ^ k[2];
    }
  };
  struct Entry {
    std::optional<loom::Arc<ColourGlyph>> value;
    uint64_t cost = 0;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::array<uint32_t, 3>, Entry, KeyHash> map_;
  std::deque<std::array<uint32_t, 3>> queue_;
  uint64_t total_ = 0;
};

// Straight RGBA8 pixels as a premultiplied pixmap; nothing when a side is outside 1..65535 or the
// buffer is not width * height * 4 bytes.
std::optional<Pixmap> pixmap_from_rgba(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

// Draws the glyph under `glyph_transform` (font units, y down, origin at the glyph's origin) with
// the run's colour and opacity. The canvas keeps its layer depth; its paint and transform change.
void draw_colour_glyph(RasterCanvas& canvas, const ColourGlyph& glyph, const loom::geometry::Affine& glyph_transform,
                       double units_per_em, Rgb text_colour, float opacity);

}  // namespace penloom::render
