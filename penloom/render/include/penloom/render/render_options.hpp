#pragma once
// The options of a raster render and the screen colour mapping of its dark display: lightness
// inverted with the hue kept, lifted into a floor, and (where the colour behind is known) a
// minimum contrast against it.

#include <cstdint>
#include <optional>

#include "penloom/render/display_list.hpp"

namespace penloom::render {

enum class SubpixelOrder : uint8_t { Rgb = 0, Bgr = 1, None = 2 };

struct RenderOptions {
  std::optional<Rgb> paper_override;
  Rgb default_paper{255, 255, 255};
  bool dark_display = false;
  uint8_t dark_floor = 51;
  SubpixelOrder subpixel_order = SubpixelOrder::None;
  bool dim_first_layer = false;
  bool dim_second_layer = false;
  Rgb default_text_colour{0, 0, 0};
  float stem_darkening = 0;
  bool snap_text_baselines = false;
  bool hint_glyphs = false;

  // The colour to paint for `colour` drawn over `background` (contrast kept under dark display).
  Rgb map_colour(Rgb colour, std::optional<Rgb> background) const;
  // The plain dark display rule: the colour unchanged, or its dark mapping.
  Rgb display_colour(Rgb colour) const;
};

// Lightness inversion that keeps the hue, then compression into [floor, 255].
Rgb dark_map_rgb(Rgb colour, uint8_t floor);
// An opacity as a paint alpha fraction: clamped to 0..1, times 255, truncated, over 255.
float alpha_of(float opacity);

}  // namespace penloom::render
