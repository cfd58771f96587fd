// Tables from cell and row marks: cells end at cell marks, rows at row marks; the grid and the
// table-wide properties come from the first paragraph that has them. Nested tables are laid
// out flat, their paragraphs in reading order.
#include "loom/msdoc/table_assembly.hpp"

#include <algorithm>

namespace loom::msdoc {
namespace {

using wordmodel::BlockRef;

wordmodel::VMerge model_vmerge(VMerge v) { return v == VMerge::Restart ? wordmodel::VMerge::Restart : wordmodel::VMerge::Continue; }

wordmodel::CellVAlign model_valign(CellVAlign v) {
  switch (v) {
    case CellVAlign::Center: return wordmodel::CellVAlign::Center;
    case CellVAlign::Bottom: return wordmodel::CellVAlign::Bottom;
    default: return wordmodel::CellVAlign::Top;
  }
}

wordmodel::Align model_align(TableAlign a) {
  switch (a) {
    case TableAlign::Center: return wordmodel::Align::Center;
    case TableAlign::Right: return wordmodel::Align::Right;
    default: return wordmodel::Align::Left;
  }
}

wordmodel::HeightRule model_height_rule(HeightRule r) {
  switch (r) {
    case HeightRule::AtLeast: return wordmodel::HeightRule::AtLeast;
    case HeightRule::Exact: return wordmodel::HeightRule::Exact;
    default: return wordmodel::HeightRule::Auto;
  }
}

wordmodel::Borders model_borders(const TableBorders& b) {
  wordmodel::Borders out;
  out.top = b.top;
  out.left = b.left;
  out.bottom = b.bottom;
  out.right = b.right;
  out.between = b.inside_h;
  out.inside_v = b.inside_v;
  return out;
}

template <class T, class F> void per_cell(const std::vector<std::pair<uint8_t, T>>& list, std::size_t i, F&& set) {
  for (const auto& [index, value] : list)
    if (index == i) set(value);
}

uint32_t span_from(const ParagraphTableInfo& t, std::size_t i) {
  std::size_t n = 0;
  for (const auto& [first, end] : t.merges) {
    if (++n > kMaxMerges) break;
    if (first == i && end > first) return std::min<uint32_t>(end - first, 63);
  }
  return 1;
}

std::optional<float> edge_width(const ParagraphTableInfo& t, std::size_t i) {
  if (i + 1 >= t.cell_edges.size()) return std::nullopt;
  return std::max(0.0f, t.cell_edges[i + 1] - t.cell_edges[i]);
}

// The cell's properties before a tracked change of its row, compared with the new ones; the
// width counts the cell edges when no width is given.
void cell_change(wordmodel::CellProps& p, std::size_t i, const ParagraphTableInfo& t) {
  const ParagraphTableInfo& prev = *t.previous;
  wordmodel::CellProps old;
  per_cell(prev.vmerges, i, [&](VMerge v) { old.vmerge = model_vmerge(v); });
  per_cell(prev.widths, i, [&](float w) { old.width = w; });
  per_cell(prev.width_pcts, i, [&](float w) { old.widthPct = w; });
  per_cell(prev.shading, i, [&](const std::optional<wordmodel::Rgb>& c) {
    if (c) old.shading = *c;
  });
  per_cell(prev.valigns, i, [&](CellVAlign v) { old.valign = model_valign(v); });
  old.span = span_from(prev, i);
  wordmodel::CellProps now = p;
  now.span = span_from(t, i);
  const std::optional<float> old_w = old.width ? old.width : edge_width(prev, i);
  const std::optional<float> new_w = now.width ? now.width : edge_width(t, i);
  bool record = false;
  if (old.width.has_value() != now.width.has_value()) {
    record = true;
    old.width = old_w;
  } else if (old.width) {
    record = *old.width != *now.width || !(old == now);
  } else if (old_w.has_value() != new_w.has_value() || (old_w && *old_w != *new_w)) {
    record = true;
    old.width = old_w;
  } else {
    record = !(old == now);
  }
  if (record) p.fmtChange = wordmodel::PropChange<wordmodel::CellProps>{*t.revision, std::move(old)};
}

wordmodel::RowProps row_props_of(const ParagraphTableInfo& t) {
  wordmodel::RowProps p;
  p.height = t.height;
  p.heightRule = model_height_rule(t.height_rule);
  p.header = t.header;
  p.cantSplit = t.cant_split;
  return p;
}

class Assembler {
 public:
  std::vector<BlockRef> out;

