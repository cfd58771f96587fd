#include "loom/base/white_space.hpp"

#include "loom/base/utf8.hpp"

namespace loom::utf8 {

bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view s) noexcept {
  std::size_t a = 0;
  while (a < s.size()) {
    std::size_t j = a;
    if (!is_white_space(decode(s, j))) break;
    a = j;
  }
  std::size_t b = s.size();
  while (b > a) {
    std::size_t k = floor_char_boundary(s, b - 1), j = k;
    if (!is_white_space(decode(s, j))) break;
    b = k;
  }
  return s.substr(a, b - a);
}

}  // namespace loom::utf8
