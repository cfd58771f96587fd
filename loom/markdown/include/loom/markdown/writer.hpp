#pragma once
// Documents as Markdown: the flow form of the document walked once into CommonMark blocks with
// pipe tables and strikethrough. Nothing fails; what Markdown cannot say is dropped or simplified.

#include <string>
#include <string_view>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::markdown {

std::string markdown_export(const wordmodel::WordDocument& doc);
// The same walk over a flow document already made.
std::string markdown_write_flow(const flow::FlowDocument& doc);

// Inline content of one paragraph; a hard break is written "\\\n". Table mode escapes "|" in code.
std::string markdown_render_inlines(const std::vector<flow::FlowInline>& inlines, bool table_mode);
void markdown_write_table(const flow::FlowTable& table, std::vector<std::string>& entries);
std::vector<std::string> markdown_table_row_cells(const flow::FlowRow& row, std::size_t n);

std::string markdown_escape_line_starts(std::string_view text);
std::string markdown_escape_line_start(std::string_view line);
std::string markdown_escape_heading(std::string_view text);
std::string markdown_link_destination(std::string_view target);
std::string markdown_code_span(std::string_view text);

// Shared text functions.
std::string markdown_escape_text(std::string_view text);
std::string markdown_strip_controls(std::string_view text);
std::string markdown_anchor_chars(std::string_view text);
bool markdown_is_thematic_break(std::string_view text);

}  // namespace loom::markdown
