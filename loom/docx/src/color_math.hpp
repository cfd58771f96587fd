#pragma once
// HSL arithmetic on RGB colours, for theme colour tints, shades and luminance transforms.

#include <algorithm>
#include <cmath>

#include "loom/wordmodel/color.hpp"

namespace loom::docx {

namespace wm = wordmodel;

struct Hsl {
  double h = 0, s = 0, l = 0;
};

inline Hsl rgb_to_hsl(wm::Rgb c) {
  const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl out;
  out.l = (mx + mn) / 2;
  if (mx == mn) return out;
  const double d = mx - mn;
  out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double h;
  if (mx == r)
    h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  out.h = h / 6;
  return out;
}

inline double hue_channel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

inline uint8_t to_byte(double v) { return static_cast<uint8_t>(std::clamp(std::round(v * 255.0), 0.0, 255.0)); }

inline wm::Rgb hsl_to_rgb(Hsl c) {
  if (c.s == 0) return {to_byte(c.l), to_byte(c.l), to_byte(c.l)};
  const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const double p = 2 * c.l - q;
  return {to_byte(hue_channel(p, q, c.h + 1.0 / 3)), to_byte(hue_channel(p, q, c.h)),
          to_byte(hue_channel(p, q, c.h - 1.0 / 3))};
}

}  // namespace loom::docx
