// The Word 2003 XML writer: the vocabulary rules, and whole files against exact XML pieces.
#include <gtest/gtest.h>

#include "loom/docx/wordml2003.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

Shared<wm::CharProps> plain() { return Shared<wm::CharProps>(wm::CharProps{}); }

std::vector<std::pair<std::string, std::string>> attrs_of(std::string_view element_xml) {
  static std::vector<xml::XmlDocument> keep;
  auto doc = xml::xml_parse_document(xml::xml_default_options(), element_xml);
  EXPECT_TRUE(doc) << element_xml;
  keep.push_back(std::move(*doc));
  return wordml2003_attrs(keep.back().root());
}
using Attrs = std::vector<std::pair<std::string, std::string>>;

TEST(DocxWriteWordml2003, Vocabulary) {
  for (std::string_view kept : {"w:p", "w:noBreakHyphen", "w:tblStyleRowBandSize", "w:continuationSeparator", "v:shape",
                                "o:lock", "w10:wrap", "w:b"})
    EXPECT_TRUE(wordml2003_keeps_element(kept)) << kept;
  for (std::string_view dropped : {"w:permStart", "w:ruby", "w14:glow", "m:oMath", "p", "w:continuationSeparatoX",
                                   "wp:inline", "w:smartTag"})
    EXPECT_FALSE(wordml2003_keeps_element(dropped)) << dropped;
  EXPECT_EQ(wordml2003_name("w:vMerge"), "w:vmerge");
  EXPECT_EQ(wordml2003_name("w:bCs"), "w:b-cs");
  EXPECT_EQ(wordml2003_name("w:VMerge"), "w:VMerge");
  EXPECT_EQ(wordml2003_name("x:vMerge"), "x:vMerge");

  const std::string w = "xmlns:w=\"w\" xmlns:r=\"r\" xmlns:w14=\"x\" xmlns:o=\"o\" ";
  EXPECT_EQ(attrs_of("<w:b " + w + "w:val=\"1\"/>"), (Attrs{{"w:val", "on"}}));
  EXPECT_EQ(attrs_of("<w:caps " + w + "w:val=\"false\"/>"), (Attrs{{"w:val", "off"}}));
  EXPECT_EQ(attrs_of("<w:b " + w + "w:val=\"True\"/>"), (Attrs{{"w:val", "True"}}));
  EXPECT_EQ(attrs_of("<w:bCs " + w + "w:val=\"1\"/>"), (Attrs{{"w:val", "on"}}));
  EXPECT_EQ(attrs_of("<w:u " + w + "w:val=\"1\"/>"), (Attrs{{"w:val", "1"}}));
  EXPECT_EQ(attrs_of("<w:color " + w + "w:val=\"FF0000\" w:themeColor=\"accent1\"/>"), (Attrs{{"w:val", "FF0000"}}));
  EXPECT_EQ(attrs_of("<w:rFonts " + w + "w:ascii=\"A\" w:hAnsi=\"B\" w:eastAsia=\"C\" w:asciiTheme=\"x\" w:cstheme=\"y\"/>"),
            (Attrs{{"w:ascii", "A"}, {"w:h-ansi", "B"}, {"w:fareast", "C"}}));
  EXPECT_EQ(attrs_of("<w:ind " + w + "w:left=\"1\" w:firstLine=\"2\" w:firstLineChars=\"3\"/>"),
            (Attrs{{"w:left", "1"}, {"w:first-line", "2"}, {"w:first-line-chars", "3"}}));
  EXPECT_EQ(attrs_of("<w:p " + w + "w:rsidR=\"1\" w:RSIDDEL=\"2\" w14:paraId=\"3\"/>"), Attrs{});
  EXPECT_EQ(attrs_of("<w:t " + w + "xml:space=\"preserve\" xml:lang=\"en\"/>"), (Attrs{{"xml:space", "preserve"}}));
  EXPECT_EQ(attrs_of("<v:shape " + w + "id=\"a\" style=\"s\" o:allowincell=\"f\" r:id=\"rId1\"/>"),
            (Attrs{{"id", "a"}, {"style", "s"}, {"o:allowincell", "f"}}));
  EXPECT_EQ(attrs_of("<w:pict " + w + "id=\"a\" o:x=\"1\"/>"), Attrs{});
  EXPECT_EQ(attrs_of("<w:style " + w + "w:type=\"paragraph\" w:default=\"1\" w:customStyle=\"0\"/>"),
            (Attrs{{"w:type", "paragraph"}, {"w:default", "on"}, {"w:customStyle", "off"}}));

  EXPECT_EQ(wordml2003_points(72.5), "72.5");
  EXPECT_EQ(wordml2003_points(100), "100");
  EXPECT_EQ(wordml2003_points(0), "0");
  EXPECT_EQ(wordml2003_points(1000.0 / 12700.0), "0.08");
}

