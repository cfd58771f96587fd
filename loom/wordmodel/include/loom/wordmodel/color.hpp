#pragma once
// Colours and fills: `Rgb`, the automatic-or-RGB `Color`, gradient stops, `Gradient` and `Fill`.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/wordmodel/enums.hpp"

namespace loom::wordmodel {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// `Auto` lets the consumer choose (WordprocessingML "auto"); otherwise an explicit colour.
struct Color {
  std::optional<Rgb> rgb;  // empty: Auto
  static Color automatic() { return Color{}; }
  static Color of(Rgb c) { return Color{c}; }
  bool is_auto() const { return !rgb.has_value(); }
  friend bool operator==(const Color&, const Color&) = default;
};

// Six hexadecimal digits, optionally after one "#", with surrounding white space removed.
std::optional<Rgb> parse_hex_rgb(std::string_view text);

// "auto"/"automatic" in any ASCII case give Auto; a hexadecimal colour gives Rgb; else nothing.
std::optional<Color> wordmodel_color_from_text(std::string_view text);

struct GradStop {
  float pos = 0;  // percent along the gradient
  Rgb color;
  float transparency = 0;  // percent, 0 opaque
  friend bool operator==(const GradStop&, const GradStop&) = default;
};

struct GradientLinear {
  float angle = 0;  // degrees
  bool scaled = false;
  friend bool operator==(const GradientLinear&, const GradientLinear&) = default;
};
struct GradientPath {
  GradientPathShape shape = GradientPathShape::Circle;
  std::array<float, 4> focus{};  // insets left, top, right, bottom, percent
  friend bool operator==(const GradientPath&, const GradientPath&) = default;
};
using GradientKind = std::variant<GradientLinear, GradientPath>;

struct Gradient {
  std::vector<GradStop> stops;
  GradientKind kind;
  std::optional<std::array<float, 4>> tile;
  bool rotWithShape = false;
  GradientFlip flip = GradientFlip::None;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct FillSolid {
  Rgb color;
  float transparency = 0;
  friend bool operator==(const FillSolid&, const FillSolid&) = default;
};

// A shape's paint. A gradient is shared and never changed once shared; copying a fill copies
// the pointer.
struct Fill {
  std::variant<FillSolid, Arc<Gradient>> value;

  static Fill solid(Rgb c, float transparency = 0) { return Fill{FillSolid{c, transparency}}; }
  static Fill gradient(Gradient g) { return Fill{Arc<Gradient>::make(std::move(g))}; }
  const FillSolid* as_solid() const { return std::get_if<FillSolid>(&value); }
  const Gradient* as_gradient() const {
    auto* g = std::get_if<Arc<Gradient>>(&value);
    return g ? g->get() : nullptr;
  }
  friend bool operator==(const Fill& a, const Fill& b) {
    if (a.value.index() != b.value.index()) return false;
    if (auto* s = a.as_solid()) return *s == *b.as_solid();
    return *a.as_gradient() == *b.as_gradient();
  }
};

// The canonical form of a fill: transparencies clamped, at most ten sorted stops, bounded
// angles and rectangles; a gradient without stops gives no fill, one stop a solid fill.
std::optional<Fill> wordmodel_normalize_fill(const Fill& fill);

// The first `max` stops with `pos` and `transparency` brought into [0, 100].
std::vector<GradStop> wordmodel_clamp_stops(const std::vector<GradStop>& stops, std::size_t max);

}  // namespace loom::wordmodel
