#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "loom/docx/props_reader.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

xml::XmlDocument parse(std::string_view element, std::string_view children) {
  const std::string text = "<" + std::string(element) +
                           " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                           "xmlns:r=\"r\" xmlns:w15=\"w15\">" +
                           std::string(children) + "</" + std::string(element) + ">";
  auto doc = xml::xml_parse_document(xml::xml_default_options(), text);
  EXPECT_TRUE(doc) << text;
  return std::move(*doc);
}

SectionAndRefs sect(std::string_view children) {
  auto doc = parse("w:sectPr", children);
  return docx_read_section_props(DocxReadContext{}, doc.root());
}

TEST(DocxReadSection, PropertyTable) {
  struct Case {
    const char* xml;
    std::function<void(wm::SectionProps&)> expect;
  };
  const Case cases[] = {
      {"", [](auto&) {}},
      {"<w:pgSz w:w=\"16838\" w:h=\"11906\"/>",
       [](auto& s) {
         s.pageW = 841.9f;
         s.pageH = 595.3f;
         s.landscape = true;
       }},
      {"<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"portrait\"/>",
       [](auto& s) {
         s.pageW = 841.9f;
         s.pageH = 595.3f;
       }},
      {"<w:pgSz w:w=\"500\"/>", [](auto&) {}},
      {"<w:pgMar w:top=\"-1440\" w:gutter=\"99999\"/>", [](auto& s) { s.gutter = 792; }},
      {"<w:cols w:num=\"0\"/>", [](auto&) {}},
      {"<w:cols w:num=\"60\" w:space=\"-5\" w:sep=\"no\"/>",
       [](auto& s) {
         s.columns.count = 45;
         s.columns.space = 0;
         s.columns.separator = true;
       }},
      {"<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"2000\" w:space=\"200\"/><w:col w:w=\"-1\"/>"
       "<w:col/></w:cols>",
       [](auto& s) {
         s.columns.count = 3;
         s.columns.widths = {{100, 10}, {0, 0}, {0, 0}};
       }},
      {"<w:docGrid w:type=\"lines\"/>", [](auto& s) { s.docGrid = wm::DocGrid{wm::DocGridType::Lines, 18, 0}; }},
      {"<w:docGrid w:linePitch=\"0\" w:charSpace=\"99999999\"/>",
       [](auto& s) { s.docGrid = wm::DocGrid{wm::DocGridType::Default, 18, 6488064}; }},
      {"<w:pgNumType w:fmt=\"lowerRoman\"/>", [](auto& s) { s.pageNumFormat = wm::NumFormat::LowerRoman; }},
      {"<w:pgNumType/>", [](auto& s) { s.pageNumSet = true; }},
      {"<w:pgNumType w:start=\"0\" w:chapStyle=\"300\" w:chapSep=\"emDash\"/>",
       [](auto& s) {
         s.pageNumStart = 0;
         s.chapterSep = wm::ChapterSep::EmDash;
       }},
      {"<w:lnNumType w:start=\"3\"/>", [](auto&) {}},
      {"<w:lnNumType w:countBy=\"5\" w:start=\"0\"/>",
       [](auto& s) { s.lineNumbers = wm::LineNumbering{5, 1, 0, wm::LineNumberRestart::Page}; }},
      {"<w:paperSrc w:first=\"70000\" w:other=\"+7\"/><w:paperSrc w:first=\"7a\" w:other=\"2\"/>",
       [](auto& s) { s.paperSrcOther = 2; }},
      {"<w:footnotePr><w:numStart w:val=\"0\"/><w:pos w:val=\"docEnd\"/><w:pos w:val=\"sectEnd\"/>"
       "<w:numFmt w:val=\"bogus\"/></w:footnotePr>",
       [](auto& s) {
         s.footnotePr.numStart = 1;
         s.footnotePr.pos = wm::NotePos::DocEnd;
         s.footnotePr.numFmt = wm::NumFormat::Decimal;
       }},
      {"<w:textDirection w:val=\"lrTb\"/><w:vAlign w:val=\"both\"/><w:titlePg/><w:bidi w:val=\"0\"/>",
       [](auto& s) {
         s.textDirectionSet = true;
         s.valign = wm::PageVAlign::Justify;
         s.titlePage = true;
       }},
      {"<w15:footnoteColumns w:val=\"46\"/><w:footnoteColumns w:val=\"2\"/>", [](auto&) {}},
      {"<w15:footnoteColumns w:val=\"2\"/><w:type w:val=\"oddPage\"/>",
       [](auto& s) {
         s.footnoteColumns = 2;
         s.start = wm::SectionStart::OddPage;
       }},
  };
  for (const auto& c : cases) {
    wm::SectionProps expected;
    c.expect(expected);
    const auto got = sect(c.xml).section;
    // Page sizes read from twips are compared to the nearest point fraction.
    wm::SectionProps rounded = got;
    rounded.pageW = std::round(got.pageW * 10) / 10;
    rounded.pageH = std::round(got.pageH * 10) / 10;
    EXPECT_EQ(rounded, expected) << c.xml;
  }
}

