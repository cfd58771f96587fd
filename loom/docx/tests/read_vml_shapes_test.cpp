// Legacy VML drawings read into the model: pictures and their effects, preset shapes and their
// outlines, lines, WordArt, text boxes, freeforms, horizontal rules, groups, limits, watermarks,
// signature lines and embedded objects (kept and written back).
#include <gtest/gtest.h>

#include <cmath>

#include "loom/docx/package.hpp"
#include "loom/docx/vml_reader.hpp"
#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;
using testing::bytes_of;

constexpr std::string_view kW10 = " xmlns:w10=\"urn:schemas-microsoft-com:office:word\"";

std::vector<uint8_t> package_with(const std::string& body, std::vector<opc::OpcPartToWrite> extra = {},
                                  std::vector<std::array<std::string, 3>> rels = {}) {
  rels.push_back({"rImg", "image", "media/image1.png"});
  rels.push_back({"rOle", "oleObject", "embeddings/oleObject1.bin"});
  std::vector<opc::OpcPartToWrite> parts{
      {"word/document.xml", bytes_of(testing::document_xml(body))},
      {"word/_rels/document.xml.rels", bytes_of(testing::rels_xml(rels))},
      {"word/media/image1.png", bytes_of("\x89PNG\r\n\x1a\n")},
      {"word/embeddings/oleObject1.bin", bytes_of("OLE")},
  };
  for (auto& p : extra) parts.push_back(std::move(p));
  return testing::package_of(std::move(parts));
}

std::string pict(std::string_view inner) { return "<w:p><w:r><w:pict>" + std::string(inner) + "</w:pict></w:r></w:p>"; }

std::vector<wm::InlineObject> objects_of(const wm::WordDocument& doc) {
  std::vector<wm::InlineObject> out;
  for (const auto& block : doc.body)
    if (const auto* p = block->para())
      for (const auto& o : p->objects) out.push_back(o);
  return out;
}

std::vector<wm::InlineObject> read_objects(const std::string& body) {
  auto doc = read_docx_package(package_with(body));
  EXPECT_TRUE(doc) << doc.error().message();
  return doc ? objects_of(*doc) : std::vector<wm::InlineObject>{};
}

std::optional<wm::ObjShape> one_shape(const std::string& shape) {
  const auto objects = read_objects(pict(shape));
  if (objects.size() != 1 || !objects[0].get_if<wm::ObjShape>()) return std::nullopt;
  return *objects[0].get_if<wm::ObjShape>();
}

TEST(DocxReadVmlShapes, PicturesWithEffectsAndCrops) {
  const auto objects = read_objects(pict(
      "<v:rect style=\"width:1in;height:36pt\" fillcolor=\"red\"><v:imagedata r:id=\"rImg\" o:title=\"sunset\" "
      "gain=\"2\" blacklevel=\"0.25\" cropleft=\"10%\" cropright=\"2\" croptop=\"6554f\"/></v:rect>"));
  ASSERT_EQ(objects.size(), 1u);
  const auto* image = objects[0].get_if<wm::ObjImage>();
  ASSERT_TRUE(image);  // a picture, not a rectangle
  EXPECT_EQ(image->w, 72.0f);
  EXPECT_EQ(image->h, 36.0f);
  EXPECT_EQ(image->alt, "sunset");
  EXPECT_EQ(image->fx.contrast, 50000);
  EXPECT_EQ(image->fx.bright, 50000);
  EXPECT_NEAR(image->crop[0], 0.1f, 1e-6);
  EXPECT_NEAR(image->crop[1], 0.1f, 1e-4);
  EXPECT_EQ(image->crop[2], 1.0f);

  struct Case {
    std::string_view gain, black;
    int32_t contrast, bright;
  } cases[] = {{"65536f", "0", 0, 0}, {"0.5", "-1", -50000, -100000}, {"x", "1f", 0, 3}};
  for (const auto& c : cases) {
    const auto got = read_objects(pict("<v:shape><v:imagedata r:id=\"rImg\" gain=\"" + std::string(c.gain) +
                                       "\" blacklevel=\"" + std::string(c.black) + "\"/></v:shape>"));
    ASSERT_EQ(got.size(), 1u) << c.gain;
    EXPECT_EQ(got[0].get_if<wm::ObjImage>()->fx.contrast, c.contrast) << c.gain;
    EXPECT_EQ(got[0].get_if<wm::ObjImage>()->fx.bright, c.bright) << c.black;
  }
  for (const std::string_view attr : {"r:pict", "o:relid"})
    EXPECT_EQ(read_objects(pict("<v:shape><v:imagedata " + std::string(attr) + "=\"rImg\"/></v:shape>")).size(), 1u) << attr;
  // A missing relationship, or a picture given only by its address, gives nothing.
  EXPECT_TRUE(read_objects(pict("<v:shape><v:imagedata r:id=\"rNone\"/></v:shape>")).empty());
  EXPECT_TRUE(read_objects(pict("<v:shape><v:imagedata r:href=\"rImg\"/></v:shape>")).empty());
}

