// Custom outlines as freeforms, fill opacity, and ink names.
#include "loom/docx/custom_geometry.hpp"

#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

struct Parsed {
  xml::XmlDocument doc;
  xml::XmlElement root() const { return doc.root(); }
};
Parsed parse(std::string_view body) {
  auto doc = xml::xml_parse_document(xml::xml_default_options(),
                                     "<wps:spPr xmlns:wps=\"w\" xmlns:a=\"a\">" + std::string(body) + "</wps:spPr>");
  EXPECT_TRUE(doc);
  return Parsed{std::move(*doc)};
}

std::string path(std::string_view attrs, std::string_view steps) {
  return "<a:custGeom><a:pathLst><a:path " + std::string(attrs) + ">" + std::string(steps) + "</a:path></a:pathLst></a:custGeom>";
}
std::string pt(std::string_view element, int x, int y) {
  return "<" + std::string(element) + "><a:pt x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/></" +
         std::string(element) + ">";
}

TEST(DocxCustomGeometry, PathsIntoFreeformSubpaths) {
  struct Case {
    const char* name;
    std::string geometry;
    std::vector<std::vector<std::array<float, 2>>> points;
    std::vector<bool> closed;
  };
  const std::string square = pt("a:moveTo", 0, 0) + pt("a:lnTo", 100, 0) + pt("a:lnTo", 100, 100);
  const Case cases[] = {
      {"closed and scaled", path("w=\"100\" h=\"100\"", square + "<a:close/>"), {{{0, 0}, {50, 0}, {50, 50}}}, {true}},
      {"ending where it began", path("w=\"100\" h=\"100\"", square + pt("a:lnTo", 0, 0)), {{{0, 0}, {50, 0}, {50, 50}, {0, 0}}}, {true}},
      {"two points stay open", path("w=\"100\" h=\"100\"", pt("a:moveTo", 0, 0) + pt("a:lnTo", 0, 0)), {{{0, 0}, {0, 0}}}, {false}},
      {"stroke only", path("w=\"100\" h=\"100\" fill=\"none\"", square + "<a:close/>"), {{{0, 0}, {50, 0}, {50, 50}}}, {false}},
      {"no size of its own: EMU", path("", pt("a:moveTo", 12700, 25400) + pt("a:lnTo", 0, 0)), {{{1, 2}, {0, 0}}}, {false}},
      {"two subpaths", path("w=\"100\" h=\"100\"", pt("a:moveTo", 0, 0) + pt("a:lnTo", 10, 0) + pt("a:moveTo", 20, 20) + pt("a:lnTo", 30, 20)),
       {{{0, 0}, {5, 0}}, {{10, 10}, {15, 10}}}, {false, false}},
  };
  for (const auto& c : cases) {
    const auto sp = parse(c.geometry);
    const auto f = custom_geometry_freeform(sp.root(), 50, 50);
    ASSERT_TRUE(f) << c.name;
    ASSERT_EQ(f->paths.size(), c.points.size()) << c.name;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(f->paths[i].pts, c.points[i]) << c.name;
      EXPECT_EQ(f->paths[i].closed, c.closed[i]) << c.name;
    }
  }
  EXPECT_FALSE(custom_geometry_freeform(parse("<a:prstGeom prst=\"rect\"/>").root(), 50, 50));
  EXPECT_FALSE(custom_geometry_freeform(parse(path("w=\"100\" h=\"100\"", "")).root(), 50, 50));
}

TEST(DocxCustomGeometry, CurvesArcsAndGuides) {
  // A curve as the first command gives its end point only; after a move, eight points.
  auto sp = parse(path("w=\"100\" h=\"100\"", "<a:cubicBezTo><a:pt x=\"0\" y=\"100\"/><a:pt x=\"100\" y=\"100\"/>"
                                              "<a:pt x=\"100\" y=\"0\"/></a:cubicBezTo>" + pt("a:lnTo", 0, 0)));
  auto f = custom_geometry_freeform(sp.root(), 100, 100);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->paths[0].pts.size(), 2u);
  sp = parse(path("w=\"100\" h=\"100\"", pt("a:moveTo", 0, 0) +
                                          "<a:quadBezTo><a:pt x=\"50\" y=\"100\"/><a:pt x=\"100\" y=\"0\"/></a:quadBezTo>"));
  f = custom_geometry_freeform(sp.root(), 100, 100);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->paths[0].pts.size(), 9u);
  EXPECT_EQ(f->paths[0].pts[4], (std::array<float, 2>{50, 50}));  // the middle of the curve
  EXPECT_EQ(f->paths[0].pts[8], (std::array<float, 2>{100, 0}));
  // A half circle by guides: from the right of the centre, 180 degrees round to the left.
  sp = parse("<a:custGeom><a:gdLst><a:gd name=\"rad\" fmla=\"*/ w 1 2\"/></a:gdLst><a:pathLst><a:path>"
             "<a:moveTo><a:pt x=\"r\" y=\"vc\"/></a:moveTo><a:arcTo wR=\"rad\" hR=\"rad\" stAng=\"0\" swAng=\"cd2\"/>"
             "</a:path></a:pathLst></a:custGeom>");
  f = custom_geometry_freeform(sp.root(), 100, 100);
  ASSERT_TRUE(f);
  const auto& last = f->paths[0].pts.back();
  EXPECT_NEAR(last[0], 0, 1e-3);
  EXPECT_NEAR(last[1], 50, 1e-3);
  const auto& middle = f->paths[0].pts[8];  // the end of the first quarter
  EXPECT_NEAR(middle[0], 50, 1e-3);
  EXPECT_NEAR(middle[1], 100, 1e-3);

  const std::array<std::array<double, 2>, 3> quad = {{{0, 0}, {1, 2}, {2, 0}}};
  EXPECT_EQ(bezier_point(quad, 0.5), (std::array<double, 2>{1, 1}));
  EXPECT_EQ(bezier_point({}, 0.5), (std::array<double, 2>{0, 0}));
}

