// The styles part read through a whole package: id renames, style fields, document defaults,
// table style parts and regions, inherited list numbers, the default table style and the cell
// margins it implies, quick-style completion and the element limits.
#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

using testing::bytes_of;
using testing::document_xml;
using testing::package_of;
using testing::rels_xml;
namespace wm = wordmodel;

wm::WordDocument read_with_styles(const std::string& styles_inner, const std::string& body = "<w:p/>") {
  const std::string styles = "<w:styles" + std::string(testing::kNs) + ">" + styles_inner + "</w:styles>";
  auto doc = read_docx_package(package_of({
      {"word/document.xml", bytes_of(document_xml(body))},
      {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rS", "styles", "styles.xml"}}))},
      {"word/styles.xml", bytes_of(styles)},
  }));
  EXPECT_TRUE(doc) << doc.error().message();
  return doc ? std::move(*doc) : wm::WordDocument{};
}

const wm::Style& style(const wm::WordDocument& doc, std::string_view id) {
  static const wm::Style missing{};
  const auto* s = wm::wordmodel_find_style(doc.styles->styles, id);
  EXPECT_TRUE(s) << "no style " << id;
  return s ? *s : missing;
}

std::string para_style_of(const wm::WordDocument& doc, std::size_t block) {
  const auto* p = doc.body[block]->para();
  return p && p->props.style ? *p->props.style : std::string("(none)");
}

// Keeps the quick-style completion out of tests about other rules.
constexpr std::string_view kQuick = "<w:style w:type=\"character\" w:styleId=\"Q\"><w:qFormat/></w:style>";

TEST(DocxReadStyles, DefaultParagraphStyleUnderAnotherIdBecomesNormal) {
  const auto doc = read_with_styles(
      std::string(kQuick) +
          "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Standard\"><w:name w:val=\"Standard\"/></w:style>"
          "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Other\"/>"
          "<w:style w:type=\"paragraph\" w:styleId=\"Body\"><w:basedOn w:val=\"Standard\"/><w:next w:val=\"Standard\"/>"
          "<w:link w:val=\"Standard\"/></w:style>",
      "<w:p><w:pPr><w:pStyle w:val=\"Standard\"/></w:pPr></w:p>");
  const auto& normal = style(doc, "Normal");
  EXPECT_EQ(normal.name, "Standard");
  EXPECT_FALSE(normal.default_);  // the built-in default id needs no mark
  EXPECT_FALSE(wm::wordmodel_find_style(doc.styles->styles, "Standard"));
  EXPECT_TRUE(style(doc, "Other").default_);  // only the first default style is renamed
  const auto& body = style(doc, "Body");
  EXPECT_EQ(body.basedOn, "Normal");
  EXPECT_EQ(body.next, "Normal");
  EXPECT_EQ(body.linked, "Normal");
  EXPECT_EQ(para_style_of(doc, 0), "Normal");
}

TEST(DocxReadStyles, TableOfContentsStylesTakeTheirBuiltInIds) {
  struct Case {
    const char* type;  // nullptr: no w:type
    const char* id;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"paragraph", "Inhalt2", "toc 2", "TOC2"},
      {nullptr, "Verz3", " TOC +3 ", "TOC3"},
      {"paragraph", "Nine", "toc 009", "TOC9"},
      {"paragraph", "Twelve", "TOC 12", "Twelve"},
      {"paragraph", "Zero", "toc 0", "Zero"},
      {"paragraph", "Sign", "toc -1", "Sign"},
      {"paragraph", "Head", "TOC Heading", "TOCHeading"},
      {"character", "Char1", "toc 1", "Char1"},
      {"paragraph", "Inhalt4", "toc 4", "Inhalt4"},  // the id TOC4 is taken below
      {"paragraph", "TOC4", "Own", "TOC4"},
      {"paragraph", "Again2", "toc 2", "Again2"},  // TOC2 already given to Inhalt2
  };
  std::string part(kQuick);
  for (const auto& c : cases)
    part += std::string("<w:style") + (c.type ? std::string(" w:type=\"") + c.type + "\"" : "") + " w:styleId=\"" +
            c.id + "\"><w:name w:val=\"" + c.name + "\"/></w:style>";
  const auto doc = read_with_styles(part, "<w:p><w:pPr><w:pStyle w:val=\"Inhalt2\"/></w:pPr></w:p>");
  ASSERT_EQ(doc.styles->styles.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(doc.styles->styles[i + 1].id, cases[i].expected) << cases[i].name;
  EXPECT_EQ(para_style_of(doc, 0), "TOC2");
}

TEST(DocxReadStyles, StyleFlagsPriorityAndBasedOn) {
  const auto doc = read_with_styles(
      std::string(kQuick) + "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"/>"
      "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:semiHidden w:val=\"0\"/><w:hidden/>"
      "<w:uiPriority w:val=\"-5\"/><w:basedOn w:val=\"H1\"/><w:next w:val=\"H1\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:customStyle=\"True\" w:styleId=\"H2\"><w:semiHidden w:val=\"false\"/>"
      "<w:uiPriority w:val=\"99999999999\"/><w:locked/></w:style>"
      "<w:style w:type=\"paragraph\" w:customStyle=\" 1 \" w:default=\"\" w:styleId=\"H3\">"
      "<w:uiPriority w:val=\"x\"/><w:locked w:val=\"off\"/></w:style>"
      "<w:style w:type=\"odd\" w:styleId=\"H4\"/>");
  const auto& h1 = style(doc, "H1");
  EXPECT_TRUE(h1.hidden);
  EXPECT_EQ(h1.priority, 0u);
  EXPECT_FALSE(h1.basedOn);
  EXPECT_EQ(h1.next, "H1");
  EXPECT_EQ(h1.name, "H1");
  EXPECT_TRUE(h1.builtin);
  const auto& h2 = style(doc, "H2");
  EXPECT_FALSE(h2.hidden);
  EXPECT_EQ(h2.priority, 4294967295u);
  EXPECT_TRUE(h2.builtin);  // only "true", "on" and "1" make a style custom
  EXPECT_TRUE(h2.locked);
  const auto& h3 = style(doc, "H3");
  EXPECT_FALSE(h3.priority);
  EXPECT_FALSE(h3.builtin);
  EXPECT_TRUE(h3.default_);  // an empty value is on
  EXPECT_FALSE(h3.locked);
  EXPECT_EQ(style(doc, "H4").kind, wm::StyleKind::Paragraph);
}

TEST(DocxReadStyles, HeadingNamesGiveOutlineLevelsToBuiltInStyles) {
  const auto doc = read_with_styles(
      std::string(kQuick) +
      "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"heading 3\"/>"
      "<w:pPr><w:pPrChange w:id=\"1\" w:author=\"Ann\"><w:pPr/></w:pPrChange></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"B\"><w:name w:val=\"heading 3\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"C\"><w:name w:val=\"Heading 2\"/>"
      "<w:pPr><w:outlineLvl w:val=\"5\"/></w:pPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"D\"><w:name w:val=\"heading 1\"/></w:style>");
  const auto& a = style(doc, "A");
  EXPECT_EQ(a.para.outlineLevel, 2);
  ASSERT_TRUE(a.paraChange);
  EXPECT_EQ(a.paraChange->old.outlineLevel, 2);
  EXPECT_FALSE(style(doc, "B").para.outlineLevel);
  EXPECT_EQ(style(doc, "C").para.outlineLevel, 5);
  EXPECT_FALSE(style(doc, "D").para.outlineLevel);
}

TEST(DocxReadStyles, TrackedPropertyChangesKeepOldPropertiesAndRevision) {
  const auto doc = read_with_styles(
      std::string(kQuick) +
      "<w:style w:type=\"paragraph\" w:styleId=\"P\"><w:pPr><w:jc w:val=\"center\"/>"
      "<w:pPrChange w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-02T00:00:00Z\"><w:pPr><w:jc w:val=\"right\"/>"
      "</w:pPr></w:pPrChange></w:pPr><w:rPr><w:b/><w:rPrChange w:id=\"2\" w:author=\"Bob\"><w:rPr><w:i/></w:rPr>"
      "</w:rPrChange></w:rPr></w:style>");
  const auto& p = style(doc, "P");
  ASSERT_TRUE(p.paraChange);
  EXPECT_EQ(p.para.align, wm::Align::Center);
  EXPECT_EQ(p.paraChange->old.align, wm::Align::Right);
  ASSERT_TRUE(p.chrChange);
  EXPECT_EQ(p.chr.bold, true);
  EXPECT_EQ(p.chrChange->old.italic, true);
  EXPECT_FALSE(p.chrChange->old.bold);
  ASSERT_LT(p.paraChange->rev, doc.revisions.size());
  ASSERT_LT(p.chrChange->rev, doc.revisions.size());
  EXPECT_EQ(doc.revisions[p.paraChange->rev].author, "Ann");
  EXPECT_EQ(doc.revisions[p.chrChange->rev].author, "Bob");
}

TEST(DocxReadStyles, DocumentDefaults) {
  const auto none = read_with_styles(std::string(kQuick));
  EXPECT_FALSE(none.styles->defaultParaPresent);
  EXPECT_EQ(none.styles->defaultChr.size, 10.0f);
  EXPECT_EQ(none.styles->defaultPara, wm::ParaProps{});

  const auto framed = read_with_styles(
      std::string(kQuick) +
      "<w:docDefaults><w:pPrDefault><w:pPr><w:framePr w:w=\"2000\"/><w:jc w:val=\"right\"/>"
      "<w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:pPrDefault></w:docDefaults>");
  EXPECT_TRUE(framed.styles->defaultParaPresent);
  EXPECT_FALSE(framed.styles->defaultPara.frame);
  EXPECT_FALSE(framed.styles->defaultPara.numbering);  // a level without a list means nothing
  EXPECT_EQ(framed.styles->defaultPara.align, wm::Align::Right);
  EXPECT_EQ(framed.styles->defaultChr.size, 10.0f);
}

TEST(DocxReadStyles, NormalBecomesDefaultOnlyWithoutAnyMark) {
  struct Case {
    const char* part;
    bool normal_default;
  };
  const Case cases[] = {
      {"<w:style w:type=\"paragraph\" w:styleId=\"Normal\"/>", true},
      {"<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"/>", false},
      {"<w:style w:type=\"paragraph\" w:default=\"0\" w:styleId=\"Normal\"/>", false},
      {"<w:style w:type=\"paragraph\" w:styleId=\"Normal\"/><w:style w:type=\"paragraph\" w:default=\"1\" "
       "w:styleId=\"Body\"/>",
       false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(style(read_with_styles(std::string(kQuick) + c.part), "Normal").default_, c.normal_default) << c.part;
}

TEST(DocxReadStyles, TableStylePartsAndRegions) {
  std::string many_regions;
  for (int i = 0; i < 64; ++i) many_regions += "<w:tblStylePr w:type=\"nope\"/>";
  const auto doc = read_with_styles(
      std::string(kQuick) +
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:tblPr>"
      "<w:tblStyleRowBandSize w:val=\"5000\"/><w:tblStyleColBandSize w:val=\"2\"/><w:tblInd w:w=\"40000\"/>"
      "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"8\"/></w:tblBorders>"
      "<w:shd w:val=\"clear\" w:fill=\"FF0000\"/><w:tblCellMar><w:top w:w=\"40\"/></w:tblCellMar></w:tblPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:jc w:val=\"center\"/><w:spacing w:before=\"100\"/></w:pPr>"
      "<w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val=\"clear\" w:fill=\"00FF00\"/><w:vAlign w:val=\"bottom\"/></w:tcPr>"
      "</w:tblStylePr>"
      "<w:tblStylePr w:type=\"wholeTable\"><w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:rPr><w:i/></w:rPr>"
      "<w:tblPr><w:tblBorders><w:left w:val=\"double\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
      "<w:tcPr><w:tcBorders><w:top w:val=\"single\"/></w:tcBorders><w:vAlign w:val=\"center\"/></w:tcPr>"
      "</w:tblStylePr><w:tblStylePr w:type=\"WholeTable\"><w:rPr><w:strike/></w:rPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:vAlign w:val=\"middle\"/></w:tcPr></w:tblStylePr>" +
      many_regions +
      "<w:tblStylePr w:type=\"lastRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Plain\"><w:name w:val=\"Plain\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"NotTable\"><w:tblPr><w:shd w:fill=\"FF0000\"/></w:tblPr></w:style>");
  const auto& grid = style(doc, "Grid");
  ASSERT_TRUE(grid.table);
  const auto& t = *grid.table;
  EXPECT_EQ(t.bandSize, 1000u);
  EXPECT_EQ(t.colBandSize, 2u);
  EXPECT_EQ(t.indent, 1584.0f);
  EXPECT_EQ(t.fill, (wm::Rgb{255, 0, 0}));
  EXPECT_EQ(t.cellMargins, (std::array<float, 4>{2, 0, 0, 0}));
  ASSERT_TRUE(t.borders);
  // The whole-table region's table borders replace the style's.
  EXPECT_FALSE(t.borders->top);
  ASSERT_TRUE(t.borders->left);
  EXPECT_EQ(t.borders->left->style, wm::BorderStyle::Double);
  // Its run and paragraph properties go to the style itself; only its alignment stays a region.
  EXPECT_EQ(grid.chr.italic, true);
  EXPECT_EQ(grid.chr.size, 10.0f);
  EXPECT_FALSE(grid.chr.strike);  // the type name is case-sensitive
  EXPECT_EQ(grid.para.spaceAfter, 0.0f);
  wm::PartFormat valign_only;
  valign_only.vAlign = wm::CellVAlign::Center;
  ASSERT_TRUE(t.regions.contains(wm::TableRegion::WholeTable));
  EXPECT_EQ(t.regions.at(wm::TableRegion::WholeTable), valign_only);
  const auto header = wm::wordmodel_table_region_format(t, wm::TableRegion::FirstRow);
  EXPECT_EQ(header.chr.bold, true);
  EXPECT_EQ(header.fill, (wm::Rgb{0, 255, 0}));
  EXPECT_EQ(header.align, wm::Align::Center);
  EXPECT_EQ(header.vAlign, wm::CellVAlign::Bottom);
  EXPECT_EQ(wm::wordmodel_table_region_format(t, wm::TableRegion::Band1Horz).vAlign, wm::CellVAlign::Top);
  // The region after the 64th is not read.
  EXPECT_FALSE(wm::wordmodel_table_region_format(t, wm::TableRegion::LastRow).chr.bold);
  EXPECT_FALSE(style(doc, "Plain").table);
  EXPECT_FALSE(style(doc, "NotTable").table);
}

TEST(DocxReadStyles, TableStyleIndent) {
  struct Case {
    const char* attrs;
    std::optional<float> indent;
  };
  const Case cases[] = {
      {"w:w=\"40000\"", 1584.0f}, {"w:w=\"-40000\" w:type=\"dxa\"", -1584.0f}, {"w:w=\"200\"", 10.0f},
      {"w:w=\"200\" w:type=\"pct\"", std::nullopt}, {"w:w=\"200\" w:type=\"nil\"", 0.0f}, {"", 0.0f},
      {"w:w=\"abc\"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto doc = read_with_styles(std::string(kQuick) + "<w:style w:type=\"table\" w:styleId=\"T\"><w:tblPr>" +
                                      "<w:tblInd " + c.attrs + "/><w:tblStyleRowBandSize w:val=\"1\"/></w:tblPr></w:style>");
    const auto& t = style(doc, "T");
    ASSERT_TRUE(t.table) << c.attrs;
    EXPECT_EQ(t.table->indent, c.indent) << c.attrs;
  }
}

TEST(DocxReadStyles, LevelOnlyListReferencesInheritTheListNumber) {
  const auto doc = read_with_styles(
      std::string(kQuick) +
      "<w:style w:type=\"paragraph\" w:styleId=\"List\"><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"4\"/>"
      "</w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Mid\"><w:basedOn w:val=\"List\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Deep\"><w:basedOn w:val=\"Mid\"/><w:pPr><w:numPr>"
      "<w:ilvl w:val=\"2\"/></w:numPr><w:pPrChange w:id=\"1\" w:author=\"A\"><w:pPr><w:numPr><w:ilvl w:val=\"1\"/>"
      "</w:numPr></w:pPr></w:pPrChange></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Deeper\"><w:basedOn w:val=\"Deep\"/><w:pPr><w:numPr>"
      "<w:ilvl w:val=\"3\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Alone\"><w:pPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr>"
      "</w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Orphan\"><w:basedOn w:val=\"Mid2\"/><w:pPr><w:numPr>"
      "<w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Mid2\"/>"
      "<w:style w:type=\"paragraph\" w:styleId=\"LoopA\"><w:basedOn w:val=\"LoopB\"/><w:pPr><w:numPr>"
      "<w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"LoopB\"><w:basedOn w:val=\"LoopA\"/></w:style>");
  EXPECT_EQ(style(doc, "Deep").para.numbering, (wm::NumRef{4, 2}));
  ASSERT_TRUE(style(doc, "Deep").paraChange);
  EXPECT_EQ(style(doc, "Deep").paraChange->old.numbering, (wm::NumRef{4, 1}));
  // Decided on the sheet as read: Deep had no list number yet, List has.
  EXPECT_EQ(style(doc, "Deeper").para.numbering, (wm::NumRef{4, 3}));
  EXPECT_FALSE(style(doc, "Alone").para.numbering);
  EXPECT_FALSE(style(doc, "Orphan").para.numbering);
  EXPECT_FALSE(style(doc, "LoopA").para.numbering);  // a based-on cycle ends the search
}

TEST(DocxReadStyles, QuickStylesCompletedWhenThePartMarksNone) {
  const auto doc = read_with_styles(
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault></w:docDefaults>");
  EXPECT_EQ(doc.styles->defaultChr.size, 12.0f);
  EXPECT_TRUE(style(doc, "Normal").quick);
  EXPECT_TRUE(style(doc, "Heading1").quick);

  const auto marked = read_with_styles(std::string(kQuick));
  EXPECT_EQ(marked.styles->styles.size(), 1u);
}

TEST(DocxReadStyles, StyleElementsPastTheLimitAreIgnored) {
  std::string part(kQuick);
  for (int i = 1; i < 10'000; ++i) part += "<w:style w:styleId=\"S" + std::to_string(i) + "\"/>";
  part += "<w:style w:styleId=\"Late\"/><w:style w:type=\"table\" w:default=\"1\" w:styleId=\"LateTable\"/>";
  const auto doc = read_with_styles(part, "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>");
  EXPECT_EQ(doc.styles->styles.size(), 10'000u);
  EXPECT_FALSE(wm::wordmodel_find_style(doc.styles->styles, "Late"));
  // The default table style past the limit does not count either: tables get zero margins.
  const auto* table = doc.body[0]->table();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->props.cellMargins, (wm::Sides4{0, 0, 0, 0}));
}

TEST(DocxReadStyles, CellMarginsFollowTheDefaultTableStyle) {
  const std::string default_table = "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"/>";
  const std::string styled =
      "<w:style w:type=\"table\" w:styleId=\"Base\"><w:tblPr><w:tblCellMar><w:left w:w=\"20\"/>"
      "</w:tblCellMar></w:tblPr></w:style><w:style w:type=\"table\" w:styleId=\"Padded\"><w:basedOn w:val=\"Base\"/>"
      "</w:style>";
  auto table = [](const char* tbl_pr) {
    return std::string("<w:tbl><w:tblPr>") + tbl_pr + "</w:tblPr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>";
  };
  struct Case {
    bool with_default;
    const char* tbl_pr;
    std::optional<wm::Sides4> margins;
  };
  const Case cases[] = {
      {true, "<w:tblCellMar><w:top w:w=\"2\"/></w:tblCellMar>", wm::Sides4{0.1f, 5.4f, 0, 5.4f}},
      {false, "<w:tblCellMar><w:top w:w=\"2\"/></w:tblCellMar>", wm::Sides4{0.1f, 0, 0, 0}},
      {true, "", std::nullopt},
      {false, "", wm::Sides4{0, 0, 0, 0}},
      {false, "<w:tblStyle w:val=\"Padded\"/>", std::nullopt},
      {true, "<w:tblStyle w:val=\"Padded\"/><w:tblCellMar><w:top w:w=\"2\"/></w:tblCellMar>",
       wm::Sides4{0.1f, 1, 0, 0}},
      {false, "<w:tblStyle w:val=\"Missing\"/>", wm::Sides4{0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto doc = read_with_styles(std::string(kQuick) + styled + (c.with_default ? default_table : ""),
                                      table(c.tbl_pr));
    const auto* t = doc.body[0]->table();
    ASSERT_TRUE(t) << c.tbl_pr;
    EXPECT_EQ(t->props.cellMargins, c.margins) << c.with_default << " " << c.tbl_pr;
  }
}

TEST(DocxReadStyles, TableStylesSurviveWritingAndReadingBack) {
  const auto doc = read_with_styles(
      std::string(kQuick) +
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Table Grid\"/><w:tblPr>"
      "<w:tblStyleRowBandSize w:val=\"2\"/><w:tblInd w:w=\"100\"/><w:tblBorders><w:top w:val=\"single\" "
      "w:sz=\"4\"/><w:insideV w:val=\"dashed\" w:sz=\"8\"/></w:tblBorders><w:tblCellMar><w:left w:w=\"60\"/>"
      "</w:tblCellMar></w:tblPr><w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr>"
      "<w:shd w:val=\"clear\" w:fill=\"00FF00\"/><w:vAlign w:val=\"center\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:tcBorders><w:bottom w:val=\"single\" w:sz=\"4\"/>"
      "</w:tcBorders></w:tcPr></w:tblStylePr></w:style>");
  ASSERT_TRUE(style(doc, "Grid").table);
  const auto bytes = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(bytes) << bytes.error().message();
  const auto again = read_docx_package(*bytes);
  ASSERT_TRUE(again) << again.error().message();
  const auto& back = style(*again, "Grid");
  ASSERT_TRUE(back.table);
  EXPECT_EQ(*back.table, *style(doc, "Grid").table);
}

}  // namespace
}  // namespace loom::docx
