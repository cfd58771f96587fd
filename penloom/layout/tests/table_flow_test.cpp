// Tables through the page pass: rows over pages, cuts, moves, repeated headers, nesting and
// hostile sizes.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "table_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

// (page, row) of every cell region of the body table at block `block`, first cell only.
std::vector<std::pair<std::size_t, uint64_t>> row_pages(const LaidOutDocument& laid, uint32_t block = 0) {
  std::vector<std::pair<std::size_t, uint64_t>> out;
  for (std::size_t p = 0; p < laid.pages.size(); ++p)
    for (const PageItem& it : laid.pages[p].items)
      if (const auto* c = it.get<item::CellRegion>(); c && c->path == doc::BlockPath{block} && c->cell == 0)
        out.emplace_back(p, c->row);
  return out;
}

// Lines of the paragraphs in body table cells per page.
std::vector<uint64_t> cell_lines_per_page(const LaidOutDocument& laid) {
  std::vector<uint64_t> out;
  for (const LaidOutPage& page : laid.pages) {
    uint64_t n = 0;
    for (const PageItem& it : page.items)
      if (const auto* p = it.get<item::Paragraph>(); p && p->path.size() > 1) n += p->end_line - p->first_line;
    out.push_back(n);
  }
  return out;
}

TEST(LayoutTableFlow, HeaderRowsRepeatOnEveryPage) {
  // One header row of 20 and 80 body rows of 20: 31 body rows fit under the header per page.
  doc::Table t = plain_table(81, 2);
  t.rows[0].props.header = true;
  const LaidOutDocument laid = lay(doc_with_table(std::move(t)));
  ASSERT_EQ(laid.pages.size(), 3u);
  const auto rows = row_pages(laid);
  std::vector<std::size_t> headers_at;
  std::vector<std::size_t> per_page(3);
  for (auto [page, row] : rows) {
    if (row == 0) headers_at.push_back(page);
    else ++per_page[page];
  }
  EXPECT_EQ(headers_at, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(per_page, (std::vector<std::size_t>{31, 31, 18}));
  for (const LaidOutPage& page : laid.pages) {
    const item::CellRegion* first = nullptr;
    for (const PageItem& it : page.items)
      if (!first) first = it.get<item::CellRegion>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->row, 0u);
    EXPECT_FLOAT_EQ(first->y, 72) << "the header starts the page's body";
    EXPECT_EQ(page.tables, (std::vector<doc::BlockPath>{{0}}));
  }
}

TEST(LayoutTableFlow, HeadersMoveOnWithTheFirstBodyRow) {
  // 28 lines leave 88 points: the header (20) fits, the first body row (80, may not split) does
  // not fit below it, so the table starts on the next page, headers included; with an older
  // compatibility mode the header stays behind.
  for (uint32_t compat : {15u, 14u}) {
    doc::Table t = plain_table(2, 1, 200, 1);
    t.rows[0].props.header = true;
    t.rows[1].cells[0].blocks = {doc::share(lines_para(4))};
    t.rows[1].props.cantSplit = true;
    doc::Document d = doc_of({lines_para(28)});
    d.body.push_back(doc::share(std::move(t)));
    d.settings.compatMode = compat;
    const auto rows = row_pages(lay(d), 1);
    const std::vector<std::pair<std::size_t, uint64_t>> want15{{1, 0}, {1, 1}}, want14{{0, 0}, {1, 0}, {1, 1}};
    EXPECT_EQ(rows, compat >= 15 ? want15 : want14) << compat;
  }
}

TEST(LayoutTableFlow, RowsKeptWithTheNextMoveTogether) {
  // Rows 0-2 keep with the next; 30 lines leave 48 points: rows 0 and 1 would fit, but row 3
  // (a row that may not split) could not start after the chain, so the chain moves on whole.
  for (bool keep : {true, false}) {
    doc::Table t = plain_table(4, 1, 200, 1);
    for (std::size_t r = 0; r < 3; ++r) {
      doc::Paragraph p = lines_para(1);
      p.props.keepNext = keep;
      t.rows[r].cells[0].blocks = {doc::share(p)};
    }
    t.rows[3].props.cantSplit = true;
    doc::Document d = doc_of({lines_para(30)});
    d.body.push_back(doc::share(std::move(t)));
    const auto rows = row_pages(lay(d), 1);
    const std::vector<std::pair<std::size_t, uint64_t>> together{{1, 0}, {1, 1}, {1, 2}, {1, 3}},
        apart{{0, 0}, {0, 1}, {1, 2}, {1, 3}};
    EXPECT_EQ(rows, keep ? together : apart) << keep;
  }
}

