#pragma once
// Small list operations the layout passes share: filters over break and offset lists, the
// derived character and offset lists of a paragraph's text, and the coordinate lists of glyphs,
// tab leaders, column separators and gradient stops. Each returns a new list in input order (or
// filters in place) and keeps no state.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include <penloom/doc/text_effects.hpp>
#include <penloom/fonts/font_face.hpp>

namespace penloom::layout {

// Break and offset filters.
void drop_dot_paren_breaks(std::vector<uint64_t>& breaks, std::string_view text);
void keep_listed_offsets(std::vector<uint64_t>& offsets, std::span<const uint64_t> allowed);
std::vector<uint64_t> clamp_offsets_to_boundaries(std::string_view text, std::span<const uint64_t> offsets);

// Derived lists of a text (offsets plus `base`).
std::vector<uint64_t> soft_hyphen_break_offsets(std::string_view text, uint64_t base);
std::vector<uint64_t> char_start_offsets(std::string_view text, uint64_t base);
std::vector<uint32_t> chars_missing_from_face(std::span<const uint32_t> chars, const fonts::FontFace& face);
std::vector<uint32_t> fallback_check_chars(std::string_view text);
std::vector<uint32_t> coverage_chars(std::string_view text);
std::vector<uint32_t> cjk_chars(std::string_view text, const fonts::FontFace& face);
std::vector<uint32_t> visible_chars(std::string_view text);
struct BidiClassedChar {
  uint64_t offset = 0;
  uint32_t c = 0;
  uint8_t bidi_class = 0;  // ICU's UCharDirection value
  bool operator==(const BidiClassedChar&) const = default;
};
std::vector<BidiClassedChar> bidi_classed_chars(std::string_view text, uint64_t base);

// Coordinate lists.
struct PositionedGlyph {
  uint32_t glyph = 0;
  float x = 0, y = 0;
  bool operator==(const PositionedGlyph&) const = default;
};
// glyphs: (id, x offset, y offset) in points.
std::vector<PositionedGlyph> position_glyphs(std::span<const std::tuple<uint32_t, float, float>> glyphs,
                                             std::optional<uint32_t> substitute, float origin_x, float reference_y,
                                             float vertical_offset);
// The x of each leader copy on the common grid of `pitch`, at most 2000 copies, ending by `end_x`.
std::vector<float> leader_positions(int64_t first, int64_t end, float pitch, float end_x);
// The first copy's index for a leader starting at `start_x` (saturating).
int64_t leader_first_index(float start_x, float pitch);
// The middle of the gap between each pair of neighbouring column slots (x, width).
std::vector<float> column_separator_positions(std::span<const std::pair<float, float>> slots, float origin_x);
struct LeaderGlyph {
  uint32_t glyph = 0;
  float x = 0, y = 0;
  bool operator==(const LeaderGlyph&) const = default;
};
std::vector<LeaderGlyph> leader_glyph_records(std::vector<float> xs, uint32_t glyph, float baseline);
struct PaintGradientStop {
  float offset = 0;
  doc::Rgb color{};
  float alpha = 0;
  bool operator==(const PaintGradientStop&) const = default;
};
std::vector<PaintGradientStop> gradient_stops_for_paint(std::span<const doc::GradStop> stops, float opacity);

}  // namespace penloom::layout
