// Style-sheet colour texts to opaque RGB.
#include "loom/flow/color.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace loom::flow {

using wordmodel::Rgb;

namespace {

bool is_space(char32_t c) { return utf8::is_white_space(c); }
std::string_view trim(std::string_view s) { return utf8::trim_white_space(s); }

bool ends_with(std::string_view s, std::string_view t) { return s.size() >= t.size() && s.substr(s.size() - t.size()) == t; }

// The decimal reader: sign, digits with an optional point and fraction, optional exponent, and
// the words inf, infinity and nan in any case; nothing else, no white space inside.
template <class F> std::optional<F> read_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string_view body = s;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  std::string lower;
  for (char c : body) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "inf" || lower == "infinity") return negative ? -INFINITY : INFINITY;
  if (lower == "nan") return static_cast<F>(NAN);
  for (char c : body)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  F v{};
  auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for the type: the reader gives infinity or zero, as a float parse does.
    bool has_exp = body.find_first_of("eE") != std::string_view::npos;
    bool big = !has_exp || body[body.find_first_of("eE") + 1] != '-';
    v = big ? static_cast<F>(INFINITY) : F{0};
    r.ptr = body.data() + body.size();
    r.ec = std::errc{};
  }
  if (r.ec != std::errc{} || r.ptr != body.data() + body.size()) return std::nullopt;
  return negative ? -v : v;
}

uint8_t round_byte(double v) {
  if (std::isnan(v)) return 0;
  double r = std::round(v);  // half away from zero
  return static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
}

struct Args {
  std::vector<std::string_view> pieces;
  float alpha = 1;
};

Args split_args(std::string_view text) {
  while (!text.empty() && text.back() == ')') text.remove_suffix(1);
  text = trim(text);
  Args out;
  std::string_view comps = text;
  std::optional<std::string_view> alpha_text;
  if (auto slash = text.find('/'); slash != std::string_view::npos) {
    comps = text.substr(0, slash);
    alpha_text = text.substr(slash + 1);
  }
  if (comps.find(',') != std::string_view::npos) {
    std::size_t pos = 0;
    for (;;) {
      std::size_t c = comps.find(',', pos);
      out.pieces.push_back(comps.substr(pos, c == std::string_view::npos ? std::string_view::npos : c - pos));
      if (c == std::string_view::npos) break;
      pos = c + 1;
    }
  } else {
    std::size_t i = 0;
    while (i < comps.size()) {
      std::size_t j = i;
      if (is_space(utf8::decode(comps, j))) {
        i = j;
        continue;
      }
      std::size_t start = i;
      while (i < comps.size()) {
        std::size_t k = i;
        if (is_space(utf8::decode(comps, k))) break;
        i = k;
      }
      out.pieces.push_back(comps.substr(start, i - start));
    }
  }
  if (alpha_text)
    out.alpha = css_alpha_parse(*alpha_text);
  else if (out.pieces.size() >= 4)
    out.alpha = css_alpha_parse(out.pieces[3]);
  return out;
}

struct Named {
  std::string_view name;
  Rgb rgb;
};
constexpr Named kNames[] = {
    {"black", {0, 0, 0}},       {"silver", {192, 192, 192}}, {"gray", {128, 128, 128}}, {"grey", {128, 128, 128}},
    {"white", {255, 255, 255}}, {"maroon", {128, 0, 0}},     {"red", {255, 0, 0}},      {"purple", {128, 0, 128}},
    {"fuchsia", {255, 0, 255}}, {"magenta", {255, 0, 255}},  {"green", {0, 128, 0}},    {"lime", {0, 255, 0}},
    {"olive", {128, 128, 0}},   {"yellow", {255, 255, 0}},   {"navy", {0, 0, 128}},     {"blue", {0, 0, 255}},
    {"teal", {0, 128, 128}},    {"aqua", {0, 255, 255}},     {"cyan", {0, 255, 255}},   {"orange", {255, 165, 0}},
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<Rgb> parse_hex(std::string_view rest) {
  bool ascii = std::all_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if ((rest.size() == 3 || rest.size() == 4) && ascii) {
    int d[4] = {0, 0, 0, 15};
    for (std::size_t i = 0; i < rest.size(); ++i) {
      d[i] = hex_digit(rest[i]);
      if (d[i] < 0) return std::nullopt;
    }
    float alpha = rest.size() == 4 ? static_cast<float>(d[3] * 17) / 255.0f : 1.0f;
    return blend_over_white(static_cast<uint8_t>(d[0] * 17), static_cast<uint8_t>(d[1] * 17),
                            static_cast<uint8_t>(d[2] * 17), alpha);
  }
  if (rest.size() == 8 && std::all_of(rest.begin(), rest.end(), [](char c) { return hex_digit(c) >= 0; })) {
    uint8_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = static_cast<uint8_t>(hex_digit(rest[2 * i]) * 16 + hex_digit(rest[2 * i + 1]));
    return blend_over_white(v[0], v[1], v[2], static_cast<float>(v[3]) / 255.0f);
  }
  return wordmodel::parse_hex_rgb(rest);
}

std::optional<Rgb> parse_rgb(std::string_view args_text) {
  Args a = split_args(args_text);
  std::vector<uint8_t> v;
  for (std::size_t i = 0; i < a.pieces.size() && i < 3; ++i)
    if (auto c = css_rgb_channel_parse(a.pieces[i])) v.push_back(*c);
  if (v.size() != 3) return std::nullopt;
  return blend_over_white(v[0], v[1], v[2], a.alpha);
}

std::optional<Rgb> parse_hsl(std::string_view args_text) {
  Args a = split_args(args_text);
  if (a.pieces.size() < 3) return std::nullopt;
  std::string_view h = trim(a.pieces[0]);
  std::optional<double> hue;
  if (ends_with(h, "deg")) {
    hue = read_number<double>(trim(h.substr(0, h.size() - 3)));
  } else if (ends_with(h, "rad")) {
    if (auto r = read_number<double>(trim(h.substr(0, h.size() - 3)))) hue = *r * 180.0 / 3.141592653589793;
  } else if (h.size() >= 4 && ends_with(h, "turn")) {
    if (auto t = read_number<double>(trim(h.substr(0, h.size() - 4)))) hue = *t * 360.0;
  } else {
    hue = read_number<double>(h);
  }
  if (!hue) return std::nullopt;
  std::string_view sp = trim(a.pieces[1]);
  if (ends_with(sp, "%")) sp = trim(sp.substr(0, sp.size() - 1));
  auto sx = read_number<double>(sp);
  if (!sx) return std::nullopt;
  double s = std::clamp(*sx / 100.0, 0.0, 1.0);
  auto l = css_percent_fraction(a.pieces[2]);
  if (!l) return std::nullopt;
  Rgb c = hsl_to_rgb(*hue, s, *l);
  return blend_over_white(c.r, c.g, c.b, a.alpha);
}

}  // namespace

