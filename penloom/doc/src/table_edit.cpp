// Structural table edits: rows, columns, merges, splits and rectangles.

#include <algorithm>
#include <cmath>

#include "loom/base/saturating.hpp"
#include "penloom/doc/block.hpp"

namespace penloom::doc {

namespace {

// Rows made by inserting and splitting stop here.
constexpr std::size_t kMaxRows = kMaxNewRows;
// The width of a grid column made without one to copy.
constexpr float kDefaultColumnWidth = 72;
// Column boundaries closer than this are the same boundary.
constexpr float kBoundarySlack = 0.01f;

uint32_t start_of_row(const Row& r, bool relative) {
  return relative ? 0 : std::min(r.props.gridBefore, kMaxGridColumns);
}

// The first cell whose end lies past column c.
std::optional<std::size_t> covering(const Row& r, uint32_t c, bool relative = false) {
  uint32_t col = start_of_row(r, relative);
  for (std::size_t i = 0; i < r.cells.size(); ++i) {
    col = loom::saturating_add(col, effective_span(r.cells[i].props));
    if (col > c) return i;
  }
  return std::nullopt;
}

uint32_t cell_start(const Row& r, std::size_t cell, bool relative = false) {
  uint32_t col = start_of_row(r, relative);
  for (std::size_t i = 0; i < cell && i < r.cells.size(); ++i) col = loom::saturating_add(col, effective_span(r.cells[i].props));
  return col;
}

bool empty_paragraph(const SharedBlock& b) { return b->para() && b->para()->text.empty(); }

Cell new_cell(std::optional<float> width) {
  Cell c = Cell::create();
  c.props.width = width;
  return c;
}

std::optional<float> grid_width(const std::vector<float>& grid, uint32_t from, uint32_t count) {
  if (static_cast<std::size_t>(from) + count > grid.size()) return std::nullopt;
  float w = 0;
  for (uint32_t i = 0; i < count; ++i) w += grid[from + i];
  return w;
}

// The character format the first paragraph of a template cell starts with.
CharProps template_mark(const Cell& c) {
  for (const SharedBlock& b : c.blocks) {
    const Paragraph* p = b->para();
    if (!p) continue;
    CharProps m = p->runs.empty() ? p->mark : p->runs.front().props;
    m.link.reset();
    m.ins.reset();
    m.del.reset();
    m.fmtChange = nullptr;
    return m;
  }
  return {};
}

}  // namespace

void Table::insert_row(std::size_t pos, std::size_t tmpl) {
  if (rows.empty() || rows.size() >= kMaxRows) return;
  const Row& t = rows[std::min(tmpl, rows.size() - 1)];
  Row row;
  row.props = t.props;
  row.props.header = false;
  for (const Cell& tc : t.cells) {
    Cell c = Cell::create();
    c.props = tc.props;
    c.props.mergeChange = nullptr;
    if (c.props.vmerge == VMerge::restart) c.props.vmerge = VMerge::none;
    Paragraph p;
    p.mark = template_mark(tc);
    c.blocks[0] = share(std::move(p));
    row.cells.push_back(std::move(c));
  }
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min(pos, rows.size())), std::move(row));
}

void Table::delete_row(std::size_t r) {
  if (r >= rows.size()) return;
  for (std::size_t i = 0; i < rows[r].cells.size(); ++i) {
    if (rows[r].cells[i].props.vmerge != VMerge::restart || r + 1 >= rows.size()) continue;
    uint32_t f = cell_start(rows[r], i);
    auto below = covering(rows[r + 1], f);
    if (!below || rows[r + 1].cells[*below].props.vmerge != VMerge::continue_) continue;
    std::optional<std::size_t> two = r + 2 < rows.size() ? covering(rows[r + 2], f) : std::nullopt;
    bool goes_on = two && rows[r + 2].cells[*two].props.vmerge == VMerge::continue_;
    rows[r + 1].cells[*below].props.vmerge = goes_on ? VMerge::restart : VMerge::none;
  }
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r));
}

