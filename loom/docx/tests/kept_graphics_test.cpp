// Charts without a chart record, diagrams and ink: read as graphics that keep their `a:graphic`
// markup and the parts it reaches, and written back with those parts under the new package's
// relationship ids.
#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/testsupport/log_capture.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;
using testing::bytes_of;

constexpr std::string_view kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::string_view kDiagramUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
constexpr std::string_view kInkUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingInk";

std::string drawing(std::string_view uri, std::string_view data) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"G\" descr=\"alt\"/>"
         "<a:graphic><a:graphicData uri=\"" + std::string(uri) + "\">" + std::string(data) +
         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

std::string chart_data(std::string_view id) {
  return "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"" + std::string(id) + "\"/>";
}

// A chart kind the chart reader has no record for.
constexpr std::string_view kSurfaceChart =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
    "<c:surfaceChart/></c:plotArea></c:chart></c:chartSpace>";

constexpr std::string_view kDiagramRels =
    "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rDm\" r:lo=\"rLo\" "
    "r:qs=\"rQs\" r:cs=\"rCs\"/>";

std::string diagram_data(std::string_view rel_id) {
  return "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst/><dgm:extLst><a:ext uri=\"x\">"
         "<dsp:dataModelExt xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" relId=\"" +
         std::string(rel_id) + "\"/></a:ext></dgm:extLst></dgm:dataModel>";
}

std::string rels_with_drawing(std::string_view data_target, std::string_view drawing_target) {
  std::string rels = testing::rels_xml({{"rDm", "diagramData", std::string(data_target)},
                                        {"rLo", "diagramLayout", "diagrams/layout1.xml"},
                                        {"rQs", "diagramQuickStyle", "diagrams/quickStyle1.xml"},
                                        {"rCs", "diagramColors", "diagrams/colors1.xml"}});
  rels.insert(rels.rfind("</Relationships>"),
              "<Relationship Id=\"rDr\" Type=\"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing\" "
              "Target=\"" + std::string(drawing_target) + "\"/>");
  return rels;
}

std::vector<const wm::ObjGraphic*> graphics(const wm::WordDocument& doc) {
  std::vector<const wm::ObjGraphic*> out;
  for (const auto& block : doc.body)
    if (const auto* p = block->para())
      for (const auto& o : p->objects)
        if (const auto* g = o.get_if<wm::ObjGraphic>()) out.push_back(g);
  return out;
}

// A package whose content types name some parts by override.
std::vector<uint8_t> package_with_types(std::vector<opc::OpcPartToWrite> parts,
                                        const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
  for (const auto& [name, type] : overrides) types += "<Override PartName=\"/" + name + "\" ContentType=\"" + type + "\"/>";
  parts.insert(parts.begin(), {"[Content_Types].xml", bytes_of(types + "</Types>")});
  parts.push_back({"_rels/.rels", bytes_of(testing::rels_xml({{"rId1", "officeDocument", "word/document.xml"}}))});
  auto out = opc::opc_write_package(parts);
  return out ? *out : std::vector<uint8_t>{};
}

std::vector<uint8_t> chart_package(std::string_view id) {
  return testing::package_of({
      {"word/document.xml", bytes_of(testing::document_xml(drawing(kChartUri, chart_data(id))))},
      {"word/_rels/document.xml.rels",
       bytes_of(testing::rels_xml({{"rChart", "chart", "charts/chart1.xml"},
                                   {"rLink", "chart", "http://example.com/c.xml"}}))},
      {"word/charts/chart1.xml", bytes_of(kSurfaceChart)},
  });
}

std::vector<uint8_t> diagram_package(std::string_view data_part, std::string_view drawing_part, std::string_view ext_id) {
  return package_with_types({
      {"word/document.xml", bytes_of(testing::document_xml(drawing(kDiagramUri, kDiagramRels)))},
      {"word/_rels/document.xml.rels",
       bytes_of(rels_with_drawing(std::string_view(data_part).substr(5), std::string_view(drawing_part).substr(5)))},
      {std::string(data_part), bytes_of(diagram_data(ext_id))},
      {"word/diagrams/layout1.xml", bytes_of("<layout/>")},
      {"word/diagrams/quickStyle1.xml", bytes_of("<qs/>")},
      {"word/diagrams/colors1.xml", bytes_of("<cs/>")},
      {std::string(drawing_part), bytes_of("<drawing/>")},
  }, {{std::string(data_part), "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml"}});
}

