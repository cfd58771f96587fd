#pragma once
// A decoded metafile picture: its natural size and a flat list of self-contained drawing items.
//
// Every item carries its own geometry, paint and clip in picture units (x right, y down, the
// picture frame spanning 0..size), so a consumer paints the list front to back with no state
// between items. Clip paths and pattern images are shared between items by reference count and
// never change once built. All single-precision values stored here are finite.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"

namespace loom::metafile {

// A colour as four bytes red, green, blue, alpha (255 opaque), not premultiplied.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct PointF {
  float x = 0, y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

enum class SegmentKind : uint32_t { MoveTo = 0, LineTo = 1, CubicTo = 2, Close = 3 };

// One stored path element: MoveTo and LineTo use p[0]; CubicTo control 1, control 2, end.
struct PathSegment {
  SegmentKind kind = SegmentKind::MoveTo;
  std::array<PointF, 3> p{};
};

struct RectF {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const RectF&, const RectF&) = default;
};

struct ClipPath {
  std::vector<PathSegment> segments;
  uint8_t fill_rule = 1;  // 1 even-odd, 0 non-zero
};

struct ItemClip {
  std::vector<loom::Arc<ClipPath>> clip_paths;  // intersected
  std::optional<std::vector<RectF>> clip_rects;  // union; present and empty hides the item
};

struct PathStroke {
  Rgba stroke_color;
  float stroke_width = 0;  // 0 is a hairline
};

struct PathItem {
  std::vector<PathSegment> segments;
  std::vector<float> dashes;
  float miter_limit = 10.0f;
  uint8_t line_cap = 0;   // 0 round, 1 square, 2 flat
  uint8_t line_join = 0;  // 0 round, 1 bevel, 2 miter
  ItemClip clip;
  std::optional<PathStroke> stroke;
  std::optional<Rgba> fill;
  uint8_t fill_rule = 1;
};

// An affine placement of a unit square: origin + u * (ax, ay) + v * (bx, by).
struct Placement {
  double ax = 1, ay = 0, bx = 0, by = 1, ox = 0, oy = 0;
};

struct BitmapItem {
  std::vector<uint8_t> pixels;  // RGBA, rows top to bottom
  ItemClip clip;
  RectF dest;  // x0 = x, y0 = y, x1 = w, y1 = h: the axis-aligned box of the placed image
  Placement placement;
  uint32_t width = 0, height = 0;
};

struct PatternImage {
  std::vector<uint8_t> pixels;
  float cell_width = 1, cell_height = 1;
  float anchor_x = 0, anchor_y = 0;
  uint32_t width = 0, height = 0;
};

struct ImageFillItem {
  std::vector<PathSegment> segments;
  ItemClip clip;
  loom::Arc<PatternImage> pattern;
  uint8_t fill_rule = 1;
};

// A text transform: (u, v) maps to (a*u + c*v + e, b*u + d*v + f); (e, f) is the reference point.
struct TextTransform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

struct TextRun {
  std::string text;
  std::vector<float> advances;
  std::string face_name;
  float font_height = 0;
  float font_width = 0;
  uint16_t font_weight = 0;
  uint8_t italic = 0, underline = 0, strike_out = 0, charset = 0;
  TextTransform transform;
  bool has_clip_rect = false;
  float clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
  Rgba text_color;
  uint8_t background_opaque = 0;
  Rgba background_color{255, 255, 255, 255};
  uint8_t h_align = 0;  // 0 left, 1 centre, 2 right
  uint8_t v_align = 0;  // 0 top, 1 baseline, 2 bottom
  ItemClip clip;
};

struct TextItem {
  loom::Arc<TextRun> run;
};

using DrawingItem = std::variant<PathItem, BitmapItem, ImageFillItem, TextItem>;

struct SizeF {
  float width = 0, height = 0;
};

// The four problem counters, each saturating at 2^32 - 1.
struct ProblemCounters {
  uint32_t modes_ignored = 0;   // unsupported records / modes not honoured
  uint32_t images_dropped = 0;  // bitmaps not drawn
  uint32_t clips_ignored = 0;   // clip operations only approximated
  uint32_t rops_ignored = 0;    // raster operations drawn as a copy or skipped
};

struct MetafileDrawing {
  std::vector<DrawingItem> items;
  SizeF size;
  ProblemCounters counters;
  uint8_t truncated = 0;
  // 2 for EMF, WMF and a PICT that played to its end; 0 (data ended) or 1 (opcode limit) for a
  // PICT that stopped early.
  uint8_t source_kind = 2;

  // True when the size is a pair of finite positive numbers.
  bool usable() const noexcept;
};

// Adds with saturation at 2^32 - 1.
inline uint32_t sat_add(uint32_t a, uint32_t b) noexcept {
  uint64_t s = uint64_t(a) + b;
  return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(s);
}
inline uint64_t sat_add64(uint64_t a, uint64_t b) noexcept { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
ProblemCounters add_counters(const ProblemCounters& a, const ProblemCounters& b) noexcept;

}  // namespace loom::metafile
