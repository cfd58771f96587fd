// The table layouter: widths from content, position, row heights, merges, alignment, rules.

#include <gtest/gtest.h>

#include "penloom/layout/table_queries.hpp"
#include "table_fixture.hpp"

namespace penloom::layout {
namespace {

using namespace testing;

doc::Paragraph text_para(const std::string& text) {
  doc::Paragraph p = doc::Paragraph::from_text(text, doc::CharProps{});
  p.props.spaceBefore = 0;
  p.props.spaceAfter = 0;
  return p;
}

TEST(LayoutTableWidths, TargetWidthAndLimits) {
  struct Case {
    std::string what;
    std::optional<float> width, pct;
    bool fixed;
    std::vector<float> grid;
    float available;
    float want;
  } cases[] = {
      {"percent of the available width", std::nullopt, 100.f, true, {100, 100}, 400, 400},
      {"percent stops at ten times", std::nullopt, 2000.f, true, {100, 100}, 400, 4000},
      {"points", 450.f, std::nullopt, true, {100, 100}, 400, 450},
      {"automatic, fixed: kept", std::nullopt, std::nullopt, true, {350, 350}, 400, 700},
      {"automatic, not past one and a half: kept, then limited", std::nullopt, std::nullopt, true, {250, 250}, 400, 500},
  };
  for (const Case& c : cases) {
    doc::Table t = plain_table(1, 2);
    t.grid = c.grid;
    t.props.width = c.width;
    t.props.widthPct = c.pct;
    t.props.fixed = c.fixed;
    TableBench b(doc_with_table(t));
    EXPECT_NEAR(b.lay(t, c.available).width, c.want, 0.01) << c.what;
  }
  // Proportions: widths that sum below 1 share the preferred width.
  doc::Table t = plain_table(1, 2);
  t.grid = {0.2f, 0.3f};
  t.props.width = 300;
  t.props.fixed = true;
  TableBench b(doc_with_table(t));
  const TableLayout l = b.lay(t, 600);
  ASSERT_EQ(l.columns.size(), 2u);
  EXPECT_NEAR(l.columns[0], 120, 0.01);
  EXPECT_NEAR(l.columns[1], 180, 0.01);
}

TEST(LayoutTableWidths, AutomaticColumnsFollowContent) {
  // A long word makes its column at least as wide as the word; short text stays narrow.
  doc::Table t = plain_table(1, 2, 200);
  t.rows[0].cells[0].blocks = {doc::share(text_para("a"))};
  t.rows[0].cells[1].blocks = {doc::share(text_para("Supercalifragilisticexpialidociousnessology and more words here"))};
  TableBench b(doc_with_table(t));
  const TableLayout l = b.lay(t, 400);
  ASSERT_EQ(l.columns.size(), 2u);
  EXPECT_LT(l.columns[0], l.columns[1]);
  EXPECT_LE(l.width, 400.01f);
  // The long word's cell is never narrower than the word.
  const auto wide = para_lines(b.ctx, b.doc, text_para("Supercalifragilisticexpialidociousnessology"), 100000.f, {});
  EXPECT_GE(l.columns[1] + 0.01f, wide->lines.front().right);

  // Content measuring: a spanning cell's content goes to its columns in equal shares; a table
  // of empty cells gives nothing.
  doc::Table s = plain_table(2, 2);
  s.rows[0].cells.pop_back();
  s.rows[0].cells[0].props.span = 2;
  s.rows[0].cells[0].blocks = {doc::share(text_para("wide wide wide wide wide"))};
  s.rows[1].cells[0].blocks = {doc::share(text_para(""))};
  s.rows[1].cells[1].blocks = {doc::share(text_para(""))};
  TableBench sb(doc_with_table(s));
  const auto cw = layout_table_content_widths(*sb.st, s, 1, {100, 100});
  ASSERT_TRUE(cw);
  EXPECT_NEAR((*cw)[0].max, (*cw)[1].max, 0.01);
  EXPECT_NEAR((*cw)[0].min, (*cw)[1].min, 0.01);
  EXPECT_GT((*cw)[0].max, (*cw)[0].min);
  doc::Table empty = plain_table(2, 2);
  for (auto& r : empty.rows)
    for (auto& c : r.cells) c.blocks = {doc::share(text_para(""))};
  EXPECT_FALSE(layout_table_content_widths(*sb.st, empty, 1, {100, 100}));
}

TEST(LayoutTableWidths, MinimumContentIsEnforcedAgainstPreferredWidths) {
  // Widths 100, 100, 100 with minimum contents of about 160, 50 and 90: the deficit comes out
  // of the columns with room to spare.
  doc::Table t = plain_table(1, 3);
  t.props.width = 300;
  const std::string words[] = {std::string(24, 'W'), "ab", std::string(12, 'W')};
  for (int i = 0; i < 3; ++i) t.rows[0].cells[i].blocks = {doc::share(text_para(words[i]))};
  TableBench b(doc_with_table(t));
  const auto content = layout_table_content_widths(*b.st, t, 1, {100, 100, 100});
  ASSERT_TRUE(content);
  ASSERT_GT((*content)[0].min, 100.f) << "the fixture needs a word wider than its column";
  const TableLayout l = b.lay(t, 600);
  EXPECT_NEAR(l.columns[0], (*content)[0].min, 0.05);
  EXPECT_GE(l.columns[1] + 0.01f, (*content)[1].min);
  EXPECT_GE(l.columns[2] + 0.01f, (*content)[2].min);
}

TEST(LayoutTablePosition, IndentAlignmentAndDirection) {
  struct Case {
    std::string what;
    uint32_t compat;
    std::optional<doc::Align> align;
    bool bidi;
    float indent;
    std::optional<float> border;
    float want;
  } cases[] = {
      {"old compatibility: indent less the first cell's margin", 14, std::nullopt, false, 10, std::nullopt, 10 - 5.4f},
      {"half the leading border", 15, std::nullopt, false, 10, 3.f, 11.5f},
      {"a border counts at most 12", 15, std::nullopt, false, 10, 30.f, 16},
      {"centred", 15, doc::Align::center, false, 0, std::nullopt, 50},
      {"right", 15, doc::Align::right, false, 0, std::nullopt, 100},
      {"right, right to left", 15, doc::Align::right, true, 0, std::nullopt, 0},
      {"left, right to left: mirrored", 15, std::nullopt, true, 10, std::nullopt, 90},
  };
  for (const Case& c : cases) {
    doc::Table t = plain_table(1, 3);
    t.props.cellMargins.reset();
    t.props.fixed = true;
    t.props.indent = c.indent;
    t.props.align = c.align;
    t.props.bidiVisual = c.bidi;
    if (c.border) {
      t.props.borders = doc::Borders{};
      t.props.borders->left = doc::Border{doc::BorderStyle::single, *c.border, std::nullopt, 0};
    }
    doc::Document d = doc_with_table(t);
    d.settings.compatMode = c.compat;
    TableBench b(std::move(d));
    EXPECT_NEAR(b.lay(t, 400).x, c.want, 0.01) << c.what;
  }
}

TEST(LayoutTableRows, HeightRules) {
  struct Case {
    std::string what;
    doc::HeightRule rule;
    std::optional<float> height;
    int lines;
    float bottom_margin;
    float want;
  } cases[] = {
      {"content", doc::HeightRule::auto_, std::nullopt, 3, 0, 60},
      {"exact: the height whatever the content", doc::HeightRule::exact, 20.f, 3, 0, 20},
      {"exact adds the bottom margin", doc::HeightRule::exact, 20.f, 3, 5, 25},
      {"at least, content taller", doc::HeightRule::atLeast, 20.f, 3, 0, 60},
      {"at least, content shorter", doc::HeightRule::atLeast, 50.f, 1, 0, 50},
      {"at least with margins", doc::HeightRule::atLeast, 50.f, 1, 5, 55},
      {"an empty row is at least 4 high", doc::HeightRule::auto_, std::nullopt, 0, 0, 4},
  };
  for (const Case& c : cases) {
    doc::Table t = plain_table(1, 2);
    t.props.cellMargins = std::array<float, 4>{0, 0, c.bottom_margin, 0};
    t.rows[0].props.heightRule = c.rule;
    t.rows[0].props.height = c.height;
    for (auto& cell : t.rows[0].cells)
      cell.blocks = {doc::share(c.lines ? lines_para(c.lines) : text_para(""))};
    if (c.lines == 0) {
      doc::Paragraph p = text_para("");
      p.props.lineSpacing = doc::LineSpacing{doc::LineRule::exactly, 1};
      for (auto& cell : t.rows[0].cells) cell.blocks = {doc::share(p)};
    }
    TableBench b(doc_with_table(t));
    const TableLayout l = b.lay(t, 400);
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_NEAR(l.rows[0].height, c.want, 0.01) << c.what;
  }
}

TEST(LayoutTableRows, BordersTakeSpaceAndDrawRules) {
  doc::Table t = plain_table(2, 2);
  doc::Borders all;
  const doc::Border single{doc::BorderStyle::single, 0.5f, std::nullopt, 0};
  all.top = all.bottom = all.left = all.right = all.between = all.inside_v = single;
  t.props.borders = all;
  t.props.fixed = true;
  t.rows[1].cells[0].props.borders = doc::Borders{};
  t.rows[1].cells[0].props.borders->bottom = doc::Border{doc::BorderStyle::single, 3, std::nullopt, 0};
  TableBench b(doc_with_table(t));
  const TableLayout l = b.lay(t, 400);
  ASSERT_EQ(l.rows.size(), 2u);
  // Top rule 0.5 above the content; the last row's 3 pt bottom rule adds to its height.
  EXPECT_NEAR(l.rows[0].height, 20.5f, 0.01);
  EXPECT_NEAR(l.rows[1].height, 20.5f + 3, 0.01);
  EXPECT_NEAR(l.rows[0].border_below, 0.5f, 0.01);
  EXPECT_NEAR(l.rows[1].border_below, 0, 0.01);
  int horizontal = 0, vertical = 0;
  for (const PageItem& it : l.rows[0].items)
    if (const auto* line = it.get<item::Line>()) {
      if (line->y1 == line->y2) {
        ++horizontal;
        EXPECT_NEAR(line->x2 - line->x1, 100.5f, 0.01) << "half the side rules' width past each side";
      } else {
        ++vertical;
      }
    }
  EXPECT_EQ(horizontal, 4);
  EXPECT_EQ(vertical, 4);
  const auto reg = regions(l.rows[0]);
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_NEAR(reg[1].x, 100, 0.01);
  EXPECT_NEAR(reg[1].h, 20.5f, 0.01);
  // Content starts below the top rule.
  const item::Paragraph* p = nullptr;
  for (const PageItem& it : l.rows[0].items)
    if (!p) p = it.get<item::Paragraph>();
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->y, 0.5f, 0.01);
}

TEST(LayoutTableRows, VerticalMergeAndAlignment) {
  // A merged cell of five lines (100 pt) over three rows of one line: the last row grows.
  doc::Table t = plain_table(3, 2);
  t.props.fixed = true;
  t.rows[0].cells[0].props.vmerge = doc::VMerge::restart;
  t.rows[0].cells[0].props.shading = doc::Rgb{255, 0, 0};
  t.rows[0].cells[0].blocks = {doc::share(lines_para(5))};
  t.rows[1].cells[0].props.vmerge = doc::VMerge::continue_;
  t.rows[2].cells[0].props.vmerge = doc::VMerge::continue_;
  t.rows[1].cells[1].props.valign = doc::CellVAlign::bottom;
  t.rows[1].props.height = 50;
  t.rows[1].props.heightRule = doc::HeightRule::atLeast;
  TableBench b(doc_with_table(t));
  const TableLayout l = b.lay(t, 400);
  ASSERT_EQ(l.rows.size(), 3u);
  EXPECT_NEAR(l.rows[0].height, 20, 0.01);
  EXPECT_NEAR(l.rows[1].height, 50, 0.01);
  EXPECT_NEAR(l.rows[2].height, 30, 0.01) << "100 over rows of 20 and 50";
  const auto* f = l.rows[0].items[0].get<item::Rect>();
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(f->h, 100, 0.01) << "the merged cell's fill spans its rows";
  EXPECT_EQ(l.rows[0].continuing_merges.size(), 1u);
  EXPECT_EQ(l.rows[1].continuing_merges.size(), 1u);
  EXPECT_EQ(l.rows[2].ending_merges.size(), 1u);
  ASSERT_EQ(l.rows[1].backgrounds.size(), 1u);
  EXPECT_NEAR(l.rows[1].backgrounds[0].get<item::Rect>()->h, 80, 0.01) << "this row and the next";
  EXPECT_TRUE(regions(l.rows[1])[0].merged_continue);
  // Bottom alignment: the 20 pt cell in a 50 pt row moves down 30.
  const TableCellLayout& aligned = l.rows[1].cells[1];
  ASSERT_TRUE(aligned.alignment);
  EXPECT_NEAR(aligned.alignment->offset, 30, 0.01);
  EXPECT_EQ(aligned.alignment->valign, 2);
  EXPECT_FALSE(l.rows[0].cells[1].alignment);

  // One row of the table, the merge from above still painting through it.
  const TableLayout one = b.lay(t, 400, RowSelection{RowSelection::Kind::one_row, 0, 2, 0});
  ASSERT_EQ(one.rows.size(), 1u);
  ASSERT_EQ(one.rows[0].backgrounds.size(), 1u);
  const doc::Rgb red{255, 0, 0};
  EXPECT_EQ(one.rows[0].backgrounds[0].get<item::Rect>()->fill, 0xFF0000u);
  (void)red;
  // The first rows only: a merge going on past them leaves the heights alone.
  const TableLayout first = b.lay(t, 400, RowSelection{RowSelection::Kind::first_rows, 2, 0, 0});
  ASSERT_EQ(first.rows.size(), 2u);
  EXPECT_NEAR(first.rows[1].height, 50, 0.01);
}

TEST(LayoutTableStyle, RegionsGiveFillsBordersAndMargins) {
  // A style: first-row fill, banded rows of size 2 with two fills, a first-row bottom rule,
  // all-round table borders and cell margins 1 and 3.
  doc::TableStyleParts parts;
  const doc::Border single{doc::BorderStyle::single, 1, std::nullopt, 0};
  parts.borders = doc::Borders{};
  parts.borders->top = parts.borders->bottom = parts.borders->left = parts.borders->right = single;
  parts.cellMargins = std::array<float, 4>{1, 3, 1, 3};
  parts.bandSize = 2;
  doc::TableRegion header, band1, band2;
  header.fill = doc::Rgb{1, 1, 1};
  header.borders = doc::Borders{};
  header.borders->bottom = doc::Border{doc::BorderStyle::single, 2, std::nullopt, 0};
  band1.fill = doc::Rgb{2, 2, 2};
  band2.fill = doc::Rgb{3, 3, 3};
  band2.vAlign = doc::CellVAlign::bottom;
  parts.set_region(doc::TableRegionKind::firstRow, header);
  parts.set_region(doc::TableRegionKind::band1Horz, band1);
  parts.set_region(doc::TableRegionKind::band2Horz, band2);
  doc::Style style;
  style.id = "Grid";
  style.kind = doc::StyleKind::table;
  style.table = parts;

  doc::Table t = plain_table(6, 2);
  t.props.cellMargins.reset();
  t.props.style = "Grid";
  t.props.fixed = true;
  t.props.borders = doc::Borders{};
  t.props.borders->left = doc::Border{doc::BorderStyle::dotted, 3, std::nullopt, 0};  // the table's edge wins
  t.rows[5].cells[1].props.shading = doc::Rgb{9, 9, 9};                              // the cell's own wins
  doc::Document d = doc_with_table(t);
  doc::StyleSheet sheet = *d.styles;
  sheet.styles.push_back(style);
  d.styles = loom::Arc<doc::StyleSheet>::make(std::move(sheet));
  TableBench b(std::move(d));
  const TableLayout l = b.lay(t, 400);
  ASSERT_EQ(l.rows.size(), 6u);
  auto fills = [&](std::size_t r) {
    std::vector<uint32_t> out;
    for (const PageItem& it : l.rows[r].items)
      if (const auto* f = it.get<item::Rect>()) out.push_back(f->fill);
    return out;
  };
  EXPECT_EQ(fills(0), (std::vector<uint32_t>{0x010101, 0x010101}));
  EXPECT_EQ(fills(1), (std::vector<uint32_t>{0x020202, 0x020202}));
  EXPECT_EQ(fills(2), (std::vector<uint32_t>{0x020202, 0x020202}));
  EXPECT_EQ(fills(3), (std::vector<uint32_t>{0x030303, 0x030303}));
  EXPECT_EQ(fills(5), (std::vector<uint32_t>{0x020202, 0x090909}));
  // Margins 1 above and below; the header's 2 pt bottom rule and the style's 1 pt top rule take
  // space: row 0 is 1 + 1 + 20 + 1, row 1 starts below the 2 pt rule.
  EXPECT_NEAR(l.rows[0].height, 23, 0.01);
  EXPECT_NEAR(l.rows[0].border_below, 2, 0.01);
  EXPECT_NEAR(l.rows[1].height, 2 + 1 + 20 + 1, 0.01);
  // The first cell's left edge is the table's own dotted border, the last cell's the style's.
  bool dotted = false, style_right = false;
  for (const PageItem& it : l.rows[1].items)
    if (const auto* line = it.get<item::Line>(); line && line->x1 == line->x2) {
      dotted |= line->x1 == 0 && line->width == 3;
      style_right |= line->x1 == 200 && line->width == 1;
    }
  EXPECT_TRUE(dotted);
  EXPECT_TRUE(style_right);
  // Cell content starts at the style's left margin.
  for (const PageItem& it : l.rows[1].items)
    if (const auto* p = it.get<item::Paragraph>()) {
      EXPECT_NEAR(p->x, 3, 0.01);
      break;
    }
}

TEST(LayoutTableQueries, CellBordersAndMarginsOutsideAPass) {
  doc::TableStyleParts parts;
  parts.cellMargins = std::array<float, 4>{1, 3, 1, 3};
  parts.borders = doc::Borders{};
  parts.borders->top = doc::Border{doc::BorderStyle::single, 1, std::nullopt, 0};
  doc::TableRegion header;
  header.borders = doc::Borders{};
  header.borders->bottom = doc::Border{doc::BorderStyle::double_, 2, std::nullopt, 0};
  parts.set_region(doc::TableRegionKind::firstRow, header);
  doc::Style style;
  style.id = "Plain";
  style.kind = doc::StyleKind::table;
  style.table = parts;
  doc::Table t = plain_table(2, 2);
  t.props.cellMargins.reset();
  t.props.style = "Plain";
  t.rows[0].cells[1].props.partialMargins = std::array<std::optional<float>, 4>{std::nullopt, 2.f, std::nullopt, std::nullopt};
  doc::Document d = doc_with_table(t);
  doc::StyleSheet sheet = *d.styles;
  sheet.styles.push_back(style);
  d.styles = loom::Arc<doc::StyleSheet>::make(std::move(sheet));

  EXPECT_EQ(layout_cell_margins_at(d, t, 0, 0), (std::array<float, 4>{1, 3, 1, 3}));
  EXPECT_EQ(layout_cell_margins_at(d, t, 0, 1), (std::array<float, 4>{1, 2, 1, 3}));
  EXPECT_EQ(layout_cell_margins_at(d, t, 0, 9), (std::array<float, 4>{1, 3, 1, 3})) << "past the row: the table's";
  const TableBorderContext c = layout_table_border_context(d, t);
  const auto b = layout_cell_borders_at(c, 0, 1);
  ASSERT_TRUE(b[0] && b[2]);
  EXPECT_EQ(b[0]->width, 1) << "the style's top edge";
  EXPECT_EQ(b[2]->style, doc::BorderStyle::double_) << "the header region's bottom";
  EXPECT_FALSE(layout_cell_borders_at(c, 1, 0)[2]);
  EXPECT_FALSE(layout_cell_borders_at(c, 0, 5)[0]) << "a cell past the row has no borders";

  doc::Table missing = t;
  missing.props.style = "Nowhere";
  EXPECT_EQ(layout_cell_margins_at(d, missing, 0, 0), (std::array<float, 4>{0, 5.4f, 0, 5.4f}));
  EXPECT_FALSE(layout_cell_borders_at(layout_table_border_context(d, missing), 0, 0)[0]);
}

TEST(LayoutTableRows, NotFittingCellsAreFlagged) {
  doc::Table t = plain_table(1, 2, 6);
  t.props.fixed = true;
  t.props.cellMargins = std::array<float, 4>{0, 2, 0, 2};
  t.grid = {6, 100};
  t.rows[0].cells[1].blocks = {doc::share(lines_para(2))};
  t.rows[0].props.height = 20;
  t.rows[0].props.heightRule = doc::HeightRule::exact;
  TableBench b(doc_with_table(t));
  const auto reg = regions(b.lay(t, 400).rows.at(0));
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_TRUE(reg[0].overflow) << "content width 2 is below 4";
  EXPECT_TRUE(reg[1].overflow) << "40 pt of content in an exact 20 pt row";
}

TEST(LayoutTableSplit, CutsLinesFillsAndRules) {
  doc::Table t = plain_table(1, 2);
  t.props.fixed = true;
  doc::Borders all;
  const doc::Border single{doc::BorderStyle::single, 0.5f, std::nullopt, 0};
  all.top = all.bottom = all.left = all.right = all.inside_v = single;
  t.props.borders = all;
  t.rows[0].cells[0].blocks = {doc::share(lines_para(10))};
  t.rows[0].cells[1].blocks = {doc::share(lines_para(3))};
  t.rows[0].cells[0].props.shading = doc::Rgb{0, 0, 255};
  TableBench b(doc_with_table(t));
  const TableRowLayout row = b.lay(t, 400).rows.at(0);
  const float h = row.height;  // 0.5 + 200 + 0.5
  EXPECT_NEAR(h, 201, 0.01);
  for (float y : {0.f, h, h + 10}) EXPECT_FALSE(layout_table_row_split(row, y, false)) << y;
  EXPECT_FALSE(layout_table_row_split(row, 10, false)) << "a cut through every cell's first line";

  const auto cut = layout_table_row_split(row, 100, true);
  ASSERT_TRUE(cut);
  const auto& [head, tail] = *cut;
  EXPECT_FLOAT_EQ(head.height, 100);
  uint64_t head_lines = 0, tail_lines = 0;
  for (const PageItem& it : head.items)
    if (const auto* p = it.get<item::Paragraph>()) head_lines += p->end_line - p->first_line;
  for (const PageItem& it : tail.items)
    if (const auto* p = it.get<item::Paragraph>()) {
      tail_lines += p->end_line - p->first_line;
      EXPECT_NEAR(p->y, 0.5f, 0.01) << "the tail's content starts below its top rule";
    }
  EXPECT_EQ(head_lines, 4u + 3u);
  EXPECT_EQ(tail_lines, 6u);
  EXPECT_NEAR(tail.height, 121, 0.01);
  // The fill is cut: a head part down to the cut, a tail part of the tail's full height.
  std::vector<float> fills;
  for (const auto* piece : {&head, &tail})
    for (const PageItem& it : piece->items)
      if (const auto* r = it.get<item::Rect>()) fills.push_back(r->h);
  EXPECT_EQ(fills, (std::vector<float>{100, tail.height}));
  // Top rules are drawn in both pieces, bottom rules at each piece's bottom.
  int head_top = 0, tail_top = 0, tail_bottom = 0;
  for (const PageItem& it : head.items)
    if (const auto* l = it.get<item::Line>(); l && l->y1 == l->y2 && l->y1 == 0) ++head_top;
  for (const PageItem& it : tail.items)
    if (const auto* l = it.get<item::Line>(); l && l->y1 == l->y2) (l->y1 == 0 ? tail_top : tail_bottom) += 1;
  EXPECT_EQ(head_top, 2);
  EXPECT_EQ(tail_top, 2);
  EXPECT_EQ(tail_bottom, 2);

  // Widow and orphan control inside a cell: a last line never goes alone to the tail, a first
  // line never stays alone in the head.
  struct Cut {
    float at;
    bool widow_control;
    uint64_t head_lines;  // of the five-line paragraph
  } cuts[] = {{85, true, 3}, {85, false, 4}, {30, true, 0}, {30, false, 1}, {65, true, 3}};
  for (const Cut& c : cuts) {
    doc::Table w = plain_table(1, 2);
    w.props.fixed = true;
    doc::Paragraph five = lines_para(5);
    five.props.widowControl = c.widow_control;
    w.rows[0].cells[0].blocks = {doc::share(five)};
    TableBench wb(doc_with_table(w));
    const auto split = layout_table_row_split(wb.lay(w, 400).rows.at(0), c.at, false);
    ASSERT_TRUE(split) << c.at;
    uint64_t lines = 0;
    for (const PageItem& it : split->first.items)
      if (const auto* p = it.get<item::Paragraph>(); p && p->path.back() == 0 && p->path[2] == 0) lines += p->end_line - p->first_line;
    EXPECT_EQ(lines, c.head_lines) << c.at << (c.widow_control ? " with control" : "");
  }

  // Strict: a cell whose only paragraph would be cut through while keeping nothing refuses.
  doc::Table u = plain_table(1, 2);
  u.props.fixed = true;
  u.rows[0].cells[0].blocks = {doc::share(lines_para(4))};
  u.rows[0].cells[1].blocks = {doc::share(lines_para(1, 50))};
  TableBench ub(doc_with_table(u));
  const TableRowLayout urow = ub.lay(u, 400).rows.at(0);
  EXPECT_FALSE(layout_table_row_split(urow, 45, true));
  const auto loose = layout_table_row_split(urow, 45, false);
  ASSERT_TRUE(loose);
  EXPECT_GE(loose->second.height, 50) << "the tall line moves whole to the tail";
  // The tail is never lower than 4.
  const auto low = layout_table_row_split(urow, 79.5f, false);
  if (low) {
    EXPECT_GE(low->second.height, 4.f);
  }
}

}  // namespace
}  // namespace penloom::layout
