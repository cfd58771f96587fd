// Word, sentence and caret boundaries.

#include "penloom/doc/boundaries.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "loom/base/utf8.hpp"
#include "penloom/doc/caret.hpp"

namespace penloom::doc {

namespace {

constexpr char32_t kRightQuote = 0x2019;

bool in(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  for (auto [a, b] : ranges)
    if (c >= a && c <= b) return true;
  return false;
}

bool alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

// The offset clamped to the text and moved back to a character start.
std::size_t start_of(std::string_view text, std::size_t off) {
  return loom::utf8::floor_char_boundary(text, std::min(off, text.size()));
}

char32_t at(std::string_view text, std::size_t off) { return loom::utf8::decode(text, off); }
std::size_t after(std::string_view text, std::size_t off) {
  loom::utf8::decode(text, off);
  return off;
}
std::size_t before(std::string_view text, std::size_t off) {
  return loom::utf8::floor_char_boundary(text, off - 1);
}

bool wordish(char32_t c) { return is_word_char(c) || c == kRightQuote; }
bool space(char32_t c) { return c == 0x20 || c == 0xA0; }
bool terminator(char32_t c) { return c == '.' || c == '!' || c == '?'; }

}  // namespace

bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c == '_';
  if (c >= 0xAA && alphabetic(c)) return true;
  if (c >= 0xB2 && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0) return true;
  return c == 0x640 || c == 0x670 || c == 0x200C || c == 0x200D ||
         in(c, {{0x610, 0x61A}, {0x64B, 0x65F}, {0x6D6, 0x6DC}, {0x6DF, 0x6E8}, {0x6EA, 0x6ED}, {0x8D3, 0x8FF}});
}

std::pair<std::size_t, std::size_t> word_range_at(std::string_view text, std::size_t off) {
  const std::size_t p = start_of(text, off);
  std::size_t start = p;
  while (start > 0 && wordish(at(text, before(text, start)))) start = before(text, start);
  std::size_t end = p;
  while (end < text.size() && wordish(at(text, end))) end = after(text, end);
  if (end == p && start == p && p < text.size()) end = after(text, p);
  while (end < text.size() && text[end] == ' ') ++end;
  return {start, end};
}

std::pair<std::size_t, std::size_t> sentence_range_at(std::string_view text, std::size_t off) {
  const std::size_t q = start_of(text, off);
  std::size_t start = 0;
  bool flag = false;
  for (std::size_t i = 0; i < text.size() && i <= q;) {
    std::size_t here = i;
    char32_t c = loom::utf8::decode(text, i);
    if (flag && c != ' ') start = here;
    if (terminator(c)) flag = true;
    else if (c != ' ') flag = false;
  }
  flag = q > 0 && q < text.size() && terminator(at(text, before(text, q))) && text[q] == ' ';
  for (std::size_t i = q; i < text.size();) {
    std::size_t here = i;
    char32_t c = loom::utf8::decode(text, i);
    if (flag && c != ' ') return {start, here};
    if (terminator(c)) flag = true;
    else if (c != ' ') flag = false;
  }
  return {start, text.size()};
}

std::size_t prev_word_start(std::string_view text, std::size_t off) {
  std::size_t p = start_of(text, off);
  while (p > 0 && !is_word_char(at(text, before(text, p)))) p = before(text, p);
  while (p > 0 && is_word_char(at(text, before(text, p)))) p = before(text, p);
  return p;
}

std::size_t next_word_start(std::string_view text, std::size_t off) {
  std::size_t p = start_of(text, off);
  if (p == text.size()) return p;
  char32_t c = at(text, p);
  if (is_word_char(c) && c != '\'') {
    while (p < text.size() && is_word_char(at(text, p))) p = after(text, p);
    if (p < text.size() && !space(at(text, p))) return p;
  } else {
    p = after(text, p);
  }
  while (p < text.size() && space(at(text, p))) p = after(text, p);
  return p;
}

std::size_t next_caret_stop(std::string_view text, std::size_t off) {
  const std::size_t p = start_of(text, off);
  std::vector<std::size_t> stops = caret_stops(text);
  auto it = std::upper_bound(stops.begin(), stops.end(), p);
  return it == stops.end() ? text.size() : *it;
}

std::size_t prev_caret_stop(std::string_view text, std::size_t off) {
  const std::size_t p = start_of(text, off);
  std::vector<std::size_t> stops = caret_stops(text);
  auto it = std::lower_bound(stops.begin(), stops.end(), p);
  return it == stops.begin() ? 0 : *std::prev(it);
}

std::size_t prev_delete_stop(std::string_view text, std::size_t off) {
  const std::size_t p = start_of(text, off);
  if (p == 0) return 0;
  const std::size_t b = before(text, p);
  if (in(at(text, b), {{0x610, 0x61A},   {0x64B, 0x65F},   {0x670, 0x670},   {0x6D6, 0x6DC},   {0x6DF, 0x6E4},
                       {0x6E7, 0x6E8},   {0x6EA, 0x6ED},   {0x897, 0x89F},   {0x8CA, 0x8E1},   {0x8E3, 0x8FF},
                       {0x900, 0xDFF},   {0xE00, 0xFFF},   {0x1000, 0x109F}, {0x1780, 0x17FF}, {0x1A20, 0x1AAF},
                       {0x1B00, 0x1B7F}, {0xA980, 0xA9FF}, {0xAA60, 0xAA7F}, {0x10EFA, 0x10EFF}}))
    return b;
  return prev_caret_stop(text, p);
}

bool first_strong_is_rtl(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = loom::utf8::decode(text, i);
    if (c == 0x200E) return false;
    if (c == 0x200F) return true;
    bool letter = c < 0x80 ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) : (c >= 0xAA && alphabetic(c));
    if (letter)
      return in(c, {{0x590, 0x8FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF}});
  }
  return false;
}

}  // namespace penloom::doc
