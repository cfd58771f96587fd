#include "loom/docx/vml_reader.hpp"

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

TEST(DocxReadVml, StyleAndUnescape) {
  EXPECT_EQ(vml_style_get("left:1pt; LEFT : 2pt ;top", "left"), std::optional<std::string_view>("2pt"));
  EXPECT_EQ(vml_style_get("nocolon;width:", "width"), std::optional<std::string_view>(""));
  EXPECT_FALSE(vml_style_get("nocolon;width:3", "nocolon"));
  EXPECT_FALSE(vml_style_get("", "left"));
  const std::pair<std::string_view, std::string_view> cases[] = {
      {" 'Times New Roman' ", "Times New Roman"}, {"\"Aptos\"", "Aptos"}, {"a\\263A b", "a\xE2\x98\xBA" "b"},
      {"\\q", "q"},  {"end\\", "end\\"},  {"\\D800x", "x"}, {"\\0041x", "Ax"}, {"\\123456", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(css_unescape(in), out) << in;
}

TEST(DocxReadVml, RotationAndFloat) {
  const struct {
    std::string_view style;
    float degrees;
    bool h, v;
  } rot[] = {{"rotation:5898240fd", 90, false, false}, {"rotation:-90", 270, false, false}, {"rotation:720", 0, false, false},
             {"rotation:abc;flip:xy", 0, true, true},  {"flip:X", 0, false, false},         {"flip:y", 0, false, true}};
  for (const auto& r : rot) {
    const VmlRotation got = vml_rotation_flip(r.style);
    EXPECT_FLOAT_EQ(got.degrees, r.degrees) << r.style;
    EXPECT_EQ(got.flip_h, r.h) << r.style;
    EXPECT_EQ(got.flip_v, r.v) << r.style;
  }

  const auto shape = parse("<v:shape o:allowincell=\" f \"><w10:wrap type=\"square\" side=\"Left\"/></v:shape>");
  const wm::Float inl = vml_read_float(shape.root(), "left:10pt;top:20pt;visibility:Hidden", false);
  EXPECT_EQ(inl.wrap, wm::WrapKind::Inline);
  EXPECT_FLOAT_EQ(inl.x, 0);
  EXPECT_TRUE(inl.hidden);

  const std::string style =
      "position:absolute;z-index:-5;left:1in;margin-left:18pt;top:20000pt;mso-position-horizontal-relative:Page;"
      "mso-position-vertical-relative:text;mso-position-horizontal:center;mso-position-vertical:Top;"
      "mso-wrap-distance-left:9pt;mso-wrap-distance-right:2000pt;mso-wrap-distance-top:1pt;rotation:-90;flip:x";
  const wm::Float f = vml_read_float(shape.root(), style, false);
  EXPECT_EQ(f.wrap, wm::WrapKind::Square);
  EXPECT_EQ(f.wrap_text, wm::WrapSide::Left);
  EXPECT_EQ(f.h_rel, wm::AnchorBase::Page);
  EXPECT_EQ(f.v_rel, wm::AnchorBase::Paragraph);
  EXPECT_FLOAT_EQ(f.x, 0);  // the alignment places it
  EXPECT_FLOAT_EQ(f.y, 14400);
  const std::string unaligned = "position:absolute;left:1in;margin-left:18pt";
  EXPECT_FLOAT_EQ(vml_read_float(shape.root(), unaligned, false).x, 90);
  EXPECT_EQ(f.h_align, std::optional<wm::AnchorAlign>(wm::AnchorAlign::Center));
  EXPECT_FALSE(f.v_align);  // alignment keywords are case-sensitive
  EXPECT_FLOAT_EQ(f.dist, 1584);
  EXPECT_FLOAT_EQ(f.dist_top, 1);
  EXPECT_TRUE(f.outside_cell);
  EXPECT_FLOAT_EQ(f.rot, 270);
  EXPECT_TRUE(f.flip_h);

  const auto none = parse("<v:shape><w10:wrap type=\"none\"/></v:shape>");
  EXPECT_EQ(vml_read_float(none.root(), "position:absolute;z-index:-1", false).wrap, wm::WrapKind::BehindText);
  EXPECT_EQ(vml_read_float(none.root(), "position:absolute", false).wrap, wm::WrapKind::InFrontOfText);
  EXPECT_TRUE(vml_read_float(none.root(), "position:absolute", true).outside_cell);
}

TEST(DocxReadVml, ShapetypesStrokesAndLinks) {
  const auto doc = parse(
      "<w:pict><v:shapetype id=\"_x0000_t202\" href=\" http://a \" strokecolor=\"red\"><v:stroke dashstyle=\"dash\"/>"
      "</v:shapetype><v:shapetype id=\"_x0000_t202\" href=\"http://b\"/><v:group><v:group><v:shapetype id=\"deep\" "
      "o:spt=\"+75\"/></v:group></v:group>"
      "<v:shape id=\"s\" type=\"##_x0000_t202\" coordsize=\"21600,21600\" coordorigin=\"5\" strokeweight=\"2pt\"/></w:pict>");
  const xml::XmlElement root = doc.root();
  xml::XmlElement shapetype, shape;
  for (const auto& c : root.children()) {
    if (!c.element()) continue;
    if (c.element().name() == "v:shapetype" && !shapetype) shapetype = c.element();
    if (c.element().name() == "v:shape") shape = c.element();
  }
  const VmlShapetypeIndex index = vml_shapetype_index(root, true);
  EXPECT_EQ(index.hrefs.size(), 2u);
  EXPECT_EQ(vml_shape_href(index, shape), std::optional<std::string>("http://a"));
  VmlLinkState state;
  EXPECT_EQ(vml_shape_link(index, state, shape), std::optional<std::string>("http://a"));
  EXPECT_EQ(state.total, 8u);
  EXPECT_FALSE(vml_shape_link(vml_shapetype_index(root, false), state, shape));
  const auto long_link = parse("<v:shape href=\"" + std::string(8193, 'a') + "\"/>");
  EXPECT_FALSE(vml_shape_link(index, state, long_link.root()));

  EXPECT_EQ(vml_attr_pair(shape, "coordsize"), (std::optional<std::array<float, 2>>(std::array<float, 2>{21600, 21600})));
  EXPECT_FALSE(vml_attr_pair(shape, "coordorigin"));
  EXPECT_EQ(vml_stroke_attr(shape, shapetype, "dashstyle", std::nullopt), std::optional<std::string_view>("dash"));
  EXPECT_EQ(vml_stroke_attr(shape, shapetype, "weight", "strokeweight"), std::optional<std::string_view>("2pt"));
  EXPECT_FALSE(vml_stroke_attr(shape, shapetype, "color", "strokecolor2"));
  EXPECT_EQ(vml_shape_type_number(shape, shapetype, "_x0000_t202"), std::optional<uint32_t>(202));
  EXPECT_FALSE(vml_shape_type_number(shape, {}, "_x0000_"));
}

TEST(DocxReadVml, Textbox) {
  const auto doc = parse("<v:shape><v:other><w:txbxContent/></v:other><v:group><v:textbox><w:txbxContent><w:p/>"
                         "</w:txbxContent></v:textbox></v:group></v:shape>");
  const auto box = vml_find_textbox(doc.root());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->textbox.name(), "v:textbox");
  EXPECT_EQ(box->content.name(), "w:txbxContent");
  const auto empty = parse("<v:shape><v:textbox/></v:shape>");
  EXPECT_FALSE(vml_find_textbox(empty.root()));
}

TEST(DocxReadVml, Watermarks) {
  const std::string centred = "position:absolute;mso-position-horizontal:Center;mso-position-vertical:center";
  const auto read = [](std::string_view attrs, std::string_view body) {
    const auto doc = parse("<v:shape " + std::string(attrs) + ">" + std::string(body) + "</v:shape>");
    return vml_read_watermark(doc.root());
  };
  const auto w = read("style=\"" + centred + ";width:500pt;height:100pt;rotation:315\" fillcolor=\"#c0c0c0 [3212]\"",
                      "<v:fill opacity=\"50%\"/><v:textpath style=\"font-family:&quot;Calibri Light&quot;;font-size:1pt\" "
                      "string=\" DRAFT \"/>");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->text, " DRAFT ");
  EXPECT_EQ(w->font, "Calibri Light");
  EXPECT_EQ(w->color, (wm::Rgb{192, 192, 192}));
  EXPECT_TRUE(w->semitransparent);
  EXPECT_TRUE(w->diagonal);
  EXPECT_EQ(w->size, (std::optional<std::array<float, 2>>(std::array<float, 2>{500, 100})));

  const auto plain = read("style=\"" + centred + ";width:5000pt;height:10pt\" fillcolor=\"red\"",
                          "<v:fill opacity=\"1\"/><v:textpath string=\"X\"/>");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->font, "Aptos");
  EXPECT_EQ(plain->color, (wm::Rgb{255, 0, 0}));
  EXPECT_FALSE(plain->semitransparent);
  EXPECT_FALSE(plain->diagonal);
  EXPECT_EQ(plain->size, (std::optional<std::array<float, 2>>(std::array<float, 2>{4000, 10})));
  EXPECT_FALSE(read("style=\"" + centred + ";width:5pt;height:0\"", "<v:textpath string=\"X\"/>")->size);
  EXPECT_EQ(read("style=\"" + centred + "\"", "<v:textpath string=\"" + std::string(300, 'w') + "\"/>")->text.size(), 200u);

  const struct {
    std::string attrs, body;
    bool found;
  } cases[] = {
      {"style=\"position:relative;mso-position-horizontal:center;mso-position-vertical:center\"", "<v:textpath string=\"X\"/>", false},
      {"id=\"PowerPlusWaterMarkObject\" style=\"position:relative\"", "<v:textpath string=\"X\"/>", true},
      {"id=\"PowerPlusWaterMarkObjec\"", "<v:textpath string=\"X\"/>", false},
      {"style=\"" + centred + "\"", "<v:textpath on=\"false\" string=\"X\"/>", false},
      {"style=\"" + centred + "\"", "<v:textpath on=\"False\" string=\"X\"/>", true},
      {"style=\"" + centred + "\"", "<v:textpath string=\"   \"/>", false},
      {"style=\"" + centred + "\"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.attrs, c.body).has_value(), c.found) << c.attrs << c.body;
}

}  // namespace
}  // namespace loom::docx
