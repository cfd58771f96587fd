#pragma once
// Markdown into the flow document: CommonMark's block structure and inline syntax with pipe
// tables and strikethrough; no HTML blocks other than comments (inline HTML other than comments,
// <br> and empty anchors stays text).
//
// Nothing fails. Work is linear in the input on hostile text: code spans find their closing run
// through an index of backtick runs, emphasis pairs with CommonMark's openers-bottom table,
// brackets pair on one stack, and block quotes and list items nest at most 32 deep (deeper ones
// are kept as plain text). Tables keep at most 63 columns and 32,767 rows, and 262,144 cells per
// document.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::markdown {

inline constexpr uint32_t kMaxDepth = 32;
inline constexpr uint8_t kMaxListLevel = 8;
inline constexpr std::size_t kMaxTableColumns = 63;
inline constexpr std::size_t kMaxTableRows = 32767;
inline constexpr uint64_t kCellBudget = 262144;

// Normalised label (case-folded, inner white space collapsed) to destination.
using LinkDefinitions = std::unordered_map<std::string, flow::SharedText>;

flow::FlowDocument markdown_parse_flow(std::string_view text);
wordmodel::WordDocument markdown_import(std::string_view text, wordmodel::SectionProps section);
wordmodel::WordDocument markdown_import_flow(std::string_view text);

std::vector<flow::FlowInline> markdown_parse_inlines(std::string_view text, const flow::FlowRunStyle& style,
                                                     uint32_t depth, const LinkDefinitions& definitions);
std::string markdown_normalize_label(std::string_view label);

}  // namespace loom::markdown
