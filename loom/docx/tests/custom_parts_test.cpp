// The custom document properties and bibliography parts against exact XML.
#include <gtest/gtest.h>

#include "loom/docx/package.hpp"
#include "loom/docx/parts.hpp"
#include "loom/docx/reader.hpp"
#include "loom/testsupport/log_capture.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

std::string inner(const std::string& part, std::string_view root) {
  const auto open = part.find('>', part.find("<" + std::string(root)));
  return part.substr(open + 1, part.rfind("</" + std::string(root) + ">") - open - 1);
}

wm::CustomProp prop(std::string name, std::string kind, std::string value, std::string link = {}) {
  wm::CustomProp p;
  p.name = std::move(name);
  p.kind = std::move(kind);
  p.value = std::move(value);
  p.linkTarget = std::move(link);
  return p;
}

constexpr std::string_view kFmt = "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\"";

TEST(DocxWriteCustomProps, TypesNumbersAndRawValues) {
  const std::string part = docx_write_custom_props({
      prop("A", "lpwstr", "a&b"),
      prop("", "lpwstr", "skipped without a number"),
      prop("Bad", "raw", "<vt:vector"),  // takes pid 3 and is left out
      prop("Count", "i4", "7", "Bookmark1"),
      prop("Odd", "color", "red"),
      prop("List", "raw", "<vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>x</vt:lpwstr></vt:vector>"),
  });
  EXPECT_TRUE(part.starts_with(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Properties "
      "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"));
  const std::string f(kFmt);
  EXPECT_EQ(inner(part, "Properties"),
            "<property " + f + " pid=\"2\" name=\"A\"><vt:lpwstr>a&amp;b</vt:lpwstr></property>"
            "<property " + f + " pid=\"4\" name=\"Count\" linkTarget=\"Bookmark1\"><vt:i4>7</vt:i4></property>"
            "<property " + f + " pid=\"5\" name=\"Odd\"><vt:lpwstr>red</vt:lpwstr></property>"
            "<property " + f + " pid=\"6\" name=\"List\"><vt:vector size=\"1\" baseType=\"lpwstr\">"
            "<vt:lpwstr>x</vt:lpwstr></vt:vector></property>");
}

TEST(DocxWriteCustomProps, PackageRoundTrip) {
  wm::WordDocument doc;
  doc.custom_props = {prop("Checked by", "lpwstr", "me"), prop("Flag", "bool", "true")};
  const auto bytes = write_docx_package(doc, DocxKind::Document);
  ASSERT_TRUE(bytes);
  const auto back = read_docx_package(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->custom_props, doc.custom_props);
}

TEST(DocxWriteBibliography, StyleNames) {
  struct Case {
    std::optional<std::string> style;
    const char* selected;
    const char* name;
  };
  const Case cases[] = {{std::nullopt, "\\APA.XSL", "APA"},
                        {"---", "\\APA.XSL", "---"},
                        {"Chicago", "\\Chicago.XSL", "Chicago"},
                        {" ISO 690 - Numerical Reference ", "\\ISO690NumericalReference.XSL", "ISO 690 - Numerical Reference"}};
  for (const auto& c : cases) {
    wm::WordDocument doc;
    doc.settings.bibStyle = c.style;
    const std::string part = docx_write_bibliography(doc);
    EXPECT_NE(part.find("<b:Sources SelectedStyle=\"" + std::string(c.selected) + "\" StyleName=\"" + c.name +
                        "\" xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\" "
                        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\">"),
              std::string::npos)
        << part;
  }
}