std::string file_of(const wm::WordDocument& doc) {
  auto out = write_wordml2003(doc);
  EXPECT_TRUE(out) << (out ? "" : out.error().message());
  if (!out) return {};
  EXPECT_TRUE(xml::xml_parse_document(xml::xml_default_options(), *out)) << *out;
  return *out;
}

std::string body_of(const std::string& file) {
  const auto open = file.find("<wx:sect>") + 9;
  return file.substr(open, file.find("<w:sectPr>", open) - open);
}

TEST(DocxWriteWordml2003, RootPropertiesAndEmptyParts) {
  wm::WordDocument doc;
  doc.core.title = "  The title ";
  doc.core.subject = "   ";
  doc.core.revision = 0;
  const std::string file = file_of(doc);
  const std::string prolog =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?mso-application progid=\"Word.Document\"?>\n";
  ASSERT_EQ(prolog.size(), 99u);
  EXPECT_TRUE(file.starts_with(
      prolog + "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
               "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\" "
               "xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
               "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" xmlns:aml=\"http://schemas.microsoft.com/aml/2001/core\" "
               "w:macrosPresent=\"no\" w:embeddedObjPresent=\"no\" w:ocxPresent=\"no\" xml:space=\"preserve\">"
               "<o:DocumentProperties><o:Title>The title</o:Title></o:DocumentProperties>"))
      << file.substr(0, 800);
  EXPECT_EQ(file.find("<w:lists>"), std::string::npos);
  EXPECT_NE(file.find("<w:docPr><w:view w:val=\"print\"/><w:zoom w:percent=\"100\"/></w:docPr><w:body><wx:sect>"),
            std::string::npos);
  EXPECT_TRUE(file.ends_with("</wx:sect></w:body></w:wordDocument>"));
}

TEST(DocxWriteWordml2003, NotesCommentsLinksAndBookmarks) {
  wm::WordDocument doc;
  const uint32_t note = doc.add_part_id(wm::PartKind::Footnote, wm::BlockList{wm::make_block(wm::Paragraph::from_text("note", plain()))});
  const uint32_t text = doc.add_part_id(wm::PartKind::Comment, wm::BlockList{wm::make_block(wm::Paragraph::from_text("said", plain()))});
  wm::Comment c;
  c.author = "Ann";
  c.initials = "A";
  c.part = text;
  doc.comments.emplace(0, c);
  wm::Paragraph p = wm::Paragraph::from_text("link", plain());
  ASSERT_TRUE(p.update_runs_in_range(0, 4, [](wm::CharProps& cp) { cp.link = std::string("http://x.org/"); }));
  ASSERT_TRUE(p.insert_object(0, wm::ObjBookmarkStart{"b"}, plain()));
  ASSERT_TRUE(p.insert_object(p.text.size(), wm::ObjBookmarkEnd{"b"}, plain()));
  ASSERT_TRUE(p.insert_object(p.text.size(), wm::ObjCommentStart{0}, plain()));
  ASSERT_TRUE(p.insert_object(p.text.size(), wm::ObjCommentEnd{0}, plain()));
  ASSERT_TRUE(p.insert_object(p.text.size(), wm::ObjNoteRef{wm::NoteKind::Footnote, note, ""}, plain()));
  ASSERT_TRUE(p.insert_object(p.text.size(), wm::ObjNoteRef{wm::NoteKind::Footnote, note, ""}, plain()));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  const std::string body = body_of(file_of(doc));
  EXPECT_EQ(body,
            "<w:p><aml:annotation aml:id=\"0\" w:name=\"b\" w:type=\"Word.Bookmark.Start\"/>"
            "<w:hlink w:dest=\"http://x.org/\"><w:r><w:t>link</w:t></w:r></w:hlink>"
            "<aml:annotation aml:id=\"0\" w:type=\"Word.Bookmark.End\"/>"
            "<aml:annotation aml:id=\"1\" w:type=\"Word.Comment.Start\"/><aml:annotation aml:id=\"1\" "
            "w:type=\"Word.Comment.End\"/><w:r><aml:annotation aml:id=\"1\" aml:author=\"Ann\" w:initials=\"A\" "
            "w:type=\"Word.Comment\"><aml:content><w:p><w:r><w:t>said</w:t></w:r></w:p></aml:content>"
            "</aml:annotation></w:r>"
            "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnote><w:p><w:r><w:t>note</w:t></w:r></w:p>"
            "</w:footnote></w:r><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnote/></w:r></w:p>");
}

