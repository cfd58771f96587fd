#pragma once
// Blocks and the table containers. A story is a list of shared blocks; a block is a paragraph
// or a table; a table holds rows, a row cells, a cell a block list of its own. Blocks are
// shared by reference count and copied only when changed while shared (`Arc::make_mut`).

#include <cstdint>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/wordmodel/block_list.hpp"
#include "loom/wordmodel/content_control.hpp"
#include "loom/wordmodel/paragraph.hpp"
#include "loom/wordmodel/table_props.hpp"

namespace loom::wordmodel {


struct Cell {
  CellProps props;
  BlockList blocks;
  ControlWrap controls;
  // Copied and destroyed out of line: inline, every copy of a table compiled the copy
  // of every record a cell's properties and blocks hold.
  Cell() = default;
  Cell(const Cell&);
  Cell(Cell&&) noexcept;
  Cell& operator=(const Cell&);
  Cell& operator=(Cell&&) noexcept;
  ~Cell();
  // A cell holding one new empty paragraph, spanning one column.
  static Cell create();
};

struct Row {
  RowProps props;
  std::vector<Cell> cells;
  ControlWrap controls;
  // Out of line, as Cell.
  Row() = default;
  Row(const Row&);
  Row(Row&&) noexcept;
  Row& operator=(const Row&);
  Row& operator=(Row&&) noexcept;
  ~Row();
};

struct Table {
  TableProps props;
  std::vector<float> grid;
  std::vector<Row> rows;
  ControlWrap controls;
  // Out of line, as Cell.
  Table() = default;
  Table(const Table&);
  Table(Table&&) noexcept;
  Table& operator=(const Table&);
  Table& operator=(Table&&) noexcept;
  ~Table();
  // A "TableGrid" table of `rows` x `cols` (each at least 1; at most 32767 rows and 63
  // columns) with equal columns of `width / cols` points, at least 6.
  static Table create(uint32_t rows, uint32_t cols, float width);
};

struct Block {
  std::variant<Paragraph, Table> value;
  Block() : value(std::in_place_index<1>) {}
  Block(Paragraph p) : value(std::move(p)) {}
  Block(Table t) : value(std::move(t)) {}
  // Copied and destroyed out of line: inline, every file that shares or edits a block would
  // compile the copy and destruction of every record a paragraph or a table holds.
  Block(const Block&);
  Block(Block&&) noexcept;
  Block& operator=(const Block&);
  Block& operator=(Block&&) noexcept;
  ~Block();
  Paragraph* para() { return std::get_if<Paragraph>(&value); }
  const Paragraph* para() const { return std::get_if<Paragraph>(&value); }
  Table* table() { return std::get_if<Table>(&value); }
  const Table* table() const { return std::get_if<Table>(&value); }

  // The block of a shared reference for change, by copy-on-write.
  static Block& make_mut(BlockRef& ref);
};

inline BlockRef make_block(Paragraph p) { return BlockRef::make(std::move(p)); }
inline BlockRef make_block(Table t) { return BlockRef::make(std::move(t)); }

// Content equality of block lists (paragraph stamps are not content).
bool same_content(const BlockList& a, const BlockList& b);
bool same_content(const Block& a, const Block& b);

// Equality of blocks and containers is content equality: the same blocks, or equal content.
inline bool operator==(const Block& a, const Block& b) { return same_content(a, b); }
inline bool operator==(const BlockList& a, const BlockList& b) { return same_content(a, b); }
inline bool operator==(const BlockRef& a, const BlockRef& b) { return ptr_eq(a, b) || same_content(*a, *b); }
bool operator==(const Cell& a, const Cell& b);
bool operator==(const Row& a, const Row& b);
bool operator==(const Table& a, const Table& b);

}  // namespace loom::wordmodel
