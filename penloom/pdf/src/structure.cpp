#include "penloom/pdf/structure.hpp"

#include <algorithm>

#include <penloom/doc/document.hpp>

namespace penloom::pdf {

namespace {

struct PendingNode;
struct CellGroup {
  uint32_t cell = 0;
  std::vector<PendingNode> content;
};
struct RowGroup {
  uint32_t row = 0;
  std::vector<CellGroup> cells;
};
struct TableGroup {
  doc::StoryRef story;
  doc::BlockPath table_path;
  std::vector<RowGroup> rows;
};
struct PendingNode {
  std::unique_ptr<loom::pdf::StructElement> element;  // set for an element
  std::unique_ptr<TableGroup> table;                  // set for a table group
};

bool same_story(const doc::StoryRef& a, const doc::StoryRef& b) {
  return a.kind == b.kind && (a.kind == doc::StoryRef::Kind::Body || a.id == b.id);
}

template <class V, class Key> auto& find_or_insert(V& list, uint32_t index, Key key) {
  auto it = std::lower_bound(list.begin(), list.end(), index, [&](const auto& g, uint32_t i) { return key(g) < i; });
  if (it == list.end() || key(*it) != index) {
    typename V::value_type fresh{};
    key(fresh) = index;
    it = list.insert(it, std::move(fresh));
  }
  return *it;
}

std::vector<loom::pdf::StructChild> convert_list(const doc::Document& d, std::vector<PendingNode> list);

// Grid spans as the structure tree counts them: 0 is 1, at most 63.
uint64_t grid_span(uint32_t span) { return std::clamp<uint32_t>(span, 1, doc::kMaxGridColumns); }

// Rows that a restarting vertical merge covers: the count of following rows whose cell starting
// at the same grid column continues it.
uint32_t row_span(const doc::Table& t, size_t row, size_t cell) {
  const doc::Row& r = t.rows[row];
  if (r.cells[cell].props.vmerge != doc::VMerge::restart) return 1;
  uint64_t column = std::min<uint32_t>(r.props.gridBefore, doc::kMaxGridColumns);
  for (size_t c = 0; c < cell; ++c) column += grid_span(r.cells[c].props.span);
  uint32_t count = 1;
  for (size_t next = row + 1; next < t.rows.size(); ++next) {
    const doc::Row& n = t.rows[next];
    uint64_t at = std::min<uint32_t>(n.props.gridBefore, doc::kMaxGridColumns);
    bool continues = false;
    for (const doc::Cell& c : n.cells) {
      if (at > column) break;
      if (at == column) {
        continues = c.props.vmerge == doc::VMerge::continue_;
        break;
      }
      at += grid_span(c.props.span);
    }
    if (!continues) break;
    ++count;
  }
  return count;
}

std::unique_ptr<loom::pdf::StructElement> make(std::string type) {
  auto e = std::make_unique<loom::pdf::StructElement>();
  e->type = std::move(type);
  return e;
}

loom::pdf::StructChild convert(const doc::Document& d, PendingNode node) {
  if (node.element) return std::move(node.element);
  TableGroup& g = *node.table;
  const doc::Table* table = d.table_at(g.story, g.table_path);
  size_t header_rows = 0;
  if (table)
    while (header_rows < table->rows.size() && table->rows[header_rows].props.header) ++header_rows;
  auto out = make("Table");
  for (RowGroup& r : g.rows) {
    auto row = make("TR");
    for (CellGroup& c : r.cells) {
      bool header = r.row < header_rows;
      auto cell = make(header ? "TH" : "TD");
      if (header) cell->scope = "Column";
      if (table && r.row < table->rows.size() && c.cell < table->rows[r.row].cells.size()) {
        cell->col_span = static_cast<uint32_t>(grid_span(table->rows[r.row].cells[c.cell].props.span));
        cell->row_span = row_span(*table, r.row, c.cell);
      }
      cell->children = convert_list(d, std::move(c.content));
      row->children.emplace_back(std::move(cell));
    }
    out->children.emplace_back(std::move(row));
  }
  return out;
}

std::vector<loom::pdf::StructChild> convert_list(const doc::Document& d, std::vector<PendingNode> list) {
  std::vector<loom::pdf::StructChild> out;
  out.reserve(list.size());
  for (auto& n : list) out.push_back(convert(d, std::move(n)));
  return out;
}

}  // namespace

void order_structure_entries(std::vector<StructureEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const StructureEntry& a, const StructureEntry& b) {
    return a.page != b.page ? a.page < b.page : a.slot < b.slot;
  });
}

std::vector<loom::pdf::StructChild> pdf_structure_tree_build(const doc::Document& document,
                                                             std::vector<StructureEntry> entries) {
  std::vector<PendingNode> top;
  for (StructureEntry& e : entries) {
    if (e.element && e.element->children.empty()) e.element.reset();
    std::vector<PendingNode>* current = &top;
    if (e.path && e.path->size() >= 4) {
      const doc::BlockPath& p = *e.path;
      size_t i = 0;
      while (i + 2 < p.size()) {
        doc::BlockPath table_path(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(i + 1));
        TableGroup* group = nullptr;
        for (auto it = current->rbegin(); it != current->rend(); ++it)
          if (it->table && same_story(it->table->story, e.story) && it->table->table_path == table_path) {
            group = it->table.get();
            break;
          }
        if (!group) {
          PendingNode fresh;
          fresh.table = std::make_unique<TableGroup>(TableGroup{e.story, table_path, {}});
          group = fresh.table.get();
          current->push_back(std::move(fresh));
        }
        RowGroup& row = find_or_insert(group->rows, p[i + 1], [](auto& g) -> auto& { return g.row; });
        CellGroup& cell = find_or_insert(row.cells, p[i + 2], [](auto& g) -> auto& { return g.cell; });
        current = &cell.content;
        i += 3;
        if (i + 3 >= p.size()) break;
      }
    }
    if (e.element) current->push_back(PendingNode{std::move(e.element), nullptr});
  }
  return convert_list(document, std::move(top));
}

}  // namespace penloom::pdf