TEST(DocxReadVmlShapes, KindsOutlinesAndSizes) {
  // A shape type number without its shapetype still gives the kind; `##` finds the shapetype.
  auto box = one_shape("<v:shape type=\"#_x0000_t202\" style=\"width:10pt;height:20pt\"/>");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->kind, wm::ShapeKind::TextBox);
  auto oval = one_shape("<v:shapetype id=\"_x0000_t75\" o:spt=\"3\" strokecolor=\"blue\"/>"
                        "<v:shape type=\"##_x0000_t75\" style=\"width:10pt\"/>");
  ASSERT_TRUE(oval);
  EXPECT_EQ(oval->kind, wm::ShapeKind::Ellipse);
  EXPECT_EQ(oval->stroke, std::optional<wm::Rgb>(wm::Rgb{0, 0, 255}));
  EXPECT_EQ(oval->fill, std::optional<wm::Fill>(wm::Fill::solid({255, 255, 255})));

  struct Stroke {
    std::string_view attrs;
    std::optional<wm::Rgb> stroke;
    float width;
  } strokes[] = {
      {"", wm::Rgb{0, 0, 0}, 0.75f},
      {"strokecolor=\"nonsense\"", std::nullopt, 0},
      {"stroked=\"F\"", std::nullopt, 0},
      {"strokeweight=\"2px\"", wm::Rgb{0, 0, 0}, 1.5f},
      {"strokeweight=\"0.5mm\"", wm::Rgb{0, 0, 0}, 1.4173229f},
      {"strokeweight=\"300pt\"", wm::Rgb{0, 0, 0}, 100.0f},
  };
  for (const auto& s : strokes) {
    auto shape = one_shape("<v:rect " + std::string(s.attrs) + "/>");
    ASSERT_TRUE(shape) << s.attrs;
    EXPECT_EQ(shape->stroke, s.stroke) << s.attrs;
    EXPECT_NEAR(shape->stroke_width, s.width, 1e-4) << s.attrs;
  }
  // Neither outline nor fill: nothing. A fill alone keeps the shape.
  EXPECT_FALSE(one_shape("<v:rect stroked=\"f\" filled=\"f\"/>"));
  EXPECT_TRUE(one_shape("<v:rect stroked=\"f\"/>"));

  struct Size {
    std::string_view style;
    float width;
  } sizes[] = {{"width:10pt;WIDTH:20pt", 20}, {"width:50%", 0}, {"width:2em", 0}, {"width:1in", 72}, {"width:20000pt", 14400}};
  for (const auto& s : sizes) {
    auto shape = one_shape("<v:oval style=\"" + std::string(s.style) + "\"/>");
    ASSERT_TRUE(shape) << s.style;
    EXPECT_EQ(shape->w, s.width) << s.style;
  }
}

