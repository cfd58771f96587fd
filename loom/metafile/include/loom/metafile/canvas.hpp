#pragma once
// The metafile canvas: a GDI-like device context without a device, shared by the WMF, EMF, EMF+
// and PICT players.
//
// A player decodes its records and calls these operations (select a pen, set the mapping, draw a
// polygon, intersect the clip, save the state, draw a bitmap, write text); the canvas resolves the
// current state into self-contained canvas items in device units (64-bit floats, y down). No
// operation fails towards its caller: bad input draws nothing, and the hard limits (items, memory,
// saved states, clip paths) raise `stopped`, after which the player stops and the drawing is marked
// truncated.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/metafile/drawing.hpp"

namespace loom::metafile {

struct Pt {
  double x = 0, y = 0;
  friend bool operator==(const Pt&, const Pt&) = default;
};

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Affine matrix in row-vector form: (x, y) -> (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy).
struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  Pt apply(Pt p) const noexcept { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};
// The matrix that applies a first, then b.
Matrix multiply_matrix(const Matrix& a, const Matrix& b) noexcept;
std::optional<Matrix> invert_matrix(const Matrix& m) noexcept;

struct CanvasSegment {
  SegmentKind kind = SegmentKind::MoveTo;
  Pt p[3]{};
  static CanvasSegment move(Pt p) { return {SegmentKind::MoveTo, {p, {}, {}}}; }
  static CanvasSegment line(Pt p) { return {SegmentKind::LineTo, {p, {}, {}}}; }
  static CanvasSegment cubic(Pt a, Pt b, Pt c) { return {SegmentKind::CubicTo, {a, b, c}}; }
  static CanvasSegment close() { return {SegmentKind::Close, {}}; }
};
using Segments = std::vector<CanvasSegment>;

struct CanvasClipPath {
  Segments segments;
  uint8_t fill_rule = 1;
};

struct CanvasClip {
  std::vector<loom::Arc<CanvasClipPath>> paths;
  std::optional<std::vector<Rect>> rects;
};

struct CanvasImagePaint {
  std::vector<uint8_t> pixels;
  uint64_t width = 0, height = 0;
  double cell = 1;  // device size of one pixel; the paint repeats from device (0, 0)
};

struct CanvasStroke {
  Rgba color;
  double width = 0;
};

struct CanvasPath {
  std::optional<CanvasStroke> stroke;
  Segments segments;
  std::vector<float> dashes;
  float miter_limit = 10.0f;
  uint8_t line_cap = 0, line_join = 0;
  CanvasClip clip;
  std::optional<Rgba> fill;
  uint8_t fill_rule = 1;
};

struct CanvasImageFill {
  Segments segments;
  CanvasClip clip;
  loom::Arc<CanvasImagePaint> paint;
  uint8_t fill_rule = 1;
};

struct CanvasImage {
  std::vector<uint8_t> pixels;
  uint64_t width = 0, height = 0;
  CanvasClip clip;
  Rect rect;  // x0 = x, y0 = y, x1 = w, y1 = h
  Placement placement;
};

struct CanvasText {
  TextRun run;  // transform and clip rectangle in device units; clip filled at push time
  CanvasClip clip;
};

using CanvasItem = std::variant<CanvasPath, CanvasImageFill, CanvasImage, CanvasText>;

struct CanvasFont {
  std::string face_name;
  float font_height = 0, font_width = 0;
  uint16_t font_weight = 0;
  uint8_t italic = 0, underline = 0, strike_out = 0, charset = 0;
  double escapement = 0;
};

struct CanvasBitmap {
  std::vector<uint8_t> pixels;
  uint64_t width = 0, height = 0;
  bool monochrome = false;
  mutable std::optional<loom::Arc<CanvasImagePaint>> paint;  // built on first use
};

struct GdiPen {
  std::vector<double> style_entries;
  double width = 0;
  uint32_t style = 0;
  Rgba color{0, 0, 0, 255};
};

struct GdiBrush {
  std::optional<loom::Arc<CanvasBitmap>> bitmap;
  uint32_t style = 0;
  Rgba color{255, 255, 255, 255};
  uint32_t hatch = 0;
};

struct GdiPlaceholder {};
using GdiObject = std::variant<GdiPen, GdiBrush, loom::Arc<CanvasFont>, GdiPlaceholder>;

struct CanvasMapping {
  Pt window_org{0, 0}, window_ext{1, 1}, viewport_org{0, 0}, viewport_ext{1, 1};
  Matrix world;
  Pt device_scale{96.0 / 25.4, 96.0 / 25.4};
  uint32_t map_mode = 1;
};

struct CanvasState {
  GdiPen pen;
  GdiBrush brush;
  std::optional<loom::Arc<CanvasFont>> font;
  Rgba text_color{0, 0, 0, 255};
  Rgba background_color{255, 255, 255, 255};
  uint32_t text_align = 0;
  bool background_opaque = true;
  uint8_t fill_rule = 1;
  uint32_t rop2 = 13;
  std::optional<std::vector<Rect>> clip_rects;
  std::vector<loom::Arc<CanvasClipPath>> clip_paths;
  CanvasMapping mapping;
  double miter_limit = 10.0;
  bool arc_clockwise = false;
};

enum class BrushPaintKind { None, Solid, Pattern };
struct BrushPaint {
  BrushPaintKind kind = BrushPaintKind::None;
  Rgba color;
  std::optional<loom::Arc<CanvasImagePaint>> paint;
};

class MetafileCanvas {
 public:
  MetafileCanvas();

