#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "loom/wordmodel/resolve.hpp"
#include "loom/wordmodel/style.hpp"
#include "loom/wordmodel/table.hpp"

namespace wm = loom::wordmodel;
using wm::Style;
using wm::StyleKind;

namespace {

Style style(std::string id, std::optional<std::string> based = std::nullopt, StyleKind kind = StyleKind::Paragraph) {
  Style s;
  s.id = std::move(id);
  s.basedOn = std::move(based);
  s.kind = kind;
  return s;
}

std::vector<std::string> ids(const std::vector<const Style*>& chain) {
  std::vector<std::string> out;
  for (auto* s : chain) out.push_back(s->id);
  return out;
}

wm::Rgb rgb(uint32_t v) { return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

TEST(WordmodelDefaultStyleSheet, Contents) {
  auto sheet = wm::default_style_sheet();
  ASSERT_EQ(sheet.styles.size(), 54u);
  std::set<std::string> unique;
  for (auto& s : sheet.styles) {
    unique.insert(s.id);
    EXPECT_TRUE(s.builtin) << s.id;
    EXPECT_FALSE(s.default_) << s.id;
  }
  EXPECT_EQ(unique.size(), 54u);
  EXPECT_EQ(sheet.styles[0].id, "Normal");
  EXPECT_EQ(sheet.styles[0].priority, 0u);
  EXPECT_EQ(sheet.styles[43].id, "TableNormal");
  EXPECT_FALSE(sheet.styles[43].priority.has_value());
  EXPECT_EQ(sheet.styles[53].id, "ListTable3AccentPurple");
  EXPECT_EQ(sheet.styles[53].name, "List Table 3 \u2013 Purple");
  EXPECT_EQ(sheet.defaultPara.spaceBefore, 0.0f);
  EXPECT_EQ(sheet.defaultChr.font, "Aptos");
  EXPECT_EQ(wm::default_style_sheet(), sheet);
  EXPECT_EQ(wm::wordmodel_find_style(sheet.styles, "Heading1Char"), nullptr);
  const Style* h3 = wm::wordmodel_find_style(sheet.styles, "Heading3");
  ASSERT_NE(h3, nullptr);
  EXPECT_TRUE(h3->quick);
  EXPECT_FALSE(wm::wordmodel_find_style(sheet.styles, "Heading4")->quick);
  const Style* grid4 = wm::wordmodel_find_style(sheet.styles, "GridTable4AccentOrange");
  ASSERT_TRUE(grid4 && grid4->table);
  EXPECT_EQ(grid4->table->headerFill, rgb(0xE97132));
  EXPECT_EQ(grid4->table->bandSize, 1u);
}

TEST(WordmodelStyleChain, Cases) {
  std::vector<Style> long_chain;
  for (int i = 0; i < 40; ++i)
    long_chain.push_back(style("S" + std::to_string(i), i < 39 ? std::optional("S" + std::to_string(i + 1)) : std::nullopt));
  auto chain = wm::wordmodel_style_chain(long_chain, "S0");
  ASSERT_EQ(chain.size(), 32u);
  EXPECT_EQ(chain.front()->id, "S31");
  EXPECT_EQ(chain.back()->id, "S0");

  struct Case {
    std::vector<Style> styles;
    std::string id;
    std::vector<std::string> want;
  };
  std::vector<Case> cases = {
      {{style("A", "B"), style("B", "A")}, "A", {"B", "A"}},
      {{style("A", "B"), style("B", "A")}, "B", {"A", "B"}},
      {{style("A", "A")}, "A", {"A"}},
      {{style("A", "Missing")}, "A", {"A"}},
      {{style("A")}, "Nope", {}},
      {{style("a"), style("A")}, "A", {"A"}},  // ids are case-sensitive
  };
  for (auto& c : cases) EXPECT_EQ(ids(wm::wordmodel_style_chain(c.styles, c.id)), c.want) << c.id;
}

TEST(WordmodelStyleResolution, TabStopMerge) {
  using TS = wm::TabStop;
  std::vector<TS> inherited{{72, wm::TabAlign::Left, wm::TabLeader::None}};
  auto merged = wm::wordmodel_merge_tab_stops(inherited, std::vector<TS>{{72.3f, wm::TabAlign::Clear, {}}});
  ASSERT_EQ(merged->size(), 1u);
  EXPECT_EQ((*merged)[0].align, wm::TabAlign::Clear);
  merged = wm::wordmodel_merge_tab_stops(inherited, std::vector<TS>{{72.5f, wm::TabAlign::Clear, {}}});
  EXPECT_EQ(merged->size(), 2u);
  EXPECT_EQ(wm::wordmodel_merge_tab_stops(inherited, std::nullopt), inherited);
  EXPECT_EQ(wm::wordmodel_merge_tab_stops(std::nullopt, inherited), inherited);
}

TEST(WordmodelStyleResolution, EffectiveParagraphProperties) {
  auto sheet = wm::default_style_sheet();
  struct Case {
    const char* name;
    wm::ParaProps direct;
    float spaceBefore, spaceAfter;
    float line;
    std::optional<uint8_t> outline;
    bool keepNext;
  };
  wm::ParaProps heading1, toc, unknown, direct_after;
  heading1.style = "Heading1";
  toc.style = "TOCHeading";
  unknown.style = "NoSuchStyle";
  direct_after.style = "Heading2";
  direct_after.spaceAfter = 30;
  std::vector<Case> cases = {
      {"no style is Normal", {}, 0, 8, 1.15f, std::nullopt, false},
      {"Heading1 over defaults", heading1, 18, 4, 1.15f, 0, true},
      {"TOCHeading over Heading1 (level 9 resolves to none)", toc, 12, 4, 1.15f, std::nullopt, true},
      {"unknown id falls back to Normal", unknown, 0, 8, 1.15f, std::nullopt, false},
      {"direct wins", direct_after, 8, 30, 1.15f, 1, true},
  };
  for (auto& c : cases) {
    auto r = wm::wordmodel_effective_para_props(sheet, c.direct);
    EXPECT_EQ(r.spaceBefore, c.spaceBefore) << c.name;
    EXPECT_EQ(r.spaceAfter, c.spaceAfter) << c.name;
    EXPECT_FLOAT_EQ(r.lineSpacing.value, c.line) << c.name;
    EXPECT_EQ(r.outlineLevel, c.outline) << c.name;
    EXPECT_EQ(r.keepNext, c.keepNext) << c.name;
    EXPECT_TRUE(r.widowControl) << c.name;
    EXPECT_EQ(r.style, c.direct.style.value_or("Normal")) << c.name;
  }
  auto folded = wm::wordmodel_resolve_paragraph_style(sheet.styles, "TOCHeading", {}, {});
  EXPECT_EQ(folded.para.outlineLevel, 9);
  EXPECT_EQ(folded.chr.size, 20);
  EXPECT_FALSE(folded.para.style);
}

TEST(WordmodelStyleResolution, CharacterUnitIndents) {
  auto sheet = wm::wordmodel_style_sheet_empty();
  Style normal = style("Normal");
  normal.chr.size = 10.5f;
  sheet.styles.push_back(normal);
  wm::ParaProps p;
  p.indentLeftChars = 2;
  EXPECT_FLOAT_EQ(wm::wordmodel_effective_para_props(sheet, p).indentLeft, 21);
  sheet.styles[0].chr.size.reset();  // 11 pt from the resolved run format
  EXPECT_FLOAT_EQ(wm::wordmodel_effective_para_props(sheet, p).indentLeft, 22);
  sheet.styles[0].chr.size = std::nanf("");
  EXPECT_FLOAT_EQ(wm::wordmodel_effective_para_props(sheet, p).indentLeft, 24);
  sheet.styles[0].chr.size = 12;
  p.indentLeftChars = 200;
  EXPECT_FLOAT_EQ(wm::wordmodel_effective_para_props(sheet, p).indentLeft, 1584);
}

TEST(WordmodelStyleResolution, EffectiveRunProperties) {
  auto sheet = wm::default_style_sheet();
  sheet.defaultChr.symFont = "Symbol";
  struct Case {
    const char* name;
    std::optional<std::string> para_style;
    wm::CharProps direct;
    std::string font;
    float size;
    bool bold, italic;
  };
  wm::CharProps strong, direct_sym, emphasis_over_heading;
  strong.style = "Strong";
  direct_sym.symFont = "Wingdings";
  emphasis_over_heading.style = "Emphasis";
  emphasis_over_heading.size = 30;
  std::vector<Case> cases = {
      {"defaults", std::nullopt, {}, "Aptos", 12, false, false},
      {"heading", "Heading1", {}, "Aptos Display", 20, false, false},
      {"character style", std::nullopt, strong, "Aptos", 12, true, false},
      {"style symbol font ignored, direct one used", std::nullopt, direct_sym, "Wingdings", 12, false, false},
      {"char style over paragraph style, direct over both", "Heading4", emphasis_over_heading, "Aptos", 30, false,
       true},
  };
  for (auto& c : cases) {
    auto r = wm::wordmodel_effective_run_props(sheet, c.para_style, nullptr, c.direct);
    EXPECT_EQ(r.font, c.font) << c.name;
    EXPECT_EQ(r.size, c.size) << c.name;
    EXPECT_EQ(r.bold, c.bold) << c.name;
    EXPECT_EQ(r.italic, c.italic) << c.name;
  }
  auto h1 = wm::wordmodel_effective_run_props(sheet, "Heading1", nullptr, {});
  EXPECT_EQ(h1.color, wm::Color::of(rgb(0x0F4761)));
  EXPECT_EQ(h1.kern, 1);
  EXPECT_EQ(h1.lang, "en-US");
  // A layer (a table style's cell formatting) sits between defaults and the style chain.
  wm::CharProps layer;
  layer.bold = true;
  layer.size = 99;
  auto withLayer = wm::wordmodel_effective_run_props(sheet, "Heading1", &layer, {});
  EXPECT_TRUE(withLayer.bold);
  EXPECT_EQ(withLayer.size, 20);
}

TEST(WordmodelResolvedRun, DefaultsAndClamps) {
  auto r = wm::resolve_run_props({});
  EXPECT_EQ(r.font, "Aptos");
  EXPECT_EQ(r.size, 11);
  EXPECT_EQ(r.scale, 100);
  EXPECT_TRUE(r.color.is_auto());
  wm::CharProps p;
  p.size = 5000;
  p.scale = 0;
  p.kern = -3;
  p.cs = false;
  p.highlight = wm::Highlight::Gray25;
  p.symFont = "   ";
  p.font = "X";
  r = wm::resolve_run_props(p);
  EXPECT_EQ(r.size, 1638);
  EXPECT_EQ(r.sizeCs, 1638);
  EXPECT_EQ(r.scale, 1);
  EXPECT_EQ(r.kern, 0);
  EXPECT_TRUE(r.csOff);
  EXPECT_EQ(r.highlight, rgb(0xC0C0C0));
  EXPECT_EQ(r.font, "X");
  p.size = std::nanf("");
  EXPECT_TRUE(std::isnan(wm::resolve_run_props(p).size));
}

TEST(WordmodelResolvedPara, TabsAndFrames) {
  wm::ParaProps p;
  p.tabs = std::vector<wm::TabStop>{{72, wm::TabAlign::Left, {}},
                                    {36, wm::TabAlign::Clear, {}},
                                    {144, wm::TabAlign::Right, {}},
                                    {36, wm::TabAlign::Left, {}}};
  auto r = wm::resolve_para_props(p, "Normal");
  ASSERT_EQ(r.tabs.size(), 3u);
  EXPECT_EQ(r.tabs[0].pos, 36);
  EXPECT_EQ(r.tabs[2].pos, 144);
  wm::TextFrame f;
  f.w = 0;
  f.h = 100;
  p.frame = f;
  r = wm::resolve_para_props(p, "Normal");
  ASSERT_TRUE(r.frame);
  EXPECT_FALSE(r.frame->w);
  p.dropCap = 3;
  EXPECT_FALSE(wm::resolve_para_props(p, "Normal").frame);
  p.dropCap = 12;
  p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Exactly, 0.5f};
  r = wm::resolve_para_props(p, "Normal");
  EXPECT_EQ(r.dropCapLines, 10);
  EXPECT_FLOAT_EQ(r.lineSpacing.value, 0.7f);
}

// ---- table styles ----

wm::StyleSheet table_sheet() {
  auto sheet = wm::wordmodel_style_sheet_empty();
  Style base = style("Base", std::nullopt, StyleKind::Table);
  wm::TableStyleParts parts;
  parts.bandSize = 2;
  parts.headerChr.bold = true;
  parts.bandChr.italic = true;
  parts.totalChr.caps = true;
  parts.firstColChr.smallCaps = true;
  parts.lastColChr.strike = true;
  wm::PartFormat corner;
  corner.chr.size = 30;
  parts.regions[wm::TableRegion::NwCell] = corner;
  base.table = parts;
  base.chr.font = "Whole";
  sheet.styles.push_back(base);
  sheet.styles.push_back(style("Para", std::nullopt, StyleKind::Paragraph));
  sheet.styles.push_back(style("Derived", "Para", StyleKind::Table));
  sheet.styles.back().basedOn = "Base";
  return sheet;
}

TEST(WordmodelTableStyles, ResolutionAlongChain) {
  auto sheet = table_sheet();
  EXPECT_TRUE(wm::wordmodel_resolved_table_style(sheet.styles, "Base"));
  EXPECT_FALSE(wm::wordmodel_resolved_table_style(sheet.styles, "Para"));
  EXPECT_FALSE(wm::wordmodel_resolved_table_style(sheet.styles, "Nope"));
  auto d = wm::wordmodel_resolved_table_style(sheet.styles, "Derived");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->parts.bandSize, 2u);
}

