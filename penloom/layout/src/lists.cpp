// Small list operations over break lists, texts and coordinates.

#include <penloom/layout/lists.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>

#include <loom/base/utf8.hpp>
#include <penloom/layout/run_fonts.hpp>
#include <penloom/layout/text_rules.hpp>

namespace penloom::layout {

namespace {
bool white(uint32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE); }
}  // namespace

void drop_dot_paren_breaks(std::vector<uint64_t>& breaks, std::string_view text) {
  std::erase_if(breaks, [&](uint64_t p) {
    return p > 0 && p < text.size() && loom::utf8::is_char_boundary(text, size_t(p)) && text[p - 1] == '.' &&
           text[p] == '(';
  });
}

void keep_listed_offsets(std::vector<uint64_t>& offsets, std::span<const uint64_t> allowed) {
  std::erase_if(offsets, [&](uint64_t o) { return !std::binary_search(allowed.begin(), allowed.end(), o); });
}

std::vector<uint64_t> clamp_offsets_to_boundaries(std::string_view text, std::span<const uint64_t> offsets) {
  std::vector<uint64_t> out;
  for (uint64_t o : offsets) {
    uint64_t c = std::min<uint64_t>(o, text.size());
    if (c == 0 || c == text.size() || (uint8_t(text[c]) & 0xC0) != 0x80) out.push_back(c);
  }
  return out;
}

std::vector<uint64_t> soft_hyphen_break_offsets(std::string_view text, uint64_t base) {
  std::vector<uint64_t> out;
  for (size_t p = text.find("\xC2\xAD"); p != std::string_view::npos; p = text.find("\xC2\xAD", p + 2))
    out.push_back(base + p + 2);
  return out;
}

std::vector<uint64_t> char_start_offsets(std::string_view text, uint64_t base) {
  std::vector<uint64_t> out;
  size_t i = 0;
  while (i < text.size()) {
    out.push_back(base + i);
    loom::utf8::decode(text, i);
  }
  return out;
}

std::vector<uint32_t> chars_missing_from_face(std::span<const uint32_t> chars, const fonts::FontFace& face) {
  std::vector<uint32_t> out;
  for (uint32_t c : chars)
    if (!face.has_char(c)) out.push_back(c);
  return out;
}

std::vector<uint32_t> fallback_check_chars(std::string_view text) {
  std::vector<uint32_t> out;
  for (char32_t c : loom::utf8::CodePoints(text))
    if (((c >= 0x21 && c <= 0x24F) || (c >= 0xE00 && c <= 0xE7F)) && !(c >= 0x7F && c <= 0x9F) && c != 0xA0 && c != 0xAD)
      out.push_back(uint32_t(c));
  return out;
}

std::vector<uint32_t> coverage_chars(std::string_view text) {
  std::vector<uint32_t> out;
  for (char32_t c : loom::utf8::CodePoints(text))
    if (!white(uint32_t(c)) && !(c >= 0x300 && c <= 0x36F) && !(c >= 0x20D0 && c <= 0x20FF)) out.push_back(uint32_t(c));
  return out;
}

std::vector<uint32_t> cjk_chars(std::string_view text, const fonts::FontFace& face) {
  std::vector<uint32_t> out;
  for (char32_t c : loom::utf8::CodePoints(text)) {
    uint32_t ch = uint32_t(c);
    if (is_cjk(ch) && !white(ch) && ch >= 0x20 && !(ch >= 0x7F && ch <= 0x9F) && ch != 0xAD && !face.has_char(ch))
      out.push_back(ch);
  }
  return out;
}

std::vector<uint32_t> visible_chars(std::string_view text) {
  std::vector<uint32_t> out;
  for (char32_t c : loom::utf8::CodePoints(text))
    if (char_has_ink(uint32_t(c))) out.push_back(uint32_t(c));
  return out;
}

std::vector<BidiClassedChar> bidi_classed_chars(std::string_view text, uint64_t base) {
  std::vector<BidiClassedChar> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t at = i;
    uint32_t c = loom::utf8::decode(text, i);
    out.push_back({base + at, c, uint8_t(u_charDirection(UChar32(c)))});
  }
  return out;
}

std::vector<PositionedGlyph> position_glyphs(std::span<const std::tuple<uint32_t, float, float>> glyphs,
                                             std::optional<uint32_t> substitute, float origin_x, float reference_y,
                                             float vertical_offset) {
  std::vector<PositionedGlyph> out;
  out.reserve(glyphs.size());
  for (const auto& [id, dx, dy] : glyphs)
    out.push_back({substitute ? *substitute : id, origin_x + dx, reference_y - vertical_offset - dy});
  return out;
}

int64_t leader_first_index(float start_x, float pitch) {
  double k = std::ceil(double(start_x) / double(pitch) - 0.001);
  if (std::isnan(k)) return 0;
  if (k >= double(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  if (k <= double(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  return int64_t(k);
}

std::vector<float> leader_positions(int64_t first, int64_t end, float pitch, float end_x) {
  std::vector<float> out;
  for (int64_t k = first; k < end && k - first < 2000; ++k) {
    if (!(double(k + 1) * pitch <= double(end_x) + 0.001)) break;
    out.push_back(float(double(k) * pitch));
  }
  return out;
}

std::vector<float> column_separator_positions(std::span<const std::pair<float, float>> slots, float origin_x) {
  std::vector<float> out;
  for (size_t i = 0; i + 1 < slots.size(); ++i) {
    auto left = slots[i], right = slots[i + 1];
    if (right.first < left.first) std::swap(left, right);
    out.push_back(origin_x + (left.first + left.second + right.first) / 2);
  }
  return out;
}

std::vector<LeaderGlyph> leader_glyph_records(std::vector<float> xs, uint32_t glyph, float baseline) {
  std::vector<LeaderGlyph> out;
  out.reserve(xs.size());
  for (float x : xs) out.push_back({glyph, x, baseline});
  return out;
}

std::vector<PaintGradientStop> gradient_stops_for_paint(std::span<const doc::GradStop> stops, float opacity) {
  std::vector<PaintGradientStop> out;
  out.reserve(stops.size());
  for (const auto& s : stops) out.push_back({s.pos / 100.0f, s.color, (1.0f - s.transparency / 100.0f) * opacity});
  return out;
}

}  // namespace penloom::layout
