#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

std::string part(const std::vector<PackagePart>& parts, std::string_view name) {
  for (const auto& p : parts)
    if (p.name == name) return p.data;
  return "(missing)";
}

// The text after the root start tag of a story part.
std::string inner(const std::string& part, std::string_view root) {
  const auto open = part.find('>', part.find("<" + std::string(root)));
  return part.substr(open + 1, part.rfind("</") - open - 1);
}

wm::Paragraph text(std::string_view t) { return wm::Paragraph::from_text(t, Shared<wm::CharProps>(wm::CharProps{})); }

wm::WordDocument with_footnote() {
  wm::WordDocument doc;
  const uint32_t note = doc.add_part_id(wm::PartKind::Footnote, wm::BlockList{wm::make_block(text("Note"))});
  wm::Paragraph p = text("Body");
  EXPECT_TRUE(p.insert_object(4, wm::ObjNoteRef{wm::NoteKind::Footnote, note, ""}, Shared<wm::CharProps>(wm::CharProps{})));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  return doc;
}

TEST(DocxWriteNotes, FootnotesAndSeparators) {
  auto parts = docx_write_parts(with_footnote(), DocxKind::Document);
  ASSERT_TRUE(parts);
  // A reference without a character style of its own is raised.
  EXPECT_NE(part(*parts, "word/document.xml")
                .find("<w:t>Body</w:t></w:r><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
                      "<w:footnoteReference w:id=\"1\"/></w:r>"),
            std::string::npos);
  EXPECT_EQ(inner(part(*parts, "word/footnotes.xml"), "w:footnotes"),
            "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
            "w:lineRule=\"auto\"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote><w:footnote "
            "w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
            "w:lineRule=\"auto\"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>"
            "<w:footnote w:id=\"1\"><w:p><w:r><w:t>Note</w:t></w:r></w:p></w:footnote>");
  EXPECT_EQ(part(*parts, "word/endnotes.xml"), "(missing)");
  EXPECT_NE(part(*parts, "word/settings.xml").find("<w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr>"),
            std::string::npos);

  wm::WordDocument notice = with_footnote();
  notice.footnote_separators.continuationNotice = wm::BlockList{};
  auto with_notice = docx_write_parts(notice, DocxKind::Document);
  ASSERT_TRUE(with_notice);
  EXPECT_NE(part(*with_notice, "word/document.xml").find("<w:footnoteReference w:id=\"2\"/>"), std::string::npos);
  const std::string notes = part(*with_notice, "word/footnotes.xml");
  EXPECT_NE(notes.find("<w:footnote w:type=\"continuationNotice\" w:id=\"1\"><w:p/></w:footnote><w:footnote w:id=\"2\">"),
            std::string::npos);

  wm::WordDocument only_separator;
  only_separator.endnote_separators.separator = wm::BlockList{wm::make_block(text("---"))};
  auto sep = docx_write_parts(only_separator, DocxKind::Document);
  EXPECT_NE(part(*sep, "word/endnotes.xml").find("<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:t>---</w:t>"),
            std::string::npos);
}

