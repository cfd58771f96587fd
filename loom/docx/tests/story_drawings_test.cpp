// Drawings and field marks in runs, against exact XML; media names and parts of the package.
#include <gtest/gtest.h>

#include <algorithm>

#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

Shared<wm::CharProps> plain() { return Shared<wm::CharProps>(wm::CharProps{}); }

const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
const std::vector<uint8_t> kGif = {'G', 'I', 'F', '8', '9', 'a', 0, 0};

wm::WordDocument with_objects(std::vector<wm::InlineObject> objects, Shared<wm::CharProps> props = plain()) {
  wm::WordDocument doc;
  wm::Paragraph p;
  for (auto& o : objects) EXPECT_TRUE(p.insert_object(p.text.size(), std::move(o), props));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  return doc;
}

std::vector<PackagePart> parts_of(const wm::WordDocument& doc) {
  auto parts = docx_write_parts(doc, DocxKind::Document);
  EXPECT_TRUE(parts);
  return parts ? std::move(*parts) : std::vector<PackagePart>{};
}
std::string part(const std::vector<PackagePart>& parts, std::string_view name) {
  for (const auto& p : parts)
    if (p.name == name) return p.data;
  return {};
}
// The runs of the body's first paragraph.
std::string runs_of(const wm::WordDocument& doc) {
  const std::string xml = part(parts_of(doc), "word/document.xml");
  EXPECT_TRUE(xml::xml_parse_document(xml::xml_default_options(), xml)) << xml;
  const auto open = xml.find("<w:p>") + 5;
  return xml.substr(open, xml.rfind("</w:p>") - open);
}

wm::ObjImage image(std::string media, float w = 100, float h = 50) {
  wm::ObjImage i;
  i.media = std::move(media);
  i.w = w;
  i.h = h;
  return i;
}