void Table::insert_column(std::size_t c) {
  if (grid.size() >= kMaxGridColumns) return;
  float w = grid.empty() ? kDefaultColumnWidth : grid[std::min(c, grid.size() - 1)];
  const std::size_t a = std::min(c, grid.size());
  grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(a), w);
  for (Row& row : rows) {
    uint64_t total = 0;
    bool done = false;
    for (std::size_t i = 0; i < row.cells.size() && !done; ++i) {
      if (total == a) {
        row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(i), new_cell(w));
        done = true;
        break;
      }
      total += effective_span(row.cells[i].props);
      if (a < total) {
        uint32_t& span = row.cells[i].props.span;
        span = span == 0 ? 2 : (span >= kMaxGridColumns - 1 ? kMaxGridColumns : span + 1);
        done = true;
      }
    }
    if (!done) row.cells.push_back(new_cell(w));
  }
}

void Table::delete_column(std::size_t c) {
  if (grid.size() < 2 || c >= grid.size()) return;
  grid.erase(grid.begin() + static_cast<std::ptrdiff_t>(c));
  for (Row& row : rows) {
    auto i = covering(row, static_cast<uint32_t>(c), true);
    if (!i) continue;
    uint32_t span = effective_span(row.cells[*i].props);
    if (span > 1) row.cells[*i].props.span = span - 1;
    else row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(*i));
  }
  std::erase_if(rows, [](const Row& r) { return r.cells.empty(); });
}

void Table::merge_cells_in_row(std::size_t r, std::size_t i, std::size_t j) {
  if (r >= rows.size() || i >= j || j >= rows[r].cells.size()) return;
  std::vector<Cell>& cells = rows[r].cells;
  Cell& first = cells[i];
  for (std::size_t k = i + 1; k <= j; ++k) {
    first.props.span = std::min(effective_span(first.props) + effective_span(cells[k].props), kMaxGridColumns);
    for (const SharedBlock& b : std::as_const(cells[k].blocks))
      if (!empty_paragraph(b)) first.blocks.push_back(b);
  }
  cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i + 1), cells.begin() + static_cast<std::ptrdiff_t>(j + 1));
  Cell& merged = cells[i];
  if (merged.blocks.size() >= 2 && empty_paragraph(std::as_const(merged.blocks)[0])) merged.blocks.erase(merged.blocks.begin());
}

void Table::merge_cells(std::size_t r1, std::size_t r2, uint32_t c1, uint32_t c2) {
  if (rows.empty()) return;
  const std::size_t last = std::min(r2, rows.size() - 1);
  for (std::size_t r = r1; r <= last; ++r) {
    if (c2 < start_of_row(rows[r], false)) continue;
    auto i = covering(rows[r], c1);
    auto j = covering(rows[r], c2);
    if (!i || !j) continue;
    merge_cells_in_row(r, *i, *j);
    rows[r].cells[*i].props.vmerge = r1 == r2 ? VMerge::none : (r == r1 ? VMerge::restart : VMerge::continue_);
  }
  if (r1 >= r2 || r1 >= rows.size()) return;
  auto top = covering(rows[r1], c1);
  if (!top) return;
  std::vector<SharedBlock> moved;
  for (std::size_t r = r1 + 1; r <= last; ++r) {
    auto k = covering(rows[r], c1);
    if (!k) continue;
    Cell& cell = rows[r].cells[*k];
    for (const SharedBlock& b : std::as_const(cell.blocks))
      if (!empty_paragraph(b)) moved.push_back(b);
    cell.blocks = Cell::create().blocks;
  }
  Cell& t = rows[r1].cells[*top];
  for (SharedBlock& b : moved) t.blocks.push_back(std::move(b));
}