  // --- the public state the players set directly ---
  std::optional<Rect> bounds;
  std::vector<CanvasItem> items;
  std::vector<CanvasState> saved_states;
  std::vector<std::optional<GdiObject>> objects;
  std::set<uint32_t> free_slots;
  CanvasState st;  // the current device-context state
  Segments path;
  bool path_open = false;
  std::optional<std::vector<Pt>> clip_polygon;  // EMF+ convex clip, device units
  uint64_t bytes_charged = 0;
  uint64_t bytes_outside = 0;  // charged by the EMF+ player
  double pattern_cell = 1.0;
  Pt current_pos{0, 0}, figure_start{0, 0};
  ProblemCounters counters;
  bool xor_pending = false;
  Rgba xor_color;
  bool stopped = false;
  bool nested_lost = false;  // content nested in the picture was lost or truncated
  uint64_t clip_work_left;    // kCanvasClipWork at start
  uint64_t sample_work_left;  // kCanvasSampleWork at start
  uint64_t replay_work_left;  // kCanvasReplayWork at start

  // Charges clip polygon work; false (and the stop flag raised) once the picture's budget is spent.
  bool charge_clip_work(uint64_t steps) noexcept { return charge(clip_work_left, steps); }
  bool charge(uint64_t& budget, uint64_t steps) noexcept;

  // --- mapping ---
  Pt to_device(double x, double y) const noexcept;
  // The map mode's per-axis scale from window to viewport units.
  Pt map_scale() const noexcept;
  Pt to_device(Pt p) const noexcept { return to_device(p.x, p.y); }
  Matrix device_transform() const noexcept;
  std::optional<Rect> device_rect(double x0, double y0, double x1, double y1) const noexcept;
  void modify_world(uint32_t mode, const Matrix& m) noexcept;

  // --- objects and state ---
  void store_object(std::optional<uint32_t> explicit_index, GdiObject object);
  void delete_object(uint32_t index);
  void select_object(uint32_t index);
  void save();
  void restore(int32_t n);

  // --- figures and paths (logical units) ---
  void move_to(double x, double y);
  void polyline_to(std::span<const Pt> points);
  void poly(std::span<const Pt> points, bool close, bool fill, bool stroke);
  void poly_bezier(Pt start, std::span<const Pt> points);
  void poly_bezier_to(std::span<const Pt> points);
  void close_figure();
  void draw_path(const Segments& logical, bool fill, bool stroke);
  void draw_current_path(bool fill, bool stroke);
  void begin_path() { path_open = true; path.clear(); }
  void end_path() { path_open = false; }
  void abort_path() { path_open = false; path.clear(); }

  // --- clipping ---
  void select_clip_path(uint32_t mode);
  void clip_reset();
  void intersect_clip_rect(double x0, double y0, double x1, double y1);
  void exclude_clip_rect(double x0, double y0, double x1, double y1);
  void select_clip_rects(std::span<const Rect> rects, uint32_t mode);

  // --- paints, bitmaps, text ---
  BrushPaint brush_paint();
  void fill_path_with_paint(const Segments& logical, loom::Arc<CanvasImagePaint> paint);
  void fill_path_sampled(const Segments& logical, const std::function<Rgba(double, double)>& colour);
  void fill_rect(double x0, double y0, double x1, double y1, Rgba colour);
  void pat_blt(double x, double y, double w, double h, uint32_t rop);
  // True when an item was added.
  bool draw_bitmap(double x, double y, double w, double h, std::vector<uint8_t> pixels, uint64_t width,
                   uint64_t height);
  void blit(double x, double y, double w, double h, std::vector<uint8_t> pixels, uint64_t width, uint64_t height,
            uint32_t rop);
  void text_out(double x, double y, std::string text, std::vector<float> advances, uint32_t options,
                std::optional<Rect> rect);

  // Appends an item (clipped by clip_polygon when one is set); every drawing ends here.
  void emit_item(CanvasItem item);
  // Stroke and fill of device-unit segments with the current pen and brush (pipeline steps 3-5).
  void paint_device_path(Segments device, bool fill, bool stroke);

  uint64_t memory_used() const noexcept { return sat_add64(bytes_charged, bytes_outside); }
  void count_modes_ignored() { counters.modes_ignored = sat_add(counters.modes_ignored, 1); }
  void count_images_dropped() { counters.images_dropped = sat_add(counters.images_dropped, 1); }
  void count_clips_ignored() { counters.clips_ignored = sat_add(counters.clips_ignored, 1); }
  void count_rops_ignored() { counters.rops_ignored = sat_add(counters.rops_ignored, 1); }

 private:
  void push_item(CanvasItem item);
  Segments map_segments(const Segments& logical) const;
  void append_to_path(const Segments& device);
  double stroke_scale() const noexcept;
};

// Canvas helpers shared by the players.
// An 8 x 8 RGBA hatch pattern (styles 0-5, or 0-17 when extended), or nothing.
std::optional<std::vector<uint8_t>> hatch_pattern(uint32_t style, Rgba fg, std::optional<Rgba> bg, bool extended);
// A pattern brush (style 6) from RGBA pixels of 1..256 pixels a side.
std::optional<GdiBrush> dib_pattern_brush(std::vector<uint8_t> pixels, uint64_t width, uint64_t height, bool mono);

}  // namespace loom::metafile
