#include "loom/wordmodel/text_effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "num.hpp"

namespace loom::wordmodel {

void TextEffects::apply(const TextEffects& upper) {
  if (upper.fill) fill = upper.fill;
  if (upper.outline) outline = upper.outline;
  if (upper.shadow) shadow = upper.shadow;
  if (upper.glow) glow = upper.glow;
  if (upper.reflection) reflection = upper.reflection;
}

std::optional<TextFill> text_fill_normalized(const TextFill& fill) {
  if (std::holds_alternative<TextFillNone>(fill)) return fill;
  if (auto* s = std::get_if<TextFillSolid>(&fill))
    return TextFill{TextFillSolid{s->color, clamp_finite(s->transparency, 0, 100, 0)}};
  const auto& g = std::get<TextFillGradient>(fill);
  TextFillGradient out;
  out.stops = wordmodel_clamp_stops(g.stops, 10);
  std::stable_sort(out.stops.begin(), out.stops.end(),
                   [](const GradStop& a, const GradStop& b) { return a.pos < b.pos; });
  if (out.stops.empty()) return std::nullopt;
  out.angle = reduce_angle(g.angle);
  return TextFill{std::move(out)};
}

Shadow Shadow::normalized() const {
  Shadow s = *this;
  s.transparency = clamp_finite(s.transparency, 0, 100, 60);
  s.blur = clamp_finite(s.blur, 0, 100, 0);
  s.distance = clamp_finite(s.distance, 0, 200, 0);
  if (!std::isfinite(s.angle)) {
    s.angle = 45;
  } else {
    float a = reduce_angle(s.angle);
    s.angle = (!std::isfinite(a) || a >= 360) ? 0 : a;
  }
  return s;
}

TextEffects TextEffects::normalized() const {
  TextEffects e;
  if (fill) {
    if (auto f = text_fill_normalized(*fill)) e.fill = std::move(*f);
  }
  if (outline) {
    TextOutline o = *outline;
    o.width = clamp_finite(o.width, 0, 20, 0.75f);
    o.transparency = clamp_finite(o.transparency, 0, 100, 0);
    e.outline = o;
  }
  if (shadow) e.shadow = shadow->normalized();
  if (glow) {
    Glow g = *glow;
    g.size = clamp_finite(g.size, 0, 150, 0);
    g.transparency = clamp_finite(g.transparency, 0, 100, 60);
    if (g.size > 0) e.glow = g;
  }
  if (reflection) {
    Reflection r = *reflection;
    r.transparency = clamp_finite(r.transparency, 0, 100, 50);
    r.size = clamp_finite(r.size, 0, 100, 50);
    r.distance = clamp_finite(r.distance, 0, 100, 0);
    r.blur = clamp_finite(r.blur, 0, 100, 0);
    e.reflection = r;
  }
  return e;
}

namespace {
constexpr std::array<std::string_view, 41> kWarpPresets = {
    "textNoShape", "textPlain", "textStop", "textTriangle", "textTriangleInverted", "textChevron",
    "textChevronInverted", "textRingInside", "textRingOutside", "textArchUp", "textArchDown", "textCircle",
    "textButton", "textArchUpPour", "textArchDownPour", "textCirclePour", "textButtonPour", "textCurveUp",
    "textCurveDown", "textCanUp", "textCanDown", "textWave1", "textWave2", "textDoubleWave1", "textWave4",
    "textInflate", "textDeflate", "textInflateBottom", "textDeflateBottom", "textInflateTop", "textDeflateTop",
    "textDeflateInflate", "textDeflateInflateDeflate", "textFadeRight", "textFadeLeft", "textFadeUp",
    "textFadeDown", "textSlantUp", "textSlantDown", "textCascadeUp", "textCascadeDown"};
}  // namespace

std::optional<TextWarp> TextWarp::from_preset(std::string_view name) {
  for (auto p : kWarpPresets)
    if (p == name) return TextWarp{std::string(p), {}};
  return std::nullopt;
}

void TextWarp::set_adj(std::string_view name, int64_t value) {
  if (name.empty() || name.size() > 16) return;
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return;
  value = std::clamp<int64_t>(value, -100000000, 100000000);
  for (auto& a : adj)
    if (a.first == name) {
      a.second = value;
      return;
    }
  if (adj.size() < 8) adj.emplace_back(std::string(name), value);
}

std::optional<TextWarp> TextWarp::normalized() const {
  auto out = from_preset(preset);
  if (!out) return std::nullopt;
  for (auto& [n, v] : adj) out->set_adj(n, v);
  return out;
}

}  // namespace loom::wordmodel
