#include "unicode_trim.hpp"

#include <unicode/uchar.h>

#include "loom/base/utf8.hpp"

namespace loom::crypto {

std::string_view trim_unicode(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e) {
    std::size_t i = b;
    char32_t c = utf8::decode(s, i);
    if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)) break;
    b = i;
  }
  while (e > b) {
    std::size_t start = utf8::floor_char_boundary(s, e - 1);
    std::size_t i = start;
    char32_t c = utf8::decode(s, i);
    if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)) break;
    e = start;
  }
  return s.substr(b, e - b);
}

}  // namespace loom::crypto
