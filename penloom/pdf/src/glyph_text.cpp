#include "penloom/pdf/glyph_text.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace penloom::pdf {

namespace {

constexpr char32_t THAI_SARA_AM = 0x0E33, LAO_SARA_AM = 0x0EB3;
constexpr char32_t THAI_NIKHAHIT = 0x0E4D, THAI_SARA_AA = 0x0E32;

bool is_sara_am(char32_t c) { return c == THAI_SARA_AM || c == LAO_SARA_AM; }
bool is_nikhahit(char32_t c) { return c == THAI_NIKHAHIT || c == THAI_NIKHAHIT + 0x80; }
bool is_sara_aa(char32_t c) { return c == THAI_SARA_AA || c == THAI_SARA_AA + 0x80; }
bool is_thai_lao(char32_t c) { return c >= 0x0E00 && c <= 0x0EFF; }
bool is_rtl(char32_t c) {
  if (c < 0x0590) return false;
  auto d = u_charDirection(static_cast<UChar32>(c));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

uint64_t utf8_len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool boundary(std::string_view s, uint64_t i) {
  return i == 0 || i == s.size() || (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80);
}

bool usable(std::string_view s, const GlyphTextRange& r) {
  return r.start <= r.end && r.end <= s.size() && boundary(s, r.start) && boundary(s, r.end);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::optional<char32_t> map_of(const GlyphCharMap& map, uint32_t gid) {
  auto it = map.find(gid);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::vector<CharAt> pdf_char_offsets(std::string_view text, uint64_t base) {
  std::vector<CharAt> out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > text.size()) len = 1;
    char32_t cp = len == 1 ? (c < 0x80 ? c : 0xFFFD) : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back({cp, base + i});
    i += len;
  }
  return out;
}

std::vector<uint64_t> cluster_ends(const std::vector<uint64_t>& starts, uint64_t text_length) {
  std::vector<uint64_t> ends(starts.size());
  std::vector<uint64_t> stack;
  for (size_t k = starts.size(); k-- > 0;) {
    uint64_t s = starts[k];
    while (!stack.empty() && s >= stack.back()) stack.pop_back();
    ends[k] = stack.empty() ? text_length : stack.back();
    stack.push_back(s);
  }
  return ends;
}

std::optional<std::vector<GlyphTextRange>> split_cluster_by_glyph_chars(const std::vector<CharAt>& chars,
                                                                         std::span<const PositionedGlyph> glyphs,
                                                                         const GlyphCharMap& map) {
  std::vector<bool> used(chars.size(), false);
  std::vector<std::optional<size_t>> pair(glyphs.size());
  for (size_t g = 0; g < glyphs.size(); ++g) {
    auto c = map_of(map, glyphs[g].id);
    if (!c) continue;
    for (size_t k = 0; k < chars.size(); ++k)
      if (!used[k] && chars[k].ch == *c) {
        used[k] = true;
        pair[g] = k;
        break;
      }
  }
  size_t unpaired = static_cast<size_t>(std::count(pair.begin(), pair.end(), std::nullopt));
  size_t left = static_cast<size_t>(std::count(used.begin(), used.end(), false));
  if (unpaired == 1 && left == 1) {
    auto g = std::find(pair.begin(), pair.end(), std::nullopt);
    *g = static_cast<size_t>(std::find(used.begin(), used.end(), false) - used.begin());
    unpaired = 0;
  }
  if (unpaired) return std::nullopt;
  std::vector<GlyphTextRange> out;
  for (auto& p : pair) out.push_back({chars[*p].offset, chars[*p].offset + utf8_len(chars[*p].ch)});
  return out;
}

namespace {

// Splits one cluster in place when it qualifies (two or more glyphs, right-to-left, Thai or Lao
// text, as many characters as glyphs).
void split_if_qualifies(std::string_view text, const GlyphTextRange& range, std::span<const PositionedGlyph> glyphs,
                        std::span<GlyphTextRange> out, const GlyphCharMap& map) {
  if (glyphs.size() < 2) return;
  auto chars = pdf_char_offsets(text.substr(range.start, range.end - range.start), range.start);
  if (chars.size() != glyphs.size()) return;
  if (!std::any_of(chars.begin(), chars.end(), [](const CharAt& c) { return is_rtl(c.ch) || is_thai_lao(c.ch); })) return;
  if (auto r = split_cluster_by_glyph_chars(chars, glyphs, map)) std::copy(r->begin(), r->end(), out.begin());
}

}  // namespace

GlyphTextMapping map_glyph_text(std::string_view text, std::span<const PositionedGlyph> glyphs,
                                std::span<const GlyphTextRange> ranges, const GlyphCharMap& map, bool tagged) {
  GlyphTextMapping m;
  bool rewrite = false;
  if (tagged)
    for (auto& r : ranges)
      if (usable(text, r) && r.start < r.end) {
        for (auto& c : pdf_char_offsets(text.substr(r.start, r.end - r.start), 0))
          if (is_sara_am(c.ch)) rewrite = true;
        if (rewrite) break;
      }
  const size_t n = ranges.size();
  auto cluster_end = [&](size_t i) {
    size_t j = i + 1;
    while (j < n && ranges[j].start == ranges[i].start && ranges[j].end == ranges[i].end) ++j;
    return j;
  };

  if (!rewrite) {
    m.ranges.assign(ranges.begin(), ranges.end());
    for (size_t i = 0; i < n;) {
      size_t j = cluster_end(i);
      if (usable(text, ranges[i]) && j <= glyphs.size())
        split_if_qualifies(text, ranges[i], glyphs.subspan(i, j - i), std::span(m.ranges).subspan(i, j - i), map);
      i = j;
    }
    return m;
  }

  std::string out;
  out.reserve(text.size() + 16);
  uint64_t p = 0;
  m.ranges.resize(n);
  for (size_t i = 0; i < n;) {
    size_t j = cluster_end(i);
    GlyphTextRange r = ranges[i];
    if (!usable(text, r)) r = {0, 0};
    if (p < r.start && r.start <= text.size() && boundary(text, p) && boundary(text, r.start))
      out.append(text.substr(p, r.start - p));
    std::string_view ct = text.substr(r.start, r.end - r.start);
    auto chars = pdf_char_offsets(ct, 0);
    const uint64_t o = out.size();
    bool has_am = std::any_of(chars.begin(), chars.end(), [](const CharAt& c) { return is_sara_am(c.ch); });
    size_t count = j - i;
    std::span<const PositionedGlyph> cg = j <= glyphs.size() ? glyphs.subspan(i, count) : std::span<const PositionedGlyph>{};
    if (count < 2 || !has_am || chars.empty() || is_sara_am(chars.front().ch)) {
      out.append(ct);
      for (size_t k = i; k < j; ++k) m.ranges[k] = {o, out.size()};
      if (!cg.empty())
        split_if_qualifies(out, GlyphTextRange{o, out.size()}, cg, std::span(m.ranges).subspan(i, count), map);
    } else {
      const uint64_t f = utf8_len(chars.front().ch);
      char32_t last = chars.back().ch;
      bool pairing = cg.size() == chars.size() + 1 && cg.size() >= 2 && map_of(map, cg[1].id) && is_nikhahit(*map_of(map, cg[1].id));
      auto last_char = cg.empty() ? std::nullopt : map_of(map, cg.back().id);
      bool decompose = is_sara_am(last) && count >= 3 && !cg.empty() && last_char && is_sara_aa(*last_char) &&
                       (last == LAO_SARA_AM || pairing);
      if (decompose) {
        const uint64_t q = chars.back().offset;
        out.append(ct.substr(0, q));
        const uint64_t nk = o + q;
        char32_t shift = last == LAO_SARA_AM ? 0x80 : 0;
        append_utf8(out, THAI_NIKHAHIT + shift);
        append_utf8(out, THAI_SARA_AA + shift);
        if (pairing) {
          m.ranges[i] = {o, o + f};
          m.ranges[i + 1] = {nk, nk + 3};
          // The characters between the first and the SARA AM, each its own range.
          size_t g = i + 2;
          for (size_t c = 1; c + 1 < chars.size() && g + 1 < j; ++c, ++g)
            m.ranges[g] = {o + chars[c].offset, o + chars[c].offset + utf8_len(chars[c].ch)};
          for (; g + 1 < j; ++g) m.ranges[g] = {nk, nk + 3};
          m.ranges[j - 1] = {nk + 3, nk + 6};
          m.spans.push_back({nk, nk + 6, std::string(ct.substr(q))});
        } else {
          m.ranges[i] = {o, o + f};
          for (size_t g = i + 1; g + 1 < j; ++g) m.ranges[g] = {o + f, nk + 3};
          m.ranges[j - 1] = {nk + 3, nk + 6};
          m.spans.push_back({o + f, nk + 6, std::string(ct.substr(f))});
        }
      } else {
        out.append(ct);
        m.ranges[i] = {o, o + f};
        for (size_t g = i + 1; g < j; ++g) m.ranges[g] = {o + f, o + ct.size()};
      }
    }
    p = std::max(p, r.end);
    i = j;
  }
  if (p < text.size() && boundary(text, p)) out.append(text.substr(p));
  m.text = std::move(out);
  return m;
}

bool glyph_text_needs_mapping(std::string_view text, std::span<const PositionedGlyph> glyphs,
                              std::span<const GlyphTextRange> ranges) {
  auto chars = pdf_char_offsets(text, 0);
  bool rtl = std::any_of(chars.begin(), chars.end(), [](const CharAt& c) { return is_rtl(c.ch); });
  if (rtl)
    for (size_t i = 1; i < glyphs.size(); ++i)
      if (glyphs[i].x < glyphs[i - 1].x) return true;
  bool thai = std::any_of(chars.begin(), chars.end(), [](const CharAt& c) { return is_thai_lao(c.ch); });
  if (thai)
    for (size_t i = 1; i < ranges.size(); ++i)
      if (ranges[i].start == ranges[i - 1].start && ranges[i].end == ranges[i - 1].end) return true;
  return false;
}

namespace {

bool has_rtl(std::string_view s) {
  for (auto& c : pdf_char_offsets(s, 0))
    if (is_rtl(c.ch)) return true;
  return false;
}
bool has_thai_lao(std::string_view s) {
  for (auto& c : pdf_char_offsets(s, 0))
    if (is_thai_lao(c.ch)) return true;
  return false;
}

// IEEE total order of 32-bit floats as a signed integer key.
int32_t total_order_key(float f) {
  int32_t i;
  std::memcpy(&i, &f, 4);
  return i < 0 ? static_cast<int32_t>(i ^ 0x7FFFFFFF) : i;
}

}  // namespace

std::vector<size_t> visual_glyph_order(std::string_view text, std::span<const PositionedGlyph> glyphs,
                                       std::span<const GlyphTextRange> original, std::span<const GlyphTextRange> mapped) {
  struct Group {
    float x = 0;
    int64_t key = 0;
    std::vector<size_t> glyphs;
  };
  std::vector<Group> groups;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    bool joins = i > 0 && i < original.size() && original[i].start == original[i - 1].start &&
                 original[i].end == original[i - 1].end;
    if (!joins) groups.push_back({glyphs[i].x, 0, {}});
    Group& g = groups.back();
    if (std::isnan(g.x)) g.x = glyphs[i].x;
    else if (!std::isnan(glyphs[i].x)) g.x = std::min(g.x, glyphs[i].x);
    g.glyphs.push_back(i);
  }
  for (Group& g : groups) {
    size_t first = g.glyphs.front();
    if (first >= original.size()) continue;
    const GlyphTextRange& r = original[first];
    int64_t start = static_cast<int64_t>(std::min<uint64_t>(r.start, INT64_MAX));
    bool rtl = usable(text, r) && has_rtl(text.substr(r.start, r.end - r.start));
    g.key = rtl ? -start : start;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    int32_t xa = total_order_key(a.x), xb = total_order_key(b.x);
    return xa != xb ? xa < xb : a.key < b.key;
  });
  std::vector<size_t> order;
  for (Group& g : groups) {
    size_t first = g.glyphs.front();
    if (g.glyphs.size() > 1 && first < original.size() && usable(text, original[first])) {
      std::string_view t = text.substr(original[first].start, original[first].end - original[first].start);
      auto start_of = [&](size_t i, uint64_t missing) { return i < mapped.size() ? mapped[i].start : missing; };
      if (has_rtl(t))
        std::stable_sort(g.glyphs.begin(), g.glyphs.end(), [&](size_t a, size_t b) { return start_of(a, 0) > start_of(b, 0); });
      else if (has_thai_lao(t))
        std::stable_sort(g.glyphs.begin(), g.glyphs.end(),
                         [&](size_t a, size_t b) { return start_of(a, UINT64_MAX) < start_of(b, UINT64_MAX); });
    }
    order.insert(order.end(), g.glyphs.begin(), g.glyphs.end());
  }
  return order;
}

