// Drawing groups (`wpg:wgp`) and canvases (`wpc:wpc`): members in child coordinates, nested groups, limits, and a group
// that the writer writes comes back as it was read. Charts whose part holds a chart record; shape
// geometry, fill and outline; picture crops and click links.
#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;
using testing::bytes_of;

constexpr std::string_view kGroupNs =
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"";

// 12700 EMU = 1 pt.
std::string group_drawing(std::string_view members, std::string_view ch_off = "<a:chOff x=\"127000\" y=\"254000\"/>") {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"G\" descr=\"grp\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
         "<wpg:wgp" + std::string(kGroupNs) + "><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"1270000\" cy=\"635000\"/>" + std::string(ch_off) + "<a:chExt cx=\"2540000\" cy=\"1270000\"/></a:xfrm>"
         "</wpg:grpSpPr>" + std::string(members) + "</wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

constexpr std::string_view kShape =
    "<wps:wsp><wps:cNvPr id=\"2\" name=\"S\" descr=\"box\"/><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm>"
    "<a:off x=\"254000\" y=\"381000\"/><a:ext cx=\"635000\" cy=\"254000\"/></a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr>"
    "<wps:txbx><w:txbxContent><w:p><w:r><w:t>inside</w:t></w:r></w:p></w:txbxContent></wps:txbx></wps:wsp>";
constexpr std::string_view kPicture =
    "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"3\" name=\"P\" descr=\"photo\"/><pic:cNvPicPr/></pic:nvPicPr>"
    "<pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"127000\" y=\"254000\"/>"
    "<a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm></pic:spPr></pic:pic>";
constexpr std::string_view kMissingPicture =
    "<pic:pic><pic:blipFill><a:blip r:embed=\"rNone\"/></pic:blipFill></pic:pic>";

std::vector<uint8_t> package_with(const std::string& body) {
  return testing::package_of({
      {"word/document.xml", bytes_of(testing::document_xml(body))},
      {"word/_rels/document.xml.rels", bytes_of(testing::rels_xml({{"rImg", "image", "media/image1.png"}}))},
      {"word/media/image1.png", bytes_of("\x89PNG\r\n\x1a\n")},
  });
}

const wm::ObjGroup* first_group(const wm::WordDocument& doc) {
  for (const auto& block : doc.body)
    if (const auto* p = block->para())
      for (const auto& o : p->objects)
        if (const auto* g = o.get_if<wm::ObjGroup>()) return g;
  return nullptr;
}

TEST(DocxReadGroups, MembersInChildCoordinates) {
  const std::string nested =
      "<wpg:grpSp><wpg:cNvPr id=\"4\" name=\"N\" descr=\"inner\"/><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm>"
      "<a:off x=\"381000\" y=\"508000\"/><a:ext cx=\"254000\" cy=\"254000\"/><a:chOff x=\"0\" y=\"0\"/>"
      "<a:chExt cx=\"508000\" cy=\"508000\"/></a:xfrm></wpg:grpSpPr>" + std::string(kPicture) + "</wpg:grpSp>";
  auto doc = read_docx_package(package_with(group_drawing(std::string(kShape) + std::string(kMissingPicture) +
                                                          std::string(kPicture) + nested + "<wps:other/>")));
  ASSERT_TRUE(doc) << doc.error().message();
  const auto* g = first_group(*doc);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->w, 100.0f);
  EXPECT_EQ(g->h, 50.0f);
  EXPECT_EQ(g->ch_w, 200.0f);
  EXPECT_EQ(g->ch_h, 100.0f);
  EXPECT_EQ(g->float_.alt.text, "grp");
  ASSERT_EQ(g->children.size(), 3u);  // the picture without media and the unknown element are left out
  // Offsets count from the child origin (10 pt, 20 pt).
  EXPECT_EQ(g->children[0].x, 10.0f);
  EXPECT_EQ(g->children[0].y, 10.0f);
  const auto* shape = g->children[0].obj.get_if<wm::ObjShape>();
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->w, 50.0f);
  EXPECT_EQ(shape->h, 20.0f);
  EXPECT_EQ(shape->float_.alt.text, "box");
  ASSERT_TRUE(shape->story);
  EXPECT_EQ(json::to_compact(doc->parts.at(*shape->story)).find("inside") != std::string::npos, true);
  const auto* image = g->children[1].obj.get_if<wm::ObjImage>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->alt, "photo");
  EXPECT_EQ(g->children[1].x, 0.0f);
  EXPECT_EQ(g->children[1].y, 0.0f);
  const auto* inner = g->children[2].obj.get_if<wm::ObjGroup>();
  ASSERT_TRUE(inner);
  EXPECT_EQ(g->children[2].x, 20.0f);
  EXPECT_EQ(g->children[2].y, 20.0f);
  EXPECT_EQ(inner->w, 20.0f);
  EXPECT_EQ(inner->ch_w, 40.0f);
  EXPECT_EQ(inner->float_.alt.text, "inner");
  ASSERT_EQ(inner->children.size(), 1u);
  EXPECT_EQ(inner->children[0].x, 10.0f);
}