TEST(DocxWriteDrawing, InlinePicture) {
  wm::WordDocument doc = with_objects({image("image1.png"), image("image1.png")});
  doc.media.emplace("image1.png", wm::SharedBytes::make(kPng));
  const std::string picture =
      "<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>";
  auto frame = [&](int id) {
    const std::string n = std::to_string(id);
    return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">" + picture +
           "<wp:docPr id=\"" + n + "\" name=\"Picture " + n + "\" descr=\"\"/><wp:cNvGraphicFramePr/><a:graphic>"
           "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
           "<pic:cNvPr id=\"0\" name=\"image1.png\" descr=\"\"/><pic:cNvPicPr><a:picLocks noChangeAspect=\"1\" "
           "noChangeArrowheads=\"1\"/></pic:cNvPicPr></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId1\"/>"
           "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr bwMode=\"auto\"><a:xfrm><a:off x=\"0\" "
           "y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
           "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  };
  EXPECT_EQ(runs_of(doc), frame(1) + frame(2));
  const auto parts = parts_of(doc);
  EXPECT_NE(part(parts, "word/_rels/document.xml.rels").find("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                                                             "officeDocument/2006/relationships/image\" Target=\"media/image1.png\""),
            std::string::npos);
  EXPECT_EQ(part(parts, "word/media/image1.png"), std::string(kPng.begin(), kPng.end()));
  EXPECT_NE(part(parts, "[Content_Types].xml").find("<Default Extension=\"png\" ContentType=\"image/png\"/>"),
            std::string::npos);
}

TEST(DocxWriteDrawing, PictureEffectsLinkAndMissingMedia) {
  wm::ObjImage i = image("a.png");
  i.fx.transparency = 30000;
  i.fx.bright = 150000;
  i.crop = {0.1f, 0, 0, 0};
  i.fx.soft_edge_emu = 2000000;
  wm::CharProps linked;
  linked.link = "https://example.com";
  wm::WordDocument doc = with_objects({i, image("missing.png")}, Shared<wm::CharProps>(linked));
  doc.media.emplace("a.png", wm::SharedBytes::make(kPng));
  const std::string runs = runs_of(doc);
  EXPECT_NE(runs.find("<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"\"><a:hlinkClick r:id=\"rId1\"/></wp:docPr>"),
            std::string::npos)
      << runs;
  EXPECT_NE(runs.find("<a:blip r:embed=\"rId2\"><a:alphaModFix amt=\"70000\"/><a:lum bright=\"100000\" contrast=\"0\"/>"
                      "</a:blip><a:srcRect l=\"10000\" t=\"0\" r=\"0\" b=\"0\"/>"),
            std::string::npos);
  EXPECT_NE(runs.find("<a:effectLst><a:softEdge rad=\"1270000\"/></a:effectLst>"), std::string::npos);
  // The picture without stored bytes is left out, run and all.
  EXPECT_EQ(runs.find("Picture 2"), std::string::npos);
}

TEST(DocxWriteDrawing, AnchorFrame) {
  wm::ObjImage i = image("a.png", 20000, -5);
  i.float_.wrap = wm::WrapKind::BehindText;
  i.float_.h_rel = wm::AnchorBase::Paragraph;
  i.float_.v_rel = wm::AnchorBase::Character;
  i.float_.h_align = wm::AnchorAlign::End;
  i.float_.y = 1.5f;
  i.float_.dist = 2000;
  i.float_.alt.title = "T";
  wm::ObjImage tight = image("a.png");
  tight.float_.wrap = wm::WrapKind::Tight;
  tight.float_.wrap_polygon = Owned<wm::WrapPolygon>(wm::WrapPolygon{true, {{0, 0}, {5, 5}}});
  wm::WordDocument doc = with_objects({i, tight});
  doc.media.emplace("a.png", wm::SharedBytes::make(kPng));
  const std::string runs = runs_of(doc);
  EXPECT_NE(runs.find("<wp:anchor distT=\"0\" distB=\"0\" distL=\"20116800\" distR=\"20116800\" simplePos=\"0\" "
                      "relativeHeight=\"251658241\" behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                      "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:align>right</wp:align>"
                      "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>19050</wp:posOffset>"
                      "</wp:positionV><wp:extent cx=\"182880000\" cy=\"0\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" "
                      "b=\"0\"/><wp:wrapNone/><wp:docPr id=\"1\" name=\"Picture 1\" descr=\"\" title=\"T\"/>"),
            std::string::npos)
      << runs;
  // A polygon of two points is replaced by the square; the second anchor stacks above the first.
  EXPECT_NE(runs.find("relativeHeight=\"251658242\" behindDoc=\"0\""), std::string::npos);
  EXPECT_NE(runs.find("<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/>"
                      "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"21600\" "
                      "y=\"0\"/></wp:wrapPolygon></wp:wrapTight>"),
            std::string::npos);
}

TEST(DocxWriteDrawing, ShapesIdsAndTextBoxes) {
  wm::WordDocument doc;
  const uint32_t story = doc.add_part_id(wm::PartKind::TextBox, wm::BlockList{wm::make_block(
                                                                    wm::Paragraph::from_text("boxed", plain()))});
  wm::ObjShape a;
  a.kind = wm::ShapeKind::TextBox;
  a.w = 10;
  a.h = 10;
  a.story = story;
  a.extra.id = 5;
  a.stroke = wm::Rgb{0xFF, 0, 0};
  a.stroke_width = 250;
  wm::ObjShape b;
  b.kind = wm::ShapeKind::RoundedRectangle;
  b.extra.id = 5;  // taken: gets a fresh id
  b.extra.corner = 70000;
  b.story = story;  // the same story again: written empty
  wm::Paragraph p;
  ASSERT_TRUE(p.insert_object(0, a, plain()));
  ASSERT_TRUE(p.insert_object(p.text.size(), b, plain()));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  const std::string runs = runs_of(doc);
  EXPECT_NE(runs.find("<wp:docPr id=\"5\" name=\"Shape 5\" descr=\"\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData "
                      "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
                      "<wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"127000\" "
                      "cy=\"127000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/>"
                      "<a:ln w=\"1270000\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></wps:spPr>"
                      "<wps:txbx><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
                      "<wps:bodyPr/></wps:wsp>"),
            std::string::npos)
      << runs;
  EXPECT_NE(runs.find("<wp:docPr id=\"6\" name=\"Shape 6\" descr=\"\"/>"), std::string::npos);
  EXPECT_NE(runs.find("<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 50000\"/></a:avLst>"),
            std::string::npos);
  EXPECT_NE(runs.find("<wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx>"), std::string::npos);
}

TEST(DocxWriteDrawing, FieldsPermissionsAndBreaks) {
  wm::ObjField f;
  f.instr = "  PAGE  ";
  f.result = "3";
  f.locked = true;
  f.dirty = true;
  wm::ObjField form;
  form.instr = "FORMCHECKBOX";
  form.form = "<w:ffData><w:name w:val=\"Check1\"/></w:ffData>";
  wm::ObjPermStart perm;
  perm.id = 4;
  perm.editor = "someone";
  wm::WordDocument doc = with_objects({f, form, wm::ObjFieldStart{"TOC \\o", false, false}, wm::ObjFieldEnd{}, perm,
                                       wm::ObjPermEnd{4}});
  EXPECT_EQ(runs_of(doc),
            "<w:r><w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\" w:dirty=\"true\"/></w:r><w:r><w:instrText "
            "xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
            "<w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Check1\"/></w:ffData></w:fldChar></w:r>"
            "<w:r><w:instrText xml:space=\"preserve\"> FORMCHECKBOX </w:instrText></w:r><w:r><w:fldChar "
            "w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC \\o "
            "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar "
            "w:fldCharType=\"end\"/></w:r><w:permStart w:id=\"4\" w:ed=\"someone\"/><w:permEnd w:id=\"4\"/>");

  wm::WordDocument breaks;
  breaks.body = wm::BlockList{wm::make_block(wm::Paragraph::from_text("a\fb\x0E" "c", plain()))};
  EXPECT_EQ(runs_of(breaks), "<w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t><w:br w:type=\"column\"/>"
                             "<w:t>c</w:t></w:r>");
}

TEST(DocxWriteDrawing, MediaNames) {
  wm::WordDocument doc;
  doc.media.emplace("My Pic.PNG", wm::SharedBytes::make(kPng));
  doc.media.emplace("my pic.png", wm::SharedBytes::make(kPng));  // the same name ignoring case and blanks
  doc.media.emplace("noext", wm::SharedBytes::make(kPng));
  doc.media.emplace(".x", wm::SharedBytes::make(kGif));
  doc.media.emplace("photo.weird", wm::SharedBytes::make(kGif));
  doc.media.emplace(std::string(100, 'a') + ".png", wm::SharedBytes::make(kPng));
  std::vector<wm::InlineObject> objects;
  for (const auto& [key, bytes] : doc.media) objects.push_back(image(key));
  wm::WordDocument written = with_objects(std::move(objects));
  written.media = doc.media;
  const auto parts = parts_of(written);
  std::vector<std::string> media;
  for (const auto& p : parts)
    if (p.name.starts_with("word/media/")) media.push_back(p.name.substr(11));
  // Key order: ".x", "My Pic.PNG", "aaa…", "my pic.png", "noext", "photo.weird".
  EXPECT_EQ(media, (std::vector<std::string>{"image.gif", "MyPic.PNG", std::string(80, 'a') + ".png", "mypic_2.png",
                                             "noext.png", "photo.gif"}));
}

TEST(DocxWriteDrawing, PicturesComeBack) {
  wm::ObjImage i = image("image1.png", 120, 80);
  i.alt = "A picture";
  wm::ObjImage floating = image("image1.png", 30, 30);
  floating.float_.wrap = wm::WrapKind::Square;
  floating.float_.h_rel = wm::AnchorBase::Page;
  floating.float_.x = 72;
  floating.float_.y = 36;
  wm::WordDocument doc = with_objects({i, floating});
  doc.media.emplace("image1.png", wm::SharedBytes::make(kPng));
  const auto bytes = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(bytes);
  const auto back = read_docx_package(*bytes);
  ASSERT_TRUE(back);
  const wm::Paragraph& p = *back->body.front()->para();
  ASSERT_EQ(p.objects.size(), 2u);
  const auto* a = p.objects[0].get_if<wm::ObjImage>();
  const auto* b = p.objects[1].get_if<wm::ObjImage>();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->media, "image1.png");
  EXPECT_EQ(a->w, 120);
  EXPECT_EQ(a->alt, "A picture");
  EXPECT_EQ(b->float_.wrap, wm::WrapKind::Square);
  EXPECT_EQ(b->float_.h_rel, wm::AnchorBase::Page);
  EXPECT_EQ(b->float_.x, 72);
  EXPECT_EQ(back->media.at("image1.png")->size(), kPng.size());
}