TEST(LayoutTableFlow, ParagraphKeptWithATableNeedsItsStart) {
  // 29 lines leave 68 points; a paragraph of one line keeps with a table whose first row has
  // five lines: when the row may split, its first line (20) follows the paragraph on the page;
  // when it may not, the whole row (100) would, so the paragraph moves on with the table.
  for (bool cant_split : {false, true}) {
    doc::Table t = plain_table(1, 1, 200, 5);
    t.rows[0].props.cantSplit = cant_split;
    doc::Paragraph kept = lines_para(1);
    kept.props.keepNext = true;
    doc::Document d = doc_of({lines_para(29), kept});
    d.body.push_back(doc::share(std::move(t)));
    const LaidOutDocument laid = lay(d);
    const auto p = pieces(laid, 1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].page, cant_split ? 1u : 0u) << cant_split;
  }
  // The leading height itself: header rows and the least first piece of the first body row.
  doc::Table t = plain_table(3, 1, 200, 4);
  t.rows[0].cells[0].blocks = {doc::share(lines_para(1))};
  t.rows[0].props.header = true;
  TableBench b(doc_with_table(t));
  EXPECT_NEAR(table_leading_height(*b.st, t, 0, 400), 20 + 40, 0.1) << "header and two lines of the body row (no orphan)";
  t.rows[1].props.cantSplit = true;
  EXPECT_NEAR(table_leading_height(*b.st, t, 0, 400), 20 + 80, 0.1);
  b.doc.settings.compatMode = 14;
  EXPECT_NEAR(table_leading_height(*b.st, t, 0, 400), 20, 0.1) << "older modes count the header rows only";
  EXPECT_EQ(table_leading_height(*b.st, doc::Table{}, 0, 400), 0);
}

TEST(LayoutTableFlow, RowsSplitMoveOrOverflowByTheirRules) {
  struct Case {
    std::string what;
    bool cant_split;
    std::optional<float> exact;
    std::vector<uint64_t> want;  // table cell lines per page
  } cases[] = {
      {"a row that may split fills the page", false, std::nullopt, {2, 3}},
      {"a row that may not split moves on", true, std::nullopt, {0, 5}},
      {"an exact row moves on whole", false, 100.f, {0, 5}},
  };
  for (const Case& c : cases) {
    doc::Table t = plain_table(1, 1, 300, 5);
    t.rows[0].props.cantSplit = c.cant_split;
    if (c.exact) {
      t.rows[0].props.height = *c.exact;
      t.rows[0].props.heightRule = doc::HeightRule::exact;
    }
    doc::Document d = doc_of({lines_para(30)});  // 600 of 648 points
    d.body.push_back(doc::share(std::move(t)));
    const LaidOutDocument laid = lay(d);
    EXPECT_EQ(cell_lines_per_page(laid), c.want) << c.what;
  }
}

TEST(LayoutTableFlow, MergedCellIsCutWithTheRowsItSpans) {
  // A merged cell of ten lines over ten one-line rows, starting with 148 points left: the rows
  // and the merged cell's lines are cut at the same place, and nothing runs past the body.
  doc::Table t = plain_table(10, 2);
  t.rows[0].cells[0].props.vmerge = doc::VMerge::restart;
  t.rows[0].cells[0].blocks = {doc::share(lines_para(10))};
  for (std::size_t r = 1; r < 10; ++r) t.rows[r].cells[0].props.vmerge = doc::VMerge::continue_;
  doc::Document d = doc_of({lines_para(25)});
  d.body.push_back(doc::share(std::move(t)));
  const LaidOutDocument laid = lay(d);
  ASSERT_EQ(laid.pages.size(), 2u);
  std::vector<uint64_t> merged_lines(2), rows_per_page(2);
  for (std::size_t p = 0; p < 2; ++p)
    for (const PageItem& it : laid.pages[p].items) {
      if (const auto* para = it.get<item::Paragraph>(); para && para->path.size() > 1) {
        EXPECT_LE(layout_item_vertical_span(it).second, 720.01f);
        if (para->path == doc::BlockPath{1, 0, 0, 0}) merged_lines[p] += para->end_line - para->first_line;
      }
      if (const auto* c = it.get<item::CellRegion>(); c && c->cell == 1) ++rows_per_page[p];
    }
  EXPECT_EQ(merged_lines, (std::vector<uint64_t>{7, 3}));
  EXPECT_EQ(rows_per_page, (std::vector<uint64_t>{7, 3}));
}

