#include "unicode.hpp"

#include <unicode/uchar.h>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace loom::math::uni {

bool is_white_space(char32_t c) { return utf8::is_white_space(c); }
bool is_alphabetic(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return u_isUAlphabetic(static_cast<UChar32>(c));
}
bool is_numeric(char32_t c) {
  if (c < 0x80) return is_ascii_digit(c);
  auto t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

std::vector<char32_t> decode(std::string_view s, std::size_t limit, bool* cut) {
  std::vector<char32_t> out;
  out.reserve(std::min(s.size(), limit));
  std::size_t i = 0;
  while (i < s.size()) {
    if (out.size() == limit) {
      if (cut) *cut = true;
      return out;
    }
    out.push_back(utf8::decode(s, i));
  }
  if (cut) *cut = false;
  return out;
}
void append(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = utf8::kReplacement;
  utf8::append(out, c);
}
std::string encode(char32_t c) {
  std::string s;
  append(s, c);
  return s;
}
std::string encode(const std::vector<char32_t>& cs, std::size_t from, std::size_t to) {
  std::string s;
  to = std::min(to, cs.size());
  for (std::size_t i = from; i < to; ++i) append(s, cs[i]);
  return s;
}
char32_t first_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t i = 0;
  return utf8::decode(s, i);
}
char32_t last_char(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t i = utf8::floor_char_boundary(s, s.size() - 1);
  return utf8::decode(s, i);
}
std::size_t length(std::string_view s) {
  std::size_t n = 0, i = 0;
  while (i < s.size()) {
    utf8::decode(s, i);
    ++n;
  }
  return n;
}
std::string_view trim(std::string_view s) { return utf8::trim_white_space(s); }
std::string_view trim_ascii(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace loom::math::uni