std::vector<size_t> glyph_order_by_text(size_t glyph_count, std::span<const GlyphTextRange> mapped) {
  std::vector<size_t> order(glyph_count);
  for (size_t i = 0; i < glyph_count; ++i) order[i] = i;
  auto start_of = [&](size_t i) { return i < mapped.size() ? mapped[i].start : UINT64_MAX; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return start_of(a) < start_of(b); });
  return order;
}

std::vector<size_t> pdf_glyph_write_order(std::string_view text, std::span<const PositionedGlyph> glyphs,
                                          std::span<const GlyphTextRange> original,
                                          std::span<const GlyphTextRange> mapped) {
  bool rtl = has_rtl(text);
  bool decreasing = false;
  for (size_t i = 1; i < glyphs.size(); ++i)
    if (glyphs[i].x < glyphs[i - 1].x) decreasing = true;
  if (rtl && decreasing) return visual_glyph_order(text, glyphs, original, mapped);
  if (!rtl && has_thai_lao(text) && original.size() > 1) {
    for (size_t i = 1; i < original.size() && i < glyphs.size(); ++i)
      if (original[i].start == original[i - 1].start && original[i].end == original[i - 1].end)
        return glyph_order_by_text(glyphs.size(), mapped);
  }
  std::vector<size_t> order(glyphs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  return order;
}

std::optional<float> dominant_baseline(std::span<const PositionedGlyph> glyphs) {
  if (glyphs.empty()) return std::nullopt;
  std::map<uint32_t, size_t> counts;
  for (auto& g : glyphs) {
    uint32_t bits;
    std::memcpy(&bits, &g.y, 4);
    ++counts[bits];
  }
  uint32_t best = counts.begin()->first;
  size_t most = 0;
  for (auto& [bits, n] : counts)
    if (n > most) most = n, best = bits;  // map order: the smaller pattern wins ties
  float y;
  std::memcpy(&y, &best, 4);
  return y;
}

bool pdf_ranges_usable(std::string_view text, size_t glyph_count, std::span<const GlyphTextRange> ranges) {
  if (ranges.size() != glyph_count) return false;
  for (auto& r : ranges)
    if (!(r.start < r.end) || !usable(text, r)) return false;
  return true;
}

std::vector<GlyphTextRange> pdf_align_glyph_ranges(std::string_view text, std::span<const PositionedGlyph> glyphs,
                                                   const GlyphCharMap& map) {
  auto chars = pdf_char_offsets(text, 0);
  const size_t n = chars.size();
  auto offset_at = [&](size_t k) { return k < n ? chars[k].offset : text.size(); };
  std::vector<GlyphTextRange> out;
  size_t cursor = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const size_t G = glyphs.size() - i, C = n - std::min(cursor, n);
    auto previous = [&] { return out.empty() ? GlyphTextRange{0, 0} : out.back(); };
    if (C == 0) {
      out.push_back(previous());
      continue;
    }
    if (G == 1) {
      out.push_back({offset_at(cursor), text.size()});
      cursor = n;
      continue;
    }
    auto mapped = map_of(map, glyphs[i].id);
    bool at_cursor = mapped && *mapped == chars[cursor].ch;
    size_t take = 0;
    if (C <= G) {
      take = (C == G || i == 0 || at_cursor) ? 1 : 0;
    } else if (at_cursor) {
      take = 1;
    } else {
      const size_t U = C - G + 1;
      auto next = map_of(map, glyphs[i + 1].id);
      if (!next) {
        take = U;
      } else {
        take = 1;
        for (size_t p = cursor + 1; p <= cursor + U && p < n; ++p)
          if (chars[p].ch == *next) {
            take = p - cursor;
            break;
          }
      }
    }
    if (take == 0) {
      out.push_back(previous());
      continue;
    }
    out.push_back({offset_at(cursor), offset_at(cursor + take)});
    cursor += take;
  }
  return out;
}