TEST(DocxWriteDrawing, GroupsAndCanvases) {
  wm::ObjGroup g;
  g.w = 100;
  g.h = 50;
  g.ch_w = 200;
  g.ch_h = 100;
  for (int i = 0; i < 3; ++i) g.children.push_back(wm::GroupChild{float(10 * i), 5, image("a.png", 20, 20), std::nullopt});
  g.children[1].link = std::string("#inside");
  wm::ObjGroup inner;
  inner.w = inner.ch_w = 10;
  inner.h = inner.ch_h = 10;
  g.children.push_back(wm::GroupChild{1, 2, inner, std::nullopt});
  wm::ObjGroup canvas = g;
  canvas.children.clear();
  canvas.canvas = wm::CanvasStyle{std::nullopt, wm::Rgb{0, 0, 255}, 150};
  canvas.float_.rot = 90;
  wm::WordDocument doc = with_objects({g, canvas});
  doc.media.emplace("a.png", wm::SharedBytes::make(kPng));
  const std::string runs = runs_of(doc);
  EXPECT_NE(runs.find("<wp:docPr id=\"1\" name=\"Group 1\" descr=\"\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData "
                      "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:wgp><wpg:cNvGrpSpPr/>"
                      "<wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/><a:chOff x=\"0\" "
                      "y=\"0\"/><a:chExt cx=\"2540000\" cy=\"1270000\"/></a:xfrm></wpg:grpSpPr><pic:pic><pic:nvPicPr>"
                      "<pic:cNvPr id=\"2\" name=\"a.png\" descr=\"\"/>"),
            std::string::npos)
      << runs;
  EXPECT_NE(runs.find("<pic:cNvPr id=\"3\""), std::string::npos);
  EXPECT_NE(runs.find("<pic:cNvPr id=\"4\""), std::string::npos);
  EXPECT_NE(runs.find("<a:off x=\"127000\" y=\"63500\"/>"), std::string::npos);  // the second member's offset
  EXPECT_NE(runs.find("<wpg:grpSp><wpg:cNvPr id=\"5\" name=\"Group 5\" descr=\"\"/><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm>"
                      "<a:off x=\"12700\" y=\"25400\"/>"),
            std::string::npos);
  EXPECT_NE(runs.find("name=\"Canvas 6\""), std::string::npos);
  EXPECT_NE(runs.find("<wpc:wpc><wpc:bg></wpc:bg><wpc:whole><a:ln w=\"1270000\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
                      "</a:solidFill></a:ln></wpc:whole><wpc:extLst><a:ext uri=\"urn:penloom:canvas-xfrm\"><a:xfrm "
                      "rot=\"5400000\"/></a:ext></wpc:extLst></wpc:wpc>"),
            std::string::npos)
      << runs;
  // A member's own link is a relationship even when it names a bookmark.
  EXPECT_NE(part(parts_of(doc), "word/_rels/document.xml.rels").find("Target=\"#inside\" TargetMode=\"External\""),
            std::string::npos);
}

