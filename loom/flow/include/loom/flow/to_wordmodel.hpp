#pragma once
// A flow document into the shared model, for the text-flow readers.
//
// Never fails: it always returns a document. What outside input controls is bounded before it
// reaches the shared model: sizes and offsets to 1584 pt, font sizes to 1-1638 pt, tables to
// 32767 rows and 63 columns, tables nested at most eight deep (deeper ones are flattened), link
// and font-name text to 64 MiB per import, control characters and U+FFFC removed from every
// stored text. The first cut of each kind raises an import notice (see text.hpp).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::flow {

inline constexpr uint64_t kImportTextBudget = 67108864;
inline constexpr float kMaxLength = 1584;

// The next free numbering ids, kept up to date by scanning only the definitions appended since the
// last look, so that adding one list per call stays linear over a document with many lists.
struct FlowNumberingIds {
  std::size_t abstracts_seen = 0, nums_seen = 0;
  uint32_t next_abstract = 0, next_num = 1;
};

// The state of one import.
struct FlowImportContext {
  std::vector<std::pair<uint32_t, std::string>> chain_requests;
  wm::WordDocument* document = nullptr;
  std::map<std::tuple<uint8_t, std::string, std::string, std::optional<uint32_t>>, uint32_t> revision_index;
  std::map<uint32_t, uint32_t> comment_ids;
  std::map<uint32_t, uint32_t> list_numbering;
  FlowNumberingIds numbering_ids;
  std::unordered_set<std::string> bookmarks_with_end, bookmarks_started, bookmarks_ended;
  std::map<std::string, uint32_t> text_box_names;
  uint64_t text_budget_used = 0;
  uint64_t tables_converted = 0;
};

FlowImportContext flow_import_context_new(wm::WordDocument& doc, const FlowBlocks& blocks);

// The whole document: US Letter with one-inch margins, or the given section.
wm::WordDocument flow_to_wordmodel(const FlowDocument& flow);
wm::WordDocument flow_import_blocks(const FlowDocument& flow, wm::SectionProps section);
// Blocks for a story of a document that exists already; never empty.
std::vector<wm::BlockRef> flow_blocks_for_document(wm::WordDocument& doc, const FlowBlocks& blocks);

std::vector<wm::BlockRef> flow_convert_blocks(FlowImportContext& ctx, const FlowBlocks& blocks, std::size_t depth);
wm::BlockRef flow_convert_paragraph(FlowImportContext& ctx, const FlowParagraph& p, bool in_list, uint32_t num_id);
std::optional<wm::Table> flow_convert_table(FlowImportContext& ctx, const FlowTable& t, std::size_t depth);
std::optional<wm::InlineObject> flow_inline_object(FlowImportContext& ctx, const FlowInline& i, std::size_t depth);

// ---- run and paragraph properties
wm::CharProps flow_char_props(const FlowRunStyle& style);
wm::CharProps flow_charge_text_budget(FlowImportContext& ctx, wm::CharProps props);
wm::CharProps flow_apply_kept_char_props(wm::CharProps props, const FlowRunStyle& style);
// Appends a text (U+FFFC removed) or one object with its run properties, merging equal runs.
void flow_para_append(wm::Paragraph& p, std::string_view text, const wm::CharProps& props,
                      std::optional<wm::InlineObject> object = std::nullopt);
wm::ParaProps flow_para_props(const FlowParagraph& p, bool with_list, uint32_t num_id);
wm::InlineObject flow_ruby_object(std::string base, std::string ruby, float base_size);

// ---- document-wide records
uint32_t flow_list_numbering(wm::WordDocument& doc, FlowNumberingIds& ids, const std::vector<FlowListInfo>& items);
uint32_t flow_revision_index(FlowImportContext& ctx, uint8_t kind, const FlowRevisionMark& mark);
std::optional<uint32_t> flow_next_comment_key(const std::map<uint32_t, wm::Comment>& comments, uint32_t start);
std::array<uint32_t, 4> flow_insets_to_emu(const std::array<float, 4>& insets);
// The name of a media entry with these bytes, added under "imageN.<ext>" when new.
std::string flow_media_add(wm::WordDocument& doc, const SharedBytes& bytes, std::string_view ext);

}  // namespace loom::flow