TEST(DocxReadKeptGraphics, ChartsWithoutARecordKeepTheirMarkup) {
  struct Case {
    const char* id;
    bool source;
    std::vector<wm::EmbeddedRef> refs;
  };
  const std::string chart_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
  const Case cases[] = {
      {"rChart", true, {{"rChart", chart_type, "word/charts/chart1.xml", false}}},
      {"rLink", true, {{"rLink", chart_type, "http://example.com/c.xml", true}}},
      // A relationship that is not there: nothing to show or to write back, no object.
      {"rNone", false, {}},
  };
  for (const auto& c : cases) {
    auto doc = read_docx_package(chart_package(c.id));
    ASSERT_TRUE(doc) << c.id;
    const auto found = graphics(*doc);
    ASSERT_EQ(found.size(), c.source ? 1u : 0u) << c.id;
    if (!c.source) continue;
    const wm::ObjGraphic& g = *found[0];
    EXPECT_EQ(g.graphic->kind, wm::GraphicKind::Chart);
    EXPECT_FALSE(g.graphic->chart);
    EXPECT_EQ(g.w, 100);
    EXPECT_EQ(g.alt, "alt");
    ASSERT_TRUE(g.graphic->source) << c.id;
    EXPECT_TRUE(g.graphic->source->xml.starts_with("<a:graphic ")) << g.graphic->source->xml;
    EXPECT_NE(g.graphic->source->xml.find("<c:chart"), std::string::npos);
    EXPECT_EQ(g.graphic->source->refs, c.refs) << c.id;
    EXPECT_EQ(doc->passthrough.contains("word/charts/chart1.xml"), std::string_view(c.id) == "rChart");
  }
}

TEST(DocxReadKeptGraphics, DiagramsKeepTheirDrawingPart) {
  struct Case {
    const char* name;
    std::string data, drawing, ext_id;
    bool drawing_kept;
  };
  const Case cases[] = {
      {"named by the data part", "word/diagrams/data1.xml", "word/diagrams/drawing1.xml", "rDr", true},
      // No usable relId in the data part: the drawing part numbered as the data part.
      {"numbered alike", "word/diagrams/data7.xml", "word/diagrams/drawing7.xml", "rMissing", true},
      {"numbered otherwise", "word/diagrams/data7.xml", "word/diagrams/drawing2.xml", "rLo", false},
  };
  for (const auto& c : cases) {
    auto doc = read_docx_package(diagram_package(c.data, c.drawing, c.ext_id));
    ASSERT_TRUE(doc) << c.name;
    const auto found = graphics(*doc);
    ASSERT_EQ(found.size(), 1u) << c.name;
    const wm::Graphic& g = *found[0]->graphic;
    EXPECT_EQ(g.kind, wm::GraphicKind::Diagram);
    ASSERT_TRUE(g.source) << c.name;
    std::vector<std::string> targets;
    for (const auto& ref : g.source->refs) targets.push_back(ref.target);
    std::vector<std::string> expected = {c.data, "word/diagrams/layout1.xml", "word/diagrams/quickStyle1.xml",
                                         "word/diagrams/colors1.xml"};
    if (c.drawing_kept) expected.push_back(c.drawing);
    EXPECT_EQ(targets, expected) << c.name;
    EXPECT_EQ(doc->passthrough.contains(c.drawing), c.drawing_kept) << c.name;
  }
}

