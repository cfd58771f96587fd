#include <penloom/fonts/colour.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace penloom::fonts {

namespace {
// IEEE 754 total order of floats (-0.0 before +0.0).
int32_t total_order_key(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits < 0 ? int32_t(~uint32_t(bits) | 0x80000000u) ^ 0x7FFFFFFF : bits;
}
}  // namespace

std::vector<GradientStop> gradient_stops_resolve(std::span<const ColourStop> stops, std::span<const PaletteColour> palette) {
  std::vector<GradientStop> out;
  for (const auto& s : stops) {
    if (!std::isfinite(s.offset)) continue;
    float alpha = std::isfinite(s.alpha) ? std::clamp(s.alpha, 0.0f, 1.0f) : 1.0f;
    GradientStop g{s.offset, {}};
    if (s.palette_index == 0xFFFF) {
      g.color.value = StopColor::Foreground{alpha};
    } else if (s.palette_index >= palette.size()) {
      g.color.value = StopColor::Solid{{0, 0, 0, 0}};
    } else {
      PaletteColour c = palette[s.palette_index];
      double a = std::round(double(alpha) * c[3]);
      c[3] = uint8_t(std::clamp(a, 0.0, 255.0));
      g.color.value = StopColor::Solid{c};
    }
    out.push_back(g);
  }
  std::stable_sort(out.begin(), out.end(), [](const GradientStop& a, const GradientStop& b) {
    return total_order_key(a.offset) < total_order_key(b.offset);
  });
  return out;
}

}  // namespace penloom::fonts