std::vector<uint32_t> Table::split_cell_columns(std::size_t r, std::size_t k, uint32_t n) {
  if (r >= rows.size() || k >= rows[r].cells.size()) return {};
  const uint32_t span = effective_span(rows[r].cells[k].props);
  if (n < 2) return {span};
  const uint32_t g = cell_start(rows[r], k);
  uint32_t e = g + span;
  while (grid.size() < e && grid.size() < kMaxGridColumns) grid.push_back(kDefaultColumnWidth);
  if (grid.size() < e) return {span};
  float h = 0;
  for (uint32_t c = g; c < e; ++c) {
    if (!(std::isfinite(grid[c]) && grid[c] > 0)) grid[c] = kDefaultColumnWidth;
    h += grid[c];
  }
  const uint32_t p = std::clamp<uint32_t>(n, 1, kMaxGridColumns);
  std::vector<uint32_t> cuts;
  for (uint32_t t = 1; t < p; ++t) {
    const float x = static_cast<float>(t) * h / static_cast<float>(p);
    std::optional<uint32_t> boundary;
    float d = 0;
    for (uint32_t l = g; l < e;) {
      if (l > g && std::fabs(x - d) <= kBoundarySlack) {
        boundary = l;
        break;
      }
      const float right = d + grid[l];
      if (x >= right - kBoundarySlack) {
        d = right;
        ++l;
        continue;
      }
      if (std::fabs(x - d) <= kBoundarySlack || grid.size() >= kMaxGridColumns) break;
      grid[l] = x - d;
      grid.insert(grid.begin() + l + 1, right - x);
      for (Row& row : rows)
        if (auto c = covering(row, l)) {
          uint32_t& s = row.cells[*c].props.span;
          s = s == 0 ? 2 : loom::saturating_add<uint32_t>(s, 1);
        }
      ++e;
      boundary = l + 1;
      break;
    }
    if (boundary && (cuts.empty() || cuts.back() != *boundary)) cuts.push_back(*boundary);
  }
  cuts.push_back(e);
  std::vector<uint32_t> spans;
  uint32_t from = g;
  for (uint32_t cut : cuts) {
    spans.push_back(cut - from);
    from = cut;
  }
  std::vector<Cell>& cells = rows[r].cells;
  from = g;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    std::optional<float> w = grid_width(grid, from, spans[i]);
    if (i == 0) {
      cells[k].props.span = spans[0];
      cells[k].props.width = w;
    } else {
      Cell c = new_cell(w);
      c.props.span = spans[i];
      cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(k + i), std::move(c));
    }
    from += spans[i];
  }
  return spans;
}

bool Table::split_cell(std::size_t r, std::size_t a, uint32_t columns, uint32_t rows_wanted) {
  auto extent = vmerge_extent(r, a);
  if (!extent) return false;
  auto [d, h] = *extent;
  const uint32_t f = cell_start(rows[r], a);
  if (f < start_of_row(rows[d], false)) return false;
  auto kk = covering(rows[d], f);
  if (!kk) return false;
  const std::size_t k = *kk;
  const std::size_t m = std::clamp<std::size_t>(rows_wanted, 1, kMaxRows);
  if (h == 1 && m >= 2) {
    if (rows.size() + (m - 1) > kMaxRows) return false;
    std::vector<Row> made;
    for (std::size_t i = 0; i + 1 < m; ++i) {
      Row nr;
      nr.props = rows[d].props;
      nr.props.header = false;
      for (std::size_t j = 0; j < rows[d].cells.size(); ++j) {
        Cell c = Cell::create();
        c.props = rows[d].cells[j].props;
        c.props.mergeChange = nullptr;
        c.props.vmerge = j == k ? VMerge::none : VMerge::continue_;
        nr.cells.push_back(std::move(c));
      }
      made.push_back(std::move(nr));
    }
    for (std::size_t j = 0; j < rows[d].cells.size(); ++j) {
      VMerge& v = rows[d].cells[j].props.vmerge;
      if (j == k) v = VMerge::none;
      else if (v == VMerge::none) v = VMerge::restart;
    }
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(d + 1), made.begin(), made.end());
    h = m;
  } else if (h >= 2) {
    if (h % m != 0) return false;
    if (m >= 2) {
      const std::size_t group = h / m;
      for (std::size_t i = 0; i < h; ++i)
        if (auto c = covering(rows[d + i], f))
          rows[d + i].cells[*c].props.vmerge =
              group == 1 ? VMerge::none : (i % group == 0 ? VMerge::restart : VMerge::continue_);
    }
  }
  if (columns >= 2) {
    const VMerge v = rows[d].cells[k].props.vmerge;
    std::vector<uint32_t> spans = split_cell_columns(d, k, std::clamp<uint32_t>(columns, 1, kMaxGridColumns));
    uint32_t total = 0;
    for (uint32_t s : spans) total += s;
    for (std::size_t i = 1; i < spans.size(); ++i) rows[d].cells[k + i].props.vmerge = v;
    for (std::size_t i = 1; i < h; ++i) {
      Row& row = rows[d + i];
      auto c = covering(row, f);
      if (!c || cell_start(row, *c) != f || effective_span(row.cells[*c].props) != total) continue;
      uint32_t from = f;
      for (std::size_t s = 0; s < spans.size(); ++s) {
        std::optional<float> w = grid_width(grid, from, spans[s]);
        Cell& target = s == 0 ? row.cells[*c] : *row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(*c + s), new_cell(w));
        if (s > 0) target.props.vmerge = row.cells[*c].props.vmerge;
        target.props.span = spans[s];
        target.props.width = w;
        from += spans[s];
      }
    }
  }
  return true;
}

