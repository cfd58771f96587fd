#pragma once
// Tables built in the tests: cells of exact-height lines, so that row heights do not depend on
// font metrics, and a pass state for calling the table layouter directly.

#include <memory>
#include <string>

#include "../src/table_layout.hpp"
#include "page_fixture.hpp"

namespace penloom::layout::testing {

// rows × columns cells over grid columns of `col_w`, each holding `lines` lines of `pitch`
// points, without cell margins or borders.
inline doc::Table plain_table(uint32_t rows, uint32_t columns, float col_w = 100, int lines = 1, float pitch = 20) {
  doc::Table t;
  t.grid.assign(columns, col_w);
  t.props.cellMargins = std::array<float, 4>{0, 0, 0, 0};
  for (uint32_t r = 0; r < rows; ++r) {
    doc::Row row;
    for (uint32_t c = 0; c < columns; ++c) {
      doc::Cell cell;
      cell.blocks.push_back(doc::share(lines_para(lines, pitch)));
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

inline doc::Document doc_with_table(doc::Table t) {
  doc::Document d;
  d.body = doc::Blocks{};
  d.body.push_back(doc::share(std::move(t)));
  return d;
}

// A pass state over a document, for calling the table layouter outside a page pass.
struct TableBench {
  doc::Document doc;
  LayoutContext ctx = layout_context_new();
  LayoutOptions options;
  std::unique_ptr<PassState> st;
  explicit TableBench(doc::Document d, LayoutOptions o = {}) : doc(std::move(d)), options(o) {
    st = std::make_unique<PassState>(doc, ctx, options);
  }
  TableLayout lay(const doc::Table& t, float width, RowSelection sel = {}) {
    return layout_table(*st, doc::StoryRef::body(), t, {0}, width, 1, sel);
  }
};

// The cell regions of a row, in order.
inline std::vector<item::CellRegion> regions(const TableRowLayout& row) {
  std::vector<item::CellRegion> out;
  for (const PageItem& it : row.items)
    if (const auto* c = it.get<item::CellRegion>()) out.push_back(*c);
  return out;
}

}  // namespace penloom::layout::testing