void pdf_glyph_run_text(std::span<const PositionedGlyph> glyphs, const GlyphCharMap& map, std::string& text,
                        std::vector<GlyphTextRange>& ranges) {
  for (auto& g : glyphs) {
    uint64_t start = text.size();
    append_utf8(text, map_of(map, g.id).value_or(U' '));
    ranges.push_back({start, text.size()});
  }
}

std::vector<std::pair<bool, size_t>> pdf_claim_glyph_chars(std::span<const PositionedGlyph> glyphs,
                                                            const std::vector<char32_t>& chars,
                                                            const GlyphCharMap& map, std::vector<bool>& claimed) {
  std::vector<std::pair<bool, size_t>> out;
  claimed.resize(chars.size(), false);
  for (auto& g : glyphs) {
    auto c = map_of(map, g.id);
    std::pair<bool, size_t> got{false, 0};
    if (c)
      for (size_t k = 0; k < chars.size(); ++k)
        if (chars[k] == *c && !claimed[k]) {
          claimed[k] = true;
          got = {true, k};
          break;
        }
    out.push_back(got);
  }
  return out;
}

std::optional<std::vector<GlyphTextRange>> pdf_glyph_char_ranges(const std::vector<std::optional<size_t>>& indices,
                                                                  const std::vector<CharAt>& chars) {
  std::vector<GlyphTextRange> out;
  for (auto& i : indices) {
    if (!i || *i >= chars.size()) return std::nullopt;
    out.push_back({chars[*i].offset, chars[*i].offset + utf8_len(chars[*i].ch)});
  }
  return out;
}

