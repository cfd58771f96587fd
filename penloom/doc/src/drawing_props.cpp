// Drawing and effect property operations.

#include "penloom/doc/drawing_props.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "loom/base/ascii.hpp"
#include "loom/base/white_space.hpp"

namespace penloom::doc {

namespace {

constexpr float kMaxShadowDistance = 200;
constexpr float kMaxObjectSide = 4000;
constexpr float kMaxEffectExtent = 1584;
constexpr float kDegreesToRadians = 0.017453292f;

// Degrees reduced to 0..360; `fallback` for a non-finite angle or a result not below 360.
float normal_angle(float a, float fallback, bool clamp_first) {
  if (!std::isfinite(a)) return fallback;
  if (clamp_first) a = std::clamp(a, -1000000.0f, 1000000.0f);
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360;
  return a >= 0 && a < 360 ? a : 0;
}

}  // namespace

std::optional<WrapSide> wrap_side_from_name(std::string_view name) {
  std::string_view t = loom::utf8::trim_white_space(name);
  if (loom::ascii_iequals(t, "both") || loom::ascii_iequals(t, "bothSides")) return WrapSide::bothSides;
  if (loom::ascii_iequals(t, "left")) return WrapSide::left;
  if (loom::ascii_iequals(t, "right")) return WrapSide::right;
  if (loom::ascii_iequals(t, "largest")) return WrapSide::largest;
  return std::nullopt;
}

Underline underline_from_name(std::string_view n) {
  static constexpr std::pair<std::string_view, Underline> kNames[] = {
      {"none", Underline::none},          {"words", Underline::words},
      {"double", Underline::double_},     {"thick", Underline::thick},
      {"dotted", Underline::dotted},      {"dottedHeavy", Underline::dotted},
      {"dash", Underline::dash},          {"dashLong", Underline::dash},
      {"thickDash", Underline::dash},     {"dashedHeavy", Underline::dash},
      {"dashLongHeavy", Underline::dash}, {"dotDash", Underline::dotDash},
      {"dashDotHeavy", Underline::dotDash}, {"dotDotDash", Underline::dotDotDash},
      {"dashDotDotHeavy", Underline::dotDotDash}, {"wave", Underline::wave},
      {"wavyHeavy", Underline::wave},     {"wavyDouble", Underline::doubleWave},
  };
  for (auto [name, u] : kNames)
    if (name == n) return u;
  return Underline::single;
}

std::optional<Shadow> shadow_preset(std::string_view name) {
  struct Preset {
    std::string_view name;
    float blur, distance, angle;
  };
  static constexpr Preset kPresets[] = {
      {"offsetRight", 4, 3, 0},      {"offsetBottomRight", 4, 3, 45}, {"offsetBottom", 4, 3, 90},
      {"offsetBottomLeft", 4, 3, 135}, {"offsetLeft", 4, 3, 180},     {"offsetTopLeft", 4, 3, 225},
      {"offsetTop", 4, 3, 270},      {"offsetTopRight", 4, 3, 315},   {"offsetCenter", 5, 0, 45},
  };
  for (const Preset& p : kPresets)
    if (p.name == name) return Shadow{Rgb{0, 0, 0}, 60, p.blur, p.distance, p.angle, false};
  return std::nullopt;
}

std::pair<float, float> shadow_offset(const Shadow& s) {
  const float d = std::isfinite(s.distance) ? std::clamp(s.distance, 0.0f, kMaxShadowDistance) : 0;
  const float a = normal_angle(s.angle, 45, true) * kDegreesToRadians;
  return {std::cos(a) * d, std::sin(a) * d};
}

std::pair<float, float> rotation_outset(const Float& f, float w, float h, bool quarter_turn) {
  if (!std::isfinite(w)) w = 0;
  if (!std::isfinite(h)) h = 0;
  const float angle = normal_angle(f.rot, 0, false);
  const float wc = std::clamp(w, 0.0f, kMaxObjectSide), hc = std::clamp(h, 0.0f, kMaxObjectSide);
  bool bare_effects = std::all_of(f.effect.begin(), f.effect.end(), [](float e) {
    return (std::isfinite(e) ? std::clamp(e, 0.0f, kMaxEffectExtent) : 0.0f) == 0;
  });
  if (f.bareTurn && f.wrap == WrapKind::inline_ && bare_effects) {
    bool sideways = (angle >= 45 && angle < 135) || (angle >= 225 && angle < 315);
    if (quarter_turn && sideways) return {(hc - wc) / 2, (wc - hc) / 2};
    return {0, 0};
  }
  const float a = angle * kDegreesToRadians;
  const float s = std::fabs(std::sin(a)), c = std::fabs(std::cos(a));
  return {(hc * s + wc * c - wc) / 2, (hc * c + wc * s - hc) / 2};
}

}  // namespace penloom::doc