Table Table::split_off_rows(std::size_t s) {
  const std::size_t n = std::min(s, rows.size());
  Table t;
  t.props = props;
  t.grid = grid;
  t.rows.assign(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(n)), std::make_move_iterator(rows.end()));
  rows.resize(n);
  t.controls.close = controls.close;
  controls.close = 0;
  std::vector<ContentControl> open;
  for (const Row& row : rows) {
    open.insert(open.end(), row.controls.open.begin(), row.controls.open.end());
    open.resize(open.size() - std::min<std::size_t>(open.size(), row.controls.close));
  }
  if (!open.empty() && n > 0) {
    uint32_t& close = rows[n - 1].controls.close;
    close = loom::saturating_add<uint32_t>(close, static_cast<uint32_t>(std::min<std::size_t>(open.size(), UINT32_MAX)));
  }
  if (!t.rows.empty()) {
    for (ContentControl& c : open) c.id.reset();
    std::vector<ContentControl>& first = t.rows[0].controls.open;
    first.insert(first.begin(), open.begin(), open.end());
  }
  if (n > 0)
    for (Cell& c : rows[n - 1].cells)
      if (c.props.vmerge == VMerge::restart) c.props.vmerge = VMerge::none;
  if (!t.rows.empty())
    for (std::size_t i = 0; i < t.rows[0].cells.size(); ++i) {
      VMerge v = VMerge::none;
      if (t.rows.size() >= 2)
        if (auto below = covering(t.rows[1], cell_start(t.rows[0], i)))
          if (t.rows[1].cells[*below].props.vmerge == VMerge::continue_) v = VMerge::restart;
      t.rows[0].cells[i].props.vmerge = v;
    }
  return t;
}

Table Table::copy_rect(std::size_t r1, std::size_t r2, uint32_t c1, uint32_t c2) const {
  Table t;
  t.props = props;
  const std::size_t last = rows.empty() ? 0 : std::min(r2, rows.size() - 1);
  uint32_t lo = c1, hi = loom::saturating_add<uint32_t>(c2, 1);
  auto each_cell = [&](const std::function<void(std::size_t, std::size_t, uint32_t, uint32_t)>& f) {
    for (std::size_t r = r1; r <= last && r < rows.size(); ++r) {
      uint32_t col = 0;
      for (std::size_t i = 0; i < rows[r].cells.size(); ++i) {
        uint32_t end = loom::saturating_add(col, effective_span(rows[r].cells[i].props));
        f(r, i, col, end);
        col = end;
      }
    }
  };
  // Whole cells only: widening by one cell may reach another, so repeat until stable.
  for (int pass = 0; pass < 65; ++pass) {
    bool changed = false;
    each_cell([&](std::size_t, std::size_t, uint32_t s, uint32_t e) {
      if (s >= hi || e <= lo) return;
      if (s < lo) lo = s, changed = true;
      if (e > hi) hi = e, changed = true;
    });
    if (!changed) break;
  }
  std::size_t current = SIZE_MAX;
  each_cell([&](std::size_t r, std::size_t i, uint32_t s, uint32_t e) {
    if (s >= hi || e <= lo) return;
    if (current != r) {
      Row nr;
      nr.props = rows[r].props;
      t.rows.push_back(std::move(nr));
      current = r;
    }
    t.rows.back().cells.push_back(rows[r].cells[i]);
  });
  if (!t.rows.empty())
    for (Cell& c : t.rows[0].cells)
      if (c.props.vmerge == VMerge::continue_) c.props.vmerge = VMerge::restart;
  const bool whole = lo == 0 && hi >= grid.size();
  if (whole) t.grid = grid;
  else if (lo < grid.size()) t.grid.assign(grid.begin() + lo, grid.begin() + std::min<std::size_t>(hi, grid.size()));
  if (!whole) {
    if (props.width || props.widthPct) {
      float w = 0;
      for (float g : t.grid) w += g;
      t.props.width = w;
    }
    t.props.widthPct.reset();
  }
  return t;
}

}  // namespace penloom::doc
