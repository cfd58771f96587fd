#include "loom/wordmodel/color.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/wordmodel/enums.hpp"
#include "num.hpp"

namespace loom::wordmodel {

namespace {

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view s) {
  // Leading
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i;
    char32_t c = utf8::decode(s, j);
    if (!is_unicode_space(c)) break;
    i = j;
  }
  s.remove_prefix(i);
  // Trailing: walk forward remembering the end of the last non-space character.
  std::size_t end = 0, k = 0;
  while (k < s.size()) {
    std::size_t j = k;
    char32_t c = utf8::decode(s, j);
    if (!is_unicode_space(c)) end = j;
    k = j;
  }
  return s.substr(0, end);
}

bool is_blank(std::string_view s) { return trim_unicode_space(s).empty(); }

std::optional<Rgb> parse_hex_rgb(std::string_view text) {
  std::string_view s = trim_unicode_space(text);
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  uint8_t v[3];
  for (int i = 0; i < 3; ++i) {
    int hi = hex_digit(s[2 * i]), lo = hex_digit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Rgb{v[0], v[1], v[2]};
}

std::optional<Color> wordmodel_color_from_text(std::string_view text) {
  if (loom::ascii_iequals(text, "auto") || loom::ascii_iequals(text, "automatic")) return Color::automatic();
  if (auto rgb = parse_hex_rgb(text)) return Color::of(*rgb);
  return std::nullopt;
}

std::vector<GradStop> wordmodel_clamp_stops(const std::vector<GradStop>& stops, std::size_t max) {
  std::vector<GradStop> out;
  out.reserve(std::min(stops.size(), max));
  for (std::size_t i = 0; i < stops.size() && i < max; ++i) {
    GradStop s = stops[i];
    s.pos = clamp_finite(s.pos, 0, 100, 0);
    s.transparency = clamp_finite(s.transparency, 0, 100, 0);
    out.push_back(s);
  }
  return out;
}

float reduce_angle(float a) {
  a = clamp_finite(a, -1000000.0f, 1000000.0f, 0);
  float r = std::fmod(a, 360.0f);
  if (r < 0) r += 360.0f;
  return r;
}

std::optional<Fill> wordmodel_normalize_fill(const Fill& fill) {
  if (auto* s = fill.as_solid()) return Fill::solid(s->color, clamp_finite(s->transparency, 0, 100, 0));
  const Gradient& g = *fill.as_gradient();
  auto stops = wordmodel_clamp_stops(g.stops, 10);
  std::stable_sort(stops.begin(), stops.end(), [](const GradStop& a, const GradStop& b) { return a.pos < b.pos; });
  if (stops.empty()) return std::nullopt;
  if (stops.size() == 1) return Fill::solid(stops[0].color, stops[0].transparency);
  Gradient out;
  out.stops = std::move(stops);
  if (auto* lin = std::get_if<GradientLinear>(&g.kind)) {
    out.kind = GradientLinear{reduce_angle(lin->angle), lin->scaled};
  } else {
    GradientPath p = std::get<GradientPath>(g.kind);
    for (float& f : p.focus) f = clamp_finite(f, -1000, 1000, 0);
    out.kind = p;
  }
  if (g.tile) {
    auto t = *g.tile;
    for (float& f : t) f = clamp_finite(f, -1000, 1000, 0);
    out.tile = t;
  }
  out.rotWithShape = g.rotWithShape;
  out.flip = g.flip;
  return Fill::gradient(std::move(out));
}

TextFlowDirection wordmodel_text_flow_from_ooxml(std::string_view v) noexcept {
  if (v == "tbRl" || v == "tbRlV" || v == "tbLrV" || v == "rl" || v == "rlV" || v == "lrV")
    return TextFlowDirection::Down;
  if (v == "btLr" || v == "lr") return TextFlowDirection::Up;
  return TextFlowDirection::Horizontal;
}

}  // namespace loom::wordmodel
