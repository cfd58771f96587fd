#include "loom/docx/locked_canvas.hpp"

#include <gtest/gtest.h>

#include "loom/docx/reader.hpp"
#include "loom/wordmodel/document.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

const std::vector<wm::Rgb> kTheme = {{0, 0, 0},       {255, 255, 255}, {0x44, 0x54, 0x6A}, {0xE7, 0xE6, 0xE6},
                                     {0x44, 0x72, 0xC4}, {0xED, 0x7D, 0x31}};

xml::XmlDocument parse(std::string_view text) {
  auto d = xml::xml_parse_document(xml::xml_default_options(), text);
  EXPECT_TRUE(d) << text;
  return d ? std::move(*d) : xml::XmlDocument();
}

std::vector<std::string> paragraphs(std::string_view body) {
  const auto doc = parse("<a:txBody>" + std::string(body) + "</a:txBody>");
  return drawingml_text_body_paragraphs(doc.root(), kTheme);
}

constexpr std::string_view kSpacing = "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>";

std::string para(std::string_view jc, std::string_view mark, std::string_view runs) {
  return "<w:p><w:pPr>" + std::string(kSpacing) + std::string(jc) + "<w:rPr>" + std::string(mark) + "</w:rPr></w:pPr>" +
         std::string(runs) + "</w:p>";
}

TEST(DocxDrawingmlParagraphs, AlignmentComesFromTheFirstSourceThatSetsIt) {
  const std::string lst =
      "<a:lstStyle><a:defPPr algn=\"r\"/><a:lvl2pPr algn=\"ctr\"/><a:lvl3pPr algn=\"just\"/></a:lstStyle>";
  struct Case {
    std::string_view ppr;
    std::string_view jc;
  };
  const Case cases[] = {
      {"", "<w:jc w:val=\"right\"/>"},                         // defPPr
      {"<a:pPr lvl=\"1\"/>", "<w:jc w:val=\"center\"/>"},       // level 2
      {"<a:pPr lvl=\" +2 \"/>", "<w:jc w:val=\"both\"/>"},      // trimmed, signed
      {"<a:pPr lvl=\"9\"/>", "<w:jc w:val=\"right\"/>"},        // beyond level 9: level 1, none there
      {"<a:pPr lvl=\"-1\"/>", "<w:jc w:val=\"right\"/>"},
      {"<a:pPr lvl=\"1\" algn=\"dist\"/>", "<w:jc w:val=\"distribute\"/>"},
      {"<a:pPr algn=\"l\"/>", "<w:jc w:val=\"left\"/>"},
      {"<a:pPr algn=\"thaiDist\"/>", ""},  // an unknown value ends the search
  };
  for (const auto& c : cases) {
    const auto got = paragraphs(lst + "<a:p>" + std::string(c.ppr) + "</a:p>");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], para(c.jc, "", "")) << c.ppr;
  }
  // Without a list style only the paragraph's own properties count.
  EXPECT_EQ(paragraphs("<a:p><a:pPr lvl=\"1\"/></a:p>"), std::vector<std::string>{para("", "", "")});
}

TEST(DocxDrawingmlParagraphs, RunsFieldsAndBreaksInOrder) {
  const auto got = paragraphs(
      "<a:bodyPr/><a:p><a:r><a:rPr b=\"1\"/><a:t>Hello</a:t></a:r><a:br/><a:fld id=\"{1}\" type=\"slidenum\"><a:t>4"
      "</a:t></a:fld><a:extLst/><a:r><a:t>a &amp; b</a:t><a:t>ignored</a:t></a:r><a:r/><a:endParaRPr i=\"0\"/></a:p>"
      "text<a:p/>");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], para("", "<w:i w:val=\"0\"/>",
                         "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Hello</w:t></w:r>"
                         "<w:r><w:rPr></w:rPr><w:br/></w:r>"
                         "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">4</w:t></w:r>"
                         "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">a &amp; b</w:t></w:r>"
                         "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\"></w:t></w:r>"));
  EXPECT_EQ(got[1], para("", "", ""));
  EXPECT_TRUE(paragraphs("<a:bodyPr/><a:lstStyle/>").empty());
}

TEST(DocxDrawingmlParagraphs, RunPropertiesWithInheritedDefaults) {
  const auto doc = parse(
      "<x><a:rPr sz=\"1800\" u=\"dbl\" baseline=\"-25000\" strike=\"dblStrike\" cap=\"small\"><a:solidFill>"
      "<a:schemeClr val=\"accent1\"/></a:solidFill><a:latin typeface=\"Arial\"/><a:ea typeface=\"+mn-ea\"/></a:rPr>"
      "<a:defRPr b=\"1\" sz=\"1000\"><a:cs typeface=\"Mangal\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:defRPr>"
      "<a:defRPr i=\"true\" u=\"none\"/></x>");
  std::vector<xml::XmlElement> kids;
  for (auto n : doc.root().children())
    if (auto e = n.element()) kids.push_back(e);
  const std::vector<xml::XmlElement> defaults = {kids[1], kids[2]};
  EXPECT_EQ(drawingml_run_props_to_wordml(kids[0], defaults, kTheme),
            "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Mangal\"/><w:b/><w:i/><w:smallCaps/><w:dstrike/>"
            "<w:color w:val=\"4472C4\"/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/><w:u w:val=\"double\"/>"
            "<w:vertAlign w:val=\"subscript\"/></w:rPr>");
  EXPECT_EQ(drawingml_run_props_to_wordml({}, defaults, kTheme),
            "<w:rPr><w:rFonts w:cs=\"Mangal\"/><w:b/><w:i/><w:color w:val=\"FF0000\"/><w:sz w:val=\"20\"/>"
            "<w:szCs w:val=\"20\"/><w:u w:val=\"none\"/></w:rPr>");
  EXPECT_EQ(drawingml_run_props_to_wordml({}, {}, kTheme), "<w:rPr></w:rPr>");
}

