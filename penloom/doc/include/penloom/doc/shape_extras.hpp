#pragma once
// The small property records of shapes and drawing canvases: fills (solid with transparency or
// gradient), line ends, connector glue, text warp, dashes and caps, horizontal rules, the canvas
// frame.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "loom/base/enum_names.hpp"
#include "loom/base/owned.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/text_effects.hpp"

namespace penloom::doc {

struct SolidFill {
  Rgb color{};
  float transparency = 0;  // percent, 0 opaque
  friend bool operator==(const SolidFill&, const SolidFill&) = default;
};

struct LinearGradient {
  float angle = 0;
  bool scaled = false;
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};
enum class PathShape : uint8_t { circle, rect, shape };
LOOM_ENUM_NAMES(PathShape, "PathShape", "circle", "rect", "shape");
struct PathGradient {
  PathShape shape = PathShape::circle;
  std::array<float, 4> focus{};
  friend bool operator==(const PathGradient&, const PathGradient&) = default;
};
using GradientKind = std::variant<LinearGradient, PathGradient>;

enum class GradientFlip : uint8_t { none, x, y, xy };
LOOM_ENUM_NAMES(GradientFlip, "GradientFlip", "none", "x", "y", "xy");

struct Gradient {
  std::vector<GradStop> stops;
  GradientKind kind;
  std::optional<std::array<float, 4>> tile;
  bool rotWithShape = false;
  GradientFlip flip = GradientFlip::none;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct Fill {
  std::variant<SolidFill, loom::Owned<Gradient>> value;
  friend bool operator==(const Fill& a, const Fill& b) {
    if (a.value.index() != b.value.index()) return false;
    if (const auto* s = std::get_if<SolidFill>(&a.value)) return *s == std::get<SolidFill>(b.value);
    const auto& x = std::get<1>(a.value);
    const auto& y = std::get<1>(b.value);
    return (!x && !y) || (x && y && *x == *y);
  }
};

enum class ArrowKind : uint8_t { triangle, stealth, diamond, oval, arrow };
LOOM_ENUM_NAMES(ArrowKind, "ArrowKind", "triangle", "stealth", "diamond", "oval", "arrow");
enum class ArrowSize : uint8_t { small, medium, large };
LOOM_ENUM_NAMES(ArrowSize, "ArrowSize", "small", "medium", "large");
struct ArrowStyle {
  ArrowKind kind = ArrowKind::triangle;
  ArrowSize width = ArrowSize::medium;
  ArrowSize length = ArrowSize::medium;
  friend bool operator==(const ArrowStyle&, const ArrowStyle&) = default;
};

// A connector end glued to a connection site of another shape.
struct ConnEnd {
  uint32_t id = 0;
  uint32_t site = 0;
  friend bool operator==(const ConnEnd&, const ConnEnd&) = default;
};

struct TextWarp {
  std::string preset;
  std::vector<std::pair<std::string, int64_t>> adj;
  friend bool operator==(const TextWarp&, const TextWarp&) = default;
};

struct HorizontalRule {
  float pct = 100;
  Align align = Align::left;
  bool standard = false;
  friend bool operator==(const HorizontalRule&, const HorizontalRule&) = default;
};

enum class LineCap : uint8_t { flat, square, round };
LOOM_ENUM_NAMES(LineCap, "LineCap", "flat", "square", "round");

enum class DashPreset : uint8_t {
  solid, dot, dash, longDash, dashDot, longDashDot, longDashDotDot, systemDash, systemDot, systemDashDot,
  systemDashDotDot
};
LOOM_ENUM_NAMES(DashPreset, "DashPreset", "solid", "dot", "dash", "longDash", "dashDot", "longDashDot",
                "longDashDotDot", "systemDash", "systemDot", "systemDashDot", "systemDashDotDot");
// A preset dash, or (dash, space) pairs in 1/100000 of the line width.
struct LineDash {
  std::variant<DashPreset, std::vector<std::pair<uint32_t, uint32_t>>> value = DashPreset::solid;
  // The preset with this DrawingML name ("lgDash", "sysDot", ...); solid for any other text.
  static LineDash from_preset_name(std::string_view name);
  // Lengths in points of dash, gap, dash, ... for a line of the given width; empty when solid.
  std::vector<float> segments(float width) const;
  friend bool operator==(const LineDash&, const LineDash&) = default;
};

// A band of fading opacity from `inner` to `outer` approximated by rings of constant opacity:
// (position, opacity) from the outer edge inwards; painted one over another they fade linearly
// from opacity / n at the outer band to `opacity` at the innermost.
std::vector<std::pair<float, float>> feather_rings(float inner, float outer, float opacity);

struct ShapeExtra {
  uint32_t id = 0;
  std::optional<TextWarp> warp;
  std::optional<ConnEnd> start;
  std::optional<ConnEnd> end;
  bool arrowStart = false;
  bool arrowEnd = false;
  ArrowStyle startStyle;
  ArrowStyle endStyle;
  std::optional<uint32_t> corner;
  std::optional<LineDash> dash;
  LineCap cap = LineCap::flat;
  std::optional<Fill> outlineFill;
  std::optional<std::string> odfGeometry;
  std::optional<HorizontalRule> hr;
  friend bool operator==(const ShapeExtra&, const ShapeExtra&) = default;
};

struct CanvasStyle {
  std::optional<Fill> fill;
  std::optional<Rgb> stroke;
  float strokeWidth = 0;
  friend bool operator==(const CanvasStyle&, const CanvasStyle&) = default;
};

// The value of the first adjustment with exactly this name.
std::optional<int64_t> warp_adjustment(const TextWarp& warp, std::string_view name);
// Dash and space lengths in points for a custom dash on a line of the given width.
std::vector<float> custom_dash_lengths(const std::vector<std::pair<uint32_t, uint32_t>>& pairs, float width);

}  // namespace penloom::doc