TEST(DocxWriteWordml2003, ListsStylesPicturesAndHeaders) {
  wm::WordDocument doc;
  wm::AbstractNum a;
  a.id = 0;
  a.multi_level_type = "hybridMultilevel";
  a.nsid = "1234ABCD";
  wm::Level level;
  level.format = wm::NumFormat::LowerRoman;
  a.levels = {level};
  doc.numbering_mut().abstracts.push_back(a);
  doc.numbering_mut().nums.push_back(wm::Num{1, 0, {}, {}});
  doc.styles_mut().defaultChr.font = std::string("Arial");
  wm::Paragraph p = wm::Paragraph::from_text("item", plain());
  p.props.numbering = wm::NumRef{1, 0};
  wm::ObjImage img;
  img.media = "pic.png";
  img.w = 72;
  img.h = 36;
  img.alt = "Alt";
  img.fx.contrast = 50000;
  img.fx.bright = -20000;
  ASSERT_TRUE(p.insert_object(p.text.size(), img, plain()));
  ASSERT_TRUE(p.insert_object(p.text.size(), img, plain()));
  doc.media.emplace("pic.png", wm::SharedBytes::make(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2}));
  const uint32_t header = doc.add_part_id(wm::PartKind::Header, wm::BlockList{wm::make_block(wm::Paragraph::from_text("head", plain()))});
  doc.last_section.headers.default_ = header;
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  const std::string file = file_of(doc);
  EXPECT_NE(file.find("<w:fonts><w:defaultFonts w:ascii=\"Arial\""), std::string::npos);
  EXPECT_NE(file.find("<w:lists><w:listDef w:listDefId=\"0\"><w:lsid w:val=\"1234ABCD\"/><w:plt w:val=\"HybridMultilevel\"/>"
                      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:nfc w:val=\"2\"/>"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("</w:listDef><w:list w:ilfo=\"1\"><w:ilst w:val=\"0\"/></w:list></w:lists>"), std::string::npos);
  EXPECT_NE(file.find("<w:pPr><w:listPr><w:ilvl w:val=\"0\"/><w:ilfo w:val=\"1\"/></w:listPr></w:pPr>"), std::string::npos);
  const std::string shape = "coordsize=\"21600,21600\" o:spt=\"75\" path=\"m0,0l0,21600,21600,21600,21600,0xe\" filled=\"f\" "
                            "stroked=\"f\" alt=\"Alt\"><v:imagedata src=\"wordml://03000001.png\" o:title=\"Alt\" "
                            "gain=\"131072f\" blacklevel=\"-6554f\"/></v:shape></w:pict>";
  EXPECT_NE(file.find("<w:pict><w:binData w:name=\"wordml://03000001.png\" xml:space=\"preserve\">iVBORwEC</w:binData>"
                      "<v:shape id=\"_x0000_i1025\" style=\"width:72pt;height:36pt\" " + shape),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("<w:pict><v:shape id=\"_x0000_i1026\" style=\"width:72pt;height:36pt\" " + shape), std::string::npos);
  EXPECT_NE(file.find("<w:sectPr><w:hdr w:type=\"odd\"><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr><w:type "),
            std::string::npos);
  // The default paragraph style takes the document's run defaults first.
  const auto normal = file.find("w:styleId=\"Normal\"");
  ASSERT_NE(normal, std::string::npos);
  const std::string style = file.substr(normal, file.find("</w:style>", normal) - normal);
  EXPECT_NE(style.find("<w:rPr><w:rFonts w:ascii=\"Arial\""), std::string::npos) << style;
}

}  // namespace
}  // namespace loom::docx
