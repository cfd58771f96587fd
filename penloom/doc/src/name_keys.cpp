// Name keys.

#include "penloom/doc/name_keys.hpp"

#include <unicode/uchar.h>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace penloom::doc {

namespace {

template <class Keep> std::string filter(std::string_view s, Keep keep) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    char32_t c = loom::utf8::decode(s, i);
    if (keep(c)) out.append(s.substr(at, i - at));
  }
  return out;
}

}  // namespace

std::string compact_name(std::string_view s) {
  return filter(s, [](char32_t c) { return c != '-' && c != '_' && !loom::utf8::is_white_space(c); });
}

std::string alnum_key(std::string_view s) {
  return filter(s, [](char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    auto u = static_cast<UChar32>(c);
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) != 0;
  });
}

}  // namespace penloom::doc
