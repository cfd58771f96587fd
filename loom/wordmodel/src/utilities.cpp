#include "loom/wordmodel/utilities.hpp"

#include <cmath>
#include <limits>

#include "loom/base/utf8.hpp"
#include "loom/json/value.hpp"

namespace loom::wordmodel {

namespace {
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

int32_t scale_coord(float v, float scale) {
  double x = std::round(static_cast<double>(v) * scale);  // halves away from zero
  if (x < -86400) return -86400;
  if (x > 86400) return 86400;
  return static_cast<int32_t>(x);
}
}  // namespace

std::u32string visible_prefix_chars(std::string_view text, std::size_t scan, std::size_t take) {
  std::u32string out;
  std::size_t i = 0, read = 0;
  bool started = false;
  while (i < text.size() && read < scan && out.size() < take) {
    char32_t c = utf8::decode(text, i);
    ++read;
    if (!started && (is_space(c) || is_control(c))) continue;
    started = true;
    out.push_back(c);
  }
  return out;
}

std::vector<std::array<int32_t, 2>> scaled_integer_points(const std::vector<std::array<float, 2>>& points,
                                                          float scale, std::size_t limit) {
  std::vector<std::array<int32_t, 2>> out;
  for (const auto& p : points) {
    if (out.size() == limit) break;
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
    out.push_back({scale_coord(p[0], scale), scale_coord(p[1], scale)});
  }
  return out;
}

std::vector<std::string> decimal_texts(const std::vector<uint32_t>& numbers) {
  std::vector<std::string> out;
  out.reserve(numbers.size());
  for (uint32_t n : numbers) out.push_back(std::to_string(n));
  return out;
}

std::vector<std::string_view> set_flag_names(const std::vector<std::pair<bool, std::string_view>>& flags) {
  std::vector<std::string_view> out;
  for (auto& [set, name] : flags)
    if (set) out.push_back(name);
  return out;
}

loom::json::Tree json_object_difference(loom::json::Tree a, const loom::json::Tree& b) {
  loom::json::Tree out = loom::json::Tree::object();
  for (const auto& [key, value] : a.members()) {
    const loom::json::Tree* other = b.find(key);
    if (other && *other == value) continue;
    out.insert(key, value);
  }
  return out;
}

}  // namespace loom::wordmodel