std::vector<GlyphGroup> group_glyphs_by_span(std::span<const GlyphTextRange> glyphs,
                                             const std::vector<ActualTextSpan>& spans) {
  if (spans.empty()) return {GlyphGroup{0, glyphs.size(), std::nullopt}};
  std::vector<bool> used(spans.size(), false);
  std::vector<GlyphGroup> out;
  // The span each glyph is marked for (SIZE_MAX: none).
  auto mark = [&](const GlyphTextRange& g) {
    for (size_t s = 0; s < spans.size(); ++s)
      if (spans[s].start <= g.start && g.end <= spans[s].end) return used[s] ? SIZE_MAX : s;
    return SIZE_MAX;
  };
  size_t start = 0;
  size_t current = glyphs.empty() ? SIZE_MAX : mark(glyphs[0]);
  auto close = [&](size_t end) {
    GlyphGroup g{start, end, std::nullopt};
    if (current != SIZE_MAX) {
      used[current] = true;
      g.text = spans[current].text;
    }
    out.push_back(std::move(g));
  };
  for (size_t i = 1; i < glyphs.size(); ++i) {
    size_t m = mark(glyphs[i]);
    if (m != current) {
      close(i);
      start = i;
      current = mark(glyphs[i]);  // the span may have been used by the group just closed
    }
  }
  close(glyphs.size());
  return out;
}

std::vector<loom::pdf::GradientStop> pdf_gradient_stops(const std::vector<loom::pdf::GradientStop>& stops) {
  std::vector<loom::pdf::GradientStop> out;
  for (auto s : stops) {
    s.offset = std::isfinite(s.offset) ? std::clamp(s.offset, 0.0f, 1.0f) : 1.0f;
    s.opacity = std::isfinite(s.opacity) ? std::clamp(s.opacity, 0.0f, 1.0f) : 1.0f;
    out.push_back(s);
  }
  return out;
}

}  // namespace penloom::pdf
