// Bibliography sources from `b:Sources` roots: fields, names, duplicates, style and limits.
#include "loom/docx/bibliography.hpp"

#include <gtest/gtest.h>

#include "loom/testsupport/log_capture.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

using testing::bytes_of;

std::string sources_xml(std::string_view inner, std::string_view attrs = "") {
  return "<b:Sources xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\"" + std::string(attrs) +
         ">" + std::string(inner) + "</b:Sources>";
}

SourceList read(std::string_view inner, std::string_view attrs = "") {
  auto list = bibliography_sources_from_xml(bytes_of(sources_xml(inner, attrs)));
  EXPECT_TRUE(list) << list.error().message();
  return list ? *list : SourceList{};
}

std::string person(std::string_view last, std::string_view first, std::string_view middle = "") {
  std::string p = "<b:Person>";
  if (!last.empty()) p += "<b:Last>" + std::string(last) + "</b:Last>";
  if (!first.empty()) p += "<b:First>" + std::string(first) + "</b:First>";
  if (!middle.empty()) p += "<b:Middle>" + std::string(middle) + "</b:Middle>";
  return p + "</b:Person>";
}

TEST(DocxReadBibliography, Fields) {
  const auto list = read(
      "<b:Source><b:Tag>Doe21</b:Tag><b:SourceType>JournalArticle</b:SourceType>"
      "<b:Author><b:Author><b:NameList>" + person("Doe", "Jane") + person("Roe", "Richard", "Q") + person("", "", "M") +
      "</b:NameList></b:Author><b:Editor><b:NameList>" + person("", "Ed", "X") + "</b:NameList></b:Editor></b:Author>"
      "<b:Title>On <i>things</i></b:Title><b:Year>2021</b:Year><b:JournalName>J</b:JournalName>"
      "<b:YearAccessed>2021</b:YearAccessed><b:MonthAccessed>March</b:MonthAccessed><b:DayAccessed>4</b:DayAccessed>"
      "<b:StandardNumber>ISBN 1</b:StandardNumber></b:Source>"
      "<b:Source><b:SourceType>journalarticle</b:SourceType><b:Title>T</b:Title><b:YearAccessed>2020</b:YearAccessed>"
      "<b:DayAccessed>5</b:DayAccessed><b:Author><b:Author><b:Corporate>  ACME  </b:Corporate></b:Author></b:Author></b:Source>"
      "<b:Source><b:SourceType>JOURNALARTICLE</b:SourceType><b:Title>U</b:Title><b:Accessed>today</b:Accessed>"
      "<b:YearAccessed>1999</b:YearAccessed></b:Source>"
      "<b:Source><b:SourceType>Misc</b:SourceType><b:Year>2000</b:Year></b:Source>"
      "<b:Source><b:Title>V</b:Title></b:Source>",
      " b:StyleName=\"  APA  \"");
  ASSERT_EQ(list.sources.size(), 4u);
  EXPECT_EQ(list.selected_style, "APA");
  const auto& a = list.sources[0];
  EXPECT_EQ(a.kind, "article");
  EXPECT_EQ(a.author, "Doe, Jane; Roe, Richard Q");
  EXPECT_EQ(a.editor, ", Ed X");
  EXPECT_EQ(a.title, "On ");  // direct text only
  EXPECT_EQ(a.accessed, "2021-March-4");
  EXPECT_EQ(a.doi, "ISBN 1");
  EXPECT_EQ(list.sources[1].kind, "article");
  EXPECT_EQ(list.sources[1].corporate, "ACME");
  EXPECT_EQ(list.sources[1].accessed, "2020");
  EXPECT_EQ(list.sources[2].kind, "journalarticle");
  EXPECT_EQ(list.sources[2].accessed, "today");
  EXPECT_EQ(list.sources[3].kind, "book");  // the untyped one; the Misc one had nothing to identify it
}

TEST(DocxReadBibliography, DuplicatesStyleAndLimits) {
  const auto dup = read("<b:Source><b:Tag>X</b:Tag><b:Title>1</b:Title></b:Source>"
                        "<b:Source><b:Tag>X</b:Tag><b:Title>2</b:Title></b:Source>"
                        "<b:Source><b:Title>T</b:Title><b:Author><b:Author><b:NameList>" + person("Doe", "Jane") +
                        "</b:NameList></b:Author></b:Author></b:Source>"
                        "<b:Source><b:Title>T</b:Title><b:Author><b:Author><b:Corporate>Doe, Jane</b:Corporate>"
                        "</b:Author></b:Author></b:Source>",
                        " StyleName=\"   \"");
  EXPECT_EQ(dup.sources.size(), 2u);
  EXPECT_FALSE(dup.selected_style);
  EXPECT_EQ(read("", " StyleName=\"" + std::string(100, 's') + "\"").selected_style, std::string(64, 's'));

  const auto many = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<b:Source><b:Tag>t" + std::to_string(i) + "</b:Tag></b:Source>";
    return s;
  };
  {
    testsupport::LogCapture capture;
    EXPECT_EQ(read(many(10'000)).sources.size(), 10'000u);
    EXPECT_TRUE(capture.empty());
  }
  testsupport::LogCapture capture;
  EXPECT_EQ(read(many(10'001)).sources.size(), 10'000u);
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"docx: more than 10000 bibliography sources; the rest are dropped"});

  const auto wrong = bibliography_sources_from_xml(bytes_of(testing::document_xml("")));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "not a Word document: root element is w:document");
}

TEST(DocxReadBibliography, PackagesShareOneDuplicateTest) {
  const std::string item = sources_xml("<b:Source><b:Tag>A</b:Tag><b:Title>x</b:Title></b:Source>", " StyleName=\"MLA\"");
  const std::string item2 = sources_xml("<b:Source><b:Tag>A</b:Tag></b:Source><b:Source><b:Tag>B</b:Tag></b:Source>",
                                        " StyleName=\"APA\"");
  auto doc = read_docx_package(testing::package_of({
      {"word/document.xml", bytes_of(testing::document_xml("<w:p/>"))},
      {"word/_rels/document.xml.rels",
       bytes_of(testing::rels_xml({{"rId1", "customXml", "../customXml/item1.xml"},
                                   {"rId2", "customXml", "../customXml/item2.xml"}}))},
      {"customXml/item1.xml", bytes_of(item)},
      {"customXml/item2.xml", bytes_of(item2)},
  }));
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(doc->sources.size(), 2u);
  EXPECT_EQ(doc->sources[1].tag, "B");
  EXPECT_EQ(doc->settings.bibStyle, "MLA");
}

}  // namespace
}  // namespace loom::docx