TEST(LayoutTableFlow, RowTallerThanAPageRunsOverPages) {
  for (bool cant_split : {false, true}) {
    doc::Table t = plain_table(1, 2, 200, 100);  // 2000 points of lines
    t.rows[0].props.cantSplit = cant_split;
    const LaidOutDocument laid = lay(doc_with_table(std::move(t)));
    ASSERT_EQ(laid.pages.size(), 4u) << cant_split;
    EXPECT_EQ(cell_lines_per_page(laid), (std::vector<uint64_t>{64, 64, 64, 8})) << cant_split;
    // Every piece of the cells starts at the page's body top.
    for (const LaidOutPage& page : laid.pages)
      for (const PageItem& it : page.items) {
        if (const auto* c = it.get<item::CellRegion>()) {
          EXPECT_FLOAT_EQ(c->y, 72);
        }
      }
  }
  // A header row is never cut: it moves once, then overflows the page it starts.
  doc::Table h = plain_table(2, 1, 200, 40);
  h.rows[0].props.header = true;
  doc::Document d = doc_of({lines_para(5)});
  d.body.push_back(doc::share(std::move(h)));
  const LaidOutDocument laid = lay(d);
  const auto rows = row_pages(laid, 1);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), (std::pair<std::size_t, uint64_t>{1, 0}));
}

TEST(LayoutTableFlow, SpaceAroundAndPageBreakBefore) {
  doc::Table t = plain_table(1, 1);
  t.props.spaceBefore = 2000;
  t.props.spaceAfter = 10;
  doc::Document d = doc_of({lines_para(1)});
  d.body.push_back(doc::share(t));
  d.body.push_back(doc::share(lines_para(1)));
  LaidOutDocument laid = lay(d);
  // 1584 points of space before do not fit: the row goes to the next page's top.
  auto rows = row_pages(laid, 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, 1u);

  t.props.spaceBefore = 8;
  doc::Paragraph first = lines_para(1);
  first.props.pageBreakBefore = true;
  t.rows[0].cells[0].blocks = {doc::share(first)};
  d = doc_of({lines_para(1)});
  d.body.push_back(doc::share(t));
  d.body.push_back(doc::share(lines_para(1)));
  laid = lay(d);
  rows = row_pages(laid, 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, 1u) << "the first cell's page break before moves the table";
  const auto after = pieces(laid, 2);
  ASSERT_EQ(after.size(), 1u);
  const auto* p = laid.pages[after[0].page].items[laid.pages[after[0].page].items.size() - 1].get<item::Paragraph>();
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->y, 72 + 20 + 10, 0.01) << "no space before at the top, the space after below";
}

TEST(LayoutTableFlow, NestedTablesFourDeep) {
  doc::Table inner = plain_table(1, 1, 50, 2);
  for (int level = 0; level < 3; ++level) {
    doc::Table outer = plain_table(1, 1, 300);
    outer.rows[0].cells[0].blocks.push_back(doc::share(std::move(inner)));
    inner = std::move(outer);
  }
  const LaidOutDocument laid = lay(doc_with_table(std::move(inner)));
  ASSERT_EQ(laid.pages.size(), 1u);
  std::set<std::size_t> depths;
  for (const PageItem& it : laid.pages[0].items)
    if (const auto* c = it.get<item::CellRegion>()) depths.insert(c->path.size());
  EXPECT_EQ(depths, (std::set<std::size_t>{1, 4, 7, 10}));
  // Each level's cell holds one line and the next table: heights add up to 20 * 3 + 40.
  const item::CellRegion* outer = nullptr;
  for (const PageItem& it : laid.pages[0].items)
    if (const auto* c = it.get<item::CellRegion>(); c && c->path.size() == 1) outer = c;
  ASSERT_NE(outer, nullptr);
  EXPECT_NEAR(outer->h, 100, 0.01);
}

// The first cell region of the table at `block`: (page, x, y).
std::optional<std::tuple<std::size_t, float, float>> first_region(const LaidOutDocument& laid, uint32_t block) {
  for (std::size_t p = 0; p < laid.pages.size(); ++p)
    for (const PageItem& it : laid.pages[p].items)
      if (const auto* c = it.get<item::CellRegion>(); c && c->path == doc::BlockPath{block}) return std::tuple{p, c->x, c->y};
  return std::nullopt;
}

