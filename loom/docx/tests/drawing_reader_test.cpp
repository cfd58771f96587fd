#include "loom/docx/drawing_reader.hpp"
#include "loom/docx/values.hpp"

#include <gtest/gtest.h>

#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

xml::XmlDocument parse(std::string_view text) {
  auto d = xml::xml_parse_document(xml::xml_default_options(), text);
  EXPECT_TRUE(d) << text;
  return d ? std::move(*d) : xml::XmlDocument();
}

std::optional<DrawingAnchor> anchor(std::string_view attrs, std::string_view body, std::optional<uint32_t> threshold = {}) {
  static xml::XmlDocument doc;  // the result's wrapper handle points into it
  doc = parse("<w:drawing><wp:anchor " + std::string(attrs) + ">" + std::string(body) + "</wp:anchor></w:drawing>");
  return docx_read_drawing_anchor(doc.root(), threshold);
}

TEST(DocxReadDrawing, AnchorPlacement) {
  const auto a = anchor("distL=\"6350\" distR=\"114300\" distT=\"25400000\" relativeHeight=\"251658240\" layoutInCell=\"0\"",
                        "<wp:extent cx=\"12700\" cy=\"999999999999\"/><wp:effectExtent l=\"12700\" t=\"-1in\"/>"
                        "<wp:positionH relativeFrom=\"line\"><wp:posOffset>12700</wp:posOffset></wp:positionH>"
                        "<wp:positionV relativeFrom=\"character\"><wp:align> center </wp:align><wp:posOffset>1in</wp:posOffset>"
                        "</wp:positionV><wp:wrapSquare wrapText=\"largest\"/><wp:docPr id=\"1\" title=\"T\" hidden=\"1\"/>");
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->anchored);
  const wm::Float& f = a->float_;
  EXPECT_FLOAT_EQ(f.dist, 9);
  EXPECT_FLOAT_EQ(f.dist_top, 1584);
  EXPECT_EQ(f.z, 251658241u);
  EXPECT_TRUE(f.outside_cell);
  EXPECT_FLOAT_EQ(a->w, 1);
  EXPECT_FLOAT_EQ(a->h, 14400);
  EXPECT_EQ(f.effect, (std::array<float, 4>{1, -72, 0, 0}));
  EXPECT_EQ(f.h_rel, wm::AnchorBase::Column);
  EXPECT_FLOAT_EQ(f.x, 1);
  EXPECT_EQ(f.v_rel, wm::AnchorBase::Paragraph);
  EXPECT_EQ(f.v_align, std::optional<wm::AnchorAlign>(wm::AnchorAlign::Center));
  EXPECT_FLOAT_EQ(f.y, 72);
  EXPECT_EQ(f.wrap, wm::WrapKind::Square);
  EXPECT_EQ(f.wrap_text, wm::WrapSide::Largest);
  EXPECT_EQ(f.alt.text, "T");
  EXPECT_TRUE(f.hidden);

  EXPECT_EQ(anchor("relativeHeight=\"251658240\"", "", 100)->float_.z, 251658240u);
  for (const char* bad : {"-5", "abc", "4294967296", "+"}) EXPECT_EQ(anchor(std::string("relativeHeight=\"") + bad + "\"", "")->float_.z, 0u) << bad;
  EXPECT_EQ(anchor("relativeHeight=\"4294967295\"", "")->float_.z, 4294967295u);

  const auto defaults = anchor("", "");
  EXPECT_EQ(defaults->float_.wrap, wm::WrapKind::Square);
  EXPECT_EQ(defaults->float_.v_rel, wm::AnchorBase::Column);
  EXPECT_FALSE(defaults->float_.outside_cell);

  const struct {
    std::string_view attrs, body;
    wm::WrapKind wrap;
  } wraps[] = {
      {"behindDoc=\"1\"", "<wp:wrapNone/>", wm::WrapKind::BehindText},
      {"behindDoc=\"0\"", "<wp:wrapNone/>", wm::WrapKind::InFrontOfText},
      {"", "<wp:wrapNone/>", wm::WrapKind::InFrontOfText},
      {"", "<wp:wrapTopAndBottom/>", wm::WrapKind::TopAndBottom},
      {"", "<mc:AlternateContent><mc:Choice Requires=\"x\"><wp:wrapNone/></mc:Choice><mc:Fallback><wp:wrapTopAndBottom/>"
           "</mc:Fallback></mc:AlternateContent>",
       wm::WrapKind::TopAndBottom},
  };
  for (const auto& w : wraps) EXPECT_EQ(anchor(w.attrs, w.body)->float_.wrap, w.wrap) << w.body;

  auto doc = parse("<w:drawing><wp:inline><wp:extent cx=\"25400\" cy=\"x\"/><wp:docPr descr=\"D\" title=\"T\"/></wp:inline>"
                   "<wp:anchor/></w:drawing>");
  const auto in = docx_read_drawing_anchor(doc.root(), {});
  ASSERT_TRUE(in);
  EXPECT_FALSE(in->anchored);
  EXPECT_EQ(in->float_.wrap, wm::WrapKind::Inline);
  EXPECT_FLOAT_EQ(in->w, 2);
  EXPECT_FLOAT_EQ(in->h, 0);
  EXPECT_EQ(in->float_.alt.text, "D");
  auto none = parse("<w:drawing><wp:other/></w:drawing>");
  EXPECT_FALSE(docx_read_drawing_anchor(none.root(), {}));
}

