#pragma once
// The working state of one paragraph's line building, shared by the phase files.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <loom/base/arc.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/layout/lines.hpp>
#include <penloom/layout/para_layout.hpp>
#include <penloom/layout/shaping.hpp>

namespace penloom::layout::detail {

// Extended grapheme cluster boundaries (UAX #29) of the text: 0, every boundary, the end.
std::vector<uint32_t> grapheme_boundaries(std::string_view text);

enum class LevelSource : uint8_t { paragraph, given, none };

struct ShapingContext {
  fonts::FontDatabase& db;
  const doc::Document* document = nullptr;  // settings and kept theme data of font choice
  std::span<const uint8_t> levels;  // the paragraph's, one per byte; empty: all left to right
  uint8_t numerals = 0;
  std::vector<LayoutItem> items;
  std::vector<GlyphRecord> glyphs;
  std::vector<ItemFont> fonts;
  std::vector<loom::Arc<EffectiveCharProps>> run_styles;
  std::vector<FontSubstitution> substitutions;
  std::vector<SubstituteFaces> substitute_faces;
  // Font index by (run style, face id or 0, small capitals, complex script).
  std::unordered_map<uint64_t, uint32_t> font_index;
  // Nominal advances (font units) of the glyphs seen so far, per face; NaN for not yet read.
  std::unordered_map<uint32_t, std::vector<double>> nominal_advances;
  // Glyphs still allowed for this paragraph.
  uint64_t glyph_budget = LayoutLimits{}.max_glyphs;

  explicit ShapingContext(fonts::FontDatabase& d) : db(d) {}
  uint32_t style_index(const loom::Arc<EffectiveCharProps>& props);
};

// The font table entry for a run's properties with an optional face in place of its own.
uint32_t run_font_index(ShapingContext& ctx, const loom::Arc<EffectiveCharProps>& props,
                        const std::optional<fonts::FaceRef>& face, bool small_caps, bool complex);

// Turns one piece of a run's text into items (faces with fallback, shaping, clusters).
void shape_text_segment(ShapingContext& ctx, std::string_view text, uint64_t para_start,
                        const loom::Arc<EffectiveCharProps>& props, LevelSource source,
                        std::span<const uint8_t> given_levels, std::string_view pre, std::string_view post);

// One unbreakable piece of text (a field result) measured into a single item covering
// [start, end) of the paragraph, in its own direction; an empty piece is an ignored item.
void layout_text_piece_item(ShapingContext& ctx, std::string_view text, uint32_t start, uint32_t end,
                            const loom::Arc<EffectiveCharProps>& format);

// Grid snapping of East Asian items, then automatic spacing between East Asian and Latin text.
void snap_to_grid(ParaLayout& pl, std::string_view text, const DocGrid& grid, bool snap_para);
void auto_space(ParaLayout& pl, std::string_view text, bool de, bool dn,
                const std::vector<std::pair<uint32_t, std::optional<fonts::FaceRef>>>& run_faces);

// Fills the lines of a built paragraph: glued widths, greedy first fit, tabs, the label, line
// heights, alignment and justification, visual order. `mark_font` is the paragraph mark's font.
void place_lines(ParaLayout& pl, const LineBuildParams& params, uint32_t mark_font);

}  // namespace penloom::layout::detail
