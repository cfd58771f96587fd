#pragma once
// Tables of contents between WordprocessingML and the shared model. The model knows a table of
// contents as a paragraph holding a simple TOC field with no result, followed directly by the
// entry paragraphs (styles "TOC1", "TOC2" ...). Word stores it as a complex field over the
// entries, mostly inside a "Table of Contents" building-block content control. After reading the
// main body the reader brings it into the model's shape; the writer wraps that shape in the
// content control again. Nothing here fails: what does not match is left as it was.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "loom/wordmodel/document.hpp"

namespace loom::docx {

// The instruction's first word (up to Unicode white space) is TOC in any ASCII case.
bool docx_first_word_is_toc(std::string_view instr);

// (paragraph of the TOC field, last entry paragraph after it), when the entries follow the first
// TOC field with an empty result directly and no block-level content control encloses it.
std::optional<std::pair<std::size_t, std::size_t>> find_toc_block_range(const wordmodel::BlockList& blocks);

// The reader's three passes over the main body, in this order.
void docx_drop_toc_hyperlink_style(wordmodel::WordDocument& doc);
void docx_unwrap_toc_control(wordmodel::BlockList& body);
void docx_toc_fields_to_headings(wordmodel::BlockList& body);
// Moves the TOC field that opens paragraph `i` to the end of the heading paragraph `i - 1`.
void docx_move_toc_field_to_heading(wordmodel::BlockList& body, std::size_t i);

}  // namespace loom::docx