std::vector<uint8_t> ink_package(std::string_view content_type) {
  return package_with_types(
      {{"word/document.xml",
        bytes_of(testing::document_xml(drawing(kInkUri, "<w14:contentPart r:id=\"rInk\"><w14:xfrm><a:off x=\"0\" y=\"0\"/>"
                                                        "<a:ext cx=\"1270000\" cy=\"635000\"/></w14:xfrm></w14:contentPart>")))},
       {"word/_rels/document.xml.rels", bytes_of(testing::rels_xml({{"rInk", "customXml", "ink/ink1.xml"}}))},
       {"word/ink/ink1.xml", bytes_of("<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"/>")}},
      {{"word/ink/ink1.xml", std::string(content_type)}});
}

TEST(DocxReadKeptGraphics, InkContentParts) {
  auto doc = read_docx_package(ink_package("application/inkml+xml"));
  ASSERT_TRUE(doc);
  auto found = graphics(*doc);
  ASSERT_EQ(found.size(), 1u);
  const wm::Graphic& g = *found[0]->graphic;
  EXPECT_EQ(g.kind, wm::GraphicKind::Ink);
  ASSERT_EQ(g.items.size(), 1u);
  EXPECT_EQ(g.items[0], wm::GraphicItem(wm::ItemImage{{0, 0, 100, 50}, ""}));
  ASSERT_TRUE(g.source);
  EXPECT_EQ(g.source->refs.size(), 1u);
  // A content part that is not InkML makes no object.
  doc = read_docx_package(ink_package("application/xml"));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(graphics(*doc).empty());
}

// Relationship ids are the written package's own: compare kept markup with them blanked.
std::string without_ids(const wm::Embedded& e) {
  std::string xml = e.xml;
  for (const auto& ref : e.refs)
    for (std::size_t at; (at = xml.find("\"" + ref.id + "\"")) != std::string::npos;) xml.replace(at, ref.id.size() + 2, "\"#\"");
  return xml;
}

TEST(DocxWriteKeptGraphics, KeptMarkupAndPartsComeBack) {
  for (const auto& package : {chart_package("rChart"), chart_package("rLink"),
                              diagram_package("word/diagrams/data1.xml", "word/diagrams/drawing1.xml", "rDr"),
                              ink_package("application/inkml+xml")}) {
    auto doc = read_docx_package(package);
    ASSERT_TRUE(doc);
    testsupport::LogCapture log;
    auto written = write_docx_package(*doc, DocxKind::Document);
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
    auto back = read_docx_package(*written);
    ASSERT_TRUE(back);
    const auto before = graphics(*doc), after = graphics(*back);
    ASSERT_EQ(after.size(), 1u);
    const wm::Graphic &a = *before[0]->graphic, &b = *after[0]->graphic;
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.items, b.items);
    EXPECT_EQ(before[0]->w, after[0]->w);
    EXPECT_EQ(before[0]->alt, after[0]->alt);
    ASSERT_TRUE(b.source);
    EXPECT_EQ(without_ids(*a.source), without_ids(*b.source));
    ASSERT_EQ(a.source->refs.size(), b.source->refs.size());
    for (std::size_t i = 0; i < a.source->refs.size(); ++i) {
      EXPECT_EQ(a.source->refs[i].kind, b.source->refs[i].kind);
      EXPECT_EQ(a.source->refs[i].target, b.source->refs[i].target);
      if (a.source->refs[i].external) continue;
      ASSERT_TRUE(back->passthrough.contains(b.source->refs[i].target)) << b.source->refs[i].target;
    }
  }
}

TEST(DocxWriteKeptGraphics, DiagramDataFollowsTheNewDrawingRelationship) {
  auto doc = read_docx_package(diagram_package("word/diagrams/data1.xml", "word/diagrams/drawing1.xml", "rDr"));
  ASSERT_TRUE(doc);
  auto written = write_docx_package(*doc, DocxKind::Document);
  ASSERT_TRUE(written);
  auto back = read_docx_package(*written);
  ASSERT_TRUE(back);
  const auto after = graphics(*back);
  ASSERT_EQ(after.size(), 1u);
  std::string drawing_id;
  for (const auto& ref : after[0]->graphic->source->refs)
    if (ref.target == "word/diagrams/drawing1.xml") drawing_id = ref.id;
  ASSERT_FALSE(drawing_id.empty());
  EXPECT_NE(back->passthrough.at("word/diagrams/data1.xml")->find("relId=\"" + drawing_id + "\""), std::string::npos);
}

TEST(DocxWriteKeptGraphics, MarkupWhosePartsAreMissingIsLeftOut) {
  wm::WordDocument doc;
  const Shared<wm::CharProps> plain(wm::CharProps{});
  wm::Paragraph p = wm::Paragraph::from_text("x", plain);
  wm::ObjGraphic g;
  g.w = g.h = 10;
  g.graphic = Owned<wm::Graphic>(wm::Graphic{});
  wm::Embedded source;
  source.xml = "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><a:graphicData uri=\"" +
               std::string(kChartUri) + "\"><c:chart xmlns:c=\"" + std::string(kChartUri) +
               "\" r:id=\"rGone\"/></a:graphicData></a:graphic>";
  g.graphic->source = Owned<wm::Embedded>(source);
  ASSERT_TRUE(p.insert_object(1, g, plain));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  testsupport::LogCapture log;
  auto written = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(written);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"docx: an embedded object's parts are missing; it is left out"});
  auto back = read_docx_package(*written);
  ASSERT_TRUE(back);
  EXPECT_TRUE(graphics(*back).empty());
}