TEST(DocxReadVmlShapes, LinesArrowsAndFills) {
  auto line = one_shape("<v:line from=\"10pt,50pt\" to=\"0,0\" style=\"position:absolute;left:5pt\" fillcolor=\"red\">"
                        "<v:stroke startarrow=\"classic\" startarrowwidth=\"wide\" endarrow=\"block\" endarrowlength=\"short\"/></v:line>");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->kind, wm::ShapeKind::Line);
  EXPECT_EQ(line->w, 10.0f);
  EXPECT_EQ(line->h, 50.0f);
  EXPECT_EQ(line->float_.x, 5.0f);  // the smaller corner is at the origin
  EXPECT_TRUE(line->float_.flip_h);
  EXPECT_TRUE(line->float_.flip_v);
  EXPECT_FALSE(line->fill);  // a line never keeps a fill
  ASSERT_TRUE(line->extra.arrowStart && line->extra.arrowEnd);
  EXPECT_EQ(line->extra.startStyle.kind, wm::ArrowKind::Stealth);
  EXPECT_EQ(line->extra.startStyle.width, wm::ArrowSize::Large);
  EXPECT_EQ(line->extra.endStyle.kind, wm::ArrowKind::Triangle);
  EXPECT_EQ(line->extra.endStyle.length, wm::ArrowSize::Small);
  EXPECT_FALSE(one_shape("<v:line stroked=\"f\"/>"));

  auto gradient = one_shape("<v:rect fillcolor=\"#00f\"><v:fill type=\"gradient\" color2=\"white\" angle=\"0\" opacity=\"0.5\"/></v:rect>");
  ASSERT_TRUE(gradient && gradient->fill);
  const auto* g = gradient->fill->as_gradient();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->stops.size(), 2u);
  EXPECT_EQ(g->stops[0].color, (wm::Rgb{0, 0, 255}));
  EXPECT_EQ(g->stops[0].transparency, 50.0f);
  EXPECT_EQ(g->stops[1].color, (wm::Rgb{255, 255, 255}));
  auto off = one_shape("<v:rect fillcolor=\"red\"><v:fill on=\"false\"/></v:rect>");
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->fill);
  auto seethrough = one_shape("<v:rect><v:fill opacity=\"30%\"/></v:rect>");
  ASSERT_TRUE(seethrough && seethrough->fill && seethrough->fill->as_solid());
  EXPECT_EQ(seethrough->fill->as_solid()->transparency, 70.0f);
}

TEST(DocxReadVmlShapes, WordArtBecomesATextBoxStory) {
  struct Case {
    std::string_view style, spt;
    float size;
    std::optional<std::string_view> warp;
  } cases[] = {{"height:40pt", "136", 30, "textPlain"}, {"height:5pt", "176", 8, std::nullopt},
               {"height:400pt", "148", 200, "textArchUpPour"}};
  for (const auto& c : cases) {
    auto doc = read_docx_package(package_with(pict(
        "<v:shape o:spt=\"" + std::string(c.spt) + "\" style=\"" + std::string(c.style) + "\" fillcolor=\"#102030\">"
        "<v:textpath style=\"font-family:&quot;Arial Black&quot;\" string=\"Hello art\"/></v:shape>")));
    ASSERT_TRUE(doc);
    const auto objects = objects_of(*doc);
    ASSERT_EQ(objects.size(), 1u) << c.style;
    const auto* shape = objects[0].get_if<wm::ObjShape>();
    ASSERT_TRUE(shape && shape->story);
    EXPECT_EQ(shape->kind, wm::ShapeKind::TextBox);
    EXPECT_EQ(shape->extra.warp.has_value(), c.warp.has_value()) << c.spt;
    if (c.warp && shape->extra.warp) EXPECT_EQ(shape->extra.warp->preset, *c.warp);
    const wm::Part& story = doc->parts.at(*shape->story);
    EXPECT_EQ(story.body.anchor, wm::TextAnchor::Center);
    EXPECT_EQ(story.body.inset, (std::optional<std::array<uint32_t, 4>>(std::array<uint32_t, 4>{0, 0, 0, 0})));
    const auto json = json::to_compact(story);
    EXPECT_NE(json.find("Hello art"), std::string::npos);
    EXPECT_NE(json.find("Arial Black"), std::string::npos);
    EXPECT_NE(json.find("\"size\":" + std::to_string(static_cast<int>(c.size))), std::string::npos) << json;
    EXPECT_NE(json.find("[16,32,48]"), std::string::npos) << json;
  }
}

