#pragma once
// Documents as HTML5: the flow form of the document written as one UTF-8 page (head with the
// document's properties and a small style sheet, body with lists, quotations, preformatted blocks
// and tables), or as a clipboard fragment. Nothing fails.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::html {

std::string html_export(const wordmodel::WordDocument& doc);
std::string html_write_fragment(const wordmodel::WordDocument& doc);
std::string html_write_head(const flow::FlowDocument& doc, std::string_view lang);
void html_write_blocks(const flow::FlowBlocks& blocks, std::string& out, uint32_t depth, bool fragment);
std::string html_write_paragraph(const flow::FlowParagraph& p, bool fragment);
std::string html_paragraph_style(const flow::FlowParagraph& p, bool fragment);

std::string html_write_inlines(const std::vector<flow::FlowInline>& inlines);
std::string html_write_inlines_pre(const std::vector<flow::FlowInline>& inlines);
// Opening tags, and the closing tags in the order their openers were written.
std::pair<std::string, std::vector<std::string>> html_run_markup(const flow::FlowRunStyle& style);
std::string html_write_text(std::string_view text, bool at_start);
std::string html_escape(std::string_view text);
std::string css_number(float value);

}  // namespace loom::html