TEST(DocxReadGroups, CanvasWithBackgroundBorderAndMembers) {
  const std::string body =
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"C\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\">"
      "<wpc:wpc xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\">"
      "<wpc:bg><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill></wpc:bg>"
      "<wpc:whole><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000080\"/></a:solidFill></a:ln></wpc:whole>" +
      std::string(kShape) + std::string(kPicture) + "</wpc:wpc></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  auto doc = read_docx_package(package_with(body));
  ASSERT_TRUE(doc);
  const auto* g = first_group(*doc);
  ASSERT_TRUE(g);
  ASSERT_TRUE(g->canvas);
  ASSERT_TRUE(g->canvas->fill && g->canvas->fill->as_solid());
  EXPECT_EQ(g->canvas->fill->as_solid()->color, (wm::Rgb{255, 255, 0}));
  EXPECT_EQ(g->canvas->stroke, (wm::Rgb{0, 0, 0x80}));
  EXPECT_EQ(g->canvas->stroke_width, 1.0f);
  EXPECT_EQ(g->w, 100.0f);
  ASSERT_EQ(g->children.size(), 2u);
  EXPECT_EQ(g->children[0].x, 20.0f);  // the canvas's own coordinates
  EXPECT_EQ(g->children[1].y, 20.0f);
  auto again = read_docx_package(*write_docx_package(*doc, DocxKind::Document));
  ASSERT_TRUE(again);
  EXPECT_EQ(json::to_compact(again->body), json::to_compact(doc->body));
  // A bare canvas: no background, no border.
  doc = read_docx_package(package_with(
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"C\"/><a:graphic>"
      "<a:graphicData uri=\"u\"><wpc:wpc xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"/>"
      "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>"));
  ASSERT_TRUE(doc && first_group(*doc) && first_group(*doc)->canvas);
  EXPECT_EQ(*first_group(*doc)->canvas, wm::CanvasStyle{});
}

TEST(DocxReadGroups, NestingAndMemberLimits) {
  // 30 levels of nesting: 24 nested groups are read (the deepest one empty), the rest left out.
  std::string deep = std::string(kShape);
  for (int i = 0; i < 30; ++i) deep = "<wpg:grpSp><wpg:grpSpPr/>" + deep + "</wpg:grpSp>";
  auto doc = read_docx_package(package_with(group_drawing(deep)));
  ASSERT_TRUE(doc);
  const auto* g = first_group(*doc);
  ASSERT_TRUE(g);
  int levels = 0;
  for (const wm::ObjGroup* at = g; at && !at->children.empty(); ++levels)
    at = at->children[0].obj.get_if<wm::ObjGroup>();
  EXPECT_EQ(levels, 24);
  // 1200 members: the first 1000 are read.
  std::string many;
  for (int i = 0; i < 1200; ++i) many += "<wps:wsp><wps:spPr/></wps:wsp>";
  doc = read_docx_package(package_with(group_drawing(many)));
  ASSERT_TRUE(doc);
  ASSERT_TRUE(first_group(*doc));
  EXPECT_EQ(first_group(*doc)->children.size(), 1000u);
}