TEST(DocxReadVmlShapes, TextBoxBodies) {
  struct Case {
    std::string_view textbox, shape_style;
    std::optional<std::array<uint32_t, 4>> inset;
    wm::TextAnchor anchor;
    wm::TextVert vert;
    bool fit;
  } cases[] = {
      {"inset=\"0.1in,0.05in,0.1in,0.05in\"", "", std::nullopt, wm::TextAnchor::Top, wm::TextVert::Horz, false},
      {"inset=\"5pt\"", "", std::array<uint32_t, 4>{63500, 45720, 91440, 45720}, wm::TextAnchor::Top, wm::TextVert::Horz, false},
      {"inset=\"-3pt\"", "", std::array<uint32_t, 4>{0, 45720, 91440, 45720}, wm::TextAnchor::Top, wm::TextVert::Horz, false},
      {"inset=\"5pt\" o:insetmode=\"auto\"", "", std::nullopt, wm::TextAnchor::Top, wm::TextVert::Horz, false},
      {"style=\"layout-flow:vertical;mso-fit-shape-to-text:t\"", "v-text-anchor:middle-center", std::nullopt,
       wm::TextAnchor::Center, wm::TextVert::Vert, true},
      {"style=\"mso-layout-flow-alt:Bottom-To-Top;v-text-anchor:bottom\"", "", std::nullopt, wm::TextAnchor::Bottom,
       wm::TextVert::Vert270, false},
  };
  for (const auto& c : cases) {
    auto doc = read_docx_package(package_with(pict("<v:rect style=\"" + std::string(c.shape_style) + "\"><v:textbox " +
                                                   std::string(c.textbox) +
                                                   "><w:txbxContent><w:p><w:r><w:t>in</w:t></w:r></w:p></w:txbxContent></v:textbox></v:rect>")));
    ASSERT_TRUE(doc);
    const auto objects = objects_of(*doc);
    ASSERT_EQ(objects.size(), 1u);
    const auto* shape = objects[0].get_if<wm::ObjShape>();
    ASSERT_TRUE(shape && shape->story) << c.textbox;
    EXPECT_EQ(shape->kind, wm::ShapeKind::TextBox);
    const wm::TextBody& body = doc->parts.at(*shape->story).body;
    EXPECT_EQ(body.inset, c.inset) << c.textbox;
    EXPECT_EQ(body.anchor, c.anchor) << c.textbox;
    EXPECT_EQ(body.vert, c.vert) << c.textbox;
    EXPECT_EQ(body.autoFit, c.fit) << c.textbox;
  }
  // An oval keeps its kind around its text.
  auto oval = one_shape("<v:oval><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:oval>");
  ASSERT_TRUE(oval);
  EXPECT_EQ(oval->kind, wm::ShapeKind::Ellipse);
}

using Pts = std::vector<std::array<float, 2>>;

Pts points_of(std::string_view path, std::optional<std::string_view> size = std::nullopt,
              std::optional<std::string_view> origin = std::nullopt, float w = 100, float h = 100) {
  const auto got = vml_path_to_freeform(path, size, origin, w, h);
  Pts out;
  if (got)
    for (const auto& p : got->freeform.paths) out.insert(out.end(), p.pts.begin(), p.pts.end());
  return out;
}

