#pragma once
// The EMF+ player: records carried in EMF comments, their graphics state and object table.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "loom/metafile/canvas.hpp"
#include "loom/metafile/metafile.hpp"

namespace loom::metafile {

// An EMF+ clip or region shape: unbounded (nullopt) or a point list (fewer than 3: empty).
using ClipPolygon = std::optional<std::vector<Pt>>;

struct GradientStop {
  double offset = 0;
  Rgba color;
};

struct EmfPlusBitmap {
  std::vector<uint8_t> pixels;
  uint32_t width = 0, height = 0;
};

struct EmfPlusImage {
  std::variant<EmfPlusBitmap, MetafileDrawing> content;
};

struct BrushSolid { Rgba color; };
struct BrushHatch { uint32_t style = 0; Rgba fg, bg; };
struct BrushLinear {
  std::vector<GradientStop> stops;
  double x = 0, y = 0, w = 0, h = 0;
  Matrix matrix;
  uint32_t wrap = 0;
};
struct BrushRadial {
  std::vector<GradientStop> stops;
  double cx = 0, cy = 0, rx = 0, ry = 0;
  Matrix matrix;
};
struct BrushTexture {
  std::shared_ptr<const EmfPlusBitmap> bitmap;
  Matrix matrix;
  uint32_t wrap = 0;
};
using EmfPlusBrush = std::variant<BrushSolid, BrushHatch, BrushLinear, BrushRadial, BrushTexture>;

struct ObjPen { double width = 0; Rgba color; };
struct ObjPath { Segments path; };
struct ObjRegion { ClipPolygon polygon; bool inexact = false; };
struct ObjImage { std::shared_ptr<const EmfPlusImage> image; };
struct ObjMissingImage { std::optional<std::pair<uint64_t, uint64_t>> size; };
struct ObjMissingTexture {};
struct ObjFont { std::string family; double em_size = 0; uint32_t unit = 0; uint32_t style = 0; };
struct ObjStringFormat { uint32_t flags = 0, align = 0, line_align = 0; };
using EmfPlusObject = std::variant<EmfPlusBrush, ObjPen, ObjPath, ObjRegion, ObjImage, ObjMissingImage,
                                   ObjMissingTexture, ObjFont, ObjStringFormat>;

// ---- geometry operations ----
std::optional<std::vector<Pt>> ep_read_points(std::span<const uint8_t> b, std::size_t off, uint64_t count, bool compressed);
std::optional<std::vector<std::pair<Pt, Pt>>> ep_read_rects(std::span<const uint8_t> b, std::size_t off, uint64_t count,
                                                             bool compressed);
std::optional<Matrix> ep_read_matrix(std::span<const uint8_t> b, std::size_t off);
Segments polygon_path(std::span<const Pt> points, bool close);
Segments ellipse_path(Pt a, Pt b);
Segments arc_path(Pt a, Pt b, double start, double sweep, bool pie);
Segments cardinal_spline_path(std::span<const Pt> points, double tension, bool closed, uint64_t first, uint64_t segments);
Rgba gradient_colour_at(std::span<const GradientStop> stops, double x);
std::optional<std::vector<uint16_t>> glyphs_to_text(const std::string& family, std::span<const uint16_t> glyphs);
std::vector<std::vector<uint16_t>> wrap_text_lines(std::span<const uint16_t> text, double width, double em);
Rgba brush_paint_colour(const EmfPlusBrush& brush, const Matrix& inverse, double x, double y);

// ---- objects, images, regions ----
// `work`, when given, is the picture's remaining clip work, charged by region computations.
std::optional<EmfPlusObject> parse_emfplus_object(uint32_t type, std::span<const uint8_t> bytes, uint8_t depth,
                                                  uint64_t* work = nullptr);
std::optional<EmfPlusBrush> parse_emfplus_brush(std::span<const uint8_t> bytes, std::size_t offset);
std::optional<Segments> parse_emfplus_path(std::span<const uint8_t> bytes, std::size_t offset, std::size_t end);
std::optional<EmfPlusImage> parse_emfplus_image(std::span<const uint8_t> bytes, uint8_t depth);
uint64_t object_cost(const EmfPlusObject& o);
CanvasFont font_to_canvas_font(const ObjFont& f, double dpi, double page_factor);

std::pair<ClipPolygon, bool> intersect_regions(const ClipPolygon& a, const ClipPolygon& b, uint64_t* work = nullptr);
ClipPolygon union_regions(const ClipPolygon& a, const ClipPolygon& b);
bool union_is_inexact(const ClipPolygon& a, const ClipPolygon& b, uint64_t* work = nullptr);
bool region_is_nonempty(const ClipPolygon& a);
ClipPolygon transform_region(const ClipPolygon& shape, const Matrix& m);
std::pair<ClipPolygon, bool> path_to_region(const Segments& path);
struct RegionNode {
  ClipPolygon shape;
  bool inexact = false;
  uint64_t size = 0;
};
std::optional<RegionNode> parse_region_node(std::span<const uint8_t> b, std::size_t off, uint32_t depth, uint32_t& counter,
                                            uint64_t* work = nullptr);

// ---- the player ----
struct EmfPlusState {
  Matrix world;
  double page_factor = 1;
  ClipPolygon clip;
};

class EmfPlusPlayer {
 public:
  explicit EmfPlusPlayer(uint8_t depth) : depth_(depth) {}
  bool bounds_known = false;
  Rect bounds;  // x, y, width, height
  bool dual = false;
  bool get_dc = false;