TEST(WordmodelTableStyles, CellRegions) {
  auto sheet = table_sheet();
  wm::Table t = wm::Table::create(5, 3, 300);
  t.props.style = "Base";
  t.props.look = {};
  t.props.look.headerRow = true;
  t.props.look.totalRow = true;
  t.props.look.bandedRows = true;
  t.props.look.firstColumn = true;
  t.props.look.lastColumn = true;
  auto cells = wm::wordmodel_table_cell_run_props(sheet.styles, t);
  ASSERT_TRUE(cells);
  ASSERT_EQ(cells->size(), 5u);
  struct Case {
    int row, col;
    bool bold, italic, caps, smallCaps, strike;
    std::optional<float> size;
  };
  std::vector<Case> cases = {
      {0, 0, true, false, false, true, false, 30.0f},  // header, first col, nw corner
      {0, 1, true, false, false, false, false, {}},
      {0, 2, true, false, false, false, true, {}},
      {1, 1, false, true, false, false, false, {}},   // rows 1-2: band1
      {2, 1, false, true, false, false, false, {}},
      {3, 1, false, false, false, false, false, {}},  // rows 3-4: band2 (no run props)
      {4, 1, false, false, true, false, false, {}},   // total row
  };
  for (auto& c : cases) {
    const wm::CharProps& p = (*cells)[c.row][c.col];
    std::string where = std::to_string(c.row) + "," + std::to_string(c.col);
    EXPECT_EQ(p.bold.value_or(false), c.bold) << where;
    EXPECT_EQ(p.italic.value_or(false), c.italic) << where;
    EXPECT_EQ(p.caps.value_or(false), c.caps) << where;
    EXPECT_EQ(p.smallCaps.value_or(false), c.smallCaps) << where;
    EXPECT_EQ(p.strike.value_or(false), c.strike) << where;
    EXPECT_EQ(p.size, c.size) << where;
    EXPECT_EQ(p.font, "Whole") << where;
  }
  // One row: the total row region needs two rows.
  wm::Table one = wm::Table::create(1, 1, 100);
  one.props.style = "Base";
  one.props.look.totalRow = true;
  auto single = wm::wordmodel_table_cell_run_props(sheet.styles, one);
  EXPECT_FALSE((*single)[0][0].caps.has_value());
  // Without a style: none.
  one.props.style.reset();
  EXPECT_FALSE(wm::wordmodel_table_cell_run_props(sheet.styles, one));
}