TEST(DocxReadVmlShapes, PathOutlines) {
  const auto square = vml_path_to_freeform("m 0,0 l 1000,0 1000,1000 x e", std::nullopt, std::nullopt, 100, 100);
  ASSERT_TRUE(square);
  ASSERT_EQ(square->freeform.paths.size(), 1u);
  EXPECT_TRUE(square->freeform.paths[0].closed);
  EXPECT_EQ(square->freeform.paths[0].pts, (Pts{{0, 0}, {100, 0}, {100, 100}}));
  EXPECT_EQ(points_of("m21500,50l0,0", "21600,21600", "-100,50", 216, 216).front(), (std::array<float, 2>{216, 0}));
  // A non-positive size counts as 1000 on its own; an unreadable one as 1000 by 1000.
  EXPECT_EQ(points_of("m1000,500l0,0", "0,500").front(), (std::array<float, 2>{100, 100}));
  EXPECT_EQ(points_of("m1000,1000l0,0", "abc").front(), (std::array<float, 2>{100, 100}));
  const Pts curve = points_of("M10,10C20,20,30,30,40,40", "100,100");
  ASSERT_EQ(curve.size(), 9u);
  EXPECT_EQ(curve.front(), (std::array<float, 2>{10, 10}));
  EXPECT_EQ(curve.back(), (std::array<float, 2>{40, 40}));
  // An empty place is 0; the odd number left over is dropped; fractions are cut.
  EXPECT_EQ(points_of("m0,0l10,,20", "100,100"), (Pts{{0, 0}, {10, 0}}));
  EXPECT_EQ(points_of("m0,0l12.9,1.2.3", "100,100"), (Pts{{0, 0}, {12, 1}}));
  EXPECT_FALSE(vml_path_to_freeform("nfns", std::nullopt, std::nullopt, 10, 10));
  const auto unfilled = vml_path_to_freeform("m0,0l5,5nf", std::nullopt, std::nullopt, 10, 10);
  ASSERT_TRUE(unfilled);
  EXPECT_TRUE(unfilled->no_fill);
  EXPECT_FALSE(unfilled->no_stroke);
  EXPECT_FALSE(vml_path_to_freeform("m0,0l5,5@1", std::nullopt, std::nullopt, 10, 10));
  EXPECT_EQ(points_of("l5,5", "100,100"), (Pts{{0, 0}, {5, 5}}));
  // Arcs are drawn as chords: `at` joins the subpath, `ar` starts a new one.
  EXPECT_EQ(points_of("m0,0at0,0,10,10,10,5,0,5", "100,100"), (Pts{{0, 0}, {10, 5}, {0, 5}}));
  const auto arcs = vml_path_to_freeform("m0,0l1,1ar0,0,10,10,10,5,0,5e", "100,100", std::nullopt, 100, 100);
  ASSERT_TRUE(arcs);
  EXPECT_EQ(arcs->freeform.paths.size(), 2u);
}

TEST(DocxReadVmlShapes, FreeformsAndHorizontalRules) {
  auto freeform = one_shape("<v:shape style=\"width:100pt;height:50pt\" coordsize=\"1000,1000\" "
                            "path=\"m0,0l1000,0,1000,1000xe\" fillcolor=\"green\"/>");
  ASSERT_TRUE(freeform && freeform->freeform);
  EXPECT_EQ(freeform->kind, wm::ShapeKind::Freeform);
  ASSERT_EQ(freeform->freeform->paths.size(), 1u);
  const auto& path = freeform->freeform->paths[0];
  EXPECT_TRUE(path.closed);
  ASSERT_EQ(path.pts.size(), 3u);
  EXPECT_EQ(path.pts[1], (std::array<float, 2>{100, 0}));
  EXPECT_EQ(path.pts[2], (std::array<float, 2>{100, 50}));
  // No fill by the path's own mark and no outline: nothing.
  EXPECT_FALSE(one_shape("<v:shape stroked=\"f\" path=\"m0,0l10,10nfe\"/>"));
  // Formulas are not evaluated: the shape has no kind and gives nothing.
  EXPECT_FALSE(one_shape("<v:shape path=\"m@0,0l10,10e\"/>"));

  struct Rule {
    std::string_view attrs, style;
    float pct;
    wm::Align align;
  } rules[] = {{"o:hrpct=\"0\"", "", 100, wm::Align::Left},
               {"o:hrpct=\"500\" o:hralign=\"Center\"", "width:10pt", 50, wm::Align::Center},
               {"o:hrpct=\"2000\" o:hralign=\"right\"", "", 100, wm::Align::Right},
               {"", "width:10pt", 0, wm::Align::Left}};
  for (const auto& r : rules) {
    auto hr = one_shape("<v:rect o:hr=\"t\" o:hrstd=\"t\" " + std::string(r.attrs) + " style=\"" + std::string(r.style) + "\"/>");
    ASSERT_TRUE(hr && hr->extra.hr) << r.attrs;
    EXPECT_EQ(hr->extra.hr->pct, r.pct) << r.attrs;
    EXPECT_EQ(hr->extra.hr->align, r.align) << r.attrs;
    EXPECT_TRUE(hr->extra.hr->standard);
  }
  // A floating rule is an ordinary rectangle.
  auto floating = one_shape("<v:rect o:hr=\"t\" style=\"position:absolute\"/>");
  ASSERT_TRUE(floating);
  EXPECT_FALSE(floating->extra.hr);
}

