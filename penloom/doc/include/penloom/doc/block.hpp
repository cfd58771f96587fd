#pragma once
// Blocks and tables. A story, a table cell and a note separator hold their content as a list of
// shared blocks; copies of a document share blocks, and a block is changed only after
// `make_unique` has given its list a private copy. Copying a table copies its rows and cells,
// but each cell's blocks stay shared until they are themselves made unique.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "penloom/doc/chunked_list.hpp"
#include "penloom/doc/content_control.hpp"
#include "penloom/doc/paragraph.hpp"
#include "penloom/doc/table_props.hpp"

namespace penloom::doc {

struct Block;
using SharedBlock = loom::Arc<Block>;
using Blocks = ChunkedList<SharedBlock>;

// What a chunk of blocks records of them, for the normal-form walks.
enum BlockFact : uint32_t {
  kHasParagraph = 1,
  kHasTable = 2,
  // A table with a cell that does not end with a paragraph (at its own level).
  kHasOpenCell = 4,
  // A content control that may not be deleted or edited starts in the block (or in its cells).
  kHasLockedControl = 8,
  // An inline content control starts in the block (or in its cells).
  kHasControl = 16,
};
template <> struct ChunkFacts<SharedBlock> {
  static uint32_t of(const SharedBlock& b);
};

// Tables never nest deeper than this.
inline constexpr uint32_t kMaxTableNesting = 18;
// Recursive walks stop at this depth.
inline constexpr uint32_t kMaxWalkDepth = 16;
// Limits of tables made by this system.
inline constexpr uint32_t kMaxGridColumns = 63;
inline constexpr uint32_t kMaxNewRows = 32767;

struct Cell {
  CellProps props;
  Blocks blocks;
  ControlWrap controls;

  // One empty paragraph, default properties.
  static Cell create();
  friend bool operator==(const Cell& a, const Cell& b);
};

struct Row {
  RowProps props;
  std::vector<Cell> cells;
  ControlWrap controls;
  friend bool operator==(const Row&, const Row&) = default;
};

struct Table {
  TableProps props;
  std::vector<float> grid;
  std::vector<Row> rows;
  ControlWrap controls;

  // A new table of rows × columns over the total width, within this system's limits.
  static Table new_grid(uint32_t rows, uint32_t columns, float width);

  uint32_t column_count() const;
  std::optional<std::size_t> cell_at_column(std::size_t row, uint32_t column) const;
  uint32_t column_of_cell(std::size_t row, std::size_t cell) const;
  // (top row, row count) of the vertical merge the cell belongs to.
  std::optional<std::pair<std::size_t, std::size_t>> vmerge_extent(std::size_t row, std::size_t cell) const;
  // 1 plus the deepest table inside its cells.
  uint32_t depth() const;

  // Structural edits (table_edit.cpp). Each keeps the grid rules; indices that do not fit, or
  // an edit that would pass a limit, leave the table unchanged.
  // Inserts before `pos` a copy of row `tmpl` (clamped): new empty cells with its properties,
  // not a header row, and no vertical merge started in the template carried on.
  void insert_row(std::size_t pos, std::size_t tmpl);
  // Removes the row; a vertical merge it started passes to the row below.
  void delete_row(std::size_t row);
  // Inserts a grid column before `column`; cells it falls inside widen.
  void insert_column(std::size_t column);
  void delete_column(std::size_t column);
  // Merges cells first..last of the row into the first, keeping its properties.
  void merge_cells_in_row(std::size_t row, std::size_t first, std::size_t last);
  // Merges the rectangle: each row's cells in the columns, then the rows vertically.
  void merge_cells(std::size_t row1, std::size_t row2, uint32_t col1, uint32_t col2);
  // Splits the cell (or the vertical merge it belongs to) into columns × rows; false when refused.
  bool split_cell(std::size_t row, std::size_t cell, uint32_t columns, uint32_t rows_wanted);
  // Splits the cell's columns into about `parts` equal widths; the spans of the cells made.
  std::vector<uint32_t> split_cell_columns(std::size_t row, std::size_t cell, uint32_t parts);
  // Cuts the rows from `row` on into a new table; row-wrapping controls close and reopen at the cut.
  Table split_off_rows(std::size_t row);
  // The cells of the rectangle, widened to whole cells, as a new table sharing their blocks.
  Table copy_rect(std::size_t row1, std::size_t row2, uint32_t col1, uint32_t col2) const;

  friend bool operator==(const Table&, const Table&) = default;
};

// The effective span of a cell: its `span` clamped to 1..63.
inline uint32_t effective_span(const CellProps& p) {
  return p.span == 0 ? 1 : (p.span > kMaxGridColumns ? kMaxGridColumns : p.span);
}

struct Block {
  std::variant<Paragraph, Table> value;

  Block() = default;  // an empty paragraph, made in place
  Block(Paragraph p) : value(std::move(p)) {}
  Block(Table t) : value(std::move(t)) {}

  bool is_para() const { return value.index() == 0; }
  bool is_table() const { return value.index() == 1; }
  const Paragraph* para() const { return std::get_if<Paragraph>(&value); }
  Paragraph* para() { return std::get_if<Paragraph>(&value); }
  const Table* table() const { return std::get_if<Table>(&value); }
  Table* table() { return std::get_if<Table>(&value); }

  // Every paragraph of the block: itself, or a table's at any depth, in document order.
  void for_each_paragraph(const std::function<void(const Paragraph&)>& f) const;
  // True for a table that reaches, at nesting level 16 or deeper, a table with cells.
  bool holds_too_deep(uint32_t level) const;

  friend bool operator==(const Block&, const Block&) = default;
};

inline SharedBlock share(Block b) { return SharedBlock::make(std::move(b)); }
inline SharedBlock share(Paragraph p) { return SharedBlock::make(std::move(p)); }
inline SharedBlock share(Table t) { return SharedBlock::make(std::move(t)); }

// Mutable access to a block held in a list, copied first when shared.
inline Block& make_unique(SharedBlock& b) { return b.make_mut(); }

// Equal when of the same length and each pair is the same shared block or equal by value.
bool blocks_eq(const Blocks& a, const Blocks& b);

inline bool operator==(const Cell& a, const Cell& b) {
  return a.props == b.props && blocks_eq(a.blocks, b.blocks) && a.controls == b.controls;
}

}  // namespace penloom::doc
