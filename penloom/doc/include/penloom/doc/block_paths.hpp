#pragma once
// Small operations on block paths (a top-level block index, then row, cell and block index for
// every table entered) and the search for the first or last paragraph inside a block. The search
// enters at most 16 table levels below the depth its caller starts from.

#include <cstdint>
#include <optional>
#include <vector>

#include "penloom/doc/block.hpp"
#include "penloom/doc/position.hpp"

namespace penloom::doc {

// The path of one top-level block.
BlockPath block_path_top(uint32_t index);
// The path with its last index replaced; an empty path stays empty.
BlockPath block_path_sibling(const BlockPath& path, uint32_t index);

struct EnclosingCell {
  BlockPath table;  // the table holding the block
  uint32_t row = 0;
  uint32_t cell = 0;
  friend bool operator==(const EnclosingCell&, const EnclosingCell&) = default;
};
// The table, row and cell holding the block of a path inside a table; none for a top-level path.
std::optional<EnclosingCell> block_path_enclosing_cell(const BlockPath& path);

enum class SearchDirection : uint8_t { forward, backward };

// The state of a paragraph search: the path built so far, the table depth and the direction.
struct ParagraphSearch {
  BlockPath path;
  uint32_t depth = 0;
  SearchDirection direction = SearchDirection::forward;
};

// The path of the first (forward) or last (backward) paragraph in a block: the block itself when
// it is a paragraph, else searched through its rows; none deeper than 16 levels.
std::optional<BlockPath> block_find_paragraph_path(const Block& block, ParagraphSearch& search);
// The same over the cells of one table row and over the blocks of one cell.
std::optional<BlockPath> row_cells_find_paragraph(const std::vector<Cell>& cells, ParagraphSearch& search);
std::optional<BlockPath> cell_blocks_find_paragraph(const Blocks& blocks, ParagraphSearch& search);

}  // namespace penloom::doc