TEST(DocxReadDrawing, WrapPolygons) {
  const std::string square = "<wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/>"
                             "<wp:lineTo x=\"21600\" y=\"0\"/><wp:lineTo x=\"0\" y=\"0\"/>";
  const auto poly = [](std::string_view attrs, std::string_view pts) {
    return anchor("", "<wp:wrapTight wrapText=\"left\"><wp:wrapPolygon " + std::string(attrs) + ">" + std::string(pts) +
                          "</wp:wrapPolygon></wp:wrapTight>")
        ->float_.wrap_polygon;
  };
  EXPECT_FALSE(poly("", square));
  const auto edited = poly("edited=\"1\"", square);
  ASSERT_TRUE(edited);
  EXPECT_TRUE(edited->edited);
  EXPECT_EQ(edited->points.size(), 4u);
  EXPECT_FALSE(poly("", "<wp:start x=\"1\" y=\"1\"/><wp:lineTo x=\"5\" y=\"5\"/><wp:lineTo x=\"a\" y=\"5\"/>"));
  const auto clamped = poly("", "<wp:start x=\"-100000\" y=\"0\"/><wp:lineTo x=\"5\" y=\"100000\"/><wp:lineTo x=\"7\" y=\"8\"/>");
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->points[0], (std::array<int32_t, 2>{-86400, 0}));
  EXPECT_EQ(clamped->points[1], (std::array<int32_t, 2>{5, 86400}));
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "<wp:lineTo x=\"" + std::to_string(i) + "\" y=\"1\"/>";
  EXPECT_EQ(poly("", many)->points.size(), 1024u);
}

TEST(DocxReadDrawing, AltTextDecorative) {
  const struct {
    std::string_view xml;
    std::string_view text, title;
    bool decorative;
  } cases[] = {
      {"<wp:docPr title=\"T\"/>", "T", "T", false},
      {"<wp:docPr descr=\"\" title=\"T\"/>", "T", "T", false},
      {"<wp:docPr descr=\"D\"><a:extLst><a:ext><adec:decorative val=\"0\"/><x:y><adec:decorative val=\"1\"/></x:y></a:ext>"
       "</a:extLst></wp:docPr>",
       "D", "", true},
      {"<wp:docPr><a:extLst><adec:decorative/></a:extLst></wp:docPr>", "", "", false},
  };
  for (const auto& c : cases) {
    const auto doc = parse(c.xml);
    const auto alt = docx_read_alt_text(doc.root());
    EXPECT_EQ(alt.text, c.text) << c.xml;
    EXPECT_EQ(alt.title, c.title) << c.xml;
    EXPECT_EQ(alt.decorative, c.decorative) << c.xml;
  }
  EXPECT_EQ(docx_read_alt_text({}).text, "");
  const auto long_title = parse("<wp:docPr title=\"" + std::string(10005, 'x') + "\"/>");
  EXPECT_EQ(docx_read_alt_text(long_title.root()).title.size(), 10000u);
}

TEST(DocxReadDrawingMl, TransformsAndGuides) {
  const struct {
    std::string_view xml;
    float degrees;
    bool h, v;
  } rot[] = {{"<a:xfrm rot=\"-5400000\" flipH=\"1\"/>", 270, true, false},
             {"<a:xfrm rot=\"21600000\" flipV=\"true\" flipH=\"false\"/>", 0, false, true},
             {"<p:spPr><a:xfrm rot=\"x\"/></p:spPr>", 0, false, false},
             {"<p:spPr><a:xfrm rot=\"2700000\"/></p:spPr>", 45, false, false}};
  for (const auto& r : rot) {
    const auto doc = parse(r.xml);
    const auto p = drawingml_read_xfrm(doc.root());
    EXPECT_FLOAT_EQ(p.degrees, r.degrees) << r.xml;
    EXPECT_EQ(p.flip_h, r.h) << r.xml;
    EXPECT_EQ(p.flip_v, r.v) << r.xml;
  }
  const auto g = parse("<wpg:grpSpPr><a:xfrm><a:off x=\"12700\" y=\"25400\"/><a:ext cx=\"-5\" cy=\"12700\"/>"
                       "<a:chExt cx=\"25400\" cy=\"0\"/></a:xfrm></wpg:grpSpPr>");
  const GroupXfrm gx = drawingml_read_group_xfrm(g.root());
  EXPECT_EQ(gx.off, (std::array<float, 2>{1, 2}));
  EXPECT_EQ(gx.ext, (std::array<float, 2>{0, 1}));
  EXPECT_FALSE(gx.ch_off);
  EXPECT_EQ(gx.ch_ext, (std::optional<std::array<float, 2>>(std::array<float, 2>{2, 0})));

  const auto geom = parse("<a:prstGeom><a:avLst><a:gd name=\"adj\" fmla=\"val 50000\"/><a:gd name=\"p\" fmla=\"val +7\"/>"
                          "<a:gd name=\"m\" fmla=\"val -\"/><a:gd name=\"x\" fmla=\"val 5x\"/><a:gd name=\"d\" fmla=\"val\"/>"
                          "<a:gd name=\"d\" fmla=\"val 3\"/></a:avLst></a:prstGeom>");
  EXPECT_EQ(drawingml_find_adjust(geom.root(), "adj"), std::optional<int64_t>(50000));
  EXPECT_EQ(drawingml_find_adjust(geom.root(), "p"), std::optional<int64_t>(7));
  EXPECT_FALSE(drawingml_find_adjust(geom.root(), "m"));
  EXPECT_FALSE(drawingml_find_adjust(geom.root(), "x"));
  EXPECT_FALSE(drawingml_find_adjust(geom.root(), "d"));  // the first guide of the name decides
  EXPECT_FALSE(drawingml_find_adjust(geom.root(), "none"));
}

