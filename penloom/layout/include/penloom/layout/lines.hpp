#pragma once
// The paragraph line builder and its cached entry points.
//
// `layout_para_lines` turns one paragraph into a `ParaLayout`: resolved properties, bidi levels,
// runs measured into items (faces with character fallback, shaping), break opportunities, the
// list label, grapheme continuation offsets, hyphenation points, and then the lines (glued
// widths, greedy first fit, tabs, line heights, alignment and justification, visual order).
// It never fails: whatever cannot be measured degrades (glyph 0, an ignored item) and the
// paragraph is still laid out. The work is linear in the paragraph's length; pure-ASCII text
// skips the grapheme, joining and bidi scans.
//
// `layout_para_cached` and `layout_para_cached_with` reach the builder through the context's
// paragraph cache, keyed by everything the result depends on.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <penloom/doc/document.hpp>
#include <penloom/layout/context.hpp>
#include <penloom/layout/para_layout.hpp>

namespace penloom::layout {

// A wrap exclusion in paragraph coordinates.
struct WrapArea {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool top_and_bottom = false;
  uint8_t wrap_side = 0;  // 0 both, 1 text left only, 2 text right only, other: the larger side
  uint8_t kind = 0;
  bool wide_gap = false;  // minimum gap of 20 points
};

// The section's document grid.
struct DocGrid {
  uint8_t type = 0;          // 0 none, 1 lines, 2 lines and characters, 3 snap to characters
  float line_pitch = 18;
  float char_pitch = 0;
  float base_font_size = 10.5f;
};

struct LineBuildParams {
  const doc::Document* document = nullptr;
  float width = 468;
  std::optional<ListLabel> label;
  std::optional<float> line_spacing_override;
  DocGrid grid;
  const doc::ParaProps* table_para = nullptr;
  const doc::CharProps* table_chr = nullptr;
  std::vector<WrapArea> exclusions;
  float start_y = 0;
  std::vector<std::pair<uint64_t, float>> object_sizes;
  LayoutOptions options;
  bool in_frame_group = false;
  // Automatic hyphenation (the document's setting; points come from the proofing patterns).
  bool auto_hyphenation = false;
};

ParaLayout layout_para_lines(const doc::Paragraph& para, const LineBuildParams& params, fonts::FontDatabase& db);

// The cache key of a paragraph at a width under these parameters.
LayoutMeasureKey layout_para_cache_key(const doc::Paragraph& para, const LineBuildParams& params);

// The paragraph through the context's cache: a hit shares the earlier layout.
SharedParaLayout layout_para_cached_with(LayoutContext& ctx, const doc::Paragraph& para, const LineBuildParams& params);
SharedParaLayout layout_para_cached(LayoutContext& ctx, const doc::Document& doc, const doc::Paragraph& para,
                                    float width, std::optional<ListLabel> label = std::nullopt);

// Minimum and preferred widths of a paragraph (indents included), through the width cache.
std::pair<float, float> layout_para_widths(LayoutContext& ctx, const doc::Paragraph& para,
                                           const LineBuildParams& params);

// The list label of a numbered paragraph as the builder takes it, or none.
std::optional<ListLabel> numbering_label_record(const doc::Document& doc, const doc::Paragraph& para,
                                                const std::string& label_text);

// For every item, the width that cannot be separated from it (spaces count zero).
std::vector<float> layout_glued_run_widths(std::span<const LayoutItem> items, std::span<const uint32_t> hyphen_points);

struct TabStopHit {
  float pos = 0;
  doc::TabAlign align = doc::TabAlign::left;
  doc::TabLeader leader = doc::TabLeader::none;
  bool operator==(const TabStopHit&) const = default;
};
TabStopHit next_tab_stop(float x, std::span<const doc::TabStop> stops, float default_interval, bool hanging,
                         float hanging_pos, float default_origin);

}  // namespace penloom::layout
