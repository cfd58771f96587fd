#include "loom/base/utf8.hpp"

namespace loom::utf8 {

namespace {
inline unsigned char byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
inline bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

std::size_t sequence_length(std::string_view s, std::size_t i) noexcept {
  const std::size_t n = s.size();
  unsigned char b0 = byte(s, i);
  if (b0 < 0x80) return 1;
  if (b0 < 0xC2) return 0;  // continuation byte or overlong two-byte lead
  if (b0 < 0xE0) return (i + 1 < n && continuation(byte(s, i + 1))) ? 2 : 0;
  if (b0 < 0xF0) {
    if (i + 2 >= n) return 0;
    unsigned char b1 = byte(s, i + 1);
    // E0 needs A0..BF (no overlong forms); ED needs 80..9F (no surrogates).
    unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    if (b1 < lo || b1 > hi || !continuation(byte(s, i + 2))) return 0;
    return 3;
  }
  if (b0 < 0xF5) {
    if (i + 3 >= n) return 0;
    unsigned char b1 = byte(s, i + 1);
    // F0 needs 90..BF (no overlong forms); F4 needs 80..8F (nothing above U+10FFFF).
    unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (b1 < lo || b1 > hi || !continuation(byte(s, i + 2)) || !continuation(byte(s, i + 3))) return 0;
    return 4;
  }
  return 0;
}

std::optional<std::size_t> first_invalid(std::string_view s) noexcept {
  std::size_t i = 0;
  while (i < s.size()) {
    // Fast path over ASCII, eight bytes at a time.
    while (i + 8 <= s.size()) {
      std::uint64_t w;
      __builtin_memcpy(&w, s.data() + i, 8);
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= s.size()) break;
    std::size_t len = sequence_length(s, i);
    if (len == 0) return i;
    i += len;
  }
  return std::nullopt;
}

std::string to_valid(std::string_view s) {
  auto bad = first_invalid(s);
  if (!bad) return std::string(s);
  std::string out(s.substr(0, *bad));
  std::size_t i = *bad;
  while (i < s.size()) {
    std::size_t len = sequence_length(s, i);
    if (len != 0) {
      out.append(s.substr(i, len));
      i += len;
      continue;
    }
    // Skip the maximal subpart: the lead byte plus the continuation bytes that could still
    // have completed a valid sequence.
    unsigned char b0 = byte(s, i);
    std::size_t skip = 1;
    std::size_t want = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 && b0 < 0xF0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 1;
    for (std::size_t k = 1; k < want && i + k < s.size(); ++k) {
      unsigned char b = byte(s, i + k);
      unsigned char lo = 0x80, hi = 0xBF;
      if (k == 1) {
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
      }
      if (b < lo || b > hi) break;
      skip = k + 1;
    }
    append(out, kReplacement);
    i += skip;
  }
  return out;
}

std::size_t floor_char_boundary(std::string_view s, std::size_t off) noexcept {
  if (off >= s.size()) return s.size();
  while (off > 0 && !is_char_boundary(s, off)) --off;
  return off;
}

std::size_t ceil_char_boundary(std::string_view s, std::size_t off) noexcept {
  if (off >= s.size()) return s.size();
  while (off < s.size() && !is_char_boundary(s, off)) ++off;
  return off;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t decode(std::string_view s, std::size_t& i) noexcept {
  unsigned char b0 = byte(s, i);
  switch (sequence_length(s, i)) {
    case 1:
      i += 1;
      return b0;
    case 2:
      i += 2;
      return ((b0 & 0x1F) << 6) | (byte(s, i - 1) & 0x3F);
    case 3:
      i += 3;
      return ((b0 & 0x0F) << 12) | ((byte(s, i - 2) & 0x3F) << 6) | (byte(s, i - 1) & 0x3F);
    case 4:
      i += 4;
      return ((b0 & 0x07) << 18) | ((byte(s, i - 3) & 0x3F) << 12) | ((byte(s, i - 2) & 0x3F) << 6) |
             (byte(s, i - 1) & 0x3F);
    default:
      i += 1;  // not valid here: one replacement character per byte, never a read past the end
      return kReplacement;
  }
}

std::size_t count_chars(std::string_view s) noexcept {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace loom::utf8
