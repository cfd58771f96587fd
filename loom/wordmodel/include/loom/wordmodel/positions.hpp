#pragma once
// Positions in a story put in document order, the paragraphs of a block list as block paths, and
// word counts of texts and stories.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/wordmodel/field_ranges.hpp"

namespace loom::wordmodel {

// Tables nested deeper than this (a table in the story itself is level 1) are neither walked nor counted.
inline constexpr uint32_t kMaxPathTableDepth = 16;

// (first, last) in document order; equal positions keep the given order.
std::pair<Pos, Pos> wordmodel_order_positions(const Pos& a, const Pos& b);
// Appends the path of every paragraph of `blocks` in reading order; `work` is the prefix of the
// list's paths (empty for a story) and is left as it was found.
void wordmodel_paragraph_paths(const BlockList& blocks, BlockPath& work, std::vector<BlockPath>& out, uint32_t depth);
// As above, only the paragraphs with start <= path <= end.
void wordmodel_paragraph_paths_in_range(const BlockList& blocks, BlockPath& work, std::vector<BlockPath>& out,
                                        uint32_t depth, const BlockPath& start, const BlockPath& end);
// Words of a text: runs of letters and digits between white space and object markers, plus one
// word for every East Asian letter or digit.
uint64_t wordmodel_count_words(std::string_view text);
// Words of every paragraph of `blocks`, the words of list labels included; `counters` is the
// story's list state, advanced paragraph by paragraph.
uint64_t wordmodel_count_words_in_blocks(const BlockList& blocks, const Numbering& numbering, const StyleSheet& styles,
                                         ListCounterState& counters, uint32_t depth);

}  // namespace loom::wordmodel