TEST(DocxWriteComments, CommentsAndReplies) {
  wm::WordDocument doc;
  const uint32_t a = doc.add_part_id(wm::PartKind::Comment, wm::BlockList{wm::make_block(text("First"))});
  const uint32_t b = doc.add_part_id(wm::PartKind::Comment, wm::BlockList{wm::make_block(wm::Table::create(1, 1, 100))});
  const uint32_t c = doc.add_part_id(wm::PartKind::Comment, wm::BlockList{wm::make_block(text("Reply"))});
  doc.comments[1] = wm::Comment{"Ann", "AN", "2024-01-01T00:00:00Z", std::nullopt, true, a, "", "", {}};
  doc.comments[2] = wm::Comment{"", "", "", std::nullopt, false, b, "", "", {}};
  doc.comments[3] = wm::Comment{"Bob", "", "", 1, false, c, "", "", {}};
  wm::Paragraph p = text("x");
  ASSERT_TRUE(p.insert_object(0, wm::ObjCommentStart{1}, Shared<wm::CharProps>(wm::CharProps{})));
  ASSERT_TRUE(p.insert_object(p.text.size(), wm::ObjCommentEnd{1}, Shared<wm::CharProps>(wm::CharProps{})));
  doc.body = wm::BlockList{wm::make_block(std::move(p))};
  auto parts = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(parts);
  const std::string comments = part(*parts, "word/comments.xml");
  EXPECT_NE(comments.find("<w:comment w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\" w:initials=\"AN\">"
                          "<w:p w14:paraId=\"10000001\"><w:r><w:t>First</w:t></w:r></w:p></w:comment>"),
            std::string::npos)
      << comments;
  EXPECT_NE(comments.find("<w:comment w:id=\"2\" w:author=\"Unknown\">"), std::string::npos);
  EXPECT_NE(comments.find("<w:p w14:paraId=\"10000003\">"), std::string::npos);
  EXPECT_EQ(inner(part(*parts, "word/commentsExtended.xml"), "w15:commentsEx"),
            "<w15:commentEx w15:paraId=\"10000001\" w15:done=\"1\"/><w15:commentEx w15:paraId=\"10000003\" "
            "w15:paraIdParent=\"10000001\" w15:done=\"0\"/>");
  EXPECT_NE(part(*parts, "word/document.xml").find("<w:commentRangeStart w:id=\"1\"/><w:r><w:t>x</w:t></w:r>"
                                                   "<w:commentRangeEnd w:id=\"1\"/><w:r><w:commentReference w:id=\"1\"/>"
                                                   "</w:r>"),
            std::string::npos);
  for (const auto& p : *parts)
    if (p.name.ends_with(".xml")) {
      xml::XmlReadOptions o;
      o.strict = true;
      o.check_end_tags = true;
      EXPECT_TRUE(xml::xml_parse_document(o, p.data)) << p.name;
    }

  doc.settings.removePersonalInfo = true;
  doc.settings.removeDateTime = true;
  auto anonymous = docx_write_parts(doc, DocxKind::Document);
  const std::string anon = part(*anonymous, "word/comments.xml");
  EXPECT_NE(anon.find("<w:comment w:id=\"1\" w:author=\"Author\" w:initials=\"A\">"), std::string::npos);
  EXPECT_EQ(anon.find("w:date"), std::string::npos);
}

