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
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <penloom/doc/document.hpp>
#include <penloom/layout/context.hpp>
#include <penloom/layout/fields.hpp>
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

// The section's document grid, resolved once per section (`layout_doc_grid`).
struct DocGrid {
  uint8_t type = 255;        // 0 default, 1 lines, 2 lines and characters, 3 snap to characters; 255 absent
  bool on = false;
  float line_pitch = 18;
  bool char_grid = false;
  float char_pitch = 0;
  float base_font_size = 0;  // the Normal style's size
  bool snap_chars = false;
  bool operator==(const DocGrid&) const = default;
};

DocGrid layout_doc_grid(const doc::Document& doc, const doc::SectionProps& section);

// The pattern hyphenator of the proofing component: the character indices at which a word may be
// split (before that character), for the word's language; none installed means no patterns.
struct HyphenationOptions {
  uint32_t min_word = 5, min_before = 2, min_after = 2;
  bool capitals = true;
};
using Hyphenator = std::function<std::vector<uint32_t>(std::u32string_view word, const HyphenationOptions& options,
                                                       const std::optional<std::string>& lang)>;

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
  // The running number of numbered equation rows before this paragraph.
  uint32_t equation_number = 0;
  // Automatic hyphenation (the document's setting) with its capitals rule; points come from
  // the hyphenator.
  bool auto_hyphenation = false;
  bool hyphenate_caps = true;
  Hyphenator hyphenator;
  LayoutLimits limits;
  // The page a paragraph is laid out for: fields whose results depend on pages show them from
  // here, and `page_value` (a hash of what they read) joins the cache key.
  const FieldContext* fields = nullptr;
  uint64_t page_value = 0;
};

ParaLayout layout_para_lines(const doc::Paragraph& para, const LineBuildParams& params, fonts::FontDatabase& db);

// The cache key of a paragraph at a width under these parameters.
LayoutMeasureKey layout_para_cache_key(const doc::Paragraph& para, const LineBuildParams& params);

// The paragraph through the context's cache: a hit shares the earlier layout.
SharedParaLayout layout_para_cached_with(LayoutContext& ctx, const doc::Paragraph& para, const LineBuildParams& params);
SharedParaLayout layout_para_cached(LayoutContext& ctx, const doc::Document& doc, const doc::Paragraph& para,
                                    float width, std::optional<ListLabel> label = std::nullopt);

// The narrowest and widest width a paragraph's content needs (indents included), through the
// width cache; `content_widths` is the walk over built items (widths clamped to 0-100000).
std::pair<float, float> content_widths(std::span<const LayoutItem> items, const ResolvedParaProps& props);
// Minimum and preferred widths of a paragraph (indents included), through the width cache.
std::pair<float, float> layout_para_widths(LayoutContext& ctx, const doc::Paragraph& para,
                                           const LineBuildParams& params);

// Line-number labels: the number's text in the "LineNumber" character style (or a character
// style named "line number"), laid out 60 points wide; kept per number for one page pass.
class LineNumberLabels {
 public:
  SharedParaLayout get(const doc::Document& doc, uint32_t number, fonts::FontDatabase& db);
  size_t size() const { return labels_.size(); }

 private:
  std::unordered_map<uint32_t, SharedParaLayout> labels_;
};

// The list label of a numbered paragraph as the builder takes it, or none.
std::optional<ListLabel> numbering_label_record(const doc::Document& doc, const doc::Paragraph& para,
                                                const std::string& label_text);

// Whether the paragraph has a field whose result depends on the page (PAGE, SECTION, PAGEREF,
// NUMPAGES, SECTIONPAGES), and one that depends on the page count (NUMPAGES, SECTIONPAGES).
bool para_has_page_field(const doc::Paragraph& para);
bool para_has_page_count_field(const doc::Paragraph& para);
// "#" and the bookmark of a REF or PAGEREF field with the hyperlink switch; none otherwise.
std::optional<std::string> field_ref_link_target(std::string_view instr);
// The format of a field's result: the run's own, or a copy linking to the field's bookmark when
// the field links and the run has no link of its own.
loom::Arc<EffectiveCharProps> layout_field_link_style(const loom::Arc<EffectiveCharProps>& format, std::string_view instr);

// Whether every alphabetic character of the word is an upper-case letter (true for none).
bool word_is_all_capitals(std::u32string_view word);

// For every item, the width that cannot be separated from it (spaces count zero).
std::vector<float> layout_glued_run_widths(std::span<const LayoutItem> items, std::span<const uint32_t> hyphen_points);

// Shrinks the spaces of a line that is `-delta` points too long: each space in [from, end) left
// of `limit_x` loses the same fraction of its width, at most a quarter; `xs` holds the x of item
// first_item + k at k and the line's end last.
void line_squeeze_spaces(std::span<const LayoutItem> items, std::vector<float>& xs, uint64_t first_item, uint64_t from,
                         uint64_t end, float limit_x, float delta);

struct TabStopHit {
  float pos = 0;
  doc::TabAlign align = doc::TabAlign::left;
  doc::TabLeader leader = doc::TabLeader::none;
  bool operator==(const TabStopHit&) const = default;
};
TabStopHit next_tab_stop(float x, std::span<const doc::TabStop> stops, float default_interval, bool hanging,
                         float hanging_pos, float default_origin);

}  // namespace penloom::layout
