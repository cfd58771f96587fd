#pragma once
// The display list of a laid-out page: self-contained drawing operations in page coordinates
// (points, origin at the top left, y growing downwards), built per page on demand by layout and
// drawn by both painters, the raster painter here and the PDF painter. A list is painted in order,
// each operation over the ones before it; groups (`Figure`, `VerticalText`, `Transform`, `Clip`)
// nest and are drawn with their transformation or clip applied to their children.
//
// Every operation owns its data: lists, texts and nested lists are copied with it; font faces and
// text effect records are shared by reference count. Nothing here validates: the painters treat
// a value that is not finite or out of range as their own rules say, and never fail.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/geometry/path.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/text_effects.hpp"
#include "penloom/fonts/font_face.hpp"

namespace penloom::doc {
struct Document;
}

namespace penloom::render {

using Rgb = doc::Rgb;

// One glyph at its baseline origin.
struct PositionedGlyph {
  uint32_t id = 0;
  float x = 0, y = 0;
  friend bool operator==(const PositionedGlyph&, const PositionedGlyph&) = default;
};

// A stop of a gradient fill: offset along the gradient (0..1), colour and opacity (1 opaque).
struct FillStop {
  float offset = 0;
  Rgb colour{};
  float opacity = 1;
  friend bool operator==(const FillStop&, const FillStop&) = default;
};

// The paint of a shape, a path or an effect layer, resolved for its box.
struct FillNone {
  friend bool operator==(const FillNone&, const FillNone&) = default;
};
struct FillSolid {
  Rgb colour{};
  float opacity = 1;
  friend bool operator==(const FillSolid&, const FillSolid&) = default;
};
struct FillLinear {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // start and end point, page coordinates
  std::vector<FillStop> stops;
  friend bool operator==(const FillLinear&, const FillLinear&) = default;
};
struct FillRadial {
  float radius = 0;
  float cx = 0, cy = 0;
  std::vector<FillStop> stops;
  friend bool operator==(const FillRadial&, const FillRadial&) = default;
};
using Fill = std::variant<FillNone, FillSolid, FillLinear, FillRadial>;

// The preset shapes a `Shape` operation draws from its kind and box.
enum class ShapeKind : uint8_t {
  rectangle,
  roundedRectangle,
  ellipse,
  flowchartOr,
  triangle,
  rightTriangle,
  diamond,
  line,
  arrow,
  arrowLeft,
  arrowUp,
  arrowDown,
  star,
  heart,
  frame,
  textBox,
  freeform,
  straightConnector,
  elbowConnector,
  curvedConnector,
};

// One element of a layout path (f32 points); a path built by layout begins with a move.
enum class PathSegKind : uint32_t { Move = 0, Line = 1, Cubic = 2, Close = 3 };
struct PathSeg {
  PathSegKind kind = PathSegKind::Move;
  float pts[3][2]{};  // Move and Line use pts[0]; Cubic control 1, control 2, end
  friend bool operator==(const PathSeg&, const PathSeg&) = default;
};

struct DrawOp;
using DrawList = std::vector<DrawOp>;

// 0: a run of positioned glyphs of one face, size and colour.
struct Glyphs {
  std::vector<PositionedGlyph> glyphs;
  std::string text;                                      // the characters these glyphs show
  std::vector<std::pair<uint32_t, uint32_t>> clusters;   // per glyph, its byte range of `text`
  std::optional<std::string> actual_text;
  std::optional<fonts::FaceRef> face;
  std::optional<Rgb> contrast_background;  // the colour behind the text, for screen contrast
  float size = 0;                          // points
  float opacity = 1;
  float h_scale = 1;                       // horizontal scale, 1 = natural width
  bool synthetic_bold = false;
  bool synthetic_italic = false;
  Rgb colour{};
};

// 1: a filled rectangle. `mark` asks the painters for the background tone of their dark display.
struct FillRect {
  float x = 0, y = 0, w = 0, h = 0;
  float opacity = 1;
  Rgb colour{};
  uint8_t mark = 0;
};

// 2: a straight line in one of nine styles (0 solid, 1 dotted, 2 dashed, 3 double, 4 triple,
// 5 wavy, 6 dots, 7 dash, 8 dash-dot; any other value solid).
struct Line {
  std::optional<Rgb> contrast_background;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width = 0;
  float opacity = 1;
  uint8_t style = 0;
  Rgb colour{};
};

// 3: a picture of the document's media store filling a box, with its crop (fractions of the
// source), opacity and adjustments (thousandths of a percent, 0 = unchanged).
struct Image {
  std::string media;
  std::string alt_text;
  float x = 0, y = 0, w = 0, h = 0;
  float crop_left = 0, crop_top = 0, crop_right = 0, crop_bottom = 0;
  float opacity = 1;
  int32_t brightness = 0, contrast = 0;
  int32_t transparency = 0;
  uint8_t decorative = 0;
};

// 4: a preset shape in a box with its fill, outline and effects.
struct Shape {
  ShapeKind kind = ShapeKind::rectangle;
  std::optional<int32_t> adjust;  // 1/100,000 of the shorter side
  float x = 0, y = 0, w = 0, h = 0;
  Fill fill = FillNone{};
  std::vector<float> dash;        // absolute lengths; empty = solid
  std::optional<Rgb> stroke;      // outline colour when the shape has an outline
  float stroke_width = 0;
  uint8_t cap = 0;                // 0 butt, 1 square, 2 round
  doc::ShapeEffects effects;
};

// 5: an ink stroke through its points.
struct Polyline {
  std::vector<std::pair<float, float>> points;
  float width = 0;
  float opacity = 1;
  Rgb colour{};
};

// 6: a figure given as path data.
struct Path {
  std::vector<PathSeg> segments;
  std::vector<float> dash;
  Fill fill = FillNone{};
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  uint8_t cap = 0;
};

// 7: a group of operations drawn for a chart, a diagram, ink or a shape group.
struct Figure {
  std::string alt_text;
  DrawList items;
  uint8_t graphic_kind = 255;  // 0 chart, 1 diagram, 2 ink, 255 none
};

// 8: one formatting-mark character drawn in the mark face.
struct MarkChar {
  uint32_t ch = 0;
  std::optional<Rgb> colour;  // absent: the painter's mark colour
  float x = 0, y = 0, size = 0;
};

// 9: lines of text set in a turned direction: children placed with their origin at (x, y),
// turned a quarter clockwise (1) or counter-clockwise (2); 0 leaves them as they are.
struct VerticalText {
  DrawList items;
  float x = 0, y = 0;
  uint8_t direction = 0;
};

// 10: children rotated (degrees, clockwise on the page) and flipped about a centre.
struct Transform {
  DrawList items;
  float rotation = 0;
  bool flip_h = false, flip_v = false;
  float cx = 0, cy = 0;
};

// 11: children clipped to a rectangle.
struct Clip {
  DrawList items;
  float x = 0, y = 0, w = 0, h = 0;
};

// 12: a filled figure with text effects (glyph outlines of text with a fill, outline, shadow,
// glow or reflection), painted as the layers its effects give.
struct FillPath {
  loom::geometry::Path path;
  std::optional<loom::Arc<doc::TextEffects>> effects;
  std::optional<Rgb> contrast_background;
  float opacity = 1;
  Rgb colour{};
};

// 13: a short non-printing label (section breaks, page breaks) in the mark face.
struct MarkLabel {
  std::string text;
  float x = 0, y = 0, size = 0;
};

struct DrawOp {
  using Value = std::variant<Glyphs, FillRect, Line, Image, Shape, Polyline, Path, Figure, MarkChar, VerticalText,
                             Transform, Clip, FillPath, MarkLabel>;
  Value value;