TEST(DocxReadVmlShapes, GroupsPlaceChildrenInTheirSpace) {
  const auto objects = read_objects(pict(
      "<v:group style=\"width:200pt;height:100pt\" coordsize=\"1000,1000\" coordorigin=\"500,500\">"
      "<v:rect style=\"left:600;top:700;width:100;height:100\"/>"
      "<v:group style=\"left:500;top:500;width:500;height:500\" coordsize=\"100,100\">"
      "<v:oval style=\"left:50;top:50;width:10;height:10\"/></v:group>"
      "<v:group href=\"http://example.com/\" style=\"left:500;top:500;width:200;height:200\" coordsize=\"100,100\">"
      "<v:oval style=\"left:50;top:0;width:10;height:10\"/></v:group>"
      "<v:group style=\"left:0;top:0;width:10;height:10\"><v:shape/></v:group>"
      "</v:group><v:group><v:shape/></v:group>"));
  ASSERT_EQ(objects.size(), 1u);  // a group of nothing gives nothing
  const auto* g = objects[0].get_if<wm::ObjGroup>();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->w, 200.0f);
  EXPECT_EQ(g->ch_w, 1000.0f);
  ASSERT_EQ(g->children.size(), 3u);
  EXPECT_EQ(g->children[0].x, 100.0f);
  EXPECT_EQ(g->children[0].y, 200.0f);
  // The plain inner group dissolves: its oval lands at (500 - 500) + 50 * 5.
  EXPECT_TRUE(g->children[1].obj.get_if<wm::ObjShape>());
  EXPECT_EQ(g->children[1].x, 250.0f);
  EXPECT_EQ(g->children[1].obj.get_if<wm::ObjShape>()->w, 50.0f);
  // The linked one stays a group with its link.
  const auto* inner = g->children[2].obj.get_if<wm::ObjGroup>();
  ASSERT_TRUE(inner);
  EXPECT_EQ(g->children[2].link, std::optional<std::string>("http://example.com/"));
  EXPECT_EQ(g->children[2].x, 0.0f);
  EXPECT_EQ(inner->w, 200.0f);
  ASSERT_EQ(inner->children.size(), 1u);
  EXPECT_EQ(inner->children[0].x, 100.0f);

  // A wide coordinate space is scaled into the model's bound, children keeping their share.
  const auto wide = read_objects(pict("<v:group style=\"width:100pt;height:100pt\" coordsize=\"21600,21600\">"
                                      "<v:rect style=\"left:10800;top:0;width:2160;height:2160\"/></v:group>"));
  ASSERT_EQ(wide.size(), 1u);
  const auto* w = wide[0].get_if<wm::ObjGroup>();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->ch_w, 14400.0f);
  EXPECT_EQ(w->children[0].x, 7200.0f);
  EXPECT_EQ(w->children[0].obj.get_if<wm::ObjShape>()->w, 1440.0f);
  // No coordinate space and no size: a one-by-one extent.
  const auto tiny = read_objects(pict("<v:group><v:rect/></v:group>"));
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_EQ(tiny[0].get_if<wm::ObjGroup>()->ch_w, 1.0f);
}

TEST(DocxReadVmlShapes, ObjectsPerPictureAreLimited) {
  std::string many;
  for (int i = 0; i < 1200; ++i) many += "<v:rect/>";
  EXPECT_EQ(read_objects(pict(many)).size(), 1000u);
}

std::vector<uint8_t> package_with_header(std::string_view header_body, std::string_view body) {
  const std::string ns(testing::kNs);
  return package_with(std::string(body) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/></w:sectPr>",
                      {{"word/header1.xml", bytes_of("<w:hdr" + ns + std::string(kW10) + ">" + std::string(header_body) + "</w:hdr>")}},
                      {{"rH", "header", "header1.xml"}});
}

constexpr std::string_view kWatermark =
    "<v:shape id=\"PowerPlusWaterMarkObject1\" style=\"position:absolute;width:400pt;height:100pt;rotation:315\" "
    "fillcolor=\"silver\" stroked=\"f\"><v:fill opacity=\".5\"/><v:textpath style=\"font-family:&quot;Calibri&quot;\" "
    "string=\"DRAFT\"/></v:shape>";

