// Kept drawing markup brought up to date.
#include "loom/docx/drawing_markup.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace loom::docx {
namespace {

EditNode parse(std::string_view text) {
  static std::vector<xml::XmlDocument> keep;
  auto doc = xml::xml_parse_document(xml::xml_default_options(), text);
  EXPECT_TRUE(doc) << text;
  keep.push_back(std::move(*doc));
  return edit_node_from(keep.back().root());
}

TEST(DocxWriteDrawingMarkup, Lengths) {
  const std::pair<float, const char*> emu[] = {{1, "12700"}, {-0.5f, "-6350"}, {1e9f, "182880000"},
                                               {std::numeric_limits<float>::quiet_NaN(), "0"},
                                               {-std::numeric_limits<float>::infinity(), "-182880000"}};
  for (const auto& [pt, text] : emu) {
    std::string out = "x";
    docx_push_emu(out, pt);
    EXPECT_EQ(out, std::string("x") + text) << pt;
  }
  EXPECT_EQ(docx_fmt_pt(3), "3");
  EXPECT_EQ(docx_fmt_pt(0), "0");
  EXPECT_EQ(docx_fmt_pt(12.5f), "12.5");
  EXPECT_EQ(docx_fmt_pt(0.333f), "0.33");
  EXPECT_EQ(docx_fmt_pt(0.125f), "0.12");
  EXPECT_EQ(docx_fmt_pt(std::numeric_limits<float>::infinity()), "0");

  EditNode extent = parse("<wp:extent xmlns:wp=\"w\" cx=\"1\" cy=\"2\" other=\"3\"/>");
  docx_set_extent(extent, 10, -4);
  EXPECT_EQ(edit_node_xml(extent), "<wp:extent xmlns:wp=\"w\" cx=\"127000\" cy=\"0\" other=\"3\"/>");
  EditNode only = parse("<a:ext xmlns:a=\"a\" uri=\"u\"/>");
  docx_set_extent(only, 10, 10);
  EXPECT_EQ(edit_node_xml(only), "<a:ext xmlns:a=\"a\" uri=\"u\"/>");
}

TEST(DocxWriteDrawingMarkup, Attributes) {
  EditNode shape = parse("<v:shape xmlns:v=\"v\" id=\"s\" alt=\"old\"/>");
  xml_node_set_attr(shape, "alt", "");
  xml_node_set_attr(shape, "title", "");
  xml_node_set_attr(shape, "o:title", "T");
  EXPECT_EQ(edit_node_xml(shape), "<v:shape xmlns:v=\"v\" id=\"s\" alt=\"\" o:title=\"T\"/>");
}

TEST(DocxWriteDrawingMarkup, VmlStyles) {
  const VmlGeometry moved{1, 2, 0, false, false};
  EXPECT_EQ(vml_style_with_geometry("position:absolute;left:10pt;top:5pt;width:20pt;z-index:2", 30, 40, moved),
            "position:absolute;z-index:2;margin-left:1pt;margin-top:2pt;width:30pt;height:40pt");
  EXPECT_EQ(vml_style_with_geometry("left:10pt;top:5pt;width:20pt", 30, 40, moved),
            "left:10pt;top:5pt;width:30pt;height:40pt");
  EXPECT_EQ(vml_style_with_geometry(" Position : ABSOLUTE ; ;rotation:5;flip:x", -1, 2, VmlGeometry{0, 0, -90, true, true}),
            "Position : ABSOLUTE;margin-left:0pt;margin-top:0pt;width:0pt;height:2pt;rotation:270;flip:x y");
  EXPECT_EQ(vml_style_with_geometry("", 1, 1, VmlGeometry{0, 0, 720, false, true}), "width:1pt;height:1pt;flip:y");
  EXPECT_FALSE(vml_style_keep_decl("  ", false));
  EXPECT_TRUE(vml_style_keep_decl("top:1pt", false));
  EXPECT_FALSE(vml_style_keep_decl("TOP:1pt", true));
}

TEST(DocxWriteDrawingMarkup, RelationshipIds) {
  EditNode tree = parse(
      "<w:drawing xmlns:w=\"w\" xmlns:a=\"a\" xmlns:r=\"r\" xmlns:v=\"v\" xmlns:o=\"o\"><a:blip r:embed=\"rId1\" embed=\"x\"/>"
      "<c:chart xmlns:c=\"c\" id=\"rId2\"/><v:imagedata o:relid=\"rId3\" id=\"keep\"/><a:other id=\"rId9\"/></w:drawing>");
  std::set<std::string> ids;
  docx_collect_rel_ids(tree, ids);
  // The blip's plain "embed" holds an id as well; "id" on an element not listed does not.
  EXPECT_EQ(ids, (std::set<std::string>{"rId1", "x", "rId2", "rId3", "keep"}));
  docx_remap_rel_ids(tree, {{"rId1", "rId7"}, {"rId3", "rId8"}, {"rId9", "rId0"}});
  EXPECT_EQ(edit_node_xml(tree),
            "<w:drawing xmlns:w=\"w\" xmlns:a=\"a\" xmlns:r=\"r\" xmlns:v=\"v\" xmlns:o=\"o\"><a:blip r:embed=\"rId7\" "
            "embed=\"x\"/><c:chart xmlns:c=\"c\" id=\"rId2\"/><v:imagedata o:relid=\"rId8\" id=\"keep\"/><a:other "
            "id=\"rId9\"/></w:drawing>");
  EXPECT_EQ(docx_remap_relid_text("<a relId=\"rId1\"/><b relId=\"rId5\"/><c relId=\"rId1", {{"rId1", "rId2"}}),
            "<a relId=\"rId2\"/><b relId=\"rId5\"/><c relId=\"rId2");
}

}  // namespace
}  // namespace loom::docx
