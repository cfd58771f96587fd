#pragma once
// WordArt-style text effects of a run: fill, outline, shadow, glow, reflection; and the text
// warp of drawing shapes. `Shadow` and `Glow` also serve the effects of shapes.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "loom/wordmodel/color.hpp"

namespace loom::wordmodel {

struct TextFillNone {
  friend bool operator==(const TextFillNone&, const TextFillNone&) = default;
};
struct TextFillSolid {
  Rgb color;
  float transparency = 0;
  friend bool operator==(const TextFillSolid&, const TextFillSolid&) = default;
};
struct TextFillGradient {
  std::vector<GradStop> stops;
  float angle = 0;
  friend bool operator==(const TextFillGradient&, const TextFillGradient&) = default;
};
// An absent fill inherits; `None` means hollow glyphs.
using TextFill = std::variant<TextFillNone, TextFillSolid, TextFillGradient>;

struct TextOutline {
  std::optional<Rgb> color = Rgb{0, 0, 0};
  float width = 0.75f;
  float transparency = 0;
  friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

struct Shadow {
  Rgb color{0, 0, 0};
  float transparency = 60, blur = 4, distance = 3, angle = 45;
  bool rotWithShape = false;
  friend bool operator==(const Shadow&, const Shadow&) = default;
  // Ranges clamped, non-finite values replaced, the angle reduced to [0, 360): the same rules for
  // text and for shapes.
  Shadow normalized() const;
};

struct Glow {
  Rgb color{21, 96, 130};
  float size = 5, transparency = 60;
  friend bool operator==(const Glow&, const Glow&) = default;
};

struct Reflection {
  float transparency = 50, size = 50, distance = 0, blur = 0.5f;
  friend bool operator==(const Reflection&, const Reflection&) = default;
};

struct TextEffects {
  std::optional<TextFill> fill;
  std::optional<TextOutline> outline;
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  std::optional<Reflection> reflection;
  friend bool operator==(const TextEffects&, const TextEffects&) = default;

  bool is_empty() const { return !fill && !outline && !shadow && !glow && !reflection; }
  // Each part that `upper` sets replaces this record's part whole.
  void apply(const TextEffects& upper);
  // A copy with every number brought into range.
  TextEffects normalized() const;
};

// A clamped copy of a text fill; absent when a gradient keeps no stops.
std::optional<TextFill> text_fill_normalized(const TextFill& fill);

struct TextWarp {
  std::string preset;
  std::vector<std::pair<std::string, int64_t>> adj;
  friend bool operator==(const TextWarp&, const TextWarp&) = default;

  static std::optional<TextWarp> from_preset(std::string_view name);
  void set_adj(std::string_view name, int64_t value);
  std::optional<TextWarp> normalized() const;
};

}  // namespace loom::wordmodel
