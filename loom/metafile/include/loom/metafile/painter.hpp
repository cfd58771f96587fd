#pragma once
// Painting a decoded drawing into a target rectangle: the picture's crop applied, every item mapped
// into target coordinates, item clips turned into shared target-space clip paths, stroke widths
// capped, geometry beyond the coordinate limit refused, and the work bounded by the element limits.
// The page renderer and PDF export execute the commands; pixels are not copied (bitmap and pattern
// commands refer to their items by index).

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/metafile/canvas.hpp"
#include "loom/metafile/drawing.hpp"

namespace loom::metafile {

enum class GeomKind : uint8_t { Move, Line, Cubic, Close };
struct GeomElement {
  GeomKind kind = GeomKind::Move;
  Pt p[3]{};
};
using GeomPath = std::vector<GeomElement>;

struct TargetClipPath {
  GeomPath path;
  uint8_t fill_rule = 1;
};

// (x, y) -> (x*sx + tx, y*sy + ty).
struct PaintTransform {
  double sx = 1, sy = 1, tx = 0, ty = 0;
  Pt point(Pt p) const { return {p.x * sx + tx, p.y * sy + ty}; }
  Pt vector(Pt v) const { return {v.x * sx, v.y * sy}; }
};

struct ClipOutcome {
  enum class Kind { Unclipped, Path, ClippedAway } kind = Kind::Unclipped;
  std::optional<loom::Arc<GeomPath>> path;
};

GeomPath to_geometry_path(const std::vector<PathSegment>& segments);
ClipOutcome clip_rects_to_path(const PaintTransform& t, const std::optional<std::vector<RectF>>& rects);
bool coords_within_limit(double x0, double y0, double x1, double y1);

// One entry: consecutive items with equal clip rectangles build their clip path once.
struct ClipPathCache {
  bool has_entry = false;
  std::optional<std::vector<RectF>> key;
  ClipOutcome value;
  uint64_t elements = 0;
};
ClipOutcome clip_path_cache_get(ClipPathCache& cache, const std::optional<std::vector<RectF>>& rects, const PaintTransform& t);

// Shared clip paths mapped once per replay; a failure is remembered too.
struct ClipPathMap {
  std::unordered_map<const ClipPath*, std::pair<loom::Arc<ClipPath>, std::optional<loom::Arc<TargetClipPath>>>> entries;
  uint64_t elements = 0;
};
// The output form of one shared clip path through an affine matrix, or nothing (and `failed` set).
std::optional<loom::Arc<TargetClipPath>> clip_path_for_output(ClipPathMap& map, const Matrix& m, const loom::Arc<ClipPath>& clip,
                                                            bool& failed);

struct CommandClip {
  std::vector<loom::Arc<TargetClipPath>> clip_paths;
  std::optional<loom::Arc<GeomPath>> clip_rect_path;
};

struct PaintText {
  uint8_t kind = 0;  // 1 when the run has a clip rectangle
  std::array<double, 4> clip_box{};
  uint64_t item_index = 0;
  Pt a, b, origin;
  CommandClip clip;
};
struct PaintPath {
  bool stroke = false;
  Rgba stroke_color;
  double stroke_width = 0;
  GeomPath path;
  std::vector<float> dashes;
  float miter_limit = 10;
  uint8_t line_cap = 0, line_join = 0;
  std::optional<Rgba> fill;
  uint8_t fill_rule = 1;
  CommandClip clip;
};
struct PaintBitmap {
  uint64_t item_index = 0;
  std::array<double, 4> bounds{};
  Pt a, b, origin;
  CommandClip clip;
};
struct PaintPattern {
  GeomPath path;
  uint64_t item_index = 0;
  Pt cell_x, cell_y, anchor;
  uint8_t fill_rule = 1;
  CommandClip clip;
};
using PaintCommand = std::variant<PaintText, PaintPath, PaintBitmap, PaintPattern>;

// Crop: fractions of the picture's size, left, top, right, bottom.
std::vector<PaintCommand> paint_drawing(const MetafileDrawing& drawing, const Rect& dest, const std::array<float, 4>& crop);

}  // namespace loom::metafile
