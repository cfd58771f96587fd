#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "loom/image_metadata/metadata.hpp"

namespace loom::image_metadata {
namespace {

bool ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// White_Space: the ASCII ones, U+0085, U+00A0 and the general spaces of U+1680..U+3000; the
// packets are UTF-8, so the multi-byte ones are matched as their encodings.
std::size_t white_space_at(std::string_view s, std::size_t i) {
  unsigned char c = s[i];
  if (c == 0x0B || ascii_space(char(c))) return 1;
  auto rest = s.substr(i);
  for (std::string_view w : {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                             "\xE2\x81\x9F", "\xE3\x80\x80"})
    if (rest.starts_with(w)) return w.size();
  if (rest.size() >= 3 && (unsigned char)rest[0] == 0xE2 && (unsigned char)rest[1] == 0x80 &&
      (unsigned char)rest[2] >= 0x80 && (unsigned char)rest[2] <= 0x8A)
    return 3;
  return 0;
}
std::size_t skip_white(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    std::size_t n = white_space_at(s, i);
    if (n == 0) break;
    i += n;
  }
  return i;
}
std::string_view trim(std::string_view s) {
  std::size_t a = skip_white(s, 0);
  std::size_t b = s.size();
  while (b > a) {
    // Walk back over a trailing white space character of 1 to 3 bytes.
    std::size_t found = 0;
    for (std::size_t k = 1; k <= 3 && k <= b - a; ++k)
      if (white_space_at(s, b - k) == k) found = k;
    if (!found) break;
    b -= found;
  }
  return s.substr(a, b - a);
}

std::optional<double> parse_decimal(std::string_view t) {
  if (t.empty()) return std::nullopt;
  std::size_t i = 0;
  if (t[0] == '+' || t[0] == '-') i = 1;
  std::string lower;
  for (char c : t.substr(i)) lower += char(std::tolower((unsigned char)c));
  if (lower == "inf" || lower == "infinity" || lower == "nan") {
    double v = lower == "nan" ? NAN : INFINITY;
    return t[0] == '-' ? -v : v;
  }
  std::size_t digits = 0, j = i;
  while (j < t.size() && std::isdigit((unsigned char)t[j])) ++j, ++digits;
  if (j < t.size() && t[j] == '.') {
    ++j;
    while (j < t.size() && std::isdigit((unsigned char)t[j])) ++j, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (j < t.size() && (t[j] == 'e' || t[j] == 'E')) {
    ++j;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    std::size_t e = 0;
    while (j < t.size() && std::isdigit((unsigned char)t[j])) ++j, ++e;
    if (e == 0) return std::nullopt;
  }
  if (j != t.size()) return std::nullopt;
  return std::strtod(std::string(t).c_str(), nullptr);
}

bool valid(double v) { return std::isfinite(v) && v > 0 && v <= kMaxResolution; }

std::string rational(float value) {
  double v = value;
  double r = std::round(v);
  uint64_t num, den;
  if (std::fabs(v - r) < kResolutionTolerance) {
    num = uint64_t(std::clamp(r, 0.0, 4294967295.0));
    den = 1;
  } else {
    num = uint64_t(std::clamp(std::round(v * 1000), 0.0, 4294967295.0));
    den = 1000;
  }
  return fmt::format("{}/{}", num, den);
}

}  // namespace

std::vector<std::pair<uint64_t, uint64_t>> xmp_find_property_values(std::string_view s, std::string_view name) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  if (name.empty()) return out;
  std::size_t pos = 0;
  while (true) {
    std::size_t at = s.find(name, pos);
    if (at == std::string_view::npos) return out;
    std::size_t after = at + name.size();
    pos = after;
    if (at == 0) continue;
    char before = s[at - 1];
    if (!(ascii_space(before) || before == '<')) continue;
    std::size_t i = skip_white(s, after);
    std::size_t start, end;
    if (i < s.size() && s[i] == '=') {
      i = skip_white(s, i + 1);
      if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) continue;
      char quote = s[i];
      start = i + 1;
      end = s.find(quote, start);
    } else {
      if (after >= s.size() || s[after] != '>') continue;
      start = after + 1;
      end = s.find('<', start);
    }
    if (end == std::string_view::npos) return out;
    out.emplace_back(start, end);
    pos = end + 1;
  }
}

