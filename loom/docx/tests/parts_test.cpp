#include "loom/docx/parts.hpp"

#include <gtest/gtest.h>

namespace loom::docx {
namespace {

namespace wm = wordmodel;

// The part text after the root start tag, up to its end tag.
std::string inner(const std::string& part, std::string_view root) {
  const auto open = part.find('>', part.find("<" + std::string(root)));
  const auto close = part.rfind("</" + std::string(root) + ">");
  return part.substr(open + 1, close - open - 1);
}

std::string styles_inner(const wm::StyleSheet& sheet) {
  PartWriterContext ctx;
  return inner(write_styles_part(ctx, sheet), "w:styles");
}

std::string style_xml(const wm::StyleSheet& sheet, std::string_view id) {
  const std::string all = styles_inner(sheet);
  const auto at = all.find("w:styleId=\"" + std::string(id) + "\"");
  const auto start = all.rfind("<w:style ", at);
  return all.substr(start, all.find("</w:style>", at) + 10 - start);
}

wm::Style style(std::string id, wm::StyleKind kind = wm::StyleKind::Paragraph) {
  wm::Style s;
  s.id = std::move(id);
  s.kind = kind;
  s.builtin = true;
  return s;
}

TEST(DocxWriteStyles, DefaultsAndLatentStyles) {
  wm::StyleSheet sheet = wm::wordmodel_style_sheet_empty();
  sheet.defaultParaPresent = false;
  EXPECT_EQ(styles_inner(sheet),
            "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>");
  sheet.defaultParaPresent = true;
  sheet.latentStyles = "<w:latentStyles w:count=\"1\"/>";
  sheet.defaultChr.size = 12;
  sheet.defaultChr.bold = true;
  EXPECT_EQ(styles_inner(sheet),
            "<w:docDefaults><w:rPrDefault><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
            "<w:pPrDefault><w:pPr></w:pPr></w:pPrDefault></w:docDefaults><w:latentStyles w:count=\"1\"/>");
  const std::string part = [&] {
    PartWriterContext ctx;
    return write_styles_part(ctx, sheet);
  }();
  EXPECT_TRUE(part.starts_with(std::string(kXmlDeclaration) + "<w:styles xmlns:w="));
}

TEST(DocxWriteStyles, DefaultFlagsAndNames) {
  wm::StyleSheet sheet = wm::wordmodel_style_sheet_empty();
  sheet.defaultParaPresent = false;
  auto normal = style("Normal");
  auto body = style("Body");
  body.default_ = true;
  body.name = "Heading 1";
  auto dpf = style("DefaultParagraphFont", wm::StyleKind::Character);
  auto chr = style("Strong", wm::StyleKind::Character);
  chr.default_ = true;
  chr.name = "CAPTION";
  chr.builtin = false;
  chr.para.keepNext = true;  // never written for a character style
  auto toc = style("TOC 3");
  auto big = style("B", wm::StyleKind::Paragraph);
  big.name = "Heading 10";
  auto num = style("NoList", wm::StyleKind::Numbering);
  num.chr.bold = true;  // never written for a numbering style
  sheet.styles = {normal, body, dpf, chr, toc, big, num};
  EXPECT_EQ(style_xml(sheet, "Normal"),
            "<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"0\"><w:name w:val=\"Normal\"/></w:style>");
  EXPECT_EQ(style_xml(sheet, "Body"),
            "<w:style w:type=\"paragraph\" w:styleId=\"Body\" w:default=\"1\"><w:name w:val=\"heading 1\"/>"
            "</w:style>");
  EXPECT_EQ(style_xml(sheet, "DefaultParagraphFont"),
            "<w:style w:type=\"character\" w:styleId=\"DefaultParagraphFont\"><w:name "
            "w:val=\"DefaultParagraphFont\"/></w:style>");
  EXPECT_EQ(style_xml(sheet, "Strong"),
            "<w:style w:type=\"character\" w:styleId=\"Strong\" w:default=\"1\" w:customStyle=\"1\">"
            "<w:name w:val=\"caption\"/></w:style>");
  EXPECT_EQ(style_xml(sheet, "TOC 3"),
            "<w:style w:type=\"paragraph\" w:styleId=\"TOC 3\"><w:name w:val=\"toc 3\"/></w:style>");
  EXPECT_EQ(style_xml(sheet, "B"), "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:name w:val=\"Heading 10\"/></w:style>");
  EXPECT_EQ(style_xml(sheet, "NoList"),
            "<w:style w:type=\"numbering\" w:styleId=\"NoList\" w:default=\"1\"><w:name w:val=\"NoList\"/></w:style>");
  EXPECT_EQ(docx_style_stored_name("HEADING 1"), "HEADING 1");
}

TEST(DocxWriteStyles, PropertiesAndChanges) {
  wm::StyleSheet sheet = wm::wordmodel_style_sheet_empty();
  auto s = style("H");
  s.name = "Title";
  s.basedOn = "Normal";
  s.next = "Body";
  s.linked = "HChar";
  s.priority = 9;
  s.hidden = s.quick = s.locked = true;
  s.para.keepNext = true;
  s.chr.italic = true;
  s.chr.ins = 2;
  s.paraChange = wm::PropChange<wm::ParaProps>{0, s.para};  // equal: no change written
  s.chrChange = wm::PropChange<wm::CharProps>{0, wm::CharProps{}};
  sheet.styles = {s};
  EXPECT_EQ(style_xml(sheet, "H"),
            "<w:style w:type=\"paragraph\" w:styleId=\"H\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
            "<w:next w:val=\"Body\"/><w:link w:val=\"HChar\"/><w:uiPriority w:val=\"9\"/><w:semiHidden/>"
            "<w:unhideWhenUsed/><w:qFormat/><w:locked/><w:pPr><w:keepNext/></w:pPr><w:rPr><w:i/>"
            "<w:rPrChange w:id=\"0\" w:author=\"Author\"><w:rPr></w:rPr></w:rPrChange></w:rPr></w:style>");
}

TEST(DocxWriteStyles, TableStyles) {
  wm::StyleSheet sheet = wm::wordmodel_style_sheet_empty();
  auto t = style("Grid", wm::StyleKind::Table);
  t.table.emplace().fill = wm::Rgb{0xDD, 0xEE, 0xFF};
  auto banded = style("Banded", wm::StyleKind::Table);
  auto& parts = banded.table.emplace();
  parts.bandSize = 5000;
  parts.indent = 10;
  parts.headerChr.bold = true;
  parts.headerFill = wm::Rgb{0, 0, 0};
  sheet.styles = {t, banded};
  EXPECT_EQ(style_xml(sheet, "Grid"),
            "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/>"
            "<w:tblStylePr w:type=\"wholeTable\"><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" "
            "w:fill=\"DDEEFF\"/></w:tcPr></w:tblStylePr></w:style>");
  EXPECT_EQ(style_xml(sheet, "Banded"),
            "<w:style w:type=\"table\" w:styleId=\"Banded\"><w:name w:val=\"Banded\"/><w:tblPr>"
            "<w:tblStyleRowBandSize w:val=\"1000\"/><w:tblInd w:w=\"200\" w:type=\"dxa\"/></w:tblPr>"
            "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" "
            "w:fill=\"000000\"/></w:tcPr></w:tblStylePr></w:style>");
}

TEST(DocxWriteTheme, ColoursNamesAndKeptFonts) {
  wm::WordDocument doc;
  doc.settings.themeName = "";
  doc.settings.themeColors.resize(5);
  doc.settings.themeColors[4] = wm::Rgb{10, 171, 255};
  doc.passthrough.insert_or_assign("penloom:theme.fonts", Arc<std::string>::make(
      "major\tscript\tJpan\tMS Gothic\nmajor\tscript\tHang\tMalgun\r\nmajor\tscript\tArab\nminor\tface\tea\tA\t1\n"
      "minor\tface\tea\tB\n"));
  const std::string theme = docx_write_theme(doc);
  EXPECT_NE(theme.find("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Loom\">"),
            std::string::npos);
  EXPECT_NE(theme.find("<a:clrScheme name=\"Loom\">"), std::string::npos);
  EXPECT_NE(theme.find("<a:fmtScheme name=\"Loom\">"), std::string::npos);
  EXPECT_NE(theme.find("<a:accent1><a:srgbClr val=\"0AABFF\"/></a:accent1><a:accent2><a:srgbClr val=\"E97132\"/>"),
            std::string::npos);
  EXPECT_NE(theme.find("<a:majorFont><a:latin typeface=\"Aptos Display\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
                       "<a:font script=\"Jpan\" typeface=\"MS Gothic\"/><a:font script=\"Hang\" typeface=\"Malgun\"/>"
                       "</a:majorFont>"),
            std::string::npos);
  EXPECT_NE(theme.find("<a:minorFont><a:latin typeface=\"Aptos\"/><a:ea typeface=\"A&#9;1\"/>"), std::string::npos);
  EXPECT_TRUE(theme.ends_with("</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>"));
}

TEST(DocxWriteProperties, CoreAndApp) {
  wm::WordDocument doc;
  EXPECT_EQ(inner(docx_write_core_props(doc), "cp:coreProperties"), "");
  EXPECT_EQ(inner(docx_write_app_props(doc), "Properties"),
            "<Application>Penloom</Application><Words>0</Words><Paragraphs>1</Paragraphs>"
            "<DocSecurity>0</DocSecurity>");
  doc.core.title = "A & B";
  doc.core.creator = "A";
  doc.core.lastModifiedBy = "B";
  doc.core.revision = 12;
  doc.core.created = "2024-01-02T03:04:05Z";
  doc.settings.removePersonalInfo = true;
  doc.passthrough.insert_or_assign(
      "penloom:app.kept",
      Arc<std::string>::make("Company\tA\tB\r\nFoo\tx\nSharedDoc\tfalse\nTemplate\tNormal.dotm\nno tab\n"));
  EXPECT_EQ(inner(docx_write_core_props(doc), "cp:coreProperties"),
            "<dc:title>A &amp; B</dc:title><cp:revision>12</cp:revision>"
            "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created>");
  EXPECT_EQ(inner(docx_write_app_props(doc), "Properties"),
            "<Application>Penloom</Application><Words>0</Words><Paragraphs>1</Paragraphs>"
            "<DocSecurity>0</DocSecurity><SharedDoc>false</SharedDoc><Template>Normal.dotm</Template>");
  doc.settings.removePersonalInfo = false;
  EXPECT_NE(docx_write_app_props(doc).find("<Company>A&#9;B</Company>"), std::string::npos);
}

TEST(DocxWriteFontTable, FamiliesAndOrder) {
  wm::WordDocument doc;
  doc.styles_mut() = wm::wordmodel_style_sheet_empty();
  EXPECT_EQ(docx_write_font_table(doc), "");
  auto& sheet = doc.styles_mut();
  sheet.defaultChr.font = std::string("Times New Roman");
  sheet.defaultChr.fontEa = std::string("Consolas");
  sheet.defaultChr.fontCs = std::string(" Liberation Sans ");
  sheet.defaultChr.symFont = std::string("Wingdings");
  wm::Style s;
  s.chr.font = std::string("Serif Sans");
  s.chr.fontCs = std::string(300, 'x');
  sheet.styles.push_back(s);
  EXPECT_EQ(inner(docx_write_font_table(doc), "w:fonts"),
            "<w:font w:name=\"Consolas\"><w:family w:val=\"modern\"/><w:pitch w:val=\"fixed\"/></w:font>"
            "<w:font w:name=\"Liberation Sans\"><w:family w:val=\"swiss\"/><w:pitch w:val=\"variable\"/></w:font>"
            "<w:font w:name=\"Serif Sans\"><w:family w:val=\"swiss\"/><w:pitch w:val=\"variable\"/></w:font>"
            "<w:font w:name=\"Times New Roman\"><w:family w:val=\"roman\"/><w:pitch w:val=\"variable\"/></w:font>"
            "<w:font w:name=\"Wingdings\"><w:charset w:val=\"02\"/><w:family w:val=\"auto\"/>"
            "<w:pitch w:val=\"variable\"/></w:font>");
}

TEST(DocxWriteFontTable, AtMostAThousandNames) {
  wm::WordDocument doc;
  auto& sheet = doc.styles_mut();
  sheet = wm::wordmodel_style_sheet_empty();
  for (int i = 0; i < 1200; ++i) {
    wm::Style s;
    s.chr.font = "F" + std::to_string(1200 - i);
    sheet.styles.push_back(s);
  }
  const std::string table = docx_write_font_table(doc);
  std::size_t count = 0;
  for (std::size_t at = 0; (at = table.find("<w:font ", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 1000u);
  EXPECT_NE(table.find("\"F1200\""), std::string::npos);  // met first
  EXPECT_EQ(table.find("\"F200\""), std::string::npos);   // met after the thousandth
}

TEST(DocxWriteSettings, DefaultsAndValues) {
  wm::WordDocument doc;
  const std::string s = inner(docx_write_settings(doc, false, false, std::nullopt), "w:settings");
  EXPECT_EQ(s,
            "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>"
            "<w:characterSpacingControl w:val=\"doNotCompress\"/><w:footnotePr><w:numFmt w:val=\"decimal\"/>"
            "</w:footnotePr><w:endnotePr><w:numFmt w:val=\"lowerRoman\"/></w:endnotePr><w:compat>"
            "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
            "w:val=\"15\"/></w:compat>");
  doc.settings.zoom = wm::Zoom{5, "pageWidth"};
  doc.settings.defaultTab = 0;
  doc.settings.hyphenationZone = 18.005f;
  doc.settings.gridH = 0.1f;
  doc.settings.consecutiveHyphenLimit = 70000;
  doc.settings.trackMoves = false;
  doc.settings.protection = "none";
  doc.settings.protectFormatting = true;
  doc.settings.compatMode = 9;
  const std::string t = docx_write_settings(doc, true, false, "rId1");
  for (std::string_view part :
       {"<w:zoom w:val=\"bestFit\" w:percent=\"10\"/>", "<w:attachedTemplate r:id=\"rId1\"/>", "<w:doNotTrackMoves/>",
        "<w:documentProtection w:formatting=\"1\" w:enforcement=\"1\"/>", "<w:defaultTabStop w:val=\"20\"/>",
        "<w:consecutiveHyphenLimit w:val=\"32767\"/>", "<w:drawingGridHorizontalSpacing w:val=\"10\"/>",
        "<w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr>", "w:val=\"11\"/>"})
    EXPECT_NE(t.find(part), std::string::npos) << part;
  EXPECT_EQ(t.find("hyphenationZone"), std::string::npos);
}

}  // namespace
}  // namespace loom::docx
