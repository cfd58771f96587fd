// Normalising text effects.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "penloom/doc/text_effects.hpp"

namespace penloom::doc {

namespace {

// A gradient keeps at most this many stops.
constexpr std::size_t kMaxStops = 10;

float clamp_or(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

float reduce_angle(float v, float fallback) {
  float a = std::fmod(clamp_or(v, -1000000, 1000000, fallback), 360.0f);
  if (a < 0) a += 360;
  return a;
}

// IEEE 754 total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
int32_t total_order_key(float f) {
  auto i = std::bit_cast<int32_t>(f);
  return i ^ ((i >> 31) & 0x7FFFFFFF);
}

}  // namespace

std::optional<TextFill> normalize_text_fill(std::optional<TextFill> fill) {
  if (!fill) return fill;
  if (auto* s = std::get_if<TextFillSolid>(&*fill)) s->transparency = clamp_or(s->transparency, 0, 100, 0);
  if (auto* g = std::get_if<TextFillGradient>(&*fill)) {
    if (g->stops.size() > kMaxStops) g->stops.resize(kMaxStops);
    std::stable_sort(g->stops.begin(), g->stops.end(), [](const GradStop& a, const GradStop& b) {
      return total_order_key(a.pos) < total_order_key(b.pos);
    });
    if (g->stops.empty()) return std::nullopt;
    g->angle = reduce_angle(g->angle, 0);
  }
  return fill;
}

TextEffects normalize_text_effects(TextEffects e) {
  e.fill = normalize_text_fill(std::move(e.fill));
  if (e.outline) {
    e.outline->width = clamp_or(e.outline->width, 0, 20, 0.75f);
    e.outline->transparency = clamp_or(e.outline->transparency, 0, 100, 0);
  }
  if (e.shadow) {
    Shadow& s = *e.shadow;
    s.transparency = clamp_or(s.transparency, 0, 100, 60);
    s.blur = clamp_or(s.blur, 0, 100, 0);
    s.distance = clamp_or(s.distance, 0, 200, 0);
    float a = reduce_angle(s.angle, 45);
    s.angle = std::isfinite(a) && a < 360 ? a : 0;
  }
  if (e.glow) {
    e.glow->size = clamp_or(e.glow->size, 0, 150, 0);
    e.glow->transparency = clamp_or(e.glow->transparency, 0, 100, 60);
    if (!(e.glow->size > 0)) e.glow.reset();
  }
  if (e.reflection) {
    Reflection& r = *e.reflection;
    r.transparency = clamp_or(r.transparency, 0, 100, 50);
    r.size = clamp_or(r.size, 0, 100, 50);
    r.distance = clamp_or(r.distance, 0, 100, 0);
    r.blur = clamp_or(r.blur, 0, 100, 0);
  }
  return e;
}

}  // namespace penloom::doc
