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