std::optional<double> xmp_parse_number(std::string_view text) {
  std::string_view t = trim(text);
  if (auto slash = t.find('/'); slash != std::string_view::npos) {
    auto num = parse_decimal(trim(t.substr(0, slash)));
    auto den = parse_decimal(trim(t.substr(slash + 1)));
    if (!num || !den || *den == 0) return std::nullopt;
    return *num / *den;
  }
  return parse_decimal(t);
}

std::string xmp_apply_edits(std::string_view s, std::vector<XmpEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const XmpEdit& a, const XmpEdit& b) { return a.start < b.start; });
  std::string out;
  out.reserve(s.size() + 16);
  uint64_t cursor = 0;
  for (const XmpEdit& e : edits) {
    if (e.start < cursor || e.end < e.start || e.end > s.size()) continue;
    out.append(s.substr(cursor, e.start - cursor));
    out += e.replacement;
    cursor = e.end;
  }
  out.append(s.substr(cursor));
  return out;
}

std::optional<Resolution> xmp_read_resolution(std::string_view xmp) {
  auto first = [&](std::string_view name) -> std::optional<std::optional<double>> {
    auto ranges = xmp_find_property_values(xmp, name);
    if (ranges.empty()) return std::nullopt;
    return xmp_parse_number(xmp.substr(ranges[0].first, ranges[0].second - ranges[0].first));
  };
  double factor = 1;
  if (auto unit = first("tiff:ResolutionUnit")) {
    if (!*unit) return std::nullopt;
    if (**unit == 2) factor = 1;
    else if (**unit == 3) factor = 2.54;
    else return std::nullopt;
  }
  auto x = first("tiff:XResolution");
  auto y = first("tiff:YResolution");
  if (!x || !*x || !y || !*y) return std::nullopt;
  double rx = **x * factor, ry = **y * factor;
  if (!valid(rx) || !valid(ry)) return std::nullopt;
  return Resolution{float(rx), float(ry)};
}

std::optional<std::string> image_metadata_write_resolution(std::string_view xmp, float x_dpi, float y_dpi) {
  if (!valid(x_dpi) || !valid(y_dpi)) return std::nullopt;
  if (auto now = xmp_read_resolution(xmp)) {
    if (std::fabs(double(now->x) - x_dpi) < kResolutionTolerance &&
        std::fabs(double(now->y) - y_dpi) < kResolutionTolerance)
      return std::nullopt;
  }
  std::vector<XmpEdit> edits;
  const std::pair<std::string_view, std::string> props[] = {
      {"tiff:XResolution", rational(x_dpi)}, {"tiff:YResolution", rational(y_dpi)}, {"tiff:ResolutionUnit", "2"}};
  for (const auto& [name, text] : props)
    for (auto [a, b] : xmp_find_property_values(xmp, name)) edits.push_back({a, b, text});
  if (edits.empty()) return std::nullopt;
  std::string out = xmp_apply_edits(xmp, std::move(edits));
  if (out == xmp) return std::nullopt;
  return out;
}

std::optional<std::string> xmp_reset_orientation(std::string_view s) {
  static constexpr std::string_view kName = "tiff:Orientation";
  if (s.find(kName) == std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(s.size());
  bool changed = false;
  std::size_t copied = 0, pos = 0;
  while (true) {
    std::size_t at = s.find(kName, pos);
    if (at == std::string_view::npos) break;
    std::size_t i = at + kName.size();
    pos = i;
    std::size_t run = i;
    while (run < s.size() && (ascii_space(s[run]) || s[run] == '"' || s[run] == '\'' || s[run] == '=' || s[run] == '>'))
      ++run;
    if (run == i || !(s[run - 1] == '"' || s[run - 1] == '\'' || s[run - 1] == '>')) continue;
    std::size_t d = run;
    while (d < s.size() && std::isdigit((unsigned char)s[d])) ++d;
    if (d == run || (d - run == 1 && s[run] == '1')) continue;
    out.append(s.substr(copied, run - copied));
    out += '1';
    copied = d;
    pos = d;
    changed = true;
  }
  if (!changed) return std::nullopt;
  out.append(s.substr(copied));
  return out;
}

std::optional<std::string> xmp_prepare_for_writing(std::string_view xmp, std::optional<Resolution> resolution) {
  auto reset = xmp_reset_orientation(xmp);
  std::string_view current = reset ? std::string_view(*reset) : xmp;
  if (resolution)
    if (auto written = image_metadata_write_resolution(current, resolution->x, resolution->y)) return written;
  return reset;
}

}  // namespace loom::image_metadata
