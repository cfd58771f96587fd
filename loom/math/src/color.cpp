#include "loom/math/color.hpp"

#include <cmath>

#include "unicode.hpp"

namespace loom::math {

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
uint8_t channel(double v) {
  double x = std::round(v * 255.0);  // halves away from zero
  if (!(x >= 0)) x = 0;
  if (x > 255) x = 255;
  return static_cast<uint8_t>(x);
}
}  // namespace

std::optional<Rgb> parse_hex_rgb(std::string_view text) {
  std::string_view t = uni::trim(text);
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() != 6) return std::nullopt;
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    int hi = hex_value(t[2 * i]), lo = hex_value(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

std::string format_hex_rgb(Rgb c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string s(6, '0');
  for (int i = 0; i < 3; ++i) {
    s[2 * i] = digits[c[i] >> 4];
    s[2 * i + 1] = digits[c[i] & 15];
  }
  return s;
}

Rgb hsl_to_rgb(double h, double s, double l) {
  if (s == 0) return {channel(l), channel(l), channel(l)};
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  auto hue = [&](double t) {
    t = std::fmod(t, 1.0);
    if (t < 0) t += 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  return {channel(hue(h + 1.0 / 3)), channel(hue(h)), channel(hue(h - 1.0 / 3))};
}

}  // namespace loom::math
