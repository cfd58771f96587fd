#pragma once
// Drawing records: graphics (charts, diagrams, ink) with their ready-to-draw items, freeform
// geometry, chart and SmartArt descriptions, picture and shape effects, shape line extras,
// wrap polygons, watermark and page picture.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/base/owned.hpp"
#include "loom/wordmodel/color.hpp"
#include "loom/wordmodel/enums.hpp"
#include "loom/wordmodel/text_effects.hpp"

namespace loom::wordmodel {

using Rect4 = std::array<float, 4>;

enum class GraphicKind : uint8_t { Chart, Diagram, Ink };
enum class InkPen : uint8_t { Pen, Pencil, Highlighter };
enum class ItemAlign : uint8_t { Left, Center, Right };
enum class ChartKind : uint8_t { Column, ColumnStacked, Bar, BarStacked, Line, Area, Pie, Doughnut, Scatter };
enum class LegendPos : uint8_t { Right, Left, Top, Bottom };
enum class SmartArtLayout : uint8_t { BasicList, Process, Cycle, Hierarchy, Pyramid, Radial, Matrix, Venn };
enum class SmartArtColors : uint8_t { Accent1, Accent2, Accent3, Accent4, Accent5, Accent6, Colorful };
enum class ArrowKind : uint8_t { Triangle, Stealth, Diamond, Oval, Arrow };
enum class ArrowSize : uint8_t { Small, Medium, Large };
enum class LineCap : uint8_t { Flat, Square, Round };
enum class DashKind : uint8_t {
  Solid, Dot, Dash, LongDash, DashDot, LongDashDot, LongDashDotDot, SystemDash, SystemDot, SystemDashDot,
  SystemDashDotDot
};

LOOM_ENUM_NAMES(GraphicKind, "GraphicKind", "chart", "diagram", "ink");
LOOM_ENUM_NAMES(InkPen, "InkPen", "pen", "pencil", "highlighter");
LOOM_ENUM_NAMES(ItemAlign, "ItemAlign", "left", "center", "right");
LOOM_ENUM_NAMES(ChartKind, "ChartKind", "column", "columnStacked", "bar", "barStacked", "line", "area",
                "pie", "doughnut", "scatter");
LOOM_ENUM_NAMES(LegendPos, "LegendPos", "right", "left", "top", "bottom");
LOOM_ENUM_NAMES(SmartArtLayout, "SmartArtLayout", "basicList", "process", "cycle", "hierarchy", "pyramid",
                "radial", "matrix", "venn");
LOOM_ENUM_NAMES(SmartArtColors, "SmartArtColors", "accent1", "accent2", "accent3", "accent4", "accent5",
                "accent6", "colorful");
LOOM_ENUM_NAMES(ArrowKind, "ArrowKind", "triangle", "stealth", "diamond", "oval", "arrow");
LOOM_ENUM_NAMES(ArrowSize, "ArrowSize", "small", "medium", "large");
LOOM_ENUM_NAMES(LineCap, "LineCap", "flat", "square", "round");
LOOM_ENUM_NAMES(DashKind, "LineDash", "solid", "dot", "dash", "longDash", "dashDot", "longDashDot",
                "longDashDotDot", "systemDash", "systemDot", "systemDashDot", "systemDashDotDot");

// Kept source markup and the relationships it points to.
struct EmbeddedRef {
  std::string id, kind, target;
  bool external = false;
  friend bool operator==(const EmbeddedRef&, const EmbeddedRef&) = default;
};
struct Embedded {
  std::string xml;
  std::vector<EmbeddedRef> refs;
  friend bool operator==(const Embedded&, const Embedded&) = default;
};

struct PathMove {
  std::array<float, 2> pt{};
  friend bool operator==(const PathMove&, const PathMove&) = default;
};
struct PathLine {
  std::array<float, 2> pt{};
  friend bool operator==(const PathLine&, const PathLine&) = default;
};
struct PathCubic {
  std::array<float, 6> pts{};
  friend bool operator==(const PathCubic&, const PathCubic&) = default;
};
struct PathClose { friend bool operator==(const PathClose&, const PathClose&) = default; };
using PathSeg = std::variant<PathMove, PathLine, PathCubic, PathClose>;

struct ItemShape {
  Rect4 rect{};
  ShapeKind kind = ShapeKind::Rectangle;
  std::optional<Rgb> fill, stroke;
  float stroke_width = 0, alpha = 1;
  friend bool operator==(const ItemShape&, const ItemShape&) = default;
};
struct ItemPath {
  std::vector<PathSeg> segs;
  std::optional<Rgb> fill, stroke;
  float stroke_width = 0;
  friend bool operator==(const ItemPath&, const ItemPath&) = default;
};
struct ItemText {
  Rect4 rect{};
  std::string text;
  float size = 0;
  Rgb color;
  bool bold = false;
  ItemAlign align = ItemAlign::Left;
  std::optional<std::string> font;
  float angle = 0;
  friend bool operator==(const ItemText&, const ItemText&) = default;
};
struct ItemImage {
  Rect4 rect{};
  std::string media;
  friend bool operator==(const ItemImage&, const ItemImage&) = default;
};
using GraphicItem = std::variant<ItemShape, ItemPath, ItemText, ItemImage>;

struct ChartAxis {
  std::optional<std::string> title;
  std::optional<double> min, max;
  std::optional<std::string> fmt;
  bool gridlines = false, labels = false, line = false;
  // Clean texts, finite bounds (both dropped when min is not below max).
  void sanitize();
  friend bool operator==(const ChartAxis&, const ChartAxis&) = default;
};
struct ChartSeries {
  std::string name;
  std::vector<std::optional<double>> values;
  std::optional<Rgb> fill;
  bool noFill = false;
  std::optional<float> lineW;
  bool noLine = false;
  std::optional<bool> markers;
  bool smooth = false;
  std::optional<bool> labels;
  std::optional<std::string> fmt;
  friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};
struct ChartSpec {
  ChartKind kind = ChartKind::Column;
  std::vector<std::string> categories;
  std::vector<ChartSeries> series;
  std::optional<std::string> title;
  std::optional<LegendPos> legend;
  bool dataLabels = false;
  ChartAxis catAxis, valAxis;
  // Bounded and consistent: at most 255 series, 4,000 points and 100,000 values, one value per
  // category in every series, finite numbers only, clean label texts and number formats.
  void sanitize();
  static ChartSpec sanitized(ChartSpec chart);
  friend bool operator==(const ChartSpec&, const ChartSpec&) = default;
};

// A chart label: control characters as spaces, trimmed, at most 255 characters.
std::string wordmodel_chart_clean_text(std::string_view text);
// A number format code without leading blanks and without trailing blanks outside quotes and
// escapes, at most 128 characters.
std::string wordmodel_chart_clean_number_format(std::string_view text);

struct SmartArtItem {
  std::string text;
  uint8_t level = 0;
  std::optional<Rgb> color;
  std::optional<uint8_t> opacity;
  friend bool operator==(const SmartArtItem&, const SmartArtItem&) = default;
};
struct SmartArtSpec {
  SmartArtLayout layout = SmartArtLayout::BasicList;
  std::vector<SmartArtItem> items;
  SmartArtColors colors = SmartArtColors::Accent1;
  friend bool operator==(const SmartArtSpec&, const SmartArtSpec&) = default;
};

struct Graphic {
  GraphicKind kind = GraphicKind::Chart;
  std::vector<GraphicItem> items;
  float w = 0, h = 0;
  Owned<Embedded> source;
  Owned<SmartArtSpec> smart_art;
  Owned<ChartSpec> chart;
  friend bool operator==(const Graphic&, const Graphic&) = default;
};

struct FreePath {
  std::vector<std::array<float, 2>> pts;
  bool closed = false;
  friend bool operator==(const FreePath&, const FreePath&) = default;
};
struct Freeform {
  float w = 0, h = 0;
  std::vector<FreePath> paths;
  float alpha = 1;
  std::optional<InkPen> ink;
  std::optional<uint32_t> order;
  friend bool operator==(const Freeform&, const Freeform&) = default;
};

struct PicFx {
  int32_t bright = 0, contrast = 0, transparency = 0;
  std::optional<uint32_t> soft_edge_emu;
  friend bool operator==(const PicFx&, const PicFx&) = default;
  bool is_default() const { return bright == 0 && contrast == 0 && transparency == 0 && !soft_edge_emu; }
};

struct ShapeEffects {
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  std::optional<float> soft_edge;
  friend bool operator==(const ShapeEffects&, const ShapeEffects&) = default;
};

struct ArrowStyle {
  ArrowKind kind = ArrowKind::Triangle;
  ArrowSize width = ArrowSize::Medium, length = ArrowSize::Medium;
  friend bool operator==(const ArrowStyle&, const ArrowStyle&) = default;
};
struct ConnEnd {
  uint32_t id = 0, site = 0;
  friend bool operator==(const ConnEnd&, const ConnEnd&) = default;
};
struct HorizontalRule {
  float pct = 0;
  Align align = Align::Left;
  bool standard = false;
  friend bool operator==(const HorizontalRule&, const HorizontalRule&) = default;
};
// A named dash, or a custom list of (dash, space) pairs.
struct LineDash {
  DashKind kind = DashKind::Solid;
  std::vector<std::pair<uint32_t, uint32_t>> custom;  // used when not empty
  friend bool operator==(const LineDash&, const LineDash&) = default;
  bool is_solid() const { return custom.empty() && kind == DashKind::Solid; }
};
struct ShapeExtra {
  uint32_t id = 0;
  std::optional<TextWarp> warp;
  std::optional<ConnEnd> start, end;
  bool arrowStart = false, arrowEnd = false;
  ArrowStyle startStyle, endStyle;
  std::optional<uint32_t> corner;
  LineDash dash;
  LineCap cap = LineCap::Flat;
  std::optional<Fill> outlineFill;
  std::optional<Arc<std::string>> odfGeometry;
  std::optional<HorizontalRule> hr;
  friend bool operator==(const ShapeExtra& a, const ShapeExtra& b) {
    auto geo_eq = [](const std::optional<Arc<std::string>>& x, const std::optional<Arc<std::string>>& y) {
      if (!x || !y) return !x && !y;
      return **x == **y;
    };
    return a.id == b.id && a.warp == b.warp && a.start == b.start && a.end == b.end && a.arrowStart == b.arrowStart &&
           a.arrowEnd == b.arrowEnd && a.startStyle == b.startStyle && a.endStyle == b.endStyle &&
           a.corner == b.corner && a.dash == b.dash && a.cap == b.cap && a.outlineFill == b.outlineFill &&
           geo_eq(a.odfGeometry, b.odfGeometry) && a.hr == b.hr;
  }
};

struct WrapPolygon {
  bool edited = false;
  std::vector<std::array<int32_t, 2>> points;
  friend bool operator==(const WrapPolygon&, const WrapPolygon&) = default;
};

struct CanvasStyle {
  std::optional<Fill> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  friend bool operator==(const CanvasStyle&, const CanvasStyle&) = default;
};

struct Watermark {
  std::string text, font;
  Rgb color;
  bool diagonal = false, semitransparent = false;
  std::optional<std::array<float, 2>> size;
  friend bool operator==(const Watermark&, const Watermark&) = default;
};
struct PagePicture {
  std::string media, fill_type, title;
  friend bool operator==(const PagePicture&, const PagePicture&) = default;
};

// "pen", "pencil" or "highlighter" in any ASCII case; anything else gives none.
std::optional<InkPen> ink_pen_from_name(std::string_view name);
// A freeform brought within bounds: sizes and coordinates clamped to +-1e6, at most 256 paths
// of at most 5,000 finite points, no empty path.
Freeform wordmodel_clamp_geometry(Freeform f);

// SmartArt item lists: at most 100 items, cleaned texts, levels that step down by one at most.
void smart_art_normalize_items(std::vector<SmartArtItem>& items);
std::string smart_art_clean_text(std::string_view text);
std::vector<std::optional<std::size_t>> smart_art_parents(const std::vector<SmartArtItem>& items);

// Shape effects with every number in range; a glow or soft edge of no size is dropped.
ShapeEffects shape_effects_normalized(const ShapeEffects& e);
// How far the effects reach beyond the shape's box: left, top, right, bottom, in points.
std::array<float, 4> shape_effects_extent(const ShapeEffects& e);
// Brightness and contrast as a linear colour transform: (factor, offset).
std::pair<double, double> pic_fx_gain_offset(const PicFx& fx);
// The width and height of a watermark shape on a page of the given size.
std::array<float, 2> watermark_extent(const Watermark& w, float page_w, float page_h);

}  // namespace loom::wordmodel
