#pragma once
// The shared model to a flow document, for the text-flow writers.
//
// One-way and read-only on the `WordDocument`; it never fails. What the flow form cannot hold
// falls back as each operation says: missing styles, numbering, media, notes and comments give
// plain content, tables nested deeper than eight levels are flattened into their paragraphs,
// and link texts are kept within a budget of 8192 bytes each and 64 MiB per conversion. Media
// bytes and kept texts are shared with the source document, never copied.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::flow {

inline constexpr std::size_t kMaxTableDepth = 8;

// The list indent of each list level (0-8) met so far in one block walk.
struct FlowListIndents {
  std::array<std::optional<float>, 9> indent;
  void reset() { indent.fill(std::nullopt); }
};

FlowDocument wordmodel_to_flow(const wm::WordDocument& doc, FlowExportOptions options);
FlowBlocks flow_export_blocks(const wm::WordDocument& doc, const wm::BlockList& blocks, std::size_t depth,
                              FlowExportOptions options, FlowTextBudget& budget);
FlowBlocks flow_export_paragraph(const wm::WordDocument& doc, const wm::Paragraph& p, FlowExportOptions options,
                                 FlowListIndents& indents, FlowTextBudget& budget);
FlowComment flow_export_comment(const wm::WordDocument& doc, const wm::Comment& comment, uint32_t reply,
                                uint32_t thread, FlowExportOptions options, FlowTextBudget& budget);
// One paragraph to flow blocks (more than one when form feeds split it).
FlowBlocks flow_paragraph_blocks(const wm::WordDocument& doc, const wm::Paragraph& p, FlowExportOptions options,
                                 FlowTextBudget& budget);
FlowTable flow_export_table(const wm::WordDocument& doc, const wm::Table& table, std::size_t depth,
                            FlowExportOptions options, FlowTextBudget& budget);

// ---- run styles
wm::CharProps flow_run_props(const wm::StyleSheet& sheet, const wm::CharProps& direct);
FlowRunStyle flow_run_style(const wm::StyleSheet& sheet, const wm::CharProps& direct, bool in_code);
std::pair<std::optional<FlowRevisionMark>, std::optional<FlowRevisionMark>> flow_revision_marks(
    const wm::CharProps& props, const std::vector<wm::Revision>& revisions);
FlowRevisionMark flow_revision_mark(uint32_t index, const std::vector<wm::Revision>& revisions);
// The link kept within the budget: none when absent, longer than 8192 bytes or over the budget.
std::optional<std::string> flow_checked_link(const std::optional<std::string>& link, FlowTextBudget& budget);
bool flow_font_is_monospace(std::string_view font);

// ---- paragraph kinds
struct FlowClassification {
  FlowParaKind kind = FlowParaKind::Normal;
  uint8_t heading_level = 0;
  std::optional<FlowListInfo> list;
};
FlowClassification flow_classify_paragraph(const wm::WordDocument& doc, const wm::Paragraph& p);
bool flow_style_name_is_code(std::string_view name);
bool flow_is_custom_para_style(const wm::WordDocument& doc, std::string_view id);
bool flow_is_custom_char_style(const wm::WordDocument& doc, std::string_view id);
bool flow_blocks_have_kind(const FlowBlocks& blocks, FlowParaKind kind, uint8_t level, std::size_t depth);
// The level definition of a numbering reference: the abstract level of the first `Num` with that
// id, with the `Num`'s start override for the level when it has one.
std::optional<wm::Level> flow_numbering_level(const wm::WordDocument& doc, uint32_t num_id, uint8_t level);

// ---- drawing objects
std::optional<FlowInline> flow_export_object(const wm::WordDocument& doc, const wm::InlineObject& obj,
                                             FlowExportOptions options, std::size_t depth, float sx, float sy,
                                             FlowTextBudget& budget);
// One drawn part of a graphic (shape, text or picture part) at the graphic's scale.
std::optional<FlowDrawingItem> flow_graphic_part_item(const wm::WordDocument& doc, const wm::GraphicItem& item,
                                                      float sx, float sy);
std::string flow_picture_format(std::string_view name, std::span<const uint8_t> bytes);
Owned<wm::Float> flow_float_if_needed(const wm::Float& f);
void flow_shift_objects(std::vector<FlowInline>& inlines, std::size_t first, bool enabled, float dy);

// ---- fingerprints of kept source markup
uint64_t flow_paragraph_fingerprint(const wm::Paragraph& p);
uint64_t flow_paragraph_run_hash(const std::vector<const wm::Paragraph*>& paragraphs);
uint64_t flow_table_fingerprint(const wm::Table& t);

// ---- table cells
// The cell's paragraphs rebuilt with the table style's formatting beneath their own.
wm::BlockList flow_apply_cell_format(const wm::BlockList& blocks, const wm::CharProps& cell_chr,
                                     const wm::ParaProps& cell_para, std::optional<wm::Align> cell_align,
                                     const wm::StyleSheet& sheet);
bool flow_any_cell_border_visible(const std::vector<wm::Row>& rows);
bool flow_border_visible(const std::optional<wm::Border>& b);

}  // namespace loom::flow
