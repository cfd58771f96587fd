#include "loom/wordmodel/table.hpp"

#include <algorithm>
#include <cmath>

#include "loom/wordmodel/document.hpp"

namespace loom::wordmodel {

Cell::Cell(const Cell&) = default;
Cell::Cell(Cell&&) noexcept = default;
Cell& Cell::operator=(const Cell&) = default;
Cell& Cell::operator=(Cell&&) noexcept = default;
Cell::~Cell() = default;

Row::Row(const Row&) = default;
Row::Row(Row&&) noexcept = default;
Row& Row::operator=(const Row&) = default;
Row& Row::operator=(Row&&) noexcept = default;
Row::~Row() = default;

Table::Table(const Table&) = default;
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(const Table&) = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

Block::Block(const Block&) = default;
Block::Block(Block&&) noexcept = default;
Block& Block::operator=(const Block&) = default;
Block& Block::operator=(Block&&) noexcept = default;
Block::~Block() = default;
Block& Block::make_mut(BlockRef& ref) { return ref.make_mut(); }

Cell Cell::create() {
  Cell c;
  c.props.span = 1;
  c.blocks.push_back(make_block(Paragraph()));
  return c;
}

std::vector<Cell> new_table_cells(uint32_t count, float cell_width) {
  std::vector<Cell> cells;
  cells.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Cell c = Cell::create();
    c.props.width = cell_width;
    cells.push_back(std::move(c));
  }
  return cells;
}

std::vector<Row> new_table_rows(uint32_t rows, uint32_t cols, float cell_width) {
  std::vector<Row> out;
  out.reserve(rows);
  for (uint32_t i = 0; i < rows; ++i) {
    Row r;
    r.cells = new_table_cells(cols, cell_width);
    out.push_back(std::move(r));
  }
  return out;
}

Table Table::create(uint32_t rows, uint32_t cols, float width) {
  uint32_t c = cols == 0 ? 1 : std::min<uint32_t>(cols, 63);
  float w = width / static_cast<float>(c);
  if (!(w >= 6)) w = 6;  // also a NaN width
  uint32_t r = rows == 0 ? 1 : std::min<uint32_t>(rows, 32767);
  Table t;
  t.props.style = "TableGrid";
  t.props.look.headerRow = true;
  t.props.look.bandedRows = true;
  t.props.look.firstColumn = true;
  t.grid.assign(c, w);
  t.rows = new_table_rows(r, c, w);
  return t;
}

namespace {
bool same_cells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i].props == b[i].props) || !(a[i].controls == b[i].controls) || !same_content(a[i].blocks, b[i].blocks))
      return false;
  return true;
}
}  // namespace

bool operator==(const Cell& a, const Cell& b) {
  return a.props == b.props && a.controls == b.controls && same_content(a.blocks, b.blocks);
}
bool operator==(const Row& a, const Row& b) {
  return a.props == b.props && a.controls == b.controls && same_cells(a.cells, b.cells);
}
bool operator==(const Table& a, const Table& b) {
  return a.props == b.props && a.grid == b.grid && a.controls == b.controls && a.rows == b.rows;
}

bool same_content(const Block& a, const Block& b) {
  if (a.value.index() != b.value.index()) return false;
  if (auto* p = a.para()) return p->same_content(*b.para());
  const Table& x = *a.table();
  const Table& y = *b.table();
  if (!(x.props == y.props) || x.grid != y.grid || !(x.controls == y.controls) || x.rows.size() != y.rows.size())
    return false;
  for (std::size_t i = 0; i < x.rows.size(); ++i)
    if (!(x.rows[i].props == y.rows[i].props) || !(x.rows[i].controls == y.rows[i].controls) ||
        !same_cells(x.rows[i].cells, y.rows[i].cells))
      return false;
  return true;
}

bool same_content(const BlockList& a, const BlockList& b) {
  if (a.size() != b.size()) return false;
  if (same_tree(a, b)) return true;
  auto i = a.begin(), j = b.begin();
  for (; i != a.end(); ++i, ++j)
    if (!ptr_eq(*i, *j) && !same_content(**i, **j)) return false;
  return true;
}

}  // namespace loom::wordmodel