float css_alpha_parse(std::string_view text) {
  text = trim(text);
  if (text.size() == 4) {
    std::string l;
    for (char c : text) l += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (l == "none") return 0;
  }
  if (ends_with(text, "%")) {
    auto v = read_number<float>(trim(text.substr(0, text.size() - 1)));
    if (!v || !std::isfinite(*v)) return 1;
    return std::clamp(*v, 0.0f, 100.0f) / 100.0f;
  }
  auto v = read_number<float>(text);
  if (!v || !std::isfinite(*v)) return 1;
  return std::clamp(*v, 0.0f, 1.0f);
}

std::optional<uint8_t> css_rgb_channel_parse(std::string_view text) {
  text = trim(text);
  float v;
  if (ends_with(text, "%")) {
    auto x = read_number<float>(trim(text.substr(0, text.size() - 1)));
    if (!x) return std::nullopt;
    v = std::clamp(*x, 0.0f, 100.0f) * 2.55f;
  } else {
    auto x = read_number<float>(text);
    if (!x) return std::nullopt;
    v = std::clamp(*x, 0.0f, 255.0f);
  }
  return round_byte(v);
}

std::optional<double> css_percent_fraction(std::string_view text) {
  text = trim(text);
  if (ends_with(text, "%")) text = trim(text.substr(0, text.size() - 1));
  auto x = read_number<double>(text);
  if (!x) return std::nullopt;
  return std::clamp(*x / 100.0, 0.0, 1.0);
}

Rgb hsl_to_rgb(double h, double s, double l) {
  double t = std::fmod(h / 360.0, 1.0);
  if (t < 0) t += 1;
  s = std::clamp(s, 0.0, 1.0);
  l = std::clamp(l, 0.0, 1.0);
  if (s == 0) {
    uint8_t v = round_byte(l * 255.0);
    return {v, v, v};
  }
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  auto channel = [&](double x) {
    if (x < 0) x += 1;
    if (x > 1) x -= 1;
    if (x < 1.0 / 6) return p + (q - p) * 6 * x;
    if (x < 1.0 / 2) return q;
    if (x < 2.0 / 3) return p + (2.0 / 3 - x) * (q - p) * 6;
    return p;
  };
  return {round_byte(channel(t + 1.0 / 3) * 255.0), round_byte(channel(t) * 255.0),
          round_byte(channel(t - 1.0 / 3) * 255.0)};
}

Rgb blend_over_white(uint8_t r, uint8_t g, uint8_t b, float a) {
  float w = (1.0f - a) * 255.0f;
  auto mix = [&](uint8_t c) { return round_byte(static_cast<float>(c) * a + w); };
  return {mix(r), mix(g), mix(b)};
}

std::optional<Rgb> css_color_parse(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string_view v = s;
  if (v.starts_with("#")) return parse_hex(v.substr(1));
  if (v.starts_with("rgb(")) return parse_rgb(v.substr(4));
  if (v.starts_with("rgba(")) return parse_rgb(v.substr(5));
  if (v.starts_with("hsl(")) return parse_hsl(v.substr(4));
  if (v.starts_with("hsla(")) return parse_hsl(v.substr(5));
  for (const auto& n : kNames)
    if (n.name == v) return n.rgb;
  return std::nullopt;
}

}  // namespace loom::flow
