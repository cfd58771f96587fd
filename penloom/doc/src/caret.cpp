// Caret stops over grapheme clusters (the segmenter is ICU's character break iterator).

#include "penloom/doc/caret.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>
#include <utility>

#include "loom/base/utf8.hpp"

namespace penloom::doc {

namespace {

bool stacking(char32_t c) { return c == 0x1039 || c == 0x17D2 || c == 0x1A60; }

bool dependent(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x102B, 0x103E}, {0x1056, 0x1059}, {0x105E, 0x1060}, {0x1062, 0x1064}, {0x1067, 0x106D}, {0x1071, 0x1074},
      {0x1082, 0x108D}, {0x108F, 0x108F}, {0x109A, 0x109D}, {0x17B4, 0x17D1}, {0x17D3, 0x17D3}, {0x17DD, 0x17DD},
      {0x1A55, 0x1A5E}, {0x1A61, 0x1A7C}, {0x1A7F, 0x1A7F}, {0xA9E5, 0xA9E5}, {0xAA7B, 0xAA7D}};
  for (auto [a, b] : kRanges)
    if (c >= a && c <= b) return true;
  return false;
}

bool myanmar_block(char32_t c) {
  return (c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F);
}

bool syllable_leader(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {{0x1000, 0x102A}, {0x103F, 0x103F}, {0x1050, 0x1055},
                                                              {0x105A, 0x105D}, {0x1061, 0x1061}, {0x1065, 0x1066},
                                                              {0x106E, 0x1070}, {0x1075, 0x1081}, {0x108E, 0x108E}};
  for (auto [a, b] : kRanges)
    if (c >= a && c <= b) return true;
  return false;
}

bool killer(char32_t c) { return c == 0x1037 || c == 0x1039 || c == 0x103A; }

// The code point that ends just before `off` (which is a character boundary above 0).
char32_t char_before(std::string_view text, std::size_t off) {
  std::size_t start = loom::utf8::floor_char_boundary(text, off - 1);
  return loom::utf8::decode(text, start);
}

char32_t char_at(std::string_view text, std::size_t off) { return loom::utf8::decode(text, off); }

struct BreakIter {
  UText* text = nullptr;
  UBreakIterator* bi = nullptr;
  explicit BreakIter(std::string_view s) {
    UErrorCode err = U_ZERO_ERROR;
    text = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &err);
    bi = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &err);
    if (U_SUCCESS(err)) ubrk_setUText(bi, text, &err);
    if (U_FAILURE(err)) close();
  }
  ~BreakIter() { close(); }
  void close() {
    if (bi) ubrk_close(bi);
    if (text) utext_close(text);
    bi = nullptr;
    text = nullptr;
  }
  BreakIter(const BreakIter&) = delete;
  BreakIter& operator=(const BreakIter&) = delete;
};

bool ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool is_caret_stop(std::string_view text, std::size_t off) {
  if (off == 0 || off >= text.size()) return true;
  if (!loom::utf8::is_char_boundary(text, off)) return false;
  if (ascii(text)) return !(text[off - 1] == '\r' && text[off] == '\n');
  BreakIter it(text);
  // Without a segmenter every character boundary counts as a cluster boundary.
  if (it.bi && !ubrk_isBoundary(it.bi, static_cast<int32_t>(off))) return false;
  if (stacking(char_before(text, off))) return false;
  return !dependent(char_at(text, off));
}

std::vector<std::size_t> caret_stops(std::string_view text) {
  std::vector<std::size_t> out;
  if (text.empty()) return out;
  if (ascii(text)) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(i > 0 && text[i - 1] == '\r' && text[i] == '\n')) out.push_back(i);
    return out;
  }
  out.push_back(0);
  BreakIter it(text);
  std::size_t prev = 0;
  auto next = [&]() -> std::size_t {
    if (it.bi) {
      int32_t b = ubrk_following(it.bi, static_cast<int32_t>(prev));
      return b == UBRK_DONE ? text.size() : static_cast<std::size_t>(b);
    }
    std::size_t i = prev;
    loom::utf8::decode(text, i);
    return i;
  };
  for (std::size_t b = next(); b < text.size(); prev = b, b = next())
    if (!stacking(char_before(text, b)) && !dependent(char_at(text, b))) out.push_back(b);
  return out;
}

std::vector<std::size_t> myanmar_syllable_starts(std::string_view text) {
  std::vector<std::pair<std::size_t, char32_t>> cs;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    cs.emplace_back(at, loom::utf8::decode(text, i));
  }
  std::vector<std::size_t> out;
  for (std::size_t k = 1; k < cs.size(); ++k) {
    char32_t before = cs[k - 1].second, c = cs[k].second;
    if (!myanmar_block(before) || !syllable_leader(c) || stacking(before)) continue;
    char32_t n1 = k + 1 < cs.size() ? cs[k + 1].second : 0;
    char32_t n2 = k + 2 < cs.size() ? cs[k + 2].second : 0;
    if (killer(n1) || ((n1 == 0x103B || n1 == 0x103E) && killer(n2))) continue;
    out.push_back(cs[k].first);
  }
  return out;
}

}  // namespace penloom::doc
