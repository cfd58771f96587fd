// Table style parts: the chain overlay, the region view and storing through it.

#include <gtest/gtest.h>

#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

Border line(float w) { return Border{BorderStyle::single, w, std::nullopt, 0}; }

TEST(DocTableStyleParts, Overlay) {
  TableStyleParts target;
  target.headerBorders = Borders{};
  target.headerBorders->top = line(1);
  target.headerBorders->bottom = line(1);
  target.fill = Rgb{1, 2, 3};
  TableStyleParts patch;
  patch.headerBorders = Borders{};
  patch.headerBorders->bottom = line(2);
  patch.headerChr.bold = true;
  patch.regions[TableRegionKind::nwCell].fill = Rgb{9, 9, 9};
  target.apply(patch);
  EXPECT_EQ(target.headerBorders->top, line(1));
  EXPECT_EQ(target.headerBorders->bottom, line(2));
  EXPECT_EQ(target.fill, (Rgb{1, 2, 3}));
  EXPECT_EQ(target.headerChr.bold, true);
  EXPECT_EQ(target.regions.at(TableRegionKind::nwCell).fill, (Rgb{9, 9, 9}));
}

TEST(DocTableStyleParts, RegionView) {
  TableStyleParts p;
  p.totalBorderTop = line(3);
  TableRegion last = p.region(TableRegionKind::lastRow);
  ASSERT_TRUE(last.borders);
  EXPECT_EQ(last.borders->top, line(3));
  EXPECT_FALSE(last.borders->bottom);
  p.set_region(TableRegionKind::lastRow, last);
  EXPECT_FALSE(p.totalBorders);
  EXPECT_EQ(p.totalBorderTop, line(3));

  TableRegion whole;
  whole.align = Align::center;
  whole.fill = Rgb{4, 5, 6};
  p.set_region(TableRegionKind::wholeTable, whole);
  EXPECT_FALSE(p.region(TableRegionKind::wholeTable).align);
  EXPECT_EQ(p.fill, (Rgb{4, 5, 6}));

  TableRegion header;
  header.fill = Rgb{7, 7, 7};
  p.set_region(TableRegionKind::firstRow, header);
  EXPECT_FALSE(p.regions.contains(TableRegionKind::firstRow));
  EXPECT_EQ(p.region(TableRegionKind::firstRow), header);
  TableRegion band;
  band.vAlign = CellVAlign::bottom;
  p.set_region(TableRegionKind::band2Vert, band);
  EXPECT_EQ(p.region(TableRegionKind::band2Vert), band);
  p.set_region(TableRegionKind::band2Vert, TableRegion{});
  EXPECT_FALSE(p.regions.contains(TableRegionKind::band2Vert));

  Style s;
  s.kind = StyleKind::table;
  s.set_table_region(TableRegionKind::wholeTable, whole);
  EXPECT_EQ(s.para.align, Align::center);
  EXPECT_EQ(s.table_region(TableRegionKind::wholeTable).align, Align::center);
  Style bare;
  bare.set_table_region(TableRegionKind::band2Horz, TableRegion{});
  EXPECT_FALSE(bare.table);
}

TEST(DocTableStyleParts, ResolvedStyleAndCellParagraphs) {
  Document d;
  Style base;
  base.id = "Base";
  base.kind = StyleKind::table;
  base.para.spaceAfter = 0;
  base.table = TableStyleParts{};
  base.table->bandSize = 2;
  Style grid = base;
  grid.id = "MyGrid";
  grid.basedOn = "Base";
  grid.para = ParaProps{};
  grid.para.align = Align::center;
  grid.table->bandSize.reset();
  grid.table->fill = Rgb{1, 1, 1};
  Style para_style;
  para_style.id = "P";
  para_style.basedOn = "MyGrid";
  d.styles_mut().set_style(base);
  d.styles_mut().set_style(grid);
  d.styles_mut().set_style(para_style);
  auto r = d.styles->resolved_style("MyGrid");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->para.spaceAfter, 0);
  EXPECT_EQ(r->para.align, Align::center);
  EXPECT_EQ(r->parts.bandSize, 2u);
  EXPECT_EQ(r->parts.fill, (Rgb{1, 1, 1}));
  EXPECT_FALSE(d.styles->resolved_style("P"));

  d.body.clear();
  Table t = test::grid(1, 1);
  t.props.style = "MyGrid";
  d.body.push_back(share(std::move(t)));
  d.body.push_back(share(test::para("after")));
  EXPECT_EQ(d.table_style_para_props(StoryRef::body(), {1}), std::nullopt);
  auto cell = d.table_style_para_props(StoryRef::body(), {0, 0, 0, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->align, Align::center);
  d.body[0].make_mut().table()->props.style = "Missing";
  EXPECT_EQ(d.table_style_para_props(StoryRef::body(), {0, 0, 0, 0}), std::nullopt);
}

}  // namespace
}  // namespace penloom::doc
