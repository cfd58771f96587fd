#pragma once
// Light effects of glyphs and shapes (shadow, glow, soft edge) and the text effects of a run.

#include <optional>
#include <variant>
#include <vector>

#include "penloom/doc/basics.hpp"

namespace penloom::doc {

// An outer shadow. Transparency in percent (0 opaque), lengths in points, angle in degrees.
struct Shadow {
  Rgb color;
  float transparency = 0;
  float blur = 0;
  float distance = 0;
  float angle = 0;
  bool rotWithShape = false;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

// A coloured halo.
struct Glow {
  Rgb color;
  float size = 0;
  float transparency = 0;
  friend bool operator==(const Glow&, const Glow&) = default;
};

// The effects of a shape.
struct ShapeEffects {
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  std::optional<float> softEdge;
  friend bool operator==(const ShapeEffects&, const ShapeEffects&) = default;
};

struct GradStop {
  float pos = 0;
  Rgb color;
  float transparency = 0;
  friend bool operator==(const GradStop&, const GradStop&) = default;
};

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
using TextFill = std::variant<TextFillNone, TextFillSolid, TextFillGradient>;

struct TextOutline {
  std::optional<Rgb> color;
  float width = 0;
  float transparency = 0;
  friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

struct Reflection {
  float transparency = 0;
  float size = 0;
  float distance = 0;
  float blur = 0;
  friend bool operator==(const Reflection&, const Reflection&) = default;
};

// The WordArt-like effects of a run; each part optional.
struct TextEffects {
  std::optional<TextFill> fill;
  std::optional<TextOutline> outline;
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  std::optional<Reflection> reflection;

  // Each part that `overlay` sets replaces this record's part whole; unset parts stay.
  void apply(const TextEffects& overlay);
  friend bool operator==(const TextEffects&, const TextEffects&) = default;
};

// Every value brought into its range before effects are stored or drawn: gradients keep their
// first 10 stops sorted by position (no stop: no fill), angles reduced to 0..360, a glow
// without size removed; non-finite values take each field's default.
std::optional<TextFill> normalize_text_fill(std::optional<TextFill> fill);
TextEffects normalize_text_effects(TextEffects effects);

inline void TextEffects::apply(const TextEffects& o) {
  if (o.fill) fill = o.fill;
  if (o.outline) outline = o.outline;
  if (o.shadow) shadow = o.shadow;
  if (o.glow) glow = o.glow;
  if (o.reflection) reflection = o.reflection;
}

}  // namespace penloom::doc
