#pragma once
// The RTF writer: a shared-model document as one RTF text, through its flow form.
//
// The body is written first into its own buffer, so that the header that follows lists exactly
// the fonts, colours, lists and revision authors the body used, in first-use order. What the
// flow form carries is written: paragraphs with their kinds (a fixed style sheet of headings,
// title, quote and code), lists, runs with their formatting, links and fields, notes,
// annotations, bookmarks, revision marks, PNG and JPEG pictures as hexadecimal data, and tables
// with spans, vertical merges, borders and shading. Headers and footers are not written, nor tab
// stops; the page setup comes from the document's final section. Never fails.

#include <string>
#include <string_view>

#include "loom/wordmodel/document.hpp"

namespace loom::rtf {

std::string rtf_writer_entry(const wordmodel::WordDocument& doc, std::string_view generator);
// Plain text in RTF: braces and backslashes escaped, breaks as control words, control
// characters dropped, everything past ASCII as `\uN?` with N a signed UTF-16 unit.
std::string rtf_escape_text(std::string_view text);
// For names inside the font table and the generator: also no C1 controls, and ";" as \'3b.
std::string rtf_escape_table_name(std::string_view text);

}  // namespace loom::rtf