TEST(WordmodelTableStyles, RegionGetSet) {
  wm::TableStyleParts parts;
  wm::PartFormat last;
  last.borders = wm::Borders{};
  last.borders->top = wm::Border{wm::BorderStyle::Single, 1, std::nullopt, 0};
  wm::wordmodel_set_table_region_format(parts, wm::TableRegion::LastRow, last);
  EXPECT_TRUE(parts.totalBorderTop);
  EXPECT_FALSE(parts.totalBorders);
  EXPECT_EQ(wm::wordmodel_table_region_format(parts, wm::TableRegion::LastRow).borders, last.borders);

  wm::PartFormat only_align;
  only_align.align = wm::Align::Center;
  wm::wordmodel_set_table_region_format(parts, wm::TableRegion::FirstRow, only_align);
  EXPECT_TRUE(parts.headerChr.is_empty());
  ASSERT_EQ(parts.regions.count(wm::TableRegion::FirstRow), 1u);
  wm::wordmodel_set_table_region_format(parts, wm::TableRegion::FirstRow, {});
  EXPECT_EQ(parts.regions.count(wm::TableRegion::FirstRow), 0u);

  wm::PartFormat whole;
  whole.chr.bold = true;
  wm::wordmodel_set_table_region_format(parts, wm::TableRegion::WholeTable, whole);
  EXPECT_TRUE(wm::wordmodel_table_region_format(parts, wm::TableRegion::WholeTable).chr.is_empty());
  EXPECT_EQ(wm::wordmodel_table_region_from_name("band1Horz"), wm::TableRegion::Band1Horz);
  EXPECT_FALSE(wm::wordmodel_table_region_from_name("Band1Horz"));
}

