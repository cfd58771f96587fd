#include <algorithm>
#include <cmath>

#include "penloom/render/render_options.hpp"

namespace penloom::render {

Rgb dark_map_rgb(Rgb c, uint8_t floor) {
  int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
  int delta = (255 - hi) - lo;
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    int c1 = std::clamp(int(c[i]) + delta, 0, 255);
    out[i] = uint8_t(std::min(255, floor + c1 * (255 - floor) / 255));
  }
  return out;
}

namespace {

float luma(Rgb c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

float linear(float channel) {
  float v = channel / 255.0f;
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float luminance(Rgb c) { return 0.2126f * linear(c[0]) + 0.7152f * linear(c[1]) + 0.0722f * linear(c[2]); }

}  // namespace

Rgb RenderOptions::map_colour(Rgb colour, std::optional<Rgb> background) const {
  if (!dark_display) return colour;
  Rgb m = dark_map_rgb(colour, dark_floor);
  if (!background) return m;
  Rgb candidate = luma(colour) > luma(m) ? colour : m;
  Rgb estimate{};
  for (int i = 0; i < 3; ++i) estimate[i] = uint8_t(16 + (*background)[i] * 58 / 255);
  float y1 = luminance(candidate), y2 = luminance(estimate);
  float ratio = (std::max(y1, y2) + 0.05f) / (std::min(y1, y2) + 0.05f);
  if (ratio < 4.5f) return {255, 255, 255};
  return candidate;
}

Rgb RenderOptions::display_colour(Rgb colour) const { return dark_display ? dark_map_rgb(colour, dark_floor) : colour; }

float alpha_of(float opacity) {
  float o = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
  return float(int(std::clamp(o * 255.0f, 0.0f, 255.0f))) / 255.0f;
}

}  // namespace penloom::render