TEST(DocxReadGroups, WrittenGroupReadsBackEqual) {
  auto doc = read_docx_package(package_with(group_drawing(std::string(kShape) + std::string(kPicture),
                                                          "<a:chOff x=\"0\" y=\"0\"/>")));
  ASSERT_TRUE(doc);
  ASSERT_TRUE(first_group(*doc));
  auto written = write_docx_package(*doc, DocxKind::Document);
  ASSERT_TRUE(written) << written.error().message();
  auto again = read_docx_package(*written);
  ASSERT_TRUE(again) << again.error().message();
  const auto* before = first_group(*doc);
  const auto* after = first_group(*again);
  ASSERT_TRUE(after);
  ASSERT_EQ(after->children.size(), before->children.size());
  EXPECT_EQ(after->w, before->w);
  EXPECT_EQ(after->ch_w, before->ch_w);
  EXPECT_EQ(after->float_.alt.text, before->float_.alt.text);
  for (std::size_t i = 0; i < before->children.size(); ++i) {
    EXPECT_EQ(after->children[i].x, before->children[i].x) << i;
    EXPECT_EQ(after->children[i].y, before->children[i].y) << i;
    EXPECT_EQ(after->children[i].obj.value.index(), before->children[i].obj.value.index()) << i;
  }
}

const wm::ObjGraphic* first_graphic(const wm::WordDocument& doc) {
  for (const auto& block : doc.body)
    if (const auto* p = block->para())
      for (const auto& o : p->objects)
        if (const auto* g = o.get_if<wm::ObjGraphic>()) return g;
  return nullptr;
}

TEST(DocxReadCharts, WrittenChartReadsBackWithItsRecord) {
  wm::WordDocument doc;
  const Shared<wm::CharProps> plain(wm::CharProps{});
  wm::Paragraph p = wm::Paragraph::from_text("Sales", plain);
  wm::ObjGraphic chart;
  chart.w = 200;
  chart.h = 100;
  chart.alt = "chart alt";
  chart.float_.alt.text = "chart alt";
  chart.graphic = Owned<wm::Graphic>(wm::Graphic{});
  chart.graphic->w = 200;
  chart.graphic->h = 100;
  wm::ChartSpec spec;
  spec.kind = wm::ChartKind::Line;
  spec.title = "Sales";
  spec.categories = {"a", "b", "c"};
  spec.series.push_back(wm::ChartSeries{});
  spec.series[0].values = {1.0, std::nullopt, 3.5};
  chart.graphic->chart = Owned<wm::ChartSpec>(spec);
  // Two drawings of one record: two chart parts, each read once.
  ASSERT_TRUE(p.insert_object(p.text.size(), chart, plain));
  ASSERT_TRUE(p.insert_object(p.text.size(), chart, plain));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  auto written = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(written) << written.error().message();
  auto read = read_docx_package(*written);
  ASSERT_TRUE(read) << read.error().message();
  const auto* back = first_graphic(*read);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->w, 200.0f);
  EXPECT_EQ(back->h, 100.0f);
  EXPECT_EQ(back->alt, "chart alt");
  ASSERT_TRUE(back->graphic);
  EXPECT_EQ(back->graphic->kind, wm::GraphicKind::Chart);
  ASSERT_TRUE(back->graphic->chart);
  EXPECT_EQ(*back->graphic->chart, spec);
  EXPECT_EQ(read->body[0]->para()->objects.size(), 2u);
  // And once more: the same record.
  auto again = read_docx_package(*write_docx_package(*read, DocxKind::Document));
  ASSERT_TRUE(again);
  ASSERT_TRUE(first_graphic(*again));
  EXPECT_EQ(json::to_compact(again->body), json::to_compact(read->body));
}

