#include "loom/docx/drawingml_writer.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace loom::docx {
namespace {

namespace wm = wordmodel;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string fill_xml(const std::optional<wm::Fill>& f) {
  std::string out;
  drawingml_write_fill(out, f);
  return out;
}

TEST(DocxWriteDrawingMl, Fills) {
  EXPECT_EQ(fill_xml(std::nullopt), "<a:noFill/>");
  EXPECT_EQ(fill_xml(wm::Fill::gradient(wm::Gradient{})), "<a:noFill/>");
  wm::Gradient one;
  one.stops = {{0, {1, 2, 255}, 25}};
  EXPECT_EQ(fill_xml(wm::Fill::gradient(one)),
            "<a:solidFill><a:srgbClr val=\"0102FF\"><a:alpha val=\"75000\"/></a:srgbClr></a:solidFill>");
  EXPECT_EQ(fill_xml(wm::Fill::solid({0, 0, 0}, 0)), "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>");
  wm::Gradient lin;
  lin.stops = {{100, {255, 255, 255}, 0}, {0, {0, 0, 0}, 0}};
  lin.kind = wm::GradientLinear{90, true};
  lin.rotWithShape = true;
  lin.flip = wm::GradientFlip::Xy;
  EXPECT_EQ(fill_xml(wm::Fill::gradient(lin)),
            "<a:gradFill rotWithShape=\"1\" flip=\"xy\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
            "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"1\"/>"
            "</a:gradFill>");
  wm::Gradient path = lin;
  path.rotWithShape = false;
  path.flip = wm::GradientFlip::None;
  path.kind = wm::GradientPath{wm::GradientPathShape::Circle, {50, 50, 50, 50}};
  EXPECT_NE(fill_xml(wm::Fill::gradient(path))
                .find("<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path>"),
            std::string::npos);
}

std::string effects_xml(const wm::ShapeEffects& e) {
  std::string out;
  drawingml_write_effects(out, e);
  return out;
}

TEST(DocxWriteDrawingMl, Effects) {
  EXPECT_EQ(effects_xml(wm::ShapeEffects{}), "");
  wm::ShapeEffects soft;
  soft.soft_edge = 5;
  EXPECT_EQ(effects_xml(soft), "<a:effectLst><a:softEdge rad=\"63500\"/></a:effectLst>");
  wm::ShapeEffects glow;
  glow.glow = wm::Glow{{255, 0, 0}, 10, 40};
  EXPECT_EQ(effects_xml(glow),
            "<a:effectLst><a:glow rad=\"127000\"><a:srgbClr val=\"FF0000\"><a:alpha val=\"60000\"/></a:srgbClr>"
            "</a:glow></a:effectLst>");
  const std::pair<float, std::string_view> alignments[] = {{45, "tl"}, {90, "t"}, {180, "r"}, {270, "b"}};
  for (const auto& [angle, algn] : alignments) {
    wm::ShapeEffects s;
    s.shadow = wm::Shadow{{0, 0, 0}, 60, 4, 3, angle, false};
    EXPECT_NE(effects_xml(s).find("algn=\"" + std::string(algn) + "\" rotWithShape=\"0\""), std::string::npos)
        << angle << effects_xml(s);
  }
  wm::ShapeEffects still;
  still.shadow = wm::Shadow{{0, 0, 0}, 0, 0, 0, 45, true};
  EXPECT_EQ(effects_xml(still),
            "<a:effectLst><a:outerShdw blurRad=\"0\" dist=\"0\" dir=\"2700000\" algn=\"ctr\" rotWithShape=\"1\">"
            "<a:srgbClr val=\"000000\"><a:alpha val=\"100000\"/></a:srgbClr></a:outerShdw></a:effectLst>");
}

TEST(DocxWriteDrawingMl, TransformAndNames) {
  std::string out;
  drawingml_write_xfrm_attrs(out, PackedRotation{});
  EXPECT_EQ(out, "<a:xfrm/>");
  out.clear();
  drawingml_write_xfrm_attrs(out, PackedRotation{kNaN, true, false});
  EXPECT_EQ(out, "<a:xfrm flipH=\"1\"/>");
  out.clear();
  drawingml_write_xfrm(out, PackedRotation{-90, false, true}, -20000, 1, -5, 2);
  EXPECT_EQ(out, "<a:xfrm rot=\"16200000\" flipV=\"1\"><a:off x=\"-182880000\" y=\"12700\"/><a:ext cx=\"0\" cy=\"25400\"/>"
                 "</a:xfrm>");
  EXPECT_TRUE(drawingml_angle(PackedRotation{360, false, false}).empty());
  EXPECT_EQ(drawingml_angle(PackedRotation{90, false, false})[0].second, "5400000");

  out.clear();
  drawingml_write_nv_props(out, "wp:docPr", "3", "Picture 3", "T", "T", true, false, std::string_view("rId5"));
  EXPECT_EQ(out,
            "<wp:docPr id=\"3\" name=\"Picture 3\" title=\"T\"><a:hlinkClick r:id=\"rId5\"/><a:extLst><a:ext "
            "uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\"><adec:decorative "
            "xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/></a:ext></a:extLst>"
            "</wp:docPr>");
  out.clear();
  drawingml_write_nv_props(out, "pic:cNvPr", "1", "P", "", "", false, true, std::nullopt);
  EXPECT_EQ(out, "<pic:cNvPr id=\"1\" name=\"P\" descr=\"\" hidden=\"1\"/>");

  wm::Freeform ink;
  ink.ink = wm::InkPen::Highlighter;
  ink.order = 3;
  EXPECT_EQ(drawingml_shape_name(wm::ShapeKind::Freeform, &ink, "7"), "Ink Highlighter 7 #3");
  EXPECT_EQ(drawingml_shape_name(wm::ShapeKind::Freeform, nullptr, "7"), "Shape 7");
}

TEST(DocxWriteDrawingMl, GeometryDashEndsAndWarp) {
  wm::Freeform f;
  f.paths = {{{{1, 2}}, true}};
  std::string out;
  drawingml_write_cust_geom(out, f, 10, 0);
  EXPECT_EQ(out,
            "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
            "<a:path w=\"127000\" h=\"0\"><a:moveTo><a:pt x=\"12700\" y=\"25400\"/></a:moveTo><a:lnTo><a:pt "
            "x=\"12700\" y=\"25400\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>");
  f.ink = wm::InkPen::Pen;
  out.clear();
  drawingml_write_cust_geom(out, f, 10, 0);
  EXPECT_NE(out.find("<a:path w=\"127000\" h=\"0\" fill=\"none\">"), std::string::npos);

  wm::LineDash dash;
  out.clear();
  drawingml_write_dash(out, dash);
  EXPECT_EQ(out, "");
  dash.kind = wm::DashKind::LongDashDot;
  drawingml_write_dash(out, dash);
  EXPECT_EQ(out, "<a:prstDash val=\"lgDashDot\"/>");
  dash.custom.assign(100, {1, 2});
  out.clear();
  drawingml_write_dash(out, dash);
  std::size_t count = 0;
  for (std::size_t at = 0; (at = out.find("<a:ds ", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 64u);

  out.clear();
  drawingml_write_line_ends(out, std::nullopt,
                            wm::ArrowStyle{wm::ArrowKind::Stealth, wm::ArrowSize::Small, wm::ArrowSize::Large});
  EXPECT_EQ(out, "<a:tailEnd type=\"stealth\" w=\"sm\" len=\"lg\"/>");

  out.clear();
  drawingml_write_text_warp(out, wm::TextWarp{"textArchUp", {}});
  EXPECT_EQ(out, "<a:prstTxWarp prst=\"textArchUp\"><a:avLst/></a:prstTxWarp>");
  out.clear();
  drawingml_write_text_warp(out, wm::TextWarp{"textWave1", {{"adj1", -5}}});
  EXPECT_EQ(out, "<a:prstTxWarp prst=\"textWave1\"><a:avLst><a:gd name=\"adj1\" fmla=\"val -5\"/></a:avLst>"
                 "</a:prstTxWarp>");
}

}  // namespace
}  // namespace loom::docx