TEST(DocxCustomGeometry, FillOpacity) {
  const std::pair<const char*, float> cases[] = {
      {"<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"75000\"/></a:srgbClr></a:solidFill>", 0.75f},
      {"<a:solidFill><a:schemeClr val=\"accent1\"><a:alpha val=\"-3\"/></a:schemeClr></a:solidFill>", 0.0f},
      {"<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"250000\"/></a:srgbClr></a:solidFill>", 1.0f},
      {"<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha/></a:srgbClr></a:solidFill>", 1.0f},
      {"<a:gradFill><a:gsLst><a:gs><a:srgbClr val=\"FF0000\"><a:alpha val=\"5000\"/></a:srgbClr></a:gs></a:gsLst></a:gradFill>", 1.0f},
  };
  for (const auto& [xml, alpha] : cases) EXPECT_EQ(fill_alpha_opacity(parse(xml).root()), alpha) << xml;
  EXPECT_EQ(fill_alpha_opacity({}), 1.0f);
}

TEST(DocxCustomGeometry, InkNames) {
  struct Case {
    const char* name;
    std::optional<wm::InkPen> tool;
    std::optional<uint32_t> order;
  };
  const Case cases[] = {
      {"Ink Pen 5 #2", wm::InkPen::Pen, 2},
      {"Ink Highlighter 12", wm::InkPen::Highlighter, std::nullopt},
      {"ink Pen 5 #2", std::nullopt, 2},
      {"Ink PENCIL 3 #7", wm::InkPen::Pencil, 7},
      {"Ink Marker 3 #7", std::nullopt, 7},
      {"Ink Pen 5 #x #4", wm::InkPen::Pen, 4},
      {"Ink Pen 5 #+4", wm::InkPen::Pen, 4},
      {"Ink Pen 5 #4294967296", wm::InkPen::Pen, std::nullopt},
      {"Ink Pen #2", wm::InkPen::Pen, std::nullopt},
      {"  Ink\tPen   5  #003 ", wm::InkPen::Pen, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ink_tool_from_name(c.name), c.tool) << c.name;
    EXPECT_EQ(ink_stroke_order_from_name(c.name), c.order) << c.name;
  }
}

// A freeform the writer writes reads back as the same freeform, ink tool and order included.
TEST(DocxReadShapes, WrittenFreeformReadsBack) {
  wm::WordDocument doc;
  const Shared<wm::CharProps> plain(wm::CharProps{});
  wm::Paragraph p = wm::Paragraph::from_text("x", plain);
  wm::ObjShape shape;
  shape.kind = wm::ShapeKind::Freeform;
  shape.w = 100;
  shape.h = 50;
  shape.stroke = wm::Rgb{0, 0, 255};
  wm::Freeform f;
  f.w = 100;
  f.h = 50;
  f.paths = {wm::FreePath{{{0, 0}, {50, 25}, {100, 0}}, false}, wm::FreePath{{{10, 10}, {20, 10}, {20, 20}}, true}};
  shape.freeform = Owned<wm::Freeform>(f);
  ASSERT_TRUE(p.insert_object(1, shape, plain));
  wm::ObjShape ink = shape;
  ink.freeform->paths.pop_back();
  ink.freeform->ink = wm::InkPen::Highlighter;
  ink.freeform->order = 9;
  ASSERT_TRUE(p.insert_object(p.text.size(), ink, plain));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  auto written = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(written);
  auto back = read_docx_package(*written);
  ASSERT_TRUE(back);
  std::vector<const wm::ObjShape*> shapes;
  for (const auto& o : back->body[0]->para()->objects)
    if (const auto* s = o.get_if<wm::ObjShape>()) shapes.push_back(s);
  ASSERT_EQ(shapes.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const wm::Freeform& want = i == 0 ? *shape.freeform : *ink.freeform;
    EXPECT_EQ(shapes[i]->kind, wm::ShapeKind::Freeform);
    ASSERT_TRUE(shapes[i]->freeform);
    EXPECT_EQ(shapes[i]->freeform->paths, want.paths) << i;
    EXPECT_EQ(shapes[i]->freeform->ink, want.ink) << i;
    EXPECT_EQ(shapes[i]->freeform->order, want.order) << i;
  }
}

}  // namespace
}  // namespace loom::docx