TEST(DocxWriteDrawing, UnpairedFieldMarksLeftOut) {
  // A field start without its end: the package leaves it out, the caller's document keeps it.
  const wm::WordDocument doc = with_objects({wm::ObjFieldStart{"PAGE", false, false}});
  EXPECT_EQ(runs_of(doc), "");
  EXPECT_EQ(doc.body.front()->para()->objects.size(), 1u);
}

TEST(DocxWriteDrawing, TrackedMarkAndFormatChange) {
  wm::WordDocument doc;
  doc.revisions = {wm::Revision{"delete", "Ann", "2024-01-02T00:00:00Z", "", ""},
                   wm::Revision{"format", "", "", "", ""}};
  wm::CharProps changed;
  changed.bold = true;
  changed.fmtChange = Owned<wm::PropChange<wm::CharProps>>(wm::PropChange<wm::CharProps>{1, wm::CharProps{}});
  wm::Paragraph p = wm::Paragraph::from_text("x", Shared<wm::CharProps>(changed));
  wm::CharProps mark;
  mark.del = 0;
  p.mark = Shared<wm::CharProps>(mark);
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  const std::string xml = part(parts_of(doc), "word/document.xml");
  EXPECT_NE(xml.find("<w:p><w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-02T00:00:00Z\"/>"
                     "</w:rPr></w:pPr><w:r><w:rPr><w:b/><w:rPrChange w:id=\"2\" w:author=\"Unknown\"><w:rPr></w:rPr>"
                     "</w:rPrChange></w:rPr><w:t>x</w:t></w:r></w:p>"),
            std::string::npos)
      << xml;
  const auto back = read_docx_package(*write_docx_package(doc, DocxKind::Document));
  ASSERT_TRUE(back);
  const wm::Paragraph& q = *back->body.front()->para();
  EXPECT_TRUE(q.mark->del.has_value());
  EXPECT_TRUE(q.runs.front().props->fmtChange);
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

// Ink's opacity is written where the reader reads it, so a half-transparent highlighter stroke
// reads back half transparent.
TEST(DocxWriteDrawing, InkOpacityRoundTrips) {
  for (const float alpha : {0.5f, 1.0f}) {
    wm::ObjShape ink;
    ink.kind = wm::ShapeKind::Freeform;
    ink.w = ink.h = 20;
    ink.stroke = wm::Rgb{255, 255, 0};
    ink.stroke_width = 6;
    wm::Freeform f;
    f.w = f.h = 20;
    f.paths.push_back(wm::FreePath{{{0, 0}, {10, 5}, {20, 20}}, false});
    f.alpha = alpha;
    f.ink = wm::InkPen::Highlighter;
    ink.freeform = Owned<wm::Freeform>(std::move(f));
    const auto bytes = write_docx_package(with_objects({ink}), DocxKind::Document);
    ASSERT_TRUE(bytes);
    const auto back = read_docx_package(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    const wm::ObjShape* shape = nullptr;
    for (const auto& o : back->body[0]->para()->objects)
      if ((shape = o.get_if<wm::ObjShape>())) break;
    ASSERT_TRUE(shape && shape->freeform);
    EXPECT_FLOAT_EQ(shape->freeform->alpha, alpha);
    EXPECT_EQ(shape->freeform->ink, wm::InkPen::Highlighter);
  }
}

}  // namespace
}  // namespace loom::docx