  void add(StoryParagraph sp) {
    if (!sp.table) {
      if (in_table_) finish_table();
      out.push_back(wordmodel::make_block(std::move(sp.paragraph)));
      return;
    }
    const ParagraphTableInfo& t = *sp.table;
    depth_ = std::max(depth_, t.depth);
    if (grid_.empty()) {
      for (std::size_t i = 0; i + 1 < t.cell_edges.size() && i < kMaxTableCells; ++i)
        grid_.push_back(std::max(0.0f, t.cell_edges[i + 1] - t.cell_edges[i]));
    }
    if (t.borders) {
      if (!props_.borders) props_.borders = model_borders(*t.borders);
      if (t.previous && !(t.previous->borders == t.borders))
        note_change(t, old_borders_, t.previous->borders ? std::optional<wordmodel::Borders>(model_borders(*t.previous->borders))
                                                         : std::nullopt);
    }
    if (t.align) {
      if (!props_.align) props_.align = model_align(*t.align);
      if (t.previous && t.previous->align != t.align)
        note_change(t, old_align_, t.previous->align ? std::optional<wordmodel::Align>(model_align(*t.previous->align)) : std::nullopt);
    }
    if (t.indent) {
      if (!props_.indent) props_.indent = t.indent;
      if (t.previous && t.previous->indent != t.indent) note_change(t, old_indent_, t.previous->indent);
    }
    if (!t.cell_end) {
      cell_.push_back(wordmodel::make_block(std::move(sp.paragraph)));
    } else if (!t.row_end) {
      if (!sp.paragraph.text.empty()) cell_.push_back(wordmodel::make_block(std::move(sp.paragraph)));
      finish_cell();
    } else {
      if (!sp.paragraph.text.empty()) {
        cell_.push_back(wordmodel::make_block(std::move(sp.paragraph)));
        finish_cell();
      } else if (!(cell_.empty() && !t.cell_edges.empty() && !cells_.empty() && cells_.size() + 1 >= t.cell_edges.size())) {
        finish_cell();
      }
      rows_.push_back(build_row(std::move(cells_), t));
      cells_.clear();
    }
    in_table_ = true;
  }

  void finish() {
    if (in_table_) finish_table();
  }

 private:
  bool in_table_ = false;
  uint32_t depth_ = 0;
  std::vector<float> grid_;
  wordmodel::TableProps props_;
  std::vector<wordmodel::Row> rows_;
  std::vector<wordmodel::Cell> cells_;
  std::vector<BlockRef> cell_;
  // A tracked change of the table-wide properties: its revision and the old values recorded.
  bool changed_ = false;
  uint32_t change_rev_ = 0;
  std::optional<std::optional<wordmodel::Borders>> old_borders_;
  std::optional<std::optional<wordmodel::Align>> old_align_;
  std::optional<std::optional<float>> old_indent_;

  // The first difference sets the change's revision; differences under another revision are
  // ignored. Each property keeps the first old value seen, the first difference's included.
  template <class T> void note_change(const ParagraphTableInfo& t, std::optional<T>& slot, T old) {
    if (!t.revision) return;
    if (!changed_) {
      changed_ = true;
      change_rev_ = *t.revision;
    } else if (change_rev_ != *t.revision) {
      return;
    }
    if (!slot) slot = std::move(old);
  }

  void finish_cell() {
    wordmodel::Cell cell;
    if (cell_.empty()) cell_.push_back(wordmodel::make_block(wordmodel::Paragraph()));
    cell.blocks.assign(cell_);
    cell_.clear();
    cells_.push_back(std::move(cell));
  }

