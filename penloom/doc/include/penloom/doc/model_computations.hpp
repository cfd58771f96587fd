#pragma once
// Small pure computations over the document model that editing, layout and commands share.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "penloom/doc/document.hpp"

namespace penloom::doc {

// Adds the ids of the footnote parts (when `footnotes`) and endnote parts (when `endnotes`).
void note_part_ids(const std::map<uint32_t, Part>& parts, bool footnotes, bool endnotes, std::set<uint32_t>& ids);
// Appends (id, number) numbering `ids` in order from `first`, stopping after `last` or the last id.
void number_note_parts(std::span<const uint32_t> ids, uint32_t first, uint32_t last,
                       std::vector<std::pair<uint32_t, uint32_t>>& out);
// `lead` (when given) and then every part's story, in id order.
std::vector<StoryRef> story_list(std::optional<StoryRef> lead, const std::map<uint32_t, Part>& parts);

// One (position, opacity) per layer number of [first, last): layers stepping inwards from the
// outer edge so that the first i layers together have opacity c·i/n.
std::vector<std::pair<float, float>> soft_band_layers(float edge, float width, uint32_t n, float c, uint32_t first,
                                                      uint32_t last);

// Rows numbered [first, last), each of `columns` new empty cells of `width` and default properties.
std::vector<Row> new_table_rows(uint32_t first, uint32_t last, uint32_t columns, float width);
// For each row of [first, last) the grid column where each of its cells starts.
std::vector<std::vector<uint32_t>> row_cell_start_columns(std::span<const Row> rows, std::size_t first,
                                                          std::size_t last);

// Whether a paragraph of the block uses the style id (byte for byte) as its paragraph style, its
// mark's character style or a run's character style. A table is searched through its cells while
// `depth` is below the walk depth; its own properties are not looked at.
bool block_uses_style(const Block& block, std::string_view id, uint32_t depth);
// Whether any block of any cell of the rows, in document order, uses the style at `depth` + 1.
bool table_uses_style_walk(std::span<const Row> rows, std::string_view id, uint32_t depth);

// One paragraph per line, without the line's trailing carriage returns.
std::vector<Paragraph> text_lines_to_paragraphs(std::span<const std::string> lines);
// The characters as text, control characters (C0, DEL and C1) replaced by spaces.
std::string blank_control_characters(std::span<const char32_t> chars);
// The text with a symbol font's codes (0x20-0xFF or U+F020-U+F0FF) turned into the characters
// they show; unchanged when `font` is not a symbol font.
std::string symbol_font_to_unicode(std::string_view text, std::string_view font);
// A border style by its markup name (exact case); "single" for unknown names.
BorderStyle border_style_from_name(std::string_view name);

}  // namespace penloom::doc
