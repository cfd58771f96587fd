#pragma once
// Small routines that settle part of the commands' shared vocabulary: mail-merge filter
// comparisons, clipboard HTML header offsets, whether a selected range holds a word worth using,
// the failure texts of the clipboard and object commands, and the paragraph and property
// visitors that the review, list, paste and picture commands apply through the document's walks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "penloom/doc/char_props.hpp"
#include "penloom/doc/para_props.hpp"
#include "penloom/engine/cmd_error.hpp"

namespace penloom::doc {
struct Document;
struct Paragraph;
}  // namespace penloom::doc

namespace penloom::engine {

// The comparisons of a mail-merge filter rule, by code.
enum class MergeComparison : uint8_t {
  equal, not_equal, less, greater, less_or_equal, greater_or_equal, blank, not_blank, contains, not_contains
};
// An operator name ("Greater than or equal", "not_equal", "<>") with spaces, hyphens and
// underscores ignored and ASCII case folded; none for a name no comparison has.
std::optional<MergeComparison> merge_filter_comparison(std::string_view name);

// The unsigned decimal number after `key` ("StartFragment:") up to the end of its line in a
// clipboard HTML description; none when the key is missing or the value is not such a number.
std::optional<uint64_t> clipboard_header_number(std::string_view description, std::string_view key);

// The text of the byte range [from, to) without object anchors, trimmed, when it holds a letter
// or digit; none otherwise (a range outside the text or off character boundaries holds nothing).
std::optional<std::string> meaningful_range_text(std::string_view text, std::size_t from, std::size_t to);

// Failure texts of the clipboard and object commands.
CmdError clipboard_empty_error();
CmdError bad_html_error(std::string_view reader_error);
CmdError bad_rtf_error(std::string_view reader_error);
CmdError object_not_laid_out_error();

// Drops the insertion and/or deletion mark of a run's properties.
void clear_revision_marks(bool insertion, bool deletion, doc::CharProps& props);
// Marks every run inserted by `revision` (dropping its formatting change); the paragraph mark
// loses its insertion and deletion marks.
void mark_paragraph_inserted(uint32_t revision, doc::Paragraph& paragraph);
// A "Quote" paragraph becomes plain with the given indents where it had none, as a new paragraph.
void quote_style_to_indents(float left, float right, doc::Paragraph& paragraph);
// No list: an explicit reference to list 0, no list indents, and no "ListParagraph" style unless
// `keep_list_style`.
void clear_list_formatting(bool keep_list_style, doc::ParaProps& props);
// Sets `found` when the paragraph holds an inline picture; true to go on walking.
bool paragraph_has_inline_picture(bool& found, const doc::Paragraph& paragraph);

// The index of the body section that holds the top-level block; none past the last section.
std::optional<std::size_t> section_of_block(const doc::Document& document, std::size_t block);

}  // namespace penloom::engine