TEST(DocxWriteBibliography, Sources) {
  struct Case {
    const char* what;
    void (*fill)(wm::Source&);
    const char* xml;
  };
  const Case cases[] = {
      {"persons and kind",
       [](wm::Source& s) {
         s.kind = "JournalArticle";
         s.author = "Smith, John Paul; Doe";
       },
       "<b:Tag>T</b:Tag><b:SourceType>JournalArticle</b:SourceType><b:Author><b:Author><b:NameList>"
       "<b:Person><b:Last>Smith</b:Last><b:First>John</b:First><b:Middle>Paul</b:Middle></b:Person>"
       "<b:Person><b:Last>Doe</b:Last></b:Person></b:NameList></b:Author></b:Author>"},
      {"first name only, empty pieces",
       [](wm::Source& s) { s.author = ", Jane;; Roe"; },
       "<b:Tag>T</b:Tag><b:SourceType>Book</b:SourceType><b:Author><b:Author><b:NameList>"
       "<b:Person><b:Last></b:Last><b:First>Jane</b:First></b:Person><b:Person><b:Last>Roe</b:Last></b:Person>"
       "</b:NameList></b:Author></b:Author>"},
      {"corporate wins over persons; editors kept",
       [](wm::Source& s) {
         s.kind = "unknown";
         s.author = "Smith";
         s.corporate = " ACME ";
         s.editor = "Ed";
       },
       "<b:Tag>T</b:Tag><b:SourceType>Book</b:SourceType><b:Author><b:Author><b:Corporate>ACME</b:Corporate>"
       "</b:Author><b:Editor><b:NameList><b:Person><b:Last>Ed</b:Last></b:Person></b:NameList></b:Editor></b:Author>"},
      {"fields, accessed date, DOI",
       [](wm::Source& s) {
         s.kind = "website";
         s.title = "A < B";
         s.year = "2024";
         s.url = "http://x";
         s.accessed = "2024-03-07";
         s.doi = "10.1/x";
       },
       "<b:Tag>T</b:Tag><b:SourceType>InternetSite</b:SourceType><b:Title>A &lt; B</b:Title><b:Year>2024</b:Year>"
       "<b:URL>http://x</b:URL><b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>03</b:MonthAccessed>"
       "<b:DayAccessed>07</b:DayAccessed><b:Accessed>2024-03-07</b:Accessed><b:DOI>10.1/x</b:DOI>"
       "<b:StandardNumber>10.1/x</b:StandardNumber>"},
      {"year and month", [](wm::Source& s) { s.accessed = "2024/3"; },
       "<b:Tag>T</b:Tag><b:SourceType>Book</b:SourceType><b:YearAccessed>2024</b:YearAccessed>"
       "<b:MonthAccessed>3</b:MonthAccessed><b:Accessed>2024/3</b:Accessed>"},
      {"a written date", [](wm::Source& s) { s.accessed = "7 March 2024"; },
       "<b:Tag>T</b:Tag><b:SourceType>Book</b:SourceType><b:YearAccessed>7 March 2024</b:YearAccessed>"
       "<b:Accessed>7 March 2024</b:Accessed>"},
      {"spaces only", [](wm::Source& s) { s.accessed = "   "; },
       "<b:Tag>T</b:Tag><b:SourceType>Book</b:SourceType><b:Accessed>   </b:Accessed>"},
  };
  for (const auto& c : cases) {
    wm::WordDocument doc;
    wm::Source s;
    s.tag = "T";
    c.fill(s);
    doc.sources.push_back(s);
    const std::string part = docx_write_bibliography(doc);
    const auto open = part.find("<b:Source>") + 10;
    EXPECT_EQ(part.substr(open, part.find("</b:Source>") - open), c.xml) << c.what;
  }
}