// Alternate content: ink with a VML picture fallback, chartex charts with their fallbacks.
constexpr std::string_view kChartexUri = "http://schemas.microsoft.com/office/drawing/2014/chartex";

std::string frame_of(std::string_view uri, std::string_view data, std::string_view doc_pr_extra = "") {
  return "<w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"G\" descr=\"alt\"" +
         std::string(doc_pr_extra) + "/><a:graphic><a:graphicData uri=\"" + std::string(uri) + "\">" + std::string(data) +
         "</a:graphicData></a:graphic></wp:inline></w:drawing>";
}

constexpr std::string_view kFallbackPicture =
    "<pic:pic><pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill></pic:pic>";
constexpr std::string_view kVmlPicture =
    "<w:pict><v:shape style=\"width:10pt;height:5pt\"><v:imagedata r:id=\"rImg\"/></v:shape></w:pict>";

std::vector<uint8_t> alternate_package(std::string_view choice, std::string_view fallback, std::string_view requires_,
                                       std::string_view ink_type = "application/inkml+xml") {
  const std::string body = "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"" + std::string(requires_) +
                           "\" xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\""
                           " xmlns:wpi=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\">" +
                           std::string(choice) + "</mc:Choice><mc:Fallback>" + std::string(fallback) +
                           "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
  return package_with_types(
      {{"word/document.xml", bytes_of(testing::document_xml(body))},
       {"word/_rels/document.xml.rels",
        bytes_of(testing::rels_xml({{"rInk", "customXml", "ink/ink1.xml"}, {"rImg", "image", "media/image1.png"}}) +
                 "")},
       {"word/ink/ink1.xml", bytes_of("<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"/>")},
       {"word/media/image1.png", bytes_of("\x89PNG\r\n\x1a\n")},
       {"word/charts/chartEx1.xml", bytes_of("<cx:chartSpace xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"/>")}},
      {{"word/ink/ink1.xml", std::string(ink_type)}});
}

const std::string kInkChoice =
    frame_of(kInkUri, "<w14:contentPart r:id=\"rInk\"><w14:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
                      "</w14:xfrm></w14:contentPart>");

TEST(DocxReadKeptGraphics, InkWithAPictureFallback) {
  auto doc = read_docx_package(alternate_package(kInkChoice, kVmlPicture, "wpi"));
  ASSERT_TRUE(doc);
  auto found = graphics(*doc);
  ASSERT_EQ(found.size(), 1u);
  const wm::Graphic& g = *found[0]->graphic;
  EXPECT_EQ(g.kind, wm::GraphicKind::Ink);
  ASSERT_EQ(g.items.size(), 1u);
  const auto* item = std::get_if<wm::ItemImage>(&g.items[0]);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->media.empty());
  EXPECT_EQ(item->rect[2], 100);
  ASSERT_TRUE(g.source);
  EXPECT_TRUE(g.source->xml.starts_with("<mc:AlternateContent "));
  EXPECT_NE(g.source->xml.find("<mc:Fallback>"), std::string::npos);
  EXPECT_EQ(g.source->refs.size(), 2u);

  // Ink whose part is not InkML: the fallback picture.
  doc = read_docx_package(alternate_package(kInkChoice, kVmlPicture, "wpi", "application/xml"));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(graphics(*doc).empty());
  ASSERT_EQ(doc->body[0]->para()->objects.size(), 1u);
  EXPECT_TRUE(doc->body[0]->para()->objects[0].get_if<wm::ObjImage>());
}

TEST(DocxReadKeptGraphics, ChartexCharts) {
  const std::string choice = frame_of(kChartexUri, "<cx:chart xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"rImg\"/>");
  struct Case {
    const char* name;
    std::string requires_, fallback;
    std::string expected;  // "chart+image", "chart", "image", "shape", "text"
  };
  const Case cases[] = {
      {"picture fallback", "cx1", frame_of("http://schemas.openxmlformats.org/drawingml/2006/picture", kFallbackPicture), "chart+image"},
      {"text fallback", "cx1", "<w:t>A chart</w:t>", "chart"},
      {"shape fallback", "cx1",
       frame_of("http://schemas.microsoft.com/office/word/2010/wordprocessingShape", "<wps:wsp><wps:spPr/></wps:wsp>"), "shape"},
      // Not handled: the run reader takes the choice, whose chartex drawing it cannot read.
      {"no requirement", "", frame_of("http://schemas.openxmlformats.org/drawingml/2006/picture", kFallbackPicture), ""},
  };
  for (const auto& c : cases) {
    auto doc = read_docx_package(alternate_package(choice, c.fallback, c.requires_));
    ASSERT_TRUE(doc) << c.name;
    const auto& objects = doc->body[0]->para()->objects;
    std::string got;
    for (const auto& o : objects) {
      if (const auto* g = o.get_if<wm::ObjGraphic>()) {
        got += g->graphic->kind == wm::GraphicKind::Chart ? "chart" : "graphic";
        if (!g->graphic->items.empty()) got += "+image";
        EXPECT_TRUE(g->graphic->source) << c.name;
      } else if (o.get_if<wm::ObjImage>()) {
        got += "image";
      } else if (o.get_if<wm::ObjShape>()) {
        got += "shape";
      }
    }
    if (objects.empty() && doc->body[0]->para()->text == "A chart") got = "text";
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(DocxWriteKeptGraphics, AlternateContentIsWrittenAroundBothBranches) {
  const std::string chartex = frame_of(kChartexUri, "<cx:chart xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"rImg\"/>");
  const std::string picture = frame_of("http://schemas.openxmlformats.org/drawingml/2006/picture", kFallbackPicture);
  for (const auto& package : {alternate_package(kInkChoice, kVmlPicture, "wpi"), alternate_package(chartex, picture, "cx1")}) {
    auto doc = read_docx_package(package);
    ASSERT_TRUE(doc);
    testsupport::LogCapture log;
    auto written = write_docx_package(*doc, DocxKind::Document);
    ASSERT_TRUE(written);
    EXPECT_TRUE(log.messages().empty());
    auto back = read_docx_package(*written);
    ASSERT_TRUE(back);
    const auto before = graphics(*doc), after = graphics(*back);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    const wm::Graphic &a = *before[0]->graphic, &b = *after[0]->graphic;
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.items.size(), b.items.size());
    ASSERT_TRUE(b.source);
    EXPECT_TRUE(b.source->xml.starts_with("<mc:AlternateContent "));
    EXPECT_EQ(a.source->refs.size(), b.source->refs.size());
  }
}

TEST(DocxReadKeptGraphics, ContentPartInARunIsKeptVerbatim) {
  for (const char* type : {"application/inkml+xml", "application/xml"}) {
    auto doc = read_docx_package(package_with_types(
        {{"word/document.xml", bytes_of(testing::document_xml("<w:p><w:r><w:contentPart r:id=\"rInk\"/></w:r></w:p>"))},
         {"word/_rels/document.xml.rels", bytes_of(testing::rels_xml({{"rInk", "customXml", "ink/ink1.xml"}}))},
         {"word/ink/ink1.xml", bytes_of("<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"/>")}},
        {{"word/ink/ink1.xml", type}}));
    ASSERT_TRUE(doc);
    const auto found = graphics(*doc);
    if (std::string_view(type) != "application/inkml+xml") {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->graphic->kind, wm::GraphicKind::Ink);
    EXPECT_TRUE(found[0]->graphic->items.empty());
    ASSERT_TRUE(found[0]->graphic->source);
    EXPECT_TRUE(found[0]->graphic->source->xml.starts_with("<w:contentPart "));
    auto written = write_docx_package(*doc, DocxKind::Document);
    ASSERT_TRUE(written);
    auto back = read_docx_package(*written);
    ASSERT_TRUE(back);
    const auto again = graphics(*back);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(without_ids(*again[0]->graphic->source), without_ids(*found[0]->graphic->source));
  }
}

TEST(DocxReadKeptGraphics, InkMembersOfGroups) {
  const std::string part =
      "<w14:contentPart r:id=\"rInk\"><w14:nvContentPartPr><w14:cNvPr id=\"3\" name=\"I\" descr=\"stroke\"/>"
      "</w14:nvContentPartPr><w14:xfrm rot=\"5400000\"><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"635000\" cy=\"381000\"/>"
      "</w14:xfrm></w14:contentPart>";
  const std::string members =
      part + "<mc:AlternateContent xmlns:wpi=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\">"
             "<mc:Choice Requires=\"wpi\">" + part + "</mc:Choice><mc:Fallback><pic:pic><pic:blipFill><a:blip r:embed=\"rImg\"/>"
             "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm></pic:spPr>"
             "</pic:pic></mc:Fallback></mc:AlternateContent>";
  const std::string group =
      "<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:cNvGrpSpPr/><wpg:grpSpPr>"
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/><a:chOff x=\"0\" y=\"0\"/>"
      "<a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm></wpg:grpSpPr>" + members + "</wpg:wgp>";
  auto package = package_with_types(
      {{"word/document.xml",
        bytes_of(testing::document_xml(drawing("http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", group)))},
       {"word/_rels/document.xml.rels",
        bytes_of(testing::rels_xml({{"rInk", "customXml", "ink/ink1.xml"}, {"rImg", "image", "media/image1.png"}}))},
       {"word/ink/ink1.xml", bytes_of("<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"/>")},
       {"word/media/image1.png", bytes_of("\x89PNG\r\n\x1a\n")}},
      {{"word/ink/ink1.xml", "application/inkml+xml"}});
  auto doc = read_docx_package(package);
  ASSERT_TRUE(doc);
  auto ink_members = [](const wm::WordDocument& d) {
    std::vector<std::pair<const wm::GroupChild*, const wm::ObjGraphic*>> out;
    for (const auto& o : d.body[0]->para()->objects)
      if (const auto* g = o.get_if<wm::ObjGroup>())
        for (const auto& c : g->children)
          if (const auto* ink = c.obj.get_if<wm::ObjGraphic>()) out.emplace_back(&c, ink);
    return out;
  };
  const auto found = ink_members(*doc);
  ASSERT_EQ(found.size(), 2u);
  for (const auto& [child, ink] : found) {
    EXPECT_EQ(child->x, 10);
    EXPECT_EQ(child->y, 20);
    EXPECT_EQ(ink->w, 50);
    EXPECT_EQ(ink->h, 30);
    EXPECT_EQ(ink->float_.rot, 90);
    EXPECT_EQ(ink->alt, "stroke");
    EXPECT_EQ(ink->graphic->kind, wm::GraphicKind::Ink);
    ASSERT_TRUE(ink->graphic->source);
  }
  EXPECT_TRUE(found[0].second->graphic->source->xml.starts_with("<w14:contentPart "));
  EXPECT_TRUE(found[1].second->graphic->source->xml.starts_with("<mc:AlternateContent "));
  EXPECT_FALSE(std::get<wm::ItemImage>(found[1].second->graphic->items[0]).media.empty());

  // Written back inside the group, each with its transform from the member.
  testsupport::LogCapture log;
  auto written = write_docx_package(*doc, DocxKind::Document);
  ASSERT_TRUE(written);
  EXPECT_TRUE(log.messages().empty());
  auto back = read_docx_package(*written);
  ASSERT_TRUE(back);
  const auto again = ink_members(*back);
  ASSERT_EQ(again.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(again[i].first->x, found[i].first->x);
    EXPECT_EQ(again[i].first->y, found[i].first->y);
    EXPECT_EQ(again[i].second->w, found[i].second->w);
    EXPECT_EQ(again[i].second->float_.rot, found[i].second->float_.rot);
  }
  // Taken out of its group, member ink cannot stand in a run.
  wm::WordDocument alone;
  const Shared<wm::CharProps> plain(wm::CharProps{});
  wm::Paragraph p = wm::Paragraph::from_text("x", plain);
  ASSERT_TRUE(p.insert_object(1, *found[0].second, plain));
  alone.body = wm::BlockList{wm::make_block(std::move(p))};
  testsupport::LogCapture warnings;
  ASSERT_TRUE(write_docx_package(alone, DocxKind::Document));
  EXPECT_EQ(warnings.messages(), std::vector<std::string>{"docx: group-member ink outside its group can't be written; it is left out"});
}

}  // namespace
}  // namespace loom::docx