  static wordmodel::Row build_row(std::vector<wordmodel::Cell> cells, const ParagraphTableInfo& t) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      auto& p = cells[i].props;
      per_cell(t.vmerges, i, [&](VMerge v) { p.vmerge = model_vmerge(v); });
      per_cell(t.widths, i, [&](float w) { p.width = w; });
      per_cell(t.width_pcts, i, [&](float w) { p.widthPct = w; });
      per_cell(t.shading, i, [&](const std::optional<wordmodel::Rgb>& c) {
        if (c) p.shading = *c;
      });
      per_cell(t.valigns, i, [&](CellVAlign v) { p.valign = model_valign(v); });
      if (t.previous && t.revision) cell_change(p, i, t);
    }
    std::size_t taken = 0;
    for (const auto& [first, end] : t.merges) {
      if (++taken > kMaxMerges) break;
      const std::size_t e = std::min<std::size_t>(end, cells.size());
      if (e < first || e - first < 2) continue;
      auto& head = cells[first];
      head.props.span = static_cast<uint32_t>(std::min<std::size_t>(e - first, 63));
      std::vector<BlockRef> blocks(head.blocks.begin(), head.blocks.end());
      for (std::size_t i = first + 1; i < e; ++i)
        for (const auto& b : cells[i].blocks)
          if (!(b->para() && b->para()->text.empty())) blocks.push_back(b);
      if (blocks.size() >= 2 && blocks.front()->para() && blocks.front()->para()->text.empty()) blocks.erase(blocks.begin());
      head.blocks.assign(blocks);
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(first) + 1, cells.begin() + static_cast<std::ptrdiff_t>(e));
    }
    wordmodel::Row row;
    row.props = row_props_of(t);
    if (t.previous && t.revision) {
      wordmodel::RowProps old = row_props_of(*t.previous);
      if (!(old == row.props)) row.props.fmtChange = wordmodel::PropChange<wordmodel::RowProps>{*t.revision, std::move(old)};
    }
    row.cells = std::move(cells);
    return row;
  }

  void finish_table() {
    if (!cells_.empty() || !cell_.empty()) {
      // Only a cell with content is closed here: an empty one would add a column the file
      // never had.
      if (!cell_.empty()) finish_cell();
      wordmodel::Row row = build_row(std::move(cells_), ParagraphTableInfo{});
      cells_.clear();
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        auto& p = row.cells[i].props;
        if (!p.width && p.span <= 1 && i < grid_.size()) p.width = grid_[i];
      }
      rows_.push_back(std::move(row));
    }
    if (changed_) {
      wordmodel::TableProps old = props_;
      old.fmtChange = nullptr;
      if (old_borders_) old.borders = *old_borders_;
      if (old_align_) old.align = *old_align_;
      if (old_indent_) old.indent = *old_indent_;
      props_.fmtChange = wordmodel::PropChange<wordmodel::TableProps>{change_rev_, std::move(old)};
    }
    if (!rows_.empty()) {
      if (depth_ >= 2) {
        for (const auto& row : rows_)
          for (const auto& cell : row.cells)
            for (const auto& b : cell.blocks) out.push_back(b);
      } else {
        wordmodel::Table table;
        table.props = std::move(props_);
        table.grid = std::move(grid_);
        table.rows = std::move(rows_);
        out.push_back(wordmodel::make_block(std::move(table)));
      }
    }
    rows_.clear();
    grid_.clear();
    props_ = wordmodel::TableProps{};
    depth_ = 0;
    in_table_ = false;
    changed_ = false;
    old_borders_.reset();
    old_align_.reset();
    old_indent_.reset();
  }
};

}  // namespace

std::vector<BlockRef> assemble_tables(std::vector<StoryParagraph> paragraphs) {
  Assembler a;
  for (auto& p : paragraphs) a.add(std::move(p));
  a.finish();
  return std::move(a.out);
}

}  // namespace loom::msdoc