TEST(DocxReadCharts, ChartsWithoutARecordNeedTheirPart) {
  const std::string drawing =
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"C\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"ID\"/>"
      "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  const std::string chart_part =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
      "<c:surfaceChart/></c:plotArea></c:chart></c:chartSpace>";
  for (const std::string id : {"rChart", "rImg", "rNone", "rLink"}) {
    std::string body = drawing;
    body.replace(body.find("ID"), 2, id);
    auto doc = read_docx_package(testing::package_of({
        {"word/document.xml", bytes_of(testing::document_xml(body))},
        {"word/_rels/document.xml.rels",
         bytes_of(testing::rels_xml({{"rChart", "chart", "charts/chart1.xml"},
                                     {"rImg", "image", "media/image1.png"},
                                     {"rLink", "chart", "http://example.com/c.xml"}}))},
        {"word/charts/chart1.xml", bytes_of(chart_part)},
        {"word/media/image1.png", bytes_of("\x89PNG\r\n\x1a\n")},
    }));
    ASSERT_TRUE(doc) << id;
    // Without a record the chart keeps its markup, which needs its relationship to hold.
    const auto* g = first_graphic(*doc);
    EXPECT_EQ(g != nullptr, id == "rChart" || id == "rImg" || id == "rLink") << id;
    if (g) EXPECT_FALSE(g->graphic->chart) << id;
  }
}

std::string shape_drawing(std::string_view nv, std::string_view sp_pr) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"S\"/>"
         "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>" +
         std::string(nv) + "<wps:spPr>" + std::string(sp_pr) + "</wps:spPr></wps:wsp></a:graphicData></a:graphic></wp:inline>"
         "</w:drawing></w:r></w:p>";
}

const wm::ObjShape* first_shape(const wm::WordDocument& doc) {
  for (const auto& block : doc.body)
    if (const auto* p = block->para())
      for (const auto& o : p->objects)
        if (const auto* sh = o.get_if<wm::ObjShape>()) return sh;
  return nullptr;
}