TEST(DocxReadVmlShapes, WatermarksComeFromHeadersAndGoBack) {
  auto doc = read_docx_package(package_with_header("<w:p><w:r><w:pict>" + std::string(kWatermark) +
                                                       "</w:pict></w:r><w:r><w:t>head</w:t></w:r></w:p>",
                                                   "<w:p><w:r><w:t>body</w:t></w:r></w:p>"));
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_TRUE(doc->settings.watermark);
  const wm::Watermark mark = *doc->settings.watermark;
  EXPECT_EQ(mark.text, "DRAFT");
  EXPECT_EQ(mark.font, "Calibri");
  EXPECT_TRUE(mark.diagonal && mark.semitransparent);
  for (const auto& [id, part] : doc->parts) EXPECT_EQ(json::to_compact(part).find("\"shape\""), std::string::npos);

  // Written back into the header, it reads the same.
  auto written = write_docx_package(*doc, DocxKind::Document);
  ASSERT_TRUE(written);
  auto again = read_docx_package(*written);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->settings.watermark, doc->settings.watermark);

  // A document without headers gets one that carries the watermark.
  wm::WordDocument bare;
  bare.settings.watermark = mark;
  auto with_header = write_docx_package(bare, DocxKind::Document);
  ASSERT_TRUE(with_header);
  auto bare_back = read_docx_package(*with_header);
  ASSERT_TRUE(bare_back);
  EXPECT_EQ(bare_back->settings.watermark, bare.settings.watermark);
  EXPECT_TRUE(bare_back->last_section.headers.default_);

  // In the main story the same shape is WordArt.
  const auto objects = read_objects(pict(kWatermark));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].get_if<wm::ObjShape>()->kind, wm::ShapeKind::TextBox);
}

TEST(DocxReadVmlShapes, SignatureLinesAndEmbeddedObjectsKeepTheirMarkup) {
  const auto signature = read_objects(pict(
      "<v:shapetype id=\"_x0000_t75\"/><v:shape type=\"#_x0000_t75\" style=\"width:192pt;height:96pt\">"
      "<v:imagedata r:id=\"rImg\"/><o:signatureline v:ext=\"edit\" issignatureline=\"t\"/></v:shape>"));
  ASSERT_EQ(signature.size(), 1u);
  const auto* sig = signature[0].get_if<wm::ObjImage>();
  ASSERT_TRUE(sig && sig->ole);
  EXPECT_TRUE((*sig->ole)->xml.starts_with("<w:pict"));

  const std::string object =
      "<w:p><w:r><w:object w:dxaOrig=\"1440\" w:dyaOrig=\"720\"><v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\" "
      "style=\"width:72pt;height:36pt\" o:ole=\"\"><v:imagedata r:id=\"rImg\" o:title=\"\"/></v:shape>"
      "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" r:id=\"rOle\"/>"
      "</w:object></w:r></w:p>";
  auto doc = read_docx_package(package_with(object));
  ASSERT_TRUE(doc);
  auto objects = objects_of(*doc);
  ASSERT_EQ(objects.size(), 1u);
  const auto* image = objects[0].get_if<wm::ObjImage>();
  ASSERT_TRUE(image && image->ole);
  EXPECT_EQ(image->w, 72.0f);
  EXPECT_EQ((*image->ole)->refs.size(), 2u);

  // The object is written back whole, its picture following the model's size.
  wm::WordDocument changed = *doc;
  wm::for_each_paragraph_mut(changed.body.make_mut(0), [](wm::Paragraph& p) {
    if (auto* i = p.objects[0].get_if<wm::ObjImage>()) i->w = 144;
  });
  auto written = write_docx_package(changed, DocxKind::Document);
  ASSERT_TRUE(written);
  auto again = read_docx_package(*written);
  ASSERT_TRUE(again);
  objects = objects_of(*again);
  ASSERT_EQ(objects.size(), 1u);
  const auto* back = objects[0].get_if<wm::ObjImage>();
  ASSERT_TRUE(back && back->ole);
  EXPECT_EQ(back->w, 144.0f);
  EXPECT_NE((*back->ole)->xml.find("o:OLEObject"), std::string::npos);
  EXPECT_TRUE(again->passthrough.contains("word/embeddings/oleObject1.bin") ||
              std::any_of(again->passthrough.begin(), again->passthrough.end(),
                          [](const auto& kv) { return kv.first.find("oleObject") != std::string::npos; }));
}

}  // namespace
}  // namespace loom::docx
