#include "penloom/render/effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace penloom::render {

namespace lg = loom::geometry;

std::vector<BlurStep> effects_blur_steps(float from, float to, float alpha) {
  auto clamp_len = [](float v) { return std::isfinite(v) ? std::clamp(v, -1000.0f, 1000.0f) : 0.0f; };
  from = clamp_len(from);
  to = clamp_len(to);
  if (!std::isfinite(alpha)) return {};
  alpha = std::min(alpha, 1.0f);
  if (alpha <= 0) return {};
  float g = std::max(to - from, 0.0f);
  if (g < 0.25f) return {{(from + to) / 2, alpha}};
  int n = std::clamp(int(std::ceil(g / 1.5f)), 3, 12);
  std::vector<BlurStep> out;
  for (int i = 1; i <= n; ++i) {
    float amount = to - (float(i) - 0.5f) * g / float(n);
    float den = 1 - float(i - 1) * alpha / float(n);
    float a = den > 0 ? std::clamp(1 - (1 - alpha * float(i) / float(n)) / den, 0.0f, 1.0f) : 1.0f;
    out.push_back({amount, a});
  }
  return out;
}

std::pair<double, double> effects_shadow_offset(float distance, float angle) {
  double d = std::isfinite(distance) ? std::clamp(double(distance), 0.0, 200.0) : 0.0;
  double a = std::isfinite(angle) ? std::clamp(double(angle), -1e6, 1e6) : 45.0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  double r = a * std::numbers::pi / 180;
  if (!std::isfinite(r)) r = 0;
  return {d * std::cos(r), d * std::sin(r)};
}

std::vector<std::pair<float, Fill>> soft_edge_steps(const Fill& fill, float r) {
  std::vector<std::pair<float, Fill>> out;
  r = std::max(std::isfinite(r) ? r : 0.0f, 0.0f);
  if (auto* s = std::get_if<FillSolid>(&fill)) {
    float a = std::isfinite(s->opacity) ? std::clamp(s->opacity, 0.0f, 1.0f) : 1.0f;
    for (auto step : effects_blur_steps(-r, 0, a)) out.push_back({step.amount, FillSolid{s->colour, step.alpha}});
    return out;
  }
  auto scaled = [](auto g, float k) {
    for (auto& stop : g.stops) stop.opacity *= k;
    return g;
  };
  for (auto step : effects_blur_steps(-r, 0, 1)) {
    if (auto* l = std::get_if<FillLinear>(&fill))
      out.push_back({step.amount, scaled(*l, step.alpha)});
    else if (auto* rad = std::get_if<FillRadial>(&fill))
      out.push_back({step.amount, scaled(*rad, step.alpha)});
    else
      break;  // no fill ends the list
  }
  return out;
}

std::vector<TextPaintLayer> text_effect_layers(const lg::Path& path, const doc::TextEffects& raw, Rgb text,
                                               float opacity) {
  std::vector<TextPaintLayer> out;
  doc::TextEffects fx = doc::normalize_text_effects(raw);
  opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
  if (path.empty()) return out;
  auto box = path.bounds();
  if (!box || !box->finite()) return out;
  double x0 = box->x0, y0 = box->y0, x1 = box->x1, y1 = box->y1;
  auto pct = [](float t) { return 1 - t / 100; };

  // Own fill and the base colour of the reflection.
  std::optional<std::variant<LayerSolid, LayerLinear>> fill;
  Rgb base = text;
  if (!fx.fill) {
    fill = LayerSolid{text, opacity};
  } else if (auto* s = std::get_if<doc::TextFillSolid>(&*fx.fill)) {
    fill = LayerSolid{s->color, pct(s->transparency) * opacity};
    base = s->color;
  } else if (auto* g = std::get_if<doc::TextFillGradient>(&*fx.fill)) {
    double a = g->angle * std::numbers::pi / 180;
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    double L = (std::abs(std::cos(a)) * (x1 - x0) + std::abs(std::sin(a)) * (y1 - y0)) / 2;
    LayerLinear lin{float(cx - L * std::cos(a)), float(cy - L * std::sin(a)), float(cx + L * std::cos(a)),
                    float(cy + L * std::sin(a)), {}};
    for (const auto& st : g->stops) lin.stops.push_back({st.pos / 100, st.color, pct(st.transparency) * opacity});
    fill = lin;
    if (!g->stops.empty())
      base = g->stops[g->stops.size() / 2].color;
    else if (fx.outline)
      base = fx.outline->color.value_or(text);
  } else if (fx.outline) {
    base = fx.outline->color.value_or(text);
  }

  if (fx.reflection) {
    const auto& r = *fx.reflection;
    lg::Path mirrored = path.transformed({1, 0, 0, -1, 0, 2 * y1 + r.distance});
    float start = float(y1 + r.distance);
    float end = float(start + std::max(r.size / 100, 0.01f) * (y1 - y0));
    LayerLinear lin{float(x0), start, float(x0), end,
                    {{0, base, opacity * pct(r.transparency)}, {1, base, 0}}};
    out.push_back({std::move(mirrored), 0, 0, lin, false});
  }
  if (fx.shadow) {
    const auto& s = *fx.shadow;
    auto [dx, dy] = effects_shadow_offset(s.distance, std::isfinite(s.angle) ? s.angle : 45.0f);
    lg::Path moved = path.transformed(lg::Affine::translate(dx, dy));
    float t = std::isfinite(s.transparency) ? std::clamp(s.transparency, 0.0f, 100.0f) : 60.0f;
    for (auto ring : effects_blur_steps(0, s.blur / 2, pct(t) * opacity)) {
      out.push_back({moved, 0, 0, LayerSolid{s.color, ring.alpha}, false});
      if (ring.amount > 0.05f) out.push_back({moved, 1, 2 * ring.amount, LayerSolid{s.color, ring.alpha}, false});
    }
  }
  if (fx.glow) {
    const auto& g = *fx.glow;
    float t = std::isfinite(g.transparency) ? std::clamp(g.transparency, 0.0f, 100.0f) : 60.0f;
    for (auto ring : effects_blur_steps(0, g.size, pct(t) * opacity))
      if (ring.amount > 0.05f) out.push_back({path, 1, 2 * ring.amount, LayerSolid{g.color, ring.alpha}, false});
  }
  if (fill) out.push_back({path, 0, 0, *fill, true});
  if (fx.outline) {
    const auto& o = *fx.outline;
    out.push_back({path, 1, std::max(o.width, 0.25f), LayerSolid{o.color.value_or(text), pct(o.transparency) * opacity},
                   true});
  }
  return out;
}

}  // namespace penloom::render