TEST(DocxReadSection, References) {
  const auto r = sect("<w:headerReference w:type=\"odd\" r:id=\"rId3\"/><w:footerReference r:id=\"rId4\"/>"
                      "<w:headerReference w:type=\"first\"/>")
                     .refs;
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, "odd");
  EXPECT_EQ(r[0].rel_id, "rId3");
  EXPECT_FALSE(r[0].footer);
  EXPECT_EQ(r[1].kind, "default");
  EXPECT_TRUE(r[1].footer);
}

TEST(DocxReadSection, WrittenSectionReadsBack) {
  wm::SectionProps s;
  s.start = wm::SectionStart::Continuous;
  s.pageW = 595;
  s.pageH = 842;
  s.marginLeft = 50;
  s.gutter = 10;
  s.columns.count = 2;
  s.columns.widths = {{200, 20}, {250, 0}};
  s.columns.separator = true;
  s.titlePage = true;
  s.pageNumStart = 3;
  s.pageNumFormat = wm::NumFormat::UpperRoman;
  s.lineNumbers = wm::LineNumbering{2, 5, 18, wm::LineNumberRestart::Continuous};
  s.valign = wm::PageVAlign::Bottom;
  s.docGrid = wm::DocGrid{wm::DocGridType::LinesAndChars, 15, 4096};
  s.footnotePr.pos = wm::NotePos::BeneathText;
  s.footnotePr.numRestart = wm::NoteRestart::EachPage;
  s.rtl = true;
  s.noEndnote = false;
  std::string xml;
  write_section_props(xml, s);
  EXPECT_EQ(sect(xml).section, s) << xml;
}

TEST(DocxReadTable, TablePropertyTable) {
  struct Case {
    const char* xml;
    std::function<void(wm::TableProps&)> expect;
  };
  const Case cases[] = {
      {"", [](auto&) {}},
      {"<w:tblW w:type=\"pct\" w:w=\"5000\"/>", [](auto& t) { t.widthPct = 100; }},
      {"<w:tblW w:type=\"pct\" w:w=\"50%\"/>", [](auto& t) { t.widthPct = 50; }},
      {"<w:tblW w:w=\"1440\"/><w:tblW w:type=\"auto\" w:w=\"0\"/>", [](auto& t) { t.width = 72; }},
      {"<w:tblW w:w=\"1440\"/><w:tblW w:type=\"dxa\" w:w=\"0\"/>", [](auto&) {}},
      {"<w:tblLook w:val=\"04A0\"/>", [](auto&) {}},
      {"<w:tblLook w:val=\"04A0\" w:firstRow=\"0\" w:noHBand=\"1\" w:lastRow=\"False\"/>",
       [](auto& t) {
         t.look.headerRow = false;
         t.look.bandedRows = false;
         t.look.totalRow = true;
       }},
      {"<w:tblLook w:val=\"zz\"/>", [](auto&) {}},
      {"<w:tblpPr/>",
       [](auto& t) {
         wm::TableFloat f;
         f.vRel = wm::AnchorBase::Paragraph;
         f.overlap = true;
         t.float_ = f;
       }},
      {"<w:tblOverlap w:val=\"never\"/><w:tblpPr w:tblpXSpec=\"right\" w:leftFromText=\"99999\" "
       "w:horzAnchor=\"page\"/><w:tblOverlap w:val=\"never\"/>",
       [](auto& t) {
         wm::TableFloat f;
         f.hRel = wm::AnchorBase::Page;
         f.vRel = wm::AnchorBase::Paragraph;
         f.hAlign = wm::AnchorAlign::End;
         f.dist = {1584, 0, 0, 0};
         t.float_ = f;
       }},
      {"<w:tblCellMar><w:left w:w=\"108\"/></w:tblCellMar>", [](auto& t) { t.cellMargins = wm::Sides4{0, 5.4f, 0, 0}; }},
      {"<w:tblStyle w:val=\"Grid\"/><w:jc w:val=\"center\"/><w:tblInd w:w=\"-20\" w:type=\"pct\"/>"
       "<w:tblLayout w:type=\"fixed\"/><w:bidiVisual/>",
       [](auto& t) {
         t.style = "Grid";
         t.align = wm::Align::Center;
         t.indent = -1;
         t.fixed = true;
         t.bidiVisual = true;
       }},
  };
  for (const auto& c : cases) {
    wm::TableProps expected;
    expected.look = wm::TableLook{true, false, true, true, false, false};
    c.expect(expected);
    auto doc = parse("w:tblPr", c.xml);
    EXPECT_EQ(docx_read_table_props(DocxReadContext{}, doc.root()), expected) << c.xml;
  }
  auto doc = parse("w:tblPr", "<w:tblCaption w:val=\"" + std::string(12000, 'c') + "\"/>");
  EXPECT_EQ(docx_read_table_props(DocxReadContext{}, doc.root()).caption->size(), 10000u);
}

