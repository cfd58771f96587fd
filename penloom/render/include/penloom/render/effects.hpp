#pragma once
// Effects drawn without blurring pixels: shadows, glows and soft edges are a few copies of a
// figure grown or shrunk by steps, each painted with a fraction of the effect's opacity so that
// painting them in order accumulates the intended coverage. Text with effects is painted as an
// ordered list of layers (reflection, shadow, glow, fill, outline) that both painters share.

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "loom/geometry/path.hpp"
#include "penloom/doc/text_effects.hpp"
#include "penloom/render/display_list.hpp"

namespace penloom::render {

struct BlurStep {
  float amount = 0;
  float alpha = 0;
};
// At most 12 steps from `from` to `to` whose alphas accumulate to `alpha`.
std::vector<BlurStep> effects_blur_steps(float from, float to, float alpha);
// (dx, dy) of a shadow: distance clamped to 0..200 along the angle (degrees, clockwise on the page).
std::pair<double, double> effects_shadow_offset(float distance, float angle);
// The steps of a soft edge of radius r over a fill: (grow, fill) from -r towards 0.
std::vector<std::pair<float, Fill>> soft_edge_steps(const Fill& fill, float radius);

struct LayerSolid {
  Rgb colour{};
  float alpha = 1;
};
struct LayerLinear {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<FillStop> stops;  // opacity here is the stop's alpha
};
struct TextPaintLayer {
  loom::geometry::Path path;
  uint8_t mode = 0;  // 0 fill, 1 stroke
  float stroke_width = 0;
  std::variant<LayerSolid, LayerLinear> paint;
  bool own = true;  // the text's own fill and outline (false: reflection, shadow, glow)
};

// The layers that paint `path` (glyph outlines in page coordinates) with `effects`, back to front.
std::vector<TextPaintLayer> text_effect_layers(const loom::geometry::Path& path, const doc::TextEffects& effects,
                                               Rgb text_colour, float opacity);

}  // namespace penloom::render