TEST(WordmodelTableStyles, CellBorders) {
  wm::Border single{wm::BorderStyle::Single, 1, std::nullopt, 0};
  wm::Border dbl{wm::BorderStyle::Double, 1, std::nullopt, 0};
  wm::Borders first_row;
  first_row.inside_v = single;
  first_row.left = dbl;
  std::vector<wm::RegionBorders> e = {{wm::TableRegion::FirstRow, first_row}};
  EXPECT_EQ(wm::wordmodel_table_cell_borders(e, 0, 3, true, false).left, dbl);
  EXPECT_EQ(wm::wordmodel_table_cell_borders(e, 0, 3, false, false).left, single);
  wm::Borders band;
  band.between = dbl;
  band.top = single;
  std::vector<wm::RegionBorders> v = {{wm::TableRegion::Band1Vert, band}};
  EXPECT_EQ(wm::wordmodel_table_cell_borders(v, 0, 3, false, false).top, single);
  EXPECT_EQ(wm::wordmodel_table_cell_borders(v, 1, 3, false, false).top, dbl);
  EXPECT_FALSE(wm::wordmodel_table_cell_borders({}, 0, 1, true, true).top);
}

TEST(WordmodelStyleSheet, Upsert) {
  auto sheet = wm::wordmodel_style_sheet_empty();
  sheet.styles = {style("A"), style("B"), style("A")};
  Style a = style("A");
  a.name = "new";
  wm::wordmodel_style_sheet_upsert(sheet, a);
  EXPECT_EQ(sheet.styles[0].name, "new");
  EXPECT_EQ(sheet.styles[2].name, "");
  wm::wordmodel_style_sheet_upsert(sheet, style("C"));
  EXPECT_EQ(sheet.styles.back().id, "C");
}

