#pragma once
// The working state of one page pass: the page builder (the page under construction and the
// finished pages), the flow state of body placement, and the values the pass was given.

#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "penloom/doc/list_counters.hpp"
#include "penloom/layout/float_geometry.hpp"
#include "penloom/layout/layout.hpp"

namespace penloom::layout {

inline constexpr float kEndlessPageHeight = FLT_MAX / 4;
inline constexpr float kEndlessBottom = FLT_MAX / 8;
inline constexpr float kFit = 0.01f;
// Pages opened only to carry the rest of long footnotes, at most.
inline constexpr uint32_t kMaxCarriedNotePages = 10000;
// Column balancing: trials per section and pages a balanced stretch may span.
inline constexpr uint32_t kMaxBalanceTrials = 12;
inline constexpr uint32_t kMaxBalancePages = 16;

// A story laid out at the left edge and y 0: its items, its height and the heights at which it
// may be cut (the bottom of each line, in order).
struct LaidStory {
  std::vector<PageItem> items;
  float height = 0;
  std::vector<float> cuts;
};

struct LaidNote {
  LaidStory story;
  uint32_t part = 0;
  bool continuation = false;
};

struct ColumnRules {
  std::vector<float> xs;
  std::size_t page = 0;
  std::size_t first_block = 0;
  float top = 0;
};

struct PageBuilder {
  std::vector<LaidOutPage> pages;
  std::vector<std::pair<float, float>> columns;  // (x from the text area's left, width)
  std::size_t column_index = 0;
  float y = 0;
  float column_top = 0;
  float bottom = 0;
  float content_limit = 0;
  float deepest_y = 0;
  uint32_t page_number = 0;  // of the current page; 0 before the first
  std::optional<uint32_t> restart_numbering;
  uint32_t line_number = 0;
  float footer_limit = FLT_MAX;
  float footer_floor = FLT_MAX;
  bool endless = false;
  bool notes_beneath_text = false;
  doc::PageVAlign pending_valign = doc::PageVAlign::top;
  std::vector<LaidNote> page_notes;
  std::vector<LaidNote> carried_notes;
  std::optional<LaidStory> note_separator, continuation_separator, continuation_notice;
  std::size_t decoration_count = 0;
  std::vector<std::size_t> block_starts;
  std::vector<std::size_t> section_item_starts;
  loom::Arc<doc::SectionProps> section = loom::Arc<doc::SectionProps>::make();
  std::size_t section_index = 0;
  doc::NumFormat page_format = doc::NumFormat::Decimal;
  std::optional<ColumnRules> column_rules;
  std::optional<std::pair<std::size_t, float>> height_limit;
  bool final_trial = false;
  bool break_page = false;  // a paragraph's page break opened the current page
  std::vector<WrapExclusion> exclusions;  // of the floats placed on the current page
};

// Spacing facts of the previous body paragraph, read by the next one.
struct PrevPara {
  std::string style;
  float space_after = 0;
  bool contextual = false;
  bool after_auto = false;
  bool was_list_item = false;
};

// One section of the body as the pass sees it.
struct SectionEntry {
  std::size_t last_block = 0;
  loom::Arc<doc::SectionProps> props;
};

struct PassState {
  const doc::Document& doc;
  LayoutContext& ctx;
  const LayoutOptions& options;
  LineOptions line_options;
  FieldContext fields;
  std::vector<SectionEntry> sections;
  PageCounts counts;
  std::vector<std::size_t> hidden_blocks;  // sorted
  PageBuilder pb;
  // Body flow.
  std::optional<PrevPara> prev_para;
  bool top_space_suppressed = false;
  float fresh_top = 0;  // body top of a new page below its header (other pages of the section)
  float first_top = 0;  // the same for the section's first page
  bool section_first_page_pending = false;
  std::size_t current_block = 0;
  bool page_count_fields_seen = false;
  bool track_page_counts = true;
  uint64_t layout_count = 0;
  uint64_t trial_count = 0;
  std::vector<uint32_t> endnotes;  // endnote parts in reference order
  std::set<uint32_t> placed_endnotes;
  bool balance_limit_hit = false;
  bool carried_limit_hit = false;
  std::map<uint64_t, LaidNote> notes_laid;  // (part, width) -> the note laid out once per pass
  // List numbering as the blocks are placed in order, and each style's own list membership.
  doc::ListCounters counters;
  std::optional<doc::NumberingIndex> numbering;
  std::map<std::string, std::optional<doc::NumRef>> style_lists;
  // Floats: those remembered from earlier passes, and those this pass placed (page index keys).
  const FloatExclusionMap* float_memory = nullptr;
  FloatExclusionMap float_report;
  bool floats_reach_back = false;

  PassState(const doc::Document& d, LayoutContext& c, const LayoutOptions& o) : doc(d), ctx(c), options(o) {}
  bool paged() const { return view_kind(options) == ViewKind::print || view_kind(options) == ViewKind::reading; }
};

// Page builder operations (page_builder.cpp).
void page_begin(PassState& st, std::size_t first_block, float top);
void page_next_column(PassState& st, std::size_t first_block, float top);
void page_finish(PassState& st);
void column_rules_begin(PassState& st, std::size_t first_block);
void column_rules_finish(PassState& st);
float text_width(const doc::SectionProps& s);
float separator_height(const PageBuilder& pb, const std::vector<LaidNote>& notes);
float notes_height(const std::vector<LaidNote>& notes);
// The y where the body starts below the header that a page of `section` shows.
float header_body_top(PassState& st, const doc::SectionProps& section, std::optional<uint32_t> header);
// The header or footer part a page shows.
std::optional<uint32_t> chosen_header(const PassState& st, const doc::SectionProps& s, bool first_of_section,
                                      uint32_t number, bool footer);

// The list label a paragraph takes next, advancing the pass's list counters; none for a
// paragraph that is no list item.
std::optional<ListLabel> next_list_label(PassState& st, const doc::Paragraph& para);

// Region layout (block_flow.cpp): a block list stacked as one column from y 0.
LaidStory layout_block_flow(PassState& st, const doc::Blocks& blocks, const doc::StoryRef& story,
                            const doc::BlockPath& prefix, float width, uint32_t depth);
// A part's blocks at the width, or nothing when the document has no such part.
std::optional<LaidStory> layout_part(PassState& st, uint32_t part, float width);
// Cuts a laid story at `height`: the items that start above it, and the remainder moved up.
std::pair<LaidStory, LaidStory> split_story(const LaidStory& story, float height);

// Body placement (place_paragraph.cpp, block_flow.cpp).
void layout_body_paragraph(PassState& st, const doc::Paragraph& para, std::size_t block);
void layout_body_table(PassState& st, const doc::Table& table, std::size_t block);
// One paragraph of the outline view: indented by its level, with its expand or collapse marker.
void layout_outline_paragraph(PassState& st, const doc::Paragraph& para, std::size_t block,
                              const std::vector<uint8_t>& levels, const std::vector<bool>& hidden);

// The note's laid-out story for the page.
LaidNote layout_note(PassState& st, uint32_t part);

}  // namespace penloom::layout