TEST(DocxWriteBibliography, KindsReadBackAndPackageParts) {
  EXPECT_EQ(docx_source_kind_from_type(" JournalArticle "), "article");
  EXPECT_EQ(docx_source_kind_from_type(""), "book");
  EXPECT_EQ(docx_source_kind_from_type("ArticleInAPeriodical"), "periodical");
  EXPECT_EQ(docx_source_kind_from_type("SomethingNew"), "somethingnew");

  wm::WordDocument doc;
  auto has = [](const std::vector<PackagePart>& parts, std::string_view name) {
    return std::any_of(parts.begin(), parts.end(), [&](const PackagePart& p) { return p.name == name; });
  };
  auto none = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(none);
  EXPECT_FALSE(has(*none, "customXml/item1.xml"));
  doc.sources.push_back(wm::Source{});
  auto parts = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(parts);
  ASSERT_TRUE(has(*parts, "customXml/item1.xml"));
  EXPECT_TRUE(has(*parts, "customXml/_rels/item1.xml.rels"));
  EXPECT_TRUE(has(*parts, "customXml/itemProps1.xml"));
  EXPECT_EQ(parts->back().name, "customXml/itemProps1.xml");
  for (const auto& p : *parts) {
    if (p.name == "word/_rels/document.xml.rels") EXPECT_NE(p.data.find("Target=\"../customXml/item1.xml\""), std::string::npos);
    // The data item is plain XML; its properties part has its own type.
    if (p.name == "[Content_Types].xml") {
      EXPECT_NE(p.data.find("<Override PartName=\"/customXml/item1.xml\" ContentType=\"application/xml\"/>"),
                std::string::npos);
      EXPECT_NE(p.data.find("<Override PartName=\"/customXml/itemProps1.xml\" "
                            "ContentType=\"application/vnd.openxmlformats-officedocument.customXmlProperties+xml\"/>"),
                std::string::npos);
    }
  }
  EXPECT_EQ(docx_write_bibliography_item_props(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ds:datastoreItem "
            "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\" "
            "ds:itemID=\"{3315B9A8-2323-4554-B8B2-1234567890AB}\"><ds:schemaRefs><ds:schemaRef "
            "ds:uri=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\"/></ds:schemaRefs>"
            "</ds:datastoreItem>");
}

TEST(DocxWriteMacroProject, KeptProjectByKind) {
  wm::WordDocument doc;
  auto keep = [&](std::string key, std::string value) {
    doc.passthrough.insert_or_assign(std::move(key), Arc<std::string>::make(std::move(value)));
  };
  keep("word/vbaProject.bin", "VBA");
  keep("word/vbaData.xml", "<wne:vbaSuppData/>");
  const std::string type = "http://schemas.microsoft.com/office/2006/relationships/wordVbaData";
  keep("penloom:vbaProject.related",
       type + "\tword/vbaData.xml\tapplication/vnd.ms-word.vbaData+xml\r\n" +  // used
           type + "\tword/vbaData.xml\tapplication/vnd.ms-word.vbaData+xml\n" +  // repeated: relationship only
           type + "\tword/vbaData.xml\tx\textra\n" +                            // four fields
           type + "\tword/missing.xml\tx\n" +                                   // nothing kept
           type + "\tword/document.xml\tx\n");
  std::vector<std::string> names;
  {
    testsupport::LogCapture log;
    const auto parts = docx_write_parts(doc, DocxKind::MacroDocument);
    ASSERT_TRUE(parts);
    for (const auto& p : *parts) names.push_back(p.name);
    EXPECT_TRUE(log.empty());
    const auto rels = std::find_if(parts->begin(), parts->end(),
                                   [](const PackagePart& p) { return p.name == "word/_rels/vbaProject.bin.rels"; });
    ASSERT_NE(rels, parts->end());
    EXPECT_NE(rels->data.find("Id=\"rId1\" Type=\"" + type + "\" Target=\"vbaData.xml\""), std::string::npos);
    EXPECT_EQ(rels->data.find("rId2"), std::string::npos);
  }
  const auto at = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("word/vbaData.xml"), at("word/_rels/vbaProject.bin.rels"));
  EXPECT_EQ(at("word/_rels/vbaProject.bin.rels") + 1, at("word/vbaProject.bin"));
  EXPECT_LT(at("word/vbaProject.bin"), at("docProps/core.xml"));

  testsupport::LogCapture log;
  const auto plain = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(plain);
  for (const auto& p : *plain) EXPECT_FALSE(p.name.starts_with("word/vba")) << p.name;
  EXPECT_EQ(log.messages(), std::vector<std::string>{"docx: Document can't hold macros; the VBA project is left out"});
}

}  // namespace
}  // namespace loom::docx