TEST(DocxReadTable, RowsAndCells) {
  auto row = [](std::string_view xml) {
    auto doc = parse("w:trPr", xml);
    return docx_read_row_props(doc.root());
  };
  EXPECT_EQ(row("<w:trHeight w:val=\"400\"/>").height, 20.0f);
  EXPECT_EQ(row("<w:trHeight w:val=\"400\"/>").heightRule, wm::HeightRule::AtLeast);
  EXPECT_EQ(row("<w:trHeight w:val=\"400\" w:hRule=\"Exact\"/>").heightRule, wm::HeightRule::Exact);
  EXPECT_EQ(row("").heightRule, wm::HeightRule::Auto);
  EXPECT_EQ(row("<w:gridBefore w:val=\"100\"/>").gridBefore, 63u);
  EXPECT_EQ(row("<w:wBefore w:w=\"100\" w:type=\"pct\"/>").wBefore, std::nullopt);
  EXPECT_EQ(row("<w:wBefore w:w=\"100\"/>").wBefore, 5.0f);

  auto cell = [](std::string_view xml) {
    auto doc = parse("w:tcPr", xml);
    return docx_read_cell_props(DocxReadContext{}, doc.root());
  };
  EXPECT_EQ(cell("<w:gridSpan w:val=\"0\"/>").cell.span, 1u);
  EXPECT_EQ(cell("<w:gridSpan w:val=\"200\"/>").cell.span, 63u);
  EXPECT_EQ(cell("<w:vMerge/>").cell.vmerge, wm::VMerge::Continue);
  EXPECT_TRUE(cell("<w:hMerge/>").continues_hmerge);
  EXPECT_FALSE(cell("<w:hMerge w:val=\"restart\"/>").continues_hmerge);
  const auto partial = cell("<w:tcMar><w:top w:w=\"20\"/><w:start w:w=\"40\"/></w:tcMar>").cell;
  EXPECT_FALSE(partial.margins);
  EXPECT_EQ(partial.partialMargins, (wm::PartialSides4{1.0f, 2.0f, std::nullopt, std::nullopt}));
  const auto full = cell("<w:tcMar><w:top w:w=\"20\"/><w:left w:w=\"40\"/><w:start w:w=\"60\"/><w:bottom w:w=\"0\"/>"
                         "<w:end w:w=\"99999\"/></w:tcMar>")
                        .cell;
  EXPECT_EQ(full.margins, (wm::Sides4{1, 2, 0, 1584}));
  EXPECT_EQ(cell("<w:textDirection w:val=\"tbRl\"/>").cell.textDirection, wm::TextFlowDirection::Down);
  EXPECT_FALSE(cell("<w:textDirection w:val=\"tbRl\"/>").cell.textDirectionSet);
  EXPECT_TRUE(cell("<w:textDirection w:val=\"lrTb\"/>").cell.textDirectionSet);
  EXPECT_EQ(cell("<w:tcW w:w=\"50%\" w:type=\"pct\"/>").cell.widthPct, 50.0f);
  EXPECT_EQ(cell("<w:tcW w:w=\"720\"/><w:tcW w:type=\"dxa\"/>").cell.width, std::nullopt);

  // Cell properties written and read back.
  wm::CellProps c;
  c.span = 3;
  c.width = 72;
  c.vmerge = wm::VMerge::Restart;
  c.shading = wm::Rgb{9, 8, 7};
  c.borders = wm::Borders{};
  c.borders->top = wm::Border{wm::BorderStyle::Dashed, 1, wm::Rgb{1, 2, 3}, 2};
  c.noWrap = true;
  c.margins = wm::Sides4{1, 2, 3, 4};
  c.valign = wm::CellVAlign::Bottom;
  c.textDirection = wm::TextFlowDirection::Up;
  std::string xml;
  write_cell_props(xml, c);
  EXPECT_EQ(cell(xml).cell, c) << xml;
}

}  // namespace
}  // namespace loom::docx