TEST(DocxWriteComments, DurableIdsAndExtensions) {
  wm::WordDocument doc;
  std::vector<std::string> ids = {"0A1B2C3D", "0A1B2C3D", "a1b2c3", "+7FFFFFFE", "7FFFFFFF", "0", "123456789", "G1",
                                  "10000001"};
  for (uint32_t i = 0; i < ids.size(); ++i) {
    const uint32_t part = doc.add_part_id(wm::PartKind::Comment, wm::BlockList{wm::make_block(text("c"))});
    wm::Comment c;
    c.part = part;
    c.durableId = ids[i];
    doc.comments[i + 1] = c;
  }
  doc.comments[1].dateUtc = "2024-01-01T00:00:00Z";
  doc.comments[1].extensions = std::string("<w15:extLst xmlns:w15=\"u\" a:dateUtc=\"x\" b=\"&amp;\"><w15:ext/></w15:extLst>");
  doc.comments[2].extensions = "<w:ext xmlns:w=\"u\"/>";
  auto parts = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(parts);
  EXPECT_EQ(inner(part(*parts, "word/commentsIds.xml"), "w16cid:commentsIds"),
            "<w16cid:commentId w16cid:paraId=\"10000001\" w16cid:durableId=\"0A1B2C3D\"/>"
            "<w16cid:commentId w16cid:paraId=\"10000002\" w16cid:durableId=\"10000002\"/>"
            "<w16cid:commentId w16cid:paraId=\"10000003\" w16cid:durableId=\"00A1B2C3\"/>"
            "<w16cid:commentId w16cid:paraId=\"10000004\" w16cid:durableId=\"7FFFFFFE\"/>"
            "<w16cid:commentId w16cid:paraId=\"10000005\" w16cid:durableId=\"10000003\"/>"
            "<w16cid:commentId w16cid:paraId=\"10000006\" w16cid:durableId=\"10000004\"/>"
            "<w16cid:commentId w16cid:paraId=\"10000007\" w16cid:durableId=\"10000005\"/>"
            "<w16cid:commentId w16cid:paraId=\"10000008\" w16cid:durableId=\"10000006\"/>"
            "<w16cid:commentId w16cid:paraId=\"10000009\" w16cid:durableId=\"10000001\"/>");
  const std::string ext = part(*parts, "word/commentsExtensible.xml");
  EXPECT_NE(ext.find("<w16cex:commentExtensible w16cex:durableId=\"0A1B2C3D\" w16cex:dateUtc=\"2024-01-01T00:00:00Z\">"
                     "<w15:extLst xmlns:w15=\"u\" a:dateUtc=\"x\" b=\"&amp;\"><w15:ext/></w15:extLst>"
                     "</w16cex:commentExtensible><w16cex:commentExtensible w16cex:durableId=\"10000002\"/>"),
            std::string::npos)
      << ext;
  doc.settings.removeDateTime = true;
  auto no_dates = docx_write_parts(doc, DocxKind::Document);
  const std::string ext2 = part(*no_dates, "word/commentsExtensible.xml");
  EXPECT_EQ(ext2.find("dateUtc"), std::string::npos);
  EXPECT_NE(ext2.find("<w15:extLst xmlns:w15=\"u\" b=\"&amp;\">"), std::string::npos);
  doc.settings.removePersonalInfo = true;
  auto anonymous = docx_write_parts(doc, DocxKind::Document);
  EXPECT_EQ(part(*anonymous, "word/commentsExtensible.xml").find("extLst"), std::string::npos);
  EXPECT_NE(part(*anonymous, "word/_rels/document.xml.rels").find("Target=\"commentsIds.xml\""), std::string::npos);
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

// A comment's date in UTC and its extension list travel through commentsExtensible, found by
// the durable id commentsIds gives the comment.
TEST(DocxReadComments, DatesAndExtensionsComeBack) {
  wm::WordDocument doc;
  const uint32_t part =
      doc.add_part_id(wm::PartKind::Comment,
                      wm::BlockList{wm::make_block(wm::Paragraph::from_text("c", Shared<wm::CharProps>(wm::CharProps{})))});
  wm::Comment c;
  c.part = part;
  c.durableId = "0A1B2C3D";
  c.dateUtc = "2024-01-01T00:00:00Z";
  c.extensions = "<w16cex:extLst xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\" "
                 "xmlns:w16=\"http://schemas.microsoft.com/office/word/2018/wordml\"><w16:ext w16:uri=\"{X}\"/></w16cex:extLst>";
  doc.comments[1] = c;
  auto written = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(written);
  auto back = read_docx_package(*written);
  ASSERT_TRUE(back) << back.error().message();
  ASSERT_EQ(back->comments.size(), 1u);
  const wm::Comment& read = back->comments.begin()->second;
  EXPECT_EQ(read.durableId, "0A1B2C3D");
  EXPECT_EQ(read.dateUtc, "2024-01-01T00:00:00Z");
  ASSERT_TRUE(read.extensions);
  EXPECT_NE(read.extensions->find("w16:uri=\"{X}\""), std::string::npos);
  // Read again after another write, the record is the same.
  auto again = read_docx_package(*write_docx_package(*back, DocxKind::Document));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->comments.begin()->second.extensions, read.extensions);
  EXPECT_EQ(again->comments.begin()->second.dateUtc, read.dateUtc);
}

}  // namespace
}  // namespace loom::docx
