#include <gtest/gtest.h>

#include <penloom/doc/document.hpp>
#include <penloom/pdf/structure.hpp>

using namespace penloom::pdf;
using loom::pdf::StructChild;
using loom::pdf::StructElement;
using penloom::doc::StoryRef;

namespace {

// An entry whose element holds one marked-content reference numbered `n`, so that its place in
// the tree shows where it went.
StructureEntry entry(uint32_t n, std::optional<penloom::doc::BlockPath> path, StoryRef story = StoryRef::body(),
                     bool empty = false) {
  auto e = std::make_unique<StructElement>();
  e->type = "P";
  if (!empty) e->children.emplace_back(loom::pdf::MarkedContentRef{0, n});
  return StructureEntry{std::move(e), story, std::move(path)};
}

// The tree as text: P3, Table[TR0[TD0(...)...]...], TH cells as TH.
std::string show(const std::vector<StructChild>& list);
std::string show(const StructElement& e) {
  if (e.type == "P") {
    auto* mc = e.children.empty() ? nullptr : std::get_if<loom::pdf::MarkedContentRef>(&e.children[0]);
    return "P" + (mc ? std::to_string(mc->mcid) : std::string("?"));
  }
  std::string s = e.type;
  if (e.col_span > 1) s += "c" + std::to_string(e.col_span);
  return s + "(" + show(e.children) + ")";
}
std::string show(const std::vector<StructChild>& list) {
  std::string s;
  for (auto& c : list)
    if (auto* e = std::get_if<std::unique_ptr<StructElement>>(&c)) s += (s.empty() ? "" : " ") + show(**e);
  return s;
}

penloom::doc::Document document_with_table(uint32_t header_rows_marked) {
  penloom::doc::Document d;
  penloom::doc::Table t = penloom::doc::Table::new_grid(3, 2, 200);
  t.rows[0].props.header = header_rows_marked & 1;
  t.rows[1].props.header = header_rows_marked & 2;
  t.rows[2].props.header = header_rows_marked & 4;
  t.rows[2].cells[0].props.span = 2;
  d.body = penloom::doc::Blocks{};  // a new document holds one empty paragraph
  d.body.push_back(penloom::doc::share(penloom::doc::Paragraph::from_text("x", {})));
  d.body.push_back(penloom::doc::share(std::move(t)));
  return d;
}

}  // namespace

TEST(PdfStructureTables, TableContentGroupsIntoRowsAndCellsInIndexOrder) {
  auto d = document_with_table(0b101);  // rows 0 and 2 marked: only row 0 counts as a header
  std::vector<StructureEntry> entries;
  entries.push_back(entry(0, penloom::doc::BlockPath{0}));
  entries.push_back(entry(1, penloom::doc::BlockPath{1, 0, 1, 0}));  // cell 2 before cell 1
  entries.push_back(entry(2, penloom::doc::BlockPath{1, 0, 0, 0}));
  entries.push_back(entry(3, std::nullopt));                       // between pages: top level
  entries.push_back(entry(4, penloom::doc::BlockPath{1, 2, 0, 0}));  // the table goes on
  entries.push_back(entry(5, penloom::doc::BlockPath{1, 1, 1, 0}, StoryRef::body(), true));  // empty: cell kept
  entries.push_back(entry(6, penloom::doc::BlockPath{1, 0, 0, 1}));
  auto tree = pdf_structure_tree_build(d, std::move(entries));
  EXPECT_EQ(show(tree), "P0 Table(TR(TH(P2 P6) TH(P1)) TR(TD()) TR(TDc2(P4))) P3");
}

TEST(PdfStructureTables, NestedAndDistinctTables) {
  penloom::doc::Document d;
  std::vector<StructureEntry> entries;
  // A table nested in cell (0,0) of the table at block 0, then one in another story at the same path.
  entries.push_back(entry(0, penloom::doc::BlockPath{0, 0, 0, 0}));
  entries.push_back(entry(1, penloom::doc::BlockPath{0, 0, 0, 1, 1, 0, 0}));
  entries.push_back(entry(2, penloom::doc::BlockPath{0, 0, 0, 1, 0, 0, 0}));
  entries.push_back(entry(3, penloom::doc::BlockPath{0, 0, 0, 0}, StoryRef::part(7)));
  entries.push_back(entry(4, penloom::doc::BlockPath{2, 0, 0, 0}));
  auto tree = pdf_structure_tree_build(d, std::move(entries));
  // Tables the document does not hold are still written, without header rows.
  EXPECT_EQ(show(tree), "Table(TR(TD(P0 Table(TR(TD(P2)) TR(TD(P1)))))) Table(TR(TD(P3))) Table(TR(TD(P4)))");
}

TEST(PdfStructureTables, SpansFollowTheGrid) {
  penloom::doc::Document d;
  d.body = penloom::doc::Blocks{};
  penloom::doc::Table t = penloom::doc::Table::new_grid(4, 3, 300);
  using penloom::doc::VMerge;
  // Column 0 merged down three rows; row 1's second cell spans 100 columns (written as 63).
  t.rows[0].cells[0].props.vmerge = VMerge::restart;
  t.rows[1].cells[0].props.vmerge = VMerge::continue_;
  t.rows[2].cells[0].props.vmerge = VMerge::continue_;
  t.rows[1].cells[1].props.span = 100;
  // Column 1 restarts in row 2, but row 3's continuing cell sits one column further over.
  t.rows[2].cells[1].props.vmerge = VMerge::restart;
  t.rows[3].props.gridBefore = 1;
  t.rows[3].cells[1].props.vmerge = VMerge::continue_;
  d.body.push_back(penloom::doc::share(std::move(t)));
  std::vector<StructureEntry> entries;
  for (uint32_t row = 0; row < 4; ++row)
    for (uint32_t cell = 0; cell < 2; ++cell) entries.push_back(entry(row * 10 + cell, penloom::doc::BlockPath{0, row, cell, 0}));
  auto tree = pdf_structure_tree_build(d, std::move(entries));
  ASSERT_EQ(tree.size(), 1u);
  auto& table = *std::get<std::unique_ptr<StructElement>>(tree[0]);
  auto cell = [&](size_t r, size_t c) -> StructElement& {
    auto& row = *std::get<std::unique_ptr<StructElement>>(table.children[r]);
    return *std::get<std::unique_ptr<StructElement>>(row.children[c]);
  };
  EXPECT_EQ(cell(0, 0).row_span, 3u);
  EXPECT_EQ(cell(1, 0).row_span, 1u);  // a continuing cell itself
  EXPECT_EQ(cell(1, 1).col_span, 63u);
  EXPECT_EQ(cell(0, 1).col_span, 1u);
  EXPECT_EQ(cell(2, 1).row_span, 1u);
  EXPECT_FALSE(cell(0, 0).scope);
}

TEST(PdfStructureOrder, EntriesSortByPageThenSlotKeepingCollectionOrder) {
  std::vector<StructureEntry> entries;
  auto add = [&](uint32_t n, uint64_t page, uint64_t slot) {
    auto e = entry(n, std::nullopt);
    e.page = page, e.slot = slot;
    entries.push_back(std::move(e));
  };
  add(0, 1, UINT64_MAX);
  add(1, 1, 0);
  add(2, 1, 3);
  add(3, 1, 1);
  add(4, 2, 0);
  add(5, 1, 3);
  order_structure_entries(entries);
  std::vector<uint32_t> order;
  for (auto& e : entries) order.push_back(std::get<loom::pdf::MarkedContentRef>(e.element->children[0]).mcid);
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 2, 5, 0, 4}));
}