std::string canvas_document(std::string_view members) {
  const std::string canvas =
      "<lc:lockedCanvas xmlns:lc=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\"><a:nvGrpSpPr>"
      "<a:cNvPr id=\"0\" name=\"\"/><a:cNvGrpSpPr/></a:nvGrpSpPr><a:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
      "<a:ext cx=\"1270000\" cy=\"635000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm>"
      "</a:grpSpPr>" + std::string(members) + "</lc:lockedCanvas>";
  return testing::document_xml(
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"C\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\">" + canvas +
      "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>");
}

TEST(DocxReadLockedCanvas, ShapesWithTextReadAsAGroupOfTextBoxes) {
  const std::string shape =
      "<a:sp><a:nvSpPr><a:cNvPr id=\"2\" name=\"Box\" descr=\"note\"/><a:cNvSpPr txBox=\"1\"/></a:nvSpPr><a:spPr>"
      "<a:xfrm><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"635000\" cy=\"381000\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
      "</a:spPr><a:txSp><a:txBody><a:bodyPr/><a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr b=\"1\"/><a:t>Canvas text</a:t></a:r>"
      "</a:p></a:txBody></a:txSp></a:sp>";
  const std::string nested = "<a:grpSp><a:nvGrpSpPr><a:cNvPr id=\"3\" name=\"G\"/><a:cNvGrpSpPr/></a:nvGrpSpPr>"
                             "<a:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"127000\" cy=\"127000\"/>"
                             "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"127000\" cy=\"127000\"/></a:xfrm></a:grpSpPr>"
                             "<a:cxnSp><a:nvCxnSpPr><a:cNvPr id=\"4\" name=\"L\"/><a:cNvCxnSpPr/></a:nvCxnSpPr><a:spPr>"
                             "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"127000\" cy=\"0\"/></a:xfrm>"
                             "<a:prstGeom prst=\"line\"/></a:spPr></a:cxnSp></a:grpSp>";
  const auto package = testing::package_of(
      {{"word/document.xml", testing::bytes_of(canvas_document(shape + nested))}});
  const auto doc = read_docx_package(package);
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(doc->body.size(), 1u);
  const auto& objects = doc->body[0]->para()->objects;
  ASSERT_EQ(objects.size(), 1u);
  const auto* group = objects[0].get_if<wm::ObjGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->w, 100);
  EXPECT_EQ(group->h, 50);
  ASSERT_EQ(group->children.size(), 2u);
  const auto& box_child = group->children[0];
  EXPECT_EQ(box_child.x, 10);
  EXPECT_EQ(box_child.y, 20);
  const auto* box = box_child.obj.get_if<wm::ObjShape>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->w, 50);
  EXPECT_EQ(box->float_.alt.text, "note");
  ASSERT_TRUE(box->story);
  const auto& part = doc->parts.at(*box->story);
  EXPECT_EQ(part.kind, wm::PartKind::TextBox);
  ASSERT_EQ(part.blocks.size(), 1u);
  const auto* p = part.blocks[0]->para();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->plain_text(), "Canvas text");
  EXPECT_EQ(p->props.align, std::optional<wm::Align>(wm::Align::Center));
  const auto* inner = group->children[1].obj.get_if<wm::ObjGroup>();
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->children.size(), 1u);
  EXPECT_NE(inner->children[0].obj.get_if<wm::ObjShape>(), nullptr);
}

TEST(DocxReadLockedCanvas, GroupsBeyondTheNestingBoundAreLeftOut) {
  std::string members = "<a:sp><a:nvSpPr><a:cNvPr id=\"9\" name=\"deep\"/></a:nvSpPr><a:spPr/></a:sp>";
  for (int i = 0; i < 12; ++i) members = "<a:grpSp><a:grpSpPr/>" + members + "</a:grpSp>";
  const auto doc_xml = parse("<lc:lockedCanvas>" + members + "</lc:lockedCanvas>");
  const std::string markup = lockedcanvas_to_group(doc_xml.root(), kTheme);
  EXPECT_EQ(markup.find("deep"), std::string::npos);
  EXPECT_TRUE(static_cast<bool>(parse(markup).root()));
  const auto package = testing::package_of({{"word/document.xml", testing::bytes_of(canvas_document(members))}});
  EXPECT_TRUE(read_docx_package(package));
}

}  // namespace
}  // namespace loom::docx