  template <class T>
  DrawOp(T v) : value(std::move(v)) {}
  size_t kind() const { return value.index(); }
};

// Which drawing object a caller wants left out: its anchor's story, block path and byte offset.
struct HiddenObject {
  uint32_t story_kind = 0;
  uint32_t story_part = 0;
  std::vector<uint32_t> path;
  uint64_t off = 0;
};

// The formatting marks a view shows (all of tabs, spaces and paragraphs with `all`).
struct FormattingMarks {
  bool all = false;
  bool tabs = false, spaces = false, paragraphs = false, hidden = false;
};

// What the display-list builder and the item painters are asked to show.
struct PaintOptions {
  std::optional<HiddenObject> hidden_object;
  bool mark_content_changes = false;
  bool mark_format_changes = false;
  std::optional<Rgb> change_bar_colour;
  uint8_t change_bar_position = 0;  // 0 outside, 1 left, 2 right, 3 none
  bool fade_header_footer = false;
  bool fade_body = false;
  bool show_markup = false;
  FormattingMarks marks;
};

// The two layers of a page in drawing order: headers and footers first, then the body.
struct PageLayer {
  float opacity = 1;
  DrawList items;
};
struct PageLayers {
  PageLayer header_footer;
  PageLayer body;
};

// The opacity of a faded layer.
inline constexpr float FADED_LAYER_OPACITY = 0.45f;

// Per-call context of the item painters: the document, and what they compute once per call.
struct PaintContext {
  const doc::Document& document;
};

// (x, y) of a path segment's points moved by (dx, dy); Close is left alone.
std::vector<PathSeg> path_translate(std::vector<PathSeg> segments, float dx, float dy);
// The segments as a geometry path (f64); a segment of unknown kind is read as a move.
loom::geometry::Path path_to_curves(const std::vector<PathSeg>& segments);
// Appends `items` to `out`, wrapped in one `Transform` about the box's centre when the box is
// rotated (the angle reduced into [0, 360) lies strictly inside it) or flipped.
void draw_push_transformed(float angle, bool flip_h, bool flip_v, float x, float y, float w, float h, DrawList items,
                           DrawList& out);

}  // namespace penloom::render
