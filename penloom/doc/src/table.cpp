// Blocks and tables: construction within limits, grid queries, equality.

#include <algorithm>
#include <cmath>

#include "loom/base/saturating.hpp"
#include "penloom/doc/block.hpp"

namespace penloom::doc {

bool blocks_eq(const Blocks& a, const Blocks& b) {
  return a.equal(b, [](const SharedBlock& x, const SharedBlock& y) { return ptr_eq(x, y) || *x == *y; });
}

Cell Cell::create() {
  Cell c;
  c.blocks.push_back(share(Paragraph{}));
  return c;
}

Table Table::new_grid(uint32_t rows, uint32_t columns, float width) {
  uint32_t n = std::clamp<uint32_t>(columns, 1, kMaxGridColumns);
  float w = width / static_cast<float>(n);
  if (!(w >= 6)) w = 6;  // also catches NaN
  uint32_t r = std::clamp<uint32_t>(rows, 1, kMaxNewRows);
  Table t;
  t.grid.assign(n, w);
  t.rows.reserve(r);
  for (uint32_t i = 0; i < r; ++i) {
    Row row;
    row.cells.reserve(n);
    for (uint32_t j = 0; j < n; ++j) {
      Cell c = Cell::create();
      c.props.width = w;
      row.cells.push_back(std::move(c));
    }
    t.rows.push_back(std::move(row));
  }
  t.props.style = "TableGrid";
  t.props.look.headerRow = true;
  t.props.look.bandedRows = true;
  t.props.look.firstColumn = true;
  return t;
}

namespace {
uint32_t clamp63(uint32_t v) { return std::min(v, kMaxGridColumns); }
}  // namespace

uint32_t Table::column_count() const {
  uint32_t widest = 0;
  for (const Row& row : rows) {
    uint32_t w = clamp63(row.props.gridBefore);
    for (const Cell& c : row.cells) w = loom::saturating_add<uint32_t>(w, effective_span(c.props));
    w = loom::saturating_add<uint32_t>(w, clamp63(row.props.gridAfter));
    widest = std::max(widest, w);
  }
  return std::max<uint32_t>(static_cast<uint32_t>(std::min<std::size_t>(grid.size(), UINT32_MAX)), widest);
}

uint32_t Table::column_of_cell(std::size_t row, std::size_t cell) const {
  if (row >= rows.size()) return 0;
  const Row& r = rows[row];
  uint32_t col = clamp63(r.props.gridBefore);
  for (std::size_t i = 0; i < cell && i < r.cells.size(); ++i) col = loom::saturating_add<uint32_t>(col, effective_span(r.cells[i].props));
  return col;
}

std::optional<std::size_t> Table::cell_at_column(std::size_t row, uint32_t column) const {
  if (row >= rows.size()) return std::nullopt;
  const Row& r = rows[row];
  uint32_t col = clamp63(r.props.gridBefore);
  for (std::size_t i = 0; i < r.cells.size(); ++i) {
    uint32_t end = loom::saturating_add<uint32_t>(col, effective_span(r.cells[i].props));
    if (column >= col && column < end) return i;
    col = end;
  }
  return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> Table::vmerge_extent(std::size_t a, std::size_t b) const {
  if (a >= rows.size() || b >= rows[a].cells.size()) return std::nullopt;
  uint32_t f = column_of_cell(a, b);
  // The cell of a row that covers column f and starts exactly there.
  auto at = [&](std::size_t row) -> const Cell* {
    auto c = cell_at_column(row, f);
    if (!c || column_of_cell(row, *c) != f) return nullptr;
    return &rows[row].cells[*c];
  };
  std::size_t top = a;
  if (rows[a].cells[b].props.vmerge == VMerge::continue_) {
    for (std::size_t r = a; r-- > 0;) {
      const Cell* c = at(r);
      if (!c || c->props.vmerge == VMerge::none) break;
      top = r;
      if (c->props.vmerge == VMerge::restart) break;
    }
  }
  const Cell* tc = at(top);
  if (tc && tc->props.vmerge == VMerge::none) return std::pair{top, std::size_t{1}};
  std::size_t n = 1;
  for (std::size_t r = top + 1; r < rows.size(); ++r) {
    const Cell* c = at(r);
    if (!c || c->props.vmerge != VMerge::continue_) break;
    ++n;
  }
  return std::pair{top, n};
}

uint32_t Table::depth() const {
  // An explicit stack: tables read from files may nest arbitrarily deep.
  uint32_t best = 1;
  std::vector<std::pair<const Table*, uint32_t>> stack{{this, 1}};
  while (!stack.empty()) {
    auto [t, d] = stack.back();
    stack.pop_back();
    best = std::max(best, d);
    for (const Row& r : t->rows)
      for (const Cell& c : r.cells)
        for (const SharedBlock& b : c.blocks)
          if (const Table* inner = b->table()) stack.emplace_back(inner, d + 1);
  }
  return best;
}

void Block::for_each_paragraph(const std::function<void(const Paragraph&)>& f) const {
  std::vector<const Block*> stack{this};
  while (!stack.empty()) {
    const Block* b = stack.back();
    stack.pop_back();
    if (const Paragraph* p = b->para()) {
      f(*p);
      continue;
    }
    // Push in reverse so that paragraphs come out in document order.
    const Table& t = *b->table();
    for (auto r = t.rows.rbegin(); r != t.rows.rend(); ++r)
      for (auto c = r->cells.rbegin(); c != r->cells.rend(); ++c)
        for (auto x = c->blocks.rbegin(); x != c->blocks.rend(); ++x) stack.push_back(x->get());
  }
}

bool Block::holds_too_deep(uint32_t level) const {
  const Table* t = table();
  if (!t) return false;
  std::vector<std::pair<const Table*, uint32_t>> stack{{t, level}};
  while (!stack.empty()) {
    auto [tab, lv] = stack.back();
    stack.pop_back();
    bool has_cells = false;
    for (const Row& r : tab->rows) has_cells = has_cells || !r.cells.empty();
    if (lv >= kMaxWalkDepth && has_cells) return true;
    for (const Row& r : tab->rows)
      for (const Cell& c : r.cells)
        for (const SharedBlock& b : c.blocks)
          if (const Table* inner = b->table()) stack.emplace_back(inner, lv + 1);
  }
  return false;
}

}  // namespace penloom::doc