TEST(WordmodelCharPropsOverlay, FontGroupsAndLinks) {
  wm::CharProps lower;
  lower.font = "A";
  lower.fontAsciiTheme = wm::ThemeFont::MinorAscii;
  lower.link = "http://a";
  lower.linkTooltip = loom::Shared<std::string>("tip");
  wm::CharProps upper;
  upper.font = "B";
  upper.linkTooltip = loom::Shared<std::string>("ignored without a link");
  lower.apply(upper);
  EXPECT_EQ(lower.font, "B");
  EXPECT_FALSE(lower.fontAsciiTheme);  // a font name moves with its (unset) theme slot
  EXPECT_EQ(**lower.linkTooltip, "tip");
  // Reduction: the same font and slots inherited are removed together.
  wm::CharProps base = lower;
  wm::CharProps r = lower.without_inherited(base);
  EXPECT_TRUE(r.is_empty());
}

}  // namespace

namespace {

TEST(WordmodelParaProps, OverlayEqualityAndCopyWithoutChanges) {
  using wm::TabStop;
  wm::ParaProps target;
  target.tabs = std::vector<TabStop>{TabStop{10}, TabStop{20}, TabStop{30}};
  target.keepNext = true;
  target.borders = wm::Borders{};
  target.borders->top = wm::Border{wm::BorderStyle::Single, 1, std::nullopt, 0};
  target.borders->bottom = target.borders->top;
  target.listItem = 3;
  target.fmtChange = wm::PropChange<wm::ParaProps>{7, wm::ParaProps{}};
  const wm::ParaProps before = target;

  target.apply(wm::ParaProps{});
  EXPECT_EQ(target, before);

  wm::ParaProps over;
  over.tabs = std::vector<TabStop>{};
  over.keepNext = false;
  over.borders = wm::Borders{};
  over.borders->top = wm::Border{wm::BorderStyle::Double, 2, std::nullopt, 0};
  over.listItem = 1;
  over.numChange = wm::NumChange{4, "x"};
  target.apply(over);
  EXPECT_TRUE(target.tabs && target.tabs->empty());
  EXPECT_EQ(target.keepNext, false);
  EXPECT_TRUE(target.borders->top && !target.borders->bottom);
  EXPECT_EQ(target.listItem, 3);
  EXPECT_FALSE(target.numChange);
  EXPECT_EQ(target.fmtChange->rev, 7u);

  wm::ParaProps zero, unset, minus;
  zero.indentLeft = 0;
  minus.indentLeft = -0.0f;
  EXPECT_TRUE(wm::ParaProps{}.eq(wm::ParaProps{}));
  EXPECT_FALSE(zero.eq(unset));
  EXPECT_TRUE(zero.eq(minus));
  wm::ParaProps nan;
  nan.spaceBefore = std::nanf("");
  wm::ParaProps nan_copy = nan;
  EXPECT_FALSE(nan.eq(nan_copy));
  wm::ParaProps ab, ba;
  ab.tabs = std::vector<TabStop>{TabStop{1}, TabStop{2}};
  ba.tabs = std::vector<TabStop>{TabStop{2}, TabStop{1}};
  EXPECT_FALSE(ab.eq(ba));
  wm::ParaProps deep1, deep2, inner1, inner2;
  inner1.fmtChange = wm::PropChange<wm::ParaProps>{1, wm::ParaProps{}};
  inner2.fmtChange = wm::PropChange<wm::ParaProps>{2, wm::ParaProps{}};
  deep1.fmtChange = wm::PropChange<wm::ParaProps>{5, inner1};
  deep2.fmtChange = wm::PropChange<wm::ParaProps>{5, inner2};
  EXPECT_FALSE(deep1.eq(deep2));

  // The copy shares nothing and carries no change records.
  wm::ParaProps changed = before;
  changed.numChange = wm::NumChange{9, "1."};
  changed.style = std::string("Heading1");
  wm::ParaProps clean = changed.without_changes();
  EXPECT_FALSE(clean.numChange);
  EXPECT_FALSE(clean.fmtChange);
  EXPECT_TRUE(changed.numChange && changed.fmtChange);
  changed.tabs->push_back(TabStop{99});
  *changed.style = "Other";
  EXPECT_EQ(clean.tabs->size(), 3u);
  EXPECT_EQ(*clean.style, "Heading1");
  wm::ParaProps expect = changed;
  expect.numChange.reset();
  expect.fmtChange.reset();
  expect.tabs->pop_back();
  *expect.style = "Heading1";
  EXPECT_EQ(clean, expect);
}

}  // namespace
