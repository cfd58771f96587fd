// Break opportunities: ICU's line breaks (UAX #14) over the visible text, corrected for web
// addresses and paths, hyphen-minus, spaces, Myanmar syllables, "." before "(", kinsoku and word
// wrap off, then mapped back to paragraph offsets.

#include <penloom/layout/text_rules.hpp>

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <loom/base/utf8.hpp>
#include <penloom/doc/boundaries.hpp>
#include <penloom/doc/caret.hpp>

#include <penloom/layout/lists.hpp>

#include "internal.hpp"

namespace penloom::layout {

namespace {

uint32_t char_at(std::string_view t, size_t p) {
  if (p >= t.size()) return 0;
  return loom::utf8::decode(t, p);
}
uint32_t char_before(std::string_view t, size_t p) {
  if (p == 0 || p > t.size()) return 0;
  size_t q = p - 1;
  while (q > 0 && (uint8_t(t[q]) & 0xC0) == 0x80) --q;
  return loom::utf8::decode(t, q);
}

bool is_ascii_alnum(uint32_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
bool is_alnum(uint32_t c) {
  if (c < 0x80) return is_ascii_alnum(c);
  return (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) ||
         (c >= 0xB2 && u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE);
}
bool is_white(uint32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE); }
bool is_letter(uint32_t c) { return (c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || (c >= 0x80 && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)); }

// The kinsoku sets.
bool no_line_start(uint32_t c) {
  static constexpr uint32_t list[] = {
      0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x30A1,
      0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FC, 0xFF70,
      0x309B, 0x309C, 0x30FD, 0x30FE, 0x309D, 0x309E, 0x3005, 0x303B, 0xFF9E, 0xFF9F, 0x3001, 0x3002, 0xFF0C,
      0xFF0E, 0x30FB, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017,
      0x3019, 0x301B, 0x301E, 0x301F, 0xFF09, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF05,
      0xFFE0};
  if ((c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF67 && c <= 0xFF6F)) return true;
  return std::find(std::begin(list), std::end(list), c) != std::end(list);
}
bool no_line_end(uint32_t c) {
  static constexpr uint32_t list[] = {0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301A,
                                      0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62, 0xFF04, 0xFFE1, 0xFFE5};
  return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

void sort_unique(std::vector<uint64_t>& v) {
  if (v.size() <= 20) {
    for (size_t i = 1; i < v.size(); ++i)
      for (size_t j = i; j > 0 && v[j - 1] > v[j]; --j) std::swap(v[j - 1], v[j]);
  } else {
    std::sort(v.begin(), v.end());
  }
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

struct UTextCloser {
  void operator()(UText* t) const { utext_close(t); }
};

// UAX #14 through ICU: (offset, mandatory) pairs.
void icu_line_breaks(std::string_view text, std::vector<uint64_t>& out) {
  if (text.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, UTextCloser> ut(utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status));
  if (U_FAILURE(status)) return;
  thread_local std::unique_ptr<icu::BreakIterator> iter;
  if (!iter) {
    iter.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      iter.reset();
      return;
    }
  }
  iter->setText(ut.get(), status);
  if (U_FAILURE(status)) return;
  for (int32_t p = iter->next(); p != icu::BreakIterator::DONE; p = iter->next()) {
    size_t off = size_t(p);
    if (off >= text.size()) {
      // A mandatory break at the very end of the text is dropped; an allowed one stays.
      if (iter->getRuleStatus() >= UBRK_LINE_HARD) continue;
    }
    uint32_t before = char_before(text, off), at = char_at(text, off);
    if (before == '/' && (is_alnum(at) || at == '_')) continue;
    if (before == '?' && (is_ascii_alnum(at) || at == '_')) continue;
    out.push_back(off);
  }
  // Reset the text so the iterator holds no pointer into a buffer about to go away.
  iter->setText(icu::UnicodeString());
}

bool is_myanmar(uint32_t c) {
  return (c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F);
}

}  // namespace

std::vector<uint32_t> detail::grapheme_boundaries(std::string_view text) {
  std::vector<uint32_t> out;
  out.push_back(0);
  if (text.empty()) return out;
  bool ascii = true;
  for (char ch : text)
    if (uint8_t(ch) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    // Only CR LF joins two ASCII characters into one cluster.
    for (size_t i = 1; i < text.size(); ++i)
      if (!(text[i - 1] == '\r' && text[i] == '\n')) out.push_back(uint32_t(i));
    out.push_back(uint32_t(text.size()));
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, UTextCloser> ut(utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status));
  thread_local std::unique_ptr<icu::BreakIterator> iter;
  if (U_SUCCESS(status) && !iter) {
    iter.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) iter.reset();
  }
  if (iter && U_SUCCESS(status)) {
    iter->setText(ut.get(), status);
    if (U_SUCCESS(status)) {
      for (int32_t p = iter->next(); p != icu::BreakIterator::DONE; p = iter->next()) out.push_back(uint32_t(p));
      iter->setText(icu::UnicodeString());
    }
  }
  if (out.back() != text.size()) {
    // Without ICU's answer every character is a cluster of its own.
    out.assign(1, 0);
    size_t i = 0;
    while (i < text.size()) {
      loom::utf8::decode(text, i);
      out.push_back(uint32_t(i));
    }
  }
  return out;
}

bool is_cjk(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3001 && c <= 0x303F) || (c >= 0x3040 && c <= 0x3098) ||
         (c >= 0x309B && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3190 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}
bool is_cjk_or_hangul(uint32_t c) {
  return is_cjk(c) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}
bool is_word_char(uint32_t c) { return is_alnum(c) && !is_cjk(c); }

bool kinsoku_break_allowed(std::string_view text, size_t offset) {
  if (offset < text.size() && no_line_start(char_at(text, offset))) return false;
  if (offset > 0 && no_line_end(char_before(text, offset))) return false;
  return true;
}

void apply_cjk_break_rules(std::string_view text, std::vector<uint64_t>& breaks, bool kinsoku, bool word_wrap) {
  if (kinsoku) {
    std::erase_if(breaks, [&](uint64_t b) { return !kinsoku_break_allowed(text, size_t(b)); });
  } else {
    size_t i = 0;
    uint32_t prev = 0;
    bool first = true;
    while (i < text.size()) {
      size_t at = i;
      uint32_t c = loom::utf8::decode(text, i);
      if (!first && is_cjk(c) && is_cjk(prev)) breaks.push_back(at);
      prev = c;
      first = false;
    }
  }
  if (!word_wrap) {
    auto stops = detail::grapheme_boundaries(text);
    for (size_t k = 1; k < stops.size(); ++k) {
      size_t a = stops[k - 1], b = stops[k];
      if (b >= text.size()) break;
      if (is_word_char(char_at(text, a)) && is_word_char(char_at(text, b))) breaks.push_back(b);
    }
  }
  sort_unique(breaks);
}

std::vector<uint64_t> break_opportunities(std::string_view para_text,
                                          std::span<const std::pair<uint32_t, uint32_t>> removed, bool kinsoku,
                                          bool word_wrap) {
  // The visible text, with each kept character's end mapped back to the paragraph.
  std::string kept;
  std::vector<std::pair<uint64_t, uint64_t>> table;  // (end in kept text, end in paragraph)
  std::string_view text = para_text;
  if (!removed.empty()) {
    kept.reserve(para_text.size());
    size_t r = 0, i = 0;
    while (i < para_text.size()) {
      size_t a = i;
      loom::utf8::decode(para_text, i);
      while (r < removed.size() && removed[r].second <= a) ++r;
      if (r < removed.size() && removed[r].first <= a && a < removed[r].second) continue;
      kept.append(para_text.substr(a, i - a));
      table.push_back({kept.size(), i});
    }
    text = kept;
  }
  std::vector<uint64_t> breaks;
  breaks.reserve(text.size() / 4 + 4);
  icu_line_breaks(text, breaks);
  // Added opportunities.
  for (size_t p = text.find('/'); p != std::string_view::npos; p = text.find('/', p + 1)) {
    if (p == 0) continue;
    uint32_t before = char_before(text, p), after = char_at(text, p + 1);
    if (is_white(before) && before != 0xA0 && before != 0x2007 && before != 0x202F && (is_alnum(after) || after == '_'))
      breaks.push_back(p);
  }
  for (size_t p = text.find(' '); p != std::string_view::npos; p = text.find(' ', p + 1)) {
    if (p + 1 >= text.size()) continue;
    uint32_t after = char_at(text, p + 1);
    if (!is_white(after) && after != 0x200B && after != 0x2060 && after != 0xFEFF) breaks.push_back(p + 1);
  }
  for (size_t p = text.find('-'); p != std::string_view::npos; p = text.find('-', p + 1)) {
    uint32_t after = char_at(text, p + 1);
    if (after == '-' || (after >= '0' && after <= '9') || (after == '/' && is_letter(char_at(text, p + 2))))
      breaks.push_back(p + 1);
  }
  sort_unique(breaks);
  bool myanmar = false;
  for (size_t i = 0; i < text.size() && !myanmar;) {
    if (uint8_t(text[i]) < 0x80) {
      ++i;
      continue;
    }
    myanmar = is_myanmar(loom::utf8::decode(text, i));
  }
  if (myanmar) {
    for (size_t s : doc::myanmar_syllable_starts(text))
      if (s > 0 && s < text.size()) breaks.push_back(s);
    sort_unique(breaks);
  }
  drop_dot_paren_breaks(breaks, text);
  apply_cjk_break_rules(text, breaks, kinsoku, word_wrap);
  if (table.empty() && !removed.empty()) return {};
  if (!removed.empty()) {
    std::vector<uint64_t> mapped;
    mapped.reserve(breaks.size());
    for (uint64_t b : breaks) {
      auto it = std::lower_bound(table.begin(), table.end(), b,
                                 [](const std::pair<uint64_t, uint64_t>& e, uint64_t v) { return e.first < v; });
      if (it != table.end() && it->first == b) mapped.push_back(it->second);
    }
    return mapped;
  }
  return breaks;
}

}  // namespace penloom::layout