  void play_comment(MetafileCanvas& canvas, std::span<const uint8_t> payload);
  void play_record(MetafileCanvas& canvas, uint16_t type, uint16_t flags, std::span<const uint8_t> data);

 private:
  struct Pending {
    std::vector<uint8_t> bytes;
    uint32_t id, type, total;  // no initialisers: value-initialised by emplace()
  };
  struct Saved {
    EmfPlusState state;
    uint32_t index = 0;
  };
  uint8_t depth_;
  std::array<std::optional<EmfPlusObject>, 64> objects_{};
  std::array<bool, 64> image_drawn_{};
  EmfPlusState state_;
  std::vector<Saved> save_stack_;
  std::optional<Pending> pending_;
  double dpi_ = 96;
  uint64_t object_bytes_ = 0;
  uint32_t skipped_ = 0;

  uint64_t clip_figure() const;
  void object_record(MetafileCanvas& canvas, uint16_t flags, std::span<const uint8_t> data);
  void store_object(uint32_t slot, std::optional<EmfPlusObject> obj, uint64_t canvas_figure);
  void combine_clip(MetafileCanvas& canvas, uint16_t flags, ClipPolygon shape, bool inexact);
  Matrix page_to_picture(const MetafileCanvas& canvas) const;
  const EmfPlusObject* object(uint32_t id) const { return id < 64 && objects_[id] ? &*objects_[id] : nullptr; }
  std::optional<EmfPlusBrush> resolve_brush(uint16_t flags, uint32_t field) const;

  // drawing
  // The clip is the player's own (drawing records never change it), referred to rather than copied.
  struct Context {
    Matrix matrix;
    const ClipPolygon* clip = nullptr;
  };
  Context make_context() const;
  void apply_context(const Context& c, MetafileCanvas& canvas, const Matrix& extra) const;
  static void release_context(MetafileCanvas& canvas);
  void fill_path(const Context& c, MetafileCanvas& canvas, const Segments& path, const EmfPlusBrush& brush) const;
  void stroke_path(const Context& c, MetafileCanvas& canvas, const Segments& path, Rgba color, double width) const;
  void draw_shape(MetafileCanvas& canvas, uint16_t type, uint16_t flags, std::span<const uint8_t> data);
  void draw_image(MetafileCanvas& canvas, uint16_t type, uint16_t flags, std::span<const uint8_t> data);
  void draw_string(MetafileCanvas& canvas, uint16_t flags, std::span<const uint8_t> data);
  void draw_driver_string(MetafileCanvas& canvas, uint16_t flags, std::span<const uint8_t> data);
  void draw_text_run(const Context& c, MetafileCanvas& canvas, double x, double y, std::string text,
                     std::vector<float> advances, std::optional<Rect> clip, const CanvasFont& font, Rgba colour,
                     uint32_t mode, const Matrix& extra) const;
  void clear(MetafileCanvas& canvas, std::span<const uint8_t> data);
  void report_memory(MetafileCanvas& canvas) const;
};

}  // namespace loom::metafile