TEST(LayoutTableFlow, FloatingTablesStandAtTheirAnchors) {
  struct Case {
    std::string what;
    doc::RelativeFrom h, v;
    float x, y;
    std::optional<doc::PosAlign> halign;
    float want_x, want_y;
  } cases[] = {
      {"page offsets", doc::RelativeFrom::page, doc::RelativeFrom::page, 300, 500, std::nullopt, 300, 500},
      {"margin offsets", doc::RelativeFrom::margin, doc::RelativeFrom::margin, 10, 20, std::nullopt, 82, 92},
      {"right of the margin area", doc::RelativeFrom::margin, doc::RelativeFrom::page, 0, 100, doc::PosAlign::end, 540 - 100, 100},
      {"centred on the page", doc::RelativeFrom::page, doc::RelativeFrom::page, 0, 100, doc::PosAlign::center, 256, 100},
      {"inside on an odd page is left", doc::RelativeFrom::margin, doc::RelativeFrom::page, 0, 100, doc::PosAlign::inside, 72, 100},
      {"below the paragraph before it", doc::RelativeFrom::margin, doc::RelativeFrom::paragraph, 0, 0, std::nullopt, 72, 72 + 40},
  };
  for (const Case& c : cases) {
    doc::Table t = plain_table(2, 1);
    t.props.fixed = true;  // 100 wide
    t.props.float_ = doc::TableFloat{};
    t.props.float_->hRel = c.h;
    t.props.float_->vRel = c.v;
    t.props.float_->x = c.x;
    t.props.float_->y = c.y;
    t.props.float_->hAlign = c.halign;
    doc::Document d = doc_of({lines_para(2)});
    d.body.push_back(doc::share(std::move(t)));
    d.body.push_back(doc::share(lines_para(1)));
    const LaidOutDocument laid = lay(d);
    const auto at = first_region(laid, 1);
    ASSERT_TRUE(at) << c.what;
    EXPECT_EQ(std::get<0>(*at), 0u) << c.what;
    EXPECT_NEAR(std::get<1>(*at), c.want_x, 0.01) << c.what;
    EXPECT_NEAR(std::get<2>(*at), c.want_y, 0.01) << c.what;
    // The text after the table never runs underneath it.
    const auto after = pieces(laid, 2);
    ASSERT_EQ(after.size(), 1u);
    for (const PageItem& it : laid.pages[0].items)
      if (const auto* p = it.get<item::Paragraph>(); p && p->path == doc::BlockPath{2}) {
        const bool below = p->y >= std::get<2>(*at) + 40 - 0.01f, above = p->y + 20 <= std::get<2>(*at) + 0.01f;
        EXPECT_TRUE(below || above) << c.what << " text at " << p->y;
      }
  }
  // A floating table taller than a page flows like any table.
  doc::Table tall = plain_table(40, 1);
  tall.props.float_ = doc::TableFloat{};
  const LaidOutDocument laid = lay(doc_with_table(std::move(tall)));
  EXPECT_EQ(laid.pages.size(), 2u);
}

TEST(LayoutTableFlow, RightToLeftTablesMirrorTheirCells) {
  doc::Table t = plain_table(1, 3, 100);
  t.props.fixed = true;
  t.props.bidiVisual = true;
  t.grid = {50, 100, 150};
  const LaidOutDocument laid = lay(doc_with_table(std::move(t)));
  std::vector<std::pair<float, float>> cells;
  for (const PageItem& it : laid.pages.at(0).items)
    if (const auto* c = it.get<item::CellRegion>()) cells.emplace_back(c->x, c->w);
  // The first cell stands at the right edge of the 468 pt text area.
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_NEAR(cells[0].first + cells[0].second, 72 + 468, 0.01);
  EXPECT_NEAR(cells[0].second, 50, 0.01);
  EXPECT_NEAR(cells[2].first, 72 + 468 - 300, 0.01);
}

TEST(LayoutTableFlow, HostileTablesEndWithinBounds) {
  {
    // 1,000 levels of nesting: levels past the region limit are left out.
    doc::Table t = plain_table(1, 1);
    for (int i = 0; i < 1000; ++i) {
      doc::Table outer = plain_table(1, 1);
      outer.rows[0].cells[0].blocks = {doc::share(std::move(t))};
      t = std::move(outer);
    }
    const LaidOutDocument laid = lay(doc_with_table(std::move(t)));
    std::size_t deepest = 0;
    for (const PageItem& it : laid.pages.at(0).items)
      if (const auto* c = it.get<item::CellRegion>()) deepest = std::max(deepest, c->path.size());
    EXPECT_LE(deepest, 1u + 3u * 8u);
  }
  {
    // 10,000 columns in one row: one page, every cell placed.
    doc::Table t = plain_table(1, 10000, 1);
    t.grid.clear();
    const LaidOutDocument laid = lay(doc_with_table(std::move(t)));
    std::size_t cells = 0;
    for (const LaidOutPage& page : laid.pages)
      for (const PageItem& it : page.items) cells += it.get<item::CellRegion>() != nullptr;
    EXPECT_EQ(cells, 10000u);
  }
  {
    // A vertical merge down 100,000 rows.
    doc::Table t = plain_table(100000, 2, 100, 1, 2);
    t.rows[0].cells[0].props.vmerge = doc::VMerge::restart;
    for (std::size_t r = 1; r < t.rows.size(); ++r) t.rows[r].cells[0].props.vmerge = doc::VMerge::continue_;
    const LaidOutDocument laid = lay(doc_with_table(std::move(t)));
    EXPECT_GT(laid.pages.size(), 100u);
  }
}

}  // namespace
}  // namespace penloom::layout
