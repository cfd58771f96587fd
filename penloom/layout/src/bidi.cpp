// Bidirectional levels (UAX #9 through ICU's ubidi, then the pass that keeps left-to-right phrases
// inside right-to-left text in one piece) and the visual order of a line's items.

#include <penloom/layout/text_rules.hpp>

#include <algorithm>
#include <memory>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <loom/base/utf8.hpp>

namespace penloom::layout {

namespace {

bool is_sentence_punct(uint32_t c) {
  switch (c) {
    case '!': case ',': case '.': case ':': case ';': case '?': case 0x060C: case 0x061B: case 0x061F: case 0x2026:
      return true;
    default: return false;
  }
}

struct UBiDiCloser {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};

}  // namespace

std::vector<uint8_t> paragraph_bidi_levels(std::string_view text, bool rtl_paragraph) {
  std::vector<uint8_t> levels;
  // Decode once: characters, their byte offsets and their classes.
  std::vector<uint32_t> chars, offs;
  bool any_rtl = false;
  {
    size_t i = 0;
    while (i < text.size()) {
      offs.push_back(uint32_t(i));
      uint32_t c = loom::utf8::decode(text, i);
      chars.push_back(c);
      if (!any_rtl && c > 0x58F) {
        auto d = u_charDirection(UChar32(c));
        any_rtl = d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
      }
    }
  }
  uint8_t e = rtl_paragraph ? 1 : 0;
  if (!rtl_paragraph && !any_rtl) return levels;
  if (text.empty()) return levels;
  // UTF-16 for ICU, with the character index of every code unit.
  std::vector<UChar> u16;
  u16.reserve(chars.size() + 8);
  std::vector<uint32_t> unit_char;
  unit_char.reserve(chars.size() + 8);
  for (size_t k = 0; k < chars.size(); ++k) {
    uint32_t c = chars[k];
    if (c >= 0x10000) {
      u16.push_back(UChar(0xD7C0 + (c >> 10)));
      u16.push_back(UChar(0xDC00 | (c & 0x3FF)));
      unit_char.push_back(uint32_t(k));
      unit_char.push_back(uint32_t(k));
    } else {
      u16.push_back(UChar(c));
      unit_char.push_back(uint32_t(k));
    }
  }
  std::vector<uint8_t> clevels(chars.size(), e);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, UBiDiCloser> bidi(ubidi_openSized(int32_t(u16.size()), 0, &status));
  if (U_SUCCESS(status)) ubidi_setPara(bidi.get(), u16.data(), int32_t(u16.size()), e, nullptr, &status);
  if (U_SUCCESS(status)) {
    const UBiDiLevel* lv = ubidi_getLevels(bidi.get(), &status);
    if (U_SUCCESS(status) && lv)
      for (size_t u = 0; u < u16.size(); ++u) clevels[unit_char[u]] = uint8_t(lv[u]);
  }
  // Embedding depth after each character.
  std::vector<uint8_t> inside(chars.size(), 0);
  std::vector<UCharDirection> cls(chars.size());
  {
    uint32_t depth = 0;
    for (size_t k = 0; k < chars.size(); ++k) {
      auto d = u_charDirection(UChar32(chars[k]));
      cls[k] = d;
      switch (d) {
        case U_FIRST_STRONG_ISOLATE: case U_LEFT_TO_RIGHT_EMBEDDING: case U_LEFT_TO_RIGHT_ISOLATE:
        case U_LEFT_TO_RIGHT_OVERRIDE: case U_RIGHT_TO_LEFT_EMBEDDING: case U_RIGHT_TO_LEFT_ISOLATE:
        case U_RIGHT_TO_LEFT_OVERRIDE:
          if (depth < UINT32_MAX) ++depth;
          break;
        case U_POP_DIRECTIONAL_FORMAT: case U_POP_DIRECTIONAL_ISOLATE:
          if (depth > 0) --depth;
          break;
        case U_BLOCK_SEPARATOR: depth = 0; break;
        default: break;
      }
      inside[k] = depth != 0;
    }
  }
  auto cuts = [](UCharDirection d) {
    switch (d) {
      case U_RIGHT_TO_LEFT_ARABIC: case U_BLOCK_SEPARATOR: case U_FIRST_STRONG_ISOLATE:
      case U_LEFT_TO_RIGHT_EMBEDDING: case U_LEFT_TO_RIGHT_ISOLATE: case U_LEFT_TO_RIGHT_OVERRIDE:
      case U_POP_DIRECTIONAL_FORMAT: case U_POP_DIRECTIONAL_ISOLATE: case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_EMBEDDING: case U_RIGHT_TO_LEFT_ISOLATE: case U_RIGHT_TO_LEFT_OVERRIDE:
      case U_SEGMENT_SEPARATOR:
        return true;
      default: return false;
    }
  };
  size_t n = chars.size();
  size_t seg = 0;
  while (seg < n) {
    if (cuts(cls[seg])) {
      ++seg;
      continue;
    }
    size_t end = seg;
    while (end < n && !cuts(cls[end])) ++end;
    // The phrase of left-to-right text inside [seg, end).
    size_t f = end, l = end;
    for (size_t k = seg; k < end; ++k)
      if (cls[k] == U_LEFT_TO_RIGHT) {
        f = k;
        break;
      }
    if (f < end) {
      for (size_t k = end; k-- > seg;)
        if (cls[k] == U_LEFT_TO_RIGHT || cls[k] == U_ARABIC_NUMBER || cls[k] == U_EUROPEAN_NUMBER) {
          l = k;
          break;
        }
      size_t s = seg;
      for (size_t k = f; k-- > seg;)
        if (cls[k] == U_WHITE_SPACE_NEUTRAL) {
          s = k + 1;
          break;
        }
      while (s < f && is_sentence_punct(chars[s])) ++s;
      size_t eend = end;
      for (size_t k = l; k < end; ++k)
        if (cls[k] == U_WHITE_SPACE_NEUTRAL) {
          eend = k;
          break;
        }
      while (eend > l + 1 && is_sentence_punct(chars[eend - 1])) --eend;
      if (eend < l + 1) eend = l + 1;
      if (s < eend) {
        uint8_t level = clevels[f];
        bool same = true;
        for (size_t k = s; k < eend && same; ++k)
          if (cls[k] == U_LEFT_TO_RIGHT && clevels[k] != level) same = false;
        if (same) {
          for (size_t k = s; k < eend; ++k)
            if (cls[k] != U_DIR_NON_SPACING_MARK) clevels[k] = level;
          if (level <= e + 1 && !inside[seg]) {
            auto weak = [](UCharDirection d) {
              return d == U_BOUNDARY_NEUTRAL || d == U_COMMON_NUMBER_SEPARATOR || d == U_EUROPEAN_NUMBER_SEPARATOR ||
                     d == U_EUROPEAN_NUMBER_TERMINATOR || d == U_OTHER_NEUTRAL || d == U_WHITE_SPACE_NEUTRAL;
            };
            for (size_t k = s; k-- > seg && weak(cls[k]);) clevels[k] = e;
            for (size_t k = eend; k < end && weak(cls[k]); ++k) clevels[k] = e;
          }
        }
      }
    }
    seg = end;
  }
  levels.resize(text.size(), e);
  for (size_t k = 0; k < n; ++k) {
    size_t a = offs[k], b = k + 1 < n ? offs[k + 1] : text.size();
    std::fill(levels.begin() + long(a), levels.begin() + long(b), clevels[k]);
  }
  return levels;
}

std::vector<uint32_t> visual_order(std::span<const uint8_t> levels) {
  std::vector<uint32_t> order(levels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  uint8_t lowest_odd = 255, highest = 0;
  for (uint8_t l : levels) {
    highest = std::max(highest, l);
    if (l & 1) lowest_odd = std::min(lowest_odd, l);
  }
  if (lowest_odd == 255) return order;
  for (int k = highest; k >= lowest_odd; --k) {
    size_t i = 0;
    while (i < levels.size()) {
      if (levels[order[i]] < k) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < levels.size() && levels[order[j]] >= k) ++j;
      std::reverse(order.begin() + long(i), order.begin() + long(j));
      i = j;
    }
  }
  return order;
}

}  // namespace penloom::layout