TEST(DocxReadShapes, GeometryFillAndOutline) {
  struct Case {
    const char* name;
    std::string nv, sp_pr;
    wm::ShapeKind kind;
    std::optional<wm::Rgb> fill;
    float fill_transparency;
    std::optional<wm::Rgb> stroke;
    float stroke_width;
  };
  const Case cases[] = {
      {"preset ellipse with fill and outline", "", "<a:prstGeom prst=\"ellipse\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
       "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>",
       wm::ShapeKind::Ellipse, wm::Rgb{255, 0, 0}, 0, wm::Rgb{0, 0, 255}, 2},
      {"transparent fill", "", "<a:prstGeom prst=\"star5\"/><a:solidFill><a:srgbClr val=\"00FF00\"><a:alpha val=\"40000\"/>"
       "</a:srgbClr></a:solidFill>", wm::ShapeKind::Star, wm::Rgb{0, 255, 0}, 60, std::nullopt, 0},
      {"text box flag wins over the preset", "<wps:cNvSpPr txBox=\"1\"/>", "<a:prstGeom prst=\"ellipse\"/>",
       wm::ShapeKind::TextBox, std::nullopt, 0, std::nullopt, 0},
      {"a line has no fill", "", "<a:prstGeom prst=\"line\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
       "<a:ln w=\"1270000000\"><a:solidFill><a:prstClr val=\"black\"/></a:solidFill></a:ln>",
       wm::ShapeKind::Line, std::nullopt, 0, wm::Rgb{0, 0, 0}, 100},
      {"theme colours and unknown presets keep the defaults", "", "<a:prstGeom prst=\"cloud\"/>"
       "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill><a:ln><a:noFill/></a:ln>",
       wm::ShapeKind::Rectangle, std::nullopt, 0, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    auto doc = read_docx_package(package_with(shape_drawing(c.nv, c.sp_pr)));
    ASSERT_TRUE(doc) << c.name;
    const auto* shape = first_shape(*doc);
    ASSERT_TRUE(shape) << c.name;
    EXPECT_EQ(shape->kind, c.kind) << c.name;
    ASSERT_EQ(shape->fill.has_value(), c.fill.has_value()) << c.name;
    if (c.fill) {
      ASSERT_TRUE(shape->fill->as_solid()) << c.name;
      EXPECT_EQ(shape->fill->as_solid()->color, *c.fill) << c.name;
      EXPECT_FLOAT_EQ(shape->fill->as_solid()->transparency, c.fill_transparency) << c.name;
    }
    EXPECT_EQ(shape->stroke, c.stroke) << c.name;
    EXPECT_FLOAT_EQ(shape->stroke_width, c.stroke_width) << c.name;
    // What was read is written and read again unchanged.
    auto written = write_docx_package(*doc, DocxKind::Document);
    ASSERT_TRUE(written) << c.name;
    auto again = read_docx_package(*written);
    ASSERT_TRUE(again && first_shape(*again)) << c.name;
    EXPECT_EQ(json::to_compact(again->body), json::to_compact(doc->body)) << c.name;
  }
}

TEST(DocxReadPictures, CropSides) {
  const std::pair<std::string_view, std::array<float, 4>> cases[] = {
      {"<a:srcRect l=\"10000\" t=\"25000\" r=\"0\" b=\"50000\"/>", {0.1f, 0.25f, 0.0f, 0.5f}},
      {"<a:srcRect l=\"-5000\" r=\"120000\" t=\"x\"/>", {0.0f, 0.0f, 1.0f, 0.0f}},
      {"", {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const auto& [rect, crop] : cases) {
    const std::string body =
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"127000\" cy=\"127000\"/><wp:docPr id=\"1\" name=\"P\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:blipFill><a:blip r:embed=\"rImg\"/>" + std::string(rect) + "<a:stretch/></pic:blipFill></pic:pic>"
        "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    auto doc = read_docx_package(package_with(body));
    ASSERT_TRUE(doc) << rect;
    const auto* image = doc->body[0]->para()->objects.at(0).get_if<wm::ObjImage>();
    ASSERT_TRUE(image) << rect;
    EXPECT_EQ(image->crop, crop) << rect;
    auto again = read_docx_package(*write_docx_package(*doc, DocxKind::Document));
    ASSERT_TRUE(again) << rect;
    EXPECT_EQ(again->body[0]->para()->objects.at(0).get_if<wm::ObjImage>()->crop, crop) << rect;
  }
}

TEST(DocxReadPictures, ClickLinks) {
  const auto picture = [](std::string_view rel_id) {
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"127000\" cy=\"127000\"/><wp:docPr id=\"1\" name=\"P\">"
           "<a:hlinkClick r:id=\"" + std::string(rel_id) + "\"/></wp:docPr><a:graphic><a:graphicData uri=\"p\"><pic:pic>"
           "<pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"
           "</w:drawing></w:r></w:p>";
  };
  const std::string long_target = "http://example.com/" + std::string(8174, 'a');  // 8193 bytes
  ASSERT_EQ(long_target.size(), 8193u);
  struct Case {
    std::string_view rel;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {"rLink", "http://example.com/x"},
      {"rLong", std::nullopt},
      {"rFit", long_target.substr(0, 8192)},
      {"rImg", std::nullopt},    // internal, not a hyperlink
      {"rNone", std::nullopt},
  };
  for (const auto& c : cases) {
    auto doc = read_docx_package(testing::package_of({
        {"word/document.xml", bytes_of(testing::document_xml(picture(c.rel)))},
        {"word/_rels/document.xml.rels",
         bytes_of(testing::rels_xml({{"rImg", "image", "media/image1.png"},
                                     {"rLink", "hyperlink", "http://example.com/x "},
                                     {"rLong", "hyperlink", long_target},
                                     {"rFit", "hyperlink", long_target.substr(0, 8192)}}))},
        {"word/media/image1.png", bytes_of("\x89PNG\r\n\x1a\n")},
    }));
    ASSERT_TRUE(doc) << c.rel;
    const auto& para = *doc->body[0]->para();
    ASSERT_TRUE(para.objects.at(0).get_if<wm::ObjImage>()) << c.rel;
    const auto link_of = [](const wm::CharProps& props) {
      return props.link ? std::optional<std::string>(*props.link) : std::nullopt;
    };
    EXPECT_EQ(link_of(*para.runs.at(0).props), c.link) << c.rel;
    if (!c.link) continue;
    auto again = read_docx_package(*write_docx_package(*doc, DocxKind::Document));
    ASSERT_TRUE(again) << c.rel;
    EXPECT_EQ(link_of(*again->body[0]->para()->runs.at(0).props), c.link) << c.rel;
  }
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

// Pictures the reader cannot take over are listed with the story they stand in, for the strict
// export report: an unknown id, an outside target, a part missing from the package.
TEST(DocxReadPictures, PicturesNotTakenOverAreListed) {
  const auto picture = [](std::string_view rel_id) {
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"127000\" cy=\"127000\"/><wp:docPr id=\"1\" name=\"P\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:blipFill><a:blip r:embed=\"" + std::string(rel_id) + "\"/></pic:blipFill></pic:pic></a:graphicData>"
           "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
  };
  const auto doc = read_docx_package(testing::package_of({
      {"word/document.xml",
       testing::bytes_of(testing::document_xml(picture("rImg") + picture("rGone") + picture("rOut") + picture("rNone") +
                                               picture("rGone")))},
      {"word/_rels/document.xml.rels",
       testing::bytes_of(testing::rels_xml({{"rImg", "image", "media/image1.png"},
                                            {"rGone", "image", "media/gone.png"},
                                            {"rOut", "image", "http://example.com/a.png"}}))},
      {"word/media/image1.png", testing::bytes_of("\x89PNG\r\n\x1a\n")},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  using R = wm::StrictPictureReason;
  const std::vector<wm::MissingPicture> expected = {{"word/media/gone.png", "word/document.xml", R::MissingPart},
                                                    {"http://example.com/a.png", "word/document.xml", R::ExternalTarget},
                                                    {"rNone", "word/document.xml", R::MissingPart}};
  EXPECT_EQ(doc->picture_issues.entries, expected);
  EXPECT_EQ(doc->picture_issues.total, 4u);  // the missing part twice
  EXPECT_FALSE(doc->picture_issues.truncated);
}

TEST(DocxReadPictures, PictureIssueListIsBounded) {
  wm::PictureIssues list;
  for (int i = 0; i < 300; ++i) wm::picture_issues_add(list, {"p" + std::to_string(i), "s", wm::StrictPictureReason::LinkOnly});
  wm::picture_issues_add(list, {std::string(2000, 'x'), "s", wm::StrictPictureReason::LinkOnly});
  EXPECT_EQ(list.entries.size(), wm::kMaxPictureIssues);
  EXPECT_EQ(list.total, 301u);
  EXPECT_TRUE(list.truncated);
  wm::PictureIssues one;
  wm::picture_issues_add(one, {std::string(2000, 'x'), "s", wm::StrictPictureReason::LinkOnly});
  EXPECT_EQ(one.entries[0].part.size(), wm::kMaxPictureIssueChars);
}

}  // namespace
}  // namespace loom::docx
