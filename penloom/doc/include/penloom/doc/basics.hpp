#pragma once
// Small value records shared by the property records: colours, borders, alignments.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "loom/base/enum_names.hpp"

namespace penloom::doc {

using loom::enum_from_name;
using loom::enum_name;

// Red, green and blue, 8 bits each; written as an array of three integers.
using Rgb = std::array<uint8_t, 3>;

// The colour of text: automatic, or an RGB value.
struct ColorAuto {
  friend bool operator==(const ColorAuto&, const ColorAuto&) = default;
};
struct ColorRgb {
  Rgb value{};
  friend bool operator==(const ColorRgb&, const ColorRgb&) = default;
};
using Color = std::variant<ColorAuto, ColorRgb>;

enum class BorderStyle : uint8_t {
  none, single, double_, dotted, dashed, thick, triple, dotDash, wave, thinThickSmallGap,
  thickThinSmallGap, thinThickThinSmallGap, thinThickMediumGap, thickThinMediumGap,
  thinThickThinMediumGap, thinThickLargeGap, thickThinLargeGap, thinThickThinLargeGap
};
LOOM_ENUM_NAMES(BorderStyle, "BorderStyle", "none", "single", "double", "dotted", "dashed", "thick", "triple",
                "dotDash", "wave", "thinThickSmallGap", "thickThinSmallGap", "thinThickThinSmallGap",
                "thinThickMediumGap", "thickThinMediumGap", "thinThickThinMediumGap",
                "thinThickLargeGap", "thickThinLargeGap", "thinThickThinLargeGap");

struct Border {
  BorderStyle style = BorderStyle::none;
  float width = 0;
  std::optional<Rgb> color;
  float space = 0;
  friend bool operator==(const Border&, const Border&) = default;
};

// `between` separates consecutive paragraphs (or table rows), `inside_v` table columns.
struct Borders {
  std::optional<Border> top, left, bottom, right, between, inside_v;
  friend bool operator==(const Borders&, const Borders&) = default;
};

enum class Align : uint8_t { left, center, right, justify, distribute };
LOOM_ENUM_NAMES(Align, "Align", "left", "center", "right", "justify", "distribute");

// Text direction of sections and cells.
enum class TextDirection : uint8_t { horizontal, down, up };
LOOM_ENUM_NAMES(TextDirection, "TextDirection", "horizontal", "down", "up");

}  // namespace penloom::doc
