#pragma once
// Path and clip geometry of the metafile canvas: shape outlines as cubic Béziers, rectangle clip
// lists (at most 64 rectangles), convex clip polygons with bounded cutting work, and the readers
// of point lists. Everything here is pure and bounded; none of it allocates from a count it has
// not checked.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "loom/metafile/canvas.hpp"

namespace loom::metafile {

// ---- Shape outlines (logical units, y down) ----
enum class ArcKind : uint8_t { Arc = 0, Chord = 1, Pie = 2 };
Segments rect_outline(double x0, double y0, double x1, double y1);
Segments round_rect_outline(double l, double t, double r, double b, double cw, double ch);
Segments ellipse_outline(double l, double t, double r, double b);
void arc_beziers(Segments& out, double cx, double cy, double rx, double ry, double start, double sweep);
Segments arc_outline(double l, double t, double r, double b, Pt start, Pt end, ArcKind kind);
Segments poly_outline(std::span<const Pt> points, std::span<const uint32_t> counts, bool close);
bool path_spans_area(const Segments& segments);

// Points of a record: 16-bit (x, y) pairs, or 32-bit when wide; nothing when they do not fit.
std::optional<std::vector<Pt>> record_points(std::span<const uint8_t> bytes, std::size_t offset, uint64_t count,
                                             bool wide);

// ---- Rectangle clip lists ----
using ClipRects = std::optional<std::vector<Rect>>;
bool rect_usable(const Rect& r) noexcept;
std::vector<Rect> clip_normalise(std::span<const Rect> rects);
ClipRects clip_intersect_rect(const ClipRects& clip, const Rect& r);
std::vector<Rect> clip_subtract(std::vector<Rect> list, std::span<const Rect> remove);
ClipRects clip_exclude_rect(const ClipRects& clip, const Rect& r, std::optional<Rect> bounds);
ClipRects clip_combine(const ClipRects& clip, std::span<const Rect> region, uint32_t mode, std::optional<Rect> bounds);
std::vector<Rect> clip_inset(std::span<const Rect> rects, double dx, double dy);

// ---- Convex clip polygons ----
struct FlatSubpath {
  std::vector<Pt> points;
  bool closed = false;
};
std::optional<std::vector<Pt>> clip_polygon_normalise(std::span<const Pt> points);
std::optional<std::vector<Pt>> clip_cut_polygon(std::span<const Pt> subject, std::span<const Pt> clip, uint64_t& budget);
std::optional<Segments> clip_cut_polylines(const std::vector<FlatSubpath>& paths, std::span<const Pt> clip,
                                           uint64_t& budget);
std::optional<Segments> clip_cut_fill_paths(const std::vector<FlatSubpath>& paths, std::span<const Pt> clip,
                                            uint64_t& budget);
std::vector<FlatSubpath> path_flatten(const Segments& segments);
bool clip_contains_rect(const Rect& r, std::span<const Pt> clip);
std::vector<Pt> rect_polygon(const Rect& r);
std::optional<Rect> path_bounds(const Segments& segments);
// `work` is the picture's remaining clip work, charged with what this item costs (its cutting
// budget is the smaller of the per-item budget and what remains); nothing is returned once it is 0.
std::vector<CanvasItem> clip_canvas_item(CanvasItem item, std::span<const Pt> clip, uint64_t& work);

}  // namespace loom::metafile
