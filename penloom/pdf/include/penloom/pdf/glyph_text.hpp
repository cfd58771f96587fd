#pragma once
// What each glyph of a PDF text run stands for in the run's text. Layout gives every glyph of a
// shaping cluster the cluster's whole byte range; here clusters of right-to-left, Thai and Lao
// text are split so that each glyph gets its own character where glyphs and characters pair one
// to one, and the Thai and Lao SARA AM, which fonts draw as two glyphs, is rewritten into its two
// parts with the vowel kept as actual text. Also the small list rules that the text drawing
// applies on the way to the writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <loom/pdf/writer.hpp>

namespace penloom::pdf {

using loom::pdf::GlyphTextRange;
using loom::pdf::PositionedGlyph;

// Glyph id -> the character the face's character map sends to it.
using GlyphCharMap = std::unordered_map<uint32_t, char32_t>;

struct ActualTextSpan {
  uint64_t start = 0, end = 0;  // in the mapping's text
  std::string text;             // what that part stands for
  bool operator==(const ActualTextSpan&) const = default;
};

struct GlyphTextMapping {
  std::vector<GlyphTextRange> ranges;
  std::optional<std::string> text;  // the rewritten text; nothing: the run text as it came
  std::vector<ActualTextSpan> spans;
};

struct CharAt {
  char32_t ch = 0;
  uint64_t offset = 0;
};

// For each glyph, the nearest later cluster start above its own, else the text length.
std::vector<uint64_t> cluster_ends(const std::vector<uint64_t>& starts, uint64_t text_length);

std::optional<std::vector<GlyphTextRange>> split_cluster_by_glyph_chars(const std::vector<CharAt>& chars,
                                                                         std::span<const PositionedGlyph> glyphs,
                                                                         const GlyphCharMap& map);

GlyphTextMapping map_glyph_text(std::string_view text, std::span<const PositionedGlyph> glyphs,
                                std::span<const GlyphTextRange> ranges, const GlyphCharMap& map, bool tagged);

// Whether the run needs the mapping: right-to-left text drawn out of x order, or Thai or Lao text
// with two consecutive glyphs sharing a range.
bool glyph_text_needs_mapping(std::string_view text, std::span<const PositionedGlyph> glyphs,
                              std::span<const GlyphTextRange> ranges);

// The order in which a run's glyphs are written, for text extraction: right-to-left runs drawn
// out of x order in visual order (clusters grouped), and Thai or Lao runs with shared clusters by
// their mapped text. `original` are the ranges the glyphs came with, `mapped` those of the mapping.
std::vector<size_t> visual_glyph_order(std::string_view text, std::span<const PositionedGlyph> glyphs,
                                       std::span<const GlyphTextRange> original, std::span<const GlyphTextRange> mapped);
std::vector<size_t> glyph_order_by_text(size_t glyph_count, std::span<const GlyphTextRange> mapped);
// The order a run is written in (shaping order when neither rule applies).
std::vector<size_t> pdf_glyph_write_order(std::string_view text, std::span<const PositionedGlyph> glyphs,
                                          std::span<const GlyphTextRange> original,
                                          std::span<const GlyphTextRange> mapped);
// The y on which most glyphs sit (the smaller bit pattern among equal counts); nothing when empty.
std::optional<float> dominant_baseline(std::span<const PositionedGlyph> glyphs);

// One range per glyph when layout's are missing or unusable: glyphs are aligned with the text's
// characters by the face's character map (a ligature takes the characters up to the next
// glyph's character, a glyph that maps elsewhere repeats the previous range).
std::vector<GlyphTextRange> pdf_align_glyph_ranges(std::string_view text, std::span<const PositionedGlyph> glyphs,
                                                   const GlyphCharMap& map);
// Whether layout's ranges can be used as they are: one per glyph, non-empty, on boundaries.
bool pdf_ranges_usable(std::string_view text, size_t glyph_count, std::span<const GlyphTextRange> ranges);

// A text for glyphs that came without one: each glyph's character (a space when unknown).
void pdf_glyph_run_text(std::span<const PositionedGlyph> glyphs, const GlyphCharMap& map, std::string& text,
                        std::vector<GlyphTextRange>& ranges);

// Pairs glyphs with equal characters of the run, earlier glyphs first; (claimed, position).
std::vector<std::pair<bool, size_t>> pdf_claim_glyph_chars(std::span<const PositionedGlyph> glyphs,
                                                            const std::vector<char32_t>& chars,
                                                            const GlyphCharMap& map, std::vector<bool>& claimed);

// One range per glyph from its character index; nothing when an index is absent or too large.
std::optional<std::vector<GlyphTextRange>> pdf_glyph_char_ranges(const std::vector<std::optional<size_t>>& indices,
                                                                  const std::vector<CharAt>& chars);
// Each character of the text with its byte offset plus `base`.
std::vector<CharAt> pdf_char_offsets(std::string_view text, uint64_t base);

// Groups of consecutive glyphs by the span that contains them; each span's text goes to the
// first group inside it.
struct GlyphGroup {
  size_t first = 0, end = 0;
  std::optional<std::string> text;
  bool operator==(const GlyphGroup&) const = default;
};
std::vector<GlyphGroup> group_glyphs_by_span(std::span<const GlyphTextRange> glyphs,
                                             const std::vector<ActualTextSpan>& spans);

// Gradient stops for the writer: offsets and opacities clamped to 0..1, not finite becoming 1.
std::vector<loom::pdf::GradientStop> pdf_gradient_stops(const std::vector<loom::pdf::GradientStop>& stops);

}  // namespace penloom::pdf