TEST(DocxReadDrawingMl, EffectsWarpAndChartex) {
  const auto fx = parse("<a:effectLst><a:glow rad=\"63500\"><a:schemeClr val=\"accent1\"><a:alpha val=\"40000\"/></a:schemeClr>"
                        "</a:glow><a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"-5400000\" rotWithShape=\"False\"/>"
                        "<a:softEdge rad=\"12700\"/></a:effectLst>");
  const wm::ShapeEffects e = drawingml_read_effects(fx.root());
  ASSERT_TRUE(e.glow);
  EXPECT_EQ(e.glow->color, (wm::Rgb{0x15, 0x60, 0x82}));
  EXPECT_FLOAT_EQ(e.glow->transparency, 60);
  EXPECT_FLOAT_EQ(e.glow->size, 5);
  ASSERT_TRUE(e.shadow);
  EXPECT_EQ(e.shadow->color, (wm::Rgb{0, 0, 0}));
  EXPECT_FLOAT_EQ(e.shadow->transparency, 0);
  EXPECT_FLOAT_EQ(e.shadow->angle, 270);
  EXPECT_TRUE(e.shadow->rotWithShape);
  EXPECT_FLOAT_EQ(e.shadow->blur, 4);
  EXPECT_FLOAT_EQ(e.shadow->distance, 3);
  EXPECT_EQ(e.soft_edge, std::optional<float>(1));

  const auto colour = [](std::string_view xml) {
    const auto d = parse("<a:outerShdw>" + std::string(xml) + "</a:outerShdw>");
    return drawingml_read_effect_colour(d.root());
  };
  EXPECT_EQ(colour("<a:prstClr val=\"grey\"/>").first, (std::optional<wm::Rgb>(wm::Rgb{0x80, 0x80, 0x80})));
  EXPECT_EQ(colour("<x:other/><a:srgbClr val=\"#0A0B0C\"><a:alpha val=\"150000\"/></a:srgbClr>"),
            (std::pair<std::optional<wm::Rgb>, float>(wm::Rgb{10, 11, 12}, 0.0f)));
  EXPECT_EQ(colour("<a:sysClr val=\"windowText\" lastClr=\"zz0000\"/>").first, std::nullopt);

  const auto warp = parse("<a:prstTxWarp prst=\"textArchUp\"><a:avLst><a:gd name=\"adj\" fmla=\"val 10800000\"/>"
                          "<a:gd name=\"bad\" fmla=\"x\"/></a:avLst></a:prstTxWarp>");
  const auto w = drawingml_read_text_warp(warp.root());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->preset, "textArchUp");
  EXPECT_EQ(w->adj, (std::vector<std::pair<std::string, int64_t>>{{"adj", 10800000}}));
  std::string nine = "<a:prstTxWarp prst=\"textWave1\"><a:avLst>";
  for (int i = 0; i < 9; ++i) nine += "<a:gd name=\"g" + std::to_string(i) + "\" fmla=\"val 1\"/>";
  const auto nine_doc = parse(nine + "</a:avLst></a:prstTxWarp>");
  EXPECT_EQ(drawingml_read_text_warp(nine_doc.root())->adj.size(), 8u);
  const auto misspelt = parse("<a:prstTxWarp prst=\"textArchUpp\"/>");
  EXPECT_FALSE(drawingml_read_text_warp(misspelt.root()));

  const auto ac = parse("<mc:AlternateContent><mc:Choice Requires=\"c\"><w:drawing><a:graphic><a:graphicData "
                        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/></a:graphic></w:drawing></mc:Choice>"
                        "<mc:Choice Requires=\"cx\"><w:drawing><wp:inline><a:graphic><a:graphicData "
                        "uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"/></a:graphic></wp:inline></w:drawing>"
                        "</mc:Choice></mc:AlternateContent>");
  const xml::XmlElement choice = docx_find_chartex_choice(ac.root());
  ASSERT_TRUE(choice);
  EXPECT_EQ(docx_xml_attr(choice, "Requires"), std::optional<std::string_view>("cx"));
}

}  // namespace
}  // namespace loom::docx
