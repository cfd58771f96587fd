// A standalone sources file as product source records: every field crosses, the DOCX library's
// errors come back as it gave them.

#include <gtest/gtest.h>

#include <string>

#include "penloom/docx/bridge.hpp"

namespace {

using penloom::docx::docx_sources_from_xml;
using penloom::docx::DocxError;

std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string sources_xml(std::string_view inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><b:Sources "
         "xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\" b:StyleName=\"APA\">" +
         std::string(inner) + "</b:Sources>";
}

TEST(BridgeSources, EveryFieldCrosses) {
  const std::string xml = sources_xml(
      "<b:Source><b:Tag>Doe21</b:Tag><b:SourceType>BookSection</b:SourceType>"
      "<b:Author><b:Author><b:NameList><b:Person><b:Last>Doe</b:Last><b:First>Jane</b:First></b:Person>"
      "</b:NameList><b:Corporate>ACME &amp; Sons</b:Corporate></b:Author>"
      "<b:Editor><b:NameList><b:Person><b:Last>Roe</b:Last></b:Person></b:NameList></b:Editor></b:Author>"
      "<b:Title>\"Quoted\" \xC3\xA9t\xC3\xA9 \\ back</b:Title><b:Year>2021</b:Year><b:Publisher>P</b:Publisher>"
      "<b:City>C</b:City><b:JournalName>J</b:JournalName><b:Volume>4</b:Volume><b:Pages>1-9</b:Pages>"
      "<b:URL>https://example.org/a?b=c</b:URL><b:Edition>2</b:Edition><b:Issue>7</b:Issue><b:Month>May</b:Month>"
      "<b:Day>3</b:Day><b:Accessed>yesterday</b:Accessed><b:DOI>10.1/x</b:DOI></b:Source>"
      "<b:Source><b:Title>Second&#9;tab</b:Title></b:Source>");
  auto r = docx_sources_from_xml(bytes_of(xml));
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 2u);
  penloom::doc::Source want;
  want.tag = "Doe21";
  want.kind = "bookSection";
  want.author = "Doe, Jane";
  want.corporate = "ACME & Sons";
  want.editor = "Roe";
  want.title = "\"Quoted\" \xC3\xA9t\xC3\xA9 \\ back";
  want.year = "2021";
  want.publisher = "P";
  want.city = "C";
  want.journal = "J";
  want.volume = "4";
  want.pages = "1-9";
  want.url = "https://example.org/a?b=c";
  want.edition = "2";
  want.issue = "7";
  want.month = "May";
  want.day = "3";
  want.accessed = "yesterday";
  want.doi = "10.1/x";
  EXPECT_EQ((*r)[0], want);
  EXPECT_EQ((*r)[1].title, "Second\ttab");
  EXPECT_EQ((*r)[1].kind, "book");

  auto empty = docx_sources_from_xml(bytes_of(sources_xml("")));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(BridgeSources, LibraryErrorsPassThrough) {
  struct Case {
    std::string xml;
    DocxError::Kind kind;
    std::string message;
  };
  const Case cases[] = {
      {"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>",
       DocxError::Kind::NotWordDocument, "not a Word document: root element is w:document"},
      {"<Sources/>", DocxError::Kind::NotWordDocument, "not a Word document: root element is Sources"},
  };
  for (const auto& c : cases) {
    auto r = docx_sources_from_xml(bytes_of(c.xml));
    ASSERT_FALSE(r) << c.xml;
    EXPECT_EQ(r.error().kind, c.kind) << c.xml;
    EXPECT_EQ(r.error().message(), c.message);
  }
  for (std::string_view bad : {std::string_view("<b:Sources"), std::string_view("")}) {
    auto r = docx_sources_from_xml(bytes_of(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().kind, DocxError::Kind::MalformedXml) << bad;
    EXPECT_TRUE(r.error().message().starts_with("malformed XML: ")) << r.error().message();
  }
}

}  // namespace
