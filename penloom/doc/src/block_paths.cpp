// Block path operations and the first/last paragraph search through nested tables.

#include "penloom/doc/block_paths.hpp"

namespace penloom::doc {

BlockPath block_path_top(uint32_t index) { return BlockPath{index}; }

BlockPath block_path_sibling(const BlockPath& path, uint32_t index) {
  BlockPath out = path;
  if (!out.empty()) out.back() = index;
  return out;
}

std::optional<EnclosingCell> block_path_enclosing_cell(const BlockPath& path) {
  std::size_t n = path.size();
  if (n < 4) return std::nullopt;
  return EnclosingCell{BlockPath(path.begin(), path.end() - 3), path[n - 3], path[n - 2]};
}

namespace {

// Calls `visit(i)` for the indices below `n` in the search's order until one gives a result.
template <class F> std::optional<BlockPath> in_order(std::size_t n, SearchDirection dir, F&& visit) {
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = dir == SearchDirection::forward ? k : n - 1 - k;
    if (auto found = visit(i)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<BlockPath> block_find_paragraph_path(const Block& block, ParagraphSearch& search) {
  if (search.depth > kMaxWalkDepth) return std::nullopt;
  if (block.is_para()) return search.path;
  const Table& t = *block.table();
  return in_order(t.rows.size(), search.direction, [&](std::size_t r) {
    search.path.push_back(static_cast<uint32_t>(r));
    auto found = row_cells_find_paragraph(t.rows[r].cells, search);
    search.path.pop_back();
    return found;
  });
}

std::optional<BlockPath> row_cells_find_paragraph(const std::vector<Cell>& cells, ParagraphSearch& search) {
  return in_order(cells.size(), search.direction, [&](std::size_t c) {
    search.path.push_back(static_cast<uint32_t>(c));
    auto found = cell_blocks_find_paragraph(cells[c].blocks, search);
    search.path.pop_back();
    return found;
  });
}

std::optional<BlockPath> cell_blocks_find_paragraph(const Blocks& blocks, ParagraphSearch& search) {
  return in_order(blocks.size(), search.direction, [&](std::size_t b) {
    search.path.push_back(static_cast<uint32_t>(b));
    ++search.depth;
    auto found = block_find_paragraph_path(*blocks[b], search);
    --search.depth;
    search.path.pop_back();
    return found;
  });
}

}  // namespace penloom::doc
