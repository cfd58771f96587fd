// Parts and elements kept whole for the writers: the kept-parts registry, kept elements with
// their relationships, and the macro project's related parts.
#include <gtest/gtest.h>

#include <algorithm>

#include "../src/read_internal.hpp"
#include "loom/docx/parts.hpp"
#include "loom/testsupport/log_capture.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

using namespace testing;

std::string rels_of(std::initializer_list<std::array<std::string_view, 4>> rels) {
  std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, target, mode] : rels) {
    out += "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
           std::string(target) + "\"";
    if (!mode.empty()) out += " TargetMode=\"" + std::string(mode) + "\"";
    out += "/>";
  }
  return out + "</Relationships>";
}

const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string kept(const wordmodel::WordDocument& doc, const std::string& key) {
  auto it = doc.passthrough.find(key);
  return it == doc.passthrough.end() ? std::string("<none>") : *it->second;
}

TEST(DocxReadEmbedded, FontTableKeptWithItsFonts) {
  auto package = package_of({
      {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
      {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"rId1", "fontTable", "fontTable.xml"}}))},
      {"word/fontTable.xml", bytes_of("<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>")},
      {"word/_rels/fontTable.xml.rels",
       bytes_of(rels_of({{"rId1", kRel + "font", "fonts/font1.odttf", ""},
                         {"rId2", kRel + "font", "fonts/font1.odttf", ""},  // same target: kept once
                         {"rId1", kRel + "font", "fonts/other.odttf", ""},  // repeated id: passed over
                         {"rId3", kRel + "font", "fonts/missing.odttf", ""},
                         {"rId4", kRel + "hyperlink", "https://example.com/", "External"},
                         {"rId5", kRel + "package", "../[Content_Types].xml", ""}}))},
      {"word/fonts/font1.odttf", bytes_of("FONT")},
  });
  testsupport::LogCapture capture;
  auto doc = read_docx_package(package);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(kept(*doc, "word/fonts/font1.odttf"), "FONT");
  EXPECT_NE(kept(*doc, "word/fontTable.xml"), "<none>");
  EXPECT_EQ(kept(*doc, "penloom:embedded.parts"),
            "P\tword/fontTable.xml\tapplication/xml\n"
            "P\tword/fonts/font1.odttf\tapplication/octet-stream\n"
            "R\tword/fontTable.xml\trId1\t" + kRel + "font\tword/fonts/font1.odttf\tI\n"
            "R\tword/fontTable.xml\trId2\t" + kRel + "font\tword/fonts/font1.odttf\tI\n"
            "R\tword/fontTable.xml\trId4\t" + kRel + "hyperlink\thttps://example.com/\tE\n");
  const auto messages = capture.messages();
  const auto has = [&](std::string_view m) { return std::find(messages.begin(), messages.end(), m) != messages.end(); };
  EXPECT_TRUE(has("docx: part word/fonts/missing.odttf of an embedded object is missing"));
  EXPECT_TRUE(has("docx: not carrying part \"[Content_Types].xml\" for an embedded object"));
}

TEST(DocxReadEmbedded, KeptElements) {
  auto bytes = package_of({
      {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
      {"word/charts/chart1.xml", bytes_of("<c:chartSpace xmlns:c=\"urn:c\"/>")},
      {"word/charts/_rels/chart1.xml.rels", bytes_of(rels_of({{"rId1", kRel + "package", "../embeddings/book.xlsx", ""}}))},
      {"word/embeddings/book.xlsx", bytes_of("PK")},
  });
  auto opened = opc::opc_read_package(bytes, docx_package_limits());
  ASSERT_TRUE(opened);
  PackageBudget package{std::move(*opened)};
  read::Reader r;
  r.package = &package;
  r.main_part = "word/document.xml";
  const std::string rels_text = rels_of({{"rIdC", kRel + "chart", "charts/chart1.xml", ""},
                                         {"rIdL", kRel + "hyperlink", "https://example.com/", "External"},
                                         {"rIdM", kRel + "officeDocument", "document.xml", ""}});
  const auto rels = opc::opc_parse_rels(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rels_text.data()),
                                                                 rels_text.size()),
                                        "word/document.xml", package.package);
  const auto parse = [](std::string text) { return *xml::xml_parse_document(xml::xml_default_options(), text); };

  const auto chart = parse(
      "<w:drawing xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:x=\"urn:x\">"
      "<c:chart xmlns:c=\"urn:c\" r:id=\"rIdC\"/><a:hlinkClick r:id=\"rIdL\"/><a:hlinkClick r:id=\"rIdC\"/></w:drawing>");
  auto kept_chart = read::keep_element(r, chart.root(), rels);
  ASSERT_TRUE(kept_chart);
  ASSERT_EQ((*kept_chart)->refs.size(), 2u);
  EXPECT_EQ((*kept_chart)->refs[0].id, "rIdC");
  EXPECT_TRUE((*kept_chart)->refs[1].external);
  const std::string& xml = (*kept_chart)->xml;
  EXPECT_TRUE(xml.starts_with("<w:drawing xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                              "xmlns:r=\""));
  // Its own declaration of a standard prefix gives way; others stay.
  EXPECT_EQ(xml.find("xmlns:w=", 20), std::string::npos);
  EXPECT_NE(xml.find("xmlns:x=\"urn:x\""), std::string::npos);
  EXPECT_TRUE(r.kept_parts.contains("word/charts/chart1.xml"));
  EXPECT_TRUE(r.kept_parts.contains("word/embeddings/book.xlsx"));
  EXPECT_TRUE(read::keep_part(r, "word/charts/chart1.xml"));  // already kept

  // No relationship at all: the XML alone.
  const auto plain = parse("<w:p/>");
  auto kept_plain = read::keep_element(r, plain.root(), rels);
  ASSERT_TRUE(kept_plain);
  EXPECT_TRUE((*kept_plain)->refs.empty());

  // Refused: an unknown id, a reference to the main part, 65 distinct ids.
  EXPECT_FALSE(read::keep_element(r, parse("<a r:id=\"nope\"/>").root(), rels));
  EXPECT_FALSE(read::keep_element(r, parse("<a r:id=\"rIdM\"/>").root(), rels));
  std::string many = "<a>";
  for (int i = 0; i < 65; ++i) many += "<b r:id=\"x" + std::to_string(i) + "\"/>";
  EXPECT_FALSE(read::keep_element(r, parse(many + "</a>").root(), rels));
}

TEST(DocxReadEmbedded, MacroProjectRelatedParts) {
  const std::string vba = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
  const std::string data = "http://schemas.microsoft.com/office/2006/relationships/wordVbaData";
  auto package = package_of({
      {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
      {"word/_rels/document.xml.rels", bytes_of(rels_of({{"rId1", vba, "vbaProject.bin", ""}}))},
      {"word/vbaProject.bin", bytes_of("VBA")},
      {"word/_rels/vbaProject.bin.rels",
       bytes_of(rels_of({{"rId1", data, "/WORD/vbaData.xml", ""},
                         {"rId2", data, "vbaProject.bin", ""},
                         {"rId3", data, "/customXml/item1.xml", ""},
                         {"rId4", data, "gone.xml", ""},
                         {"rId5", data, "https://example.com/", "External"}}))},
      {"WORD/vbaData.xml", bytes_of("<wne:vbaSuppData xmlns:wne=\"urn:wne\"/>")},
      {"customXml/item1.xml", bytes_of("<x/>")},
  });
  testsupport::LogCapture capture;
  auto doc = read_docx_package(package);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(kept(*doc, "word/vbaProject.bin"), "VBA");
  EXPECT_EQ(kept(*doc, "penloom:vbaProject.related"), data + "\tword/vbaData.xml\tapplication/xml\n");
  EXPECT_EQ(kept(*doc, "word/vbaData.xml"), "<wne:vbaSuppData xmlns:wne=\"urn:wne\"/>");
  const auto messages = capture.messages();
  const auto has = [&](std::string_view m) { return std::find(messages.begin(), messages.end(), m) != messages.end(); };
  EXPECT_TRUE(has("docx: not carrying VBA-related part \"word/vbaProject.bin\""));
  EXPECT_TRUE(has("docx: not carrying VBA-related part \"customXml/item1.xml\""));
  EXPECT_TRUE(has("docx: VBA-related part word/gone.xml is missing; keeping the project without it"));
}


TEST(DocxReadEmbedded, CustomXmlAndUnmodelledRoots) {
  const std::string sources = "<b:Sources xmlns:b=\"urn:b\"><b:Source><b:Tag>a</b:Tag></b:Source></b:Sources>";
  auto package = package_of({
      {"_rels/.rels", bytes_of(rels_of({{"rId1", kRel + "officeDocument", "word/document.xml", ""},
                                        {"rId2", "http://example.com/rels/extra", "extra.bin", ""}}))},
      {"word/document.xml",
       bytes_of(document_xml("<w:p><w:r><w:t>x</w:t></w:r></w:p><w:p><x:y xmlns:x=\"urn:x\" r:id=\"rId5\"/></w:p>"))},
      {"word/_rels/document.xml.rels",
       bytes_of(rels_of({{"rId1", kRel + "customXml", "../customXml/item1.xml", ""},
                         {"rId2", kRel + "customXml", "../customXml/item2.xml", ""},
                         {"rId3", "http://example.com/rels/thing", "thing.xml", ""},
                         {"rId4", "http://example.com/rels/thing", "https://example.com/x", "External"},
                         {"rId5", "http://example.com/rels/thing", "referenced.xml", ""},
                         {"rId6", kRel + "glossaryDocument", "glossary/a.xml", ""},
                         {"rId7", kRel + "glossaryDocument", "glossary/b.xml", ""}}))},
      {"customXml/item1.xml", bytes_of("<data/>")},
      {"customXml/_rels/item1.xml.rels", bytes_of(rels_of({{"rId1", kRel + "customXmlProps", "itemProps1.xml", ""}}))},
      {"customXml/itemProps1.xml", bytes_of("<ds:datastoreItem xmlns:ds=\"urn:ds\"/>")},
      {"customXml/item2.xml", bytes_of(sources)},
      {"word/thing.xml", bytes_of("<t/>")},
      {"word/referenced.xml", bytes_of("<t/>")},
      {"word/glossary/a.xml", bytes_of("<g/>")},
      {"word/glossary/b.xml", bytes_of("<g/>")},
      {"extra.bin", bytes_of("E")},
  });
  auto doc = read_docx_package(package);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->sources.size(), 1u);
  // The sources part went into the model; the other item is kept with its properties part.
  EXPECT_EQ(kept(*doc, "penloom:customXml.roots"), "D\t" + kRel + "customXml\tcustomXml/item1.xml\n");
  EXPECT_EQ(kept(*doc, "customXml/itemProps1.xml"), "<ds:datastoreItem xmlns:ds=\"urn:ds\"/>");
  EXPECT_EQ(kept(*doc, "penloom:unmodelled.roots"),
            "P\thttp://example.com/rels/extra\textra.bin\n"
            "D\thttp://example.com/rels/thing\tword/thing.xml\n"
            "D\t" + kRel + "glossaryDocument\tword/glossary/a.xml\n");
  EXPECT_EQ(kept(*doc, "word/referenced.xml"), "<none>");
}

// A Strict package names its extended properties "extendedProperties": they are read like the
// transitional ones (a few settings kept as lines) and not kept as an unknown root.
TEST(DocxReadEmbedded, StrictExtendedPropertiesAndGlossaryFingerprint) {
  const std::string strict = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
  const std::string glossary =
      "<w:glossaryDocument xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docParts>"
      "<w:docPart><w:docPartPr><w:name w:val=\"Entry\"/></w:docPartPr><w:docPartBody><w:p/></w:docPartBody>"
      "</w:docPart></w:docParts></w:glossaryDocument>";
  auto package = package_of({
      {"_rels/.rels", bytes_of(rels_of({{"rId1", kRel + "officeDocument", "word/document.xml", ""},
                                        {"rId2", strict + "extendedProperties", "docProps/app.xml", ""}}))},
      {"docProps/app.xml", bytes_of("<Properties xmlns=\"urn:ep\"><Pages>3</Pages><Company>ACME</Company>"
                                    "<Template>a\tb</Template></Properties>")},
      {"word/document.xml", bytes_of(document_xml("<w:p/>"))},
      {"word/_rels/document.xml.rels", bytes_of(rels_of({{"rId1", kRel + "glossaryDocument", "glossary/document.xml", ""}}))},
      {"word/glossary/document.xml", bytes_of(glossary)},
  });
  auto doc = read_docx_package(package);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(kept(*doc, "penloom:app.kept"), "Company\tACME\n");
  EXPECT_EQ(kept(*doc, "docProps/app.xml"), "<none>");
  EXPECT_EQ(kept(*doc, "penloom:unmodelled.roots").find("extendedProperties"), std::string::npos);
  // The writer puts the kept glossary back while the entries are as read.
  ASSERT_EQ(doc->glossary.size(), 1u);
  EXPECT_EQ(kept(*doc, "penloom:glossary.read"), docx_glossary_fingerprint(doc->glossary));
  EXPECT_FALSE(docx_glossary_changed(*doc));
  doc->glossary[0].name = "Renamed";
  EXPECT_TRUE(docx_glossary_changed(*doc));
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

using namespace testing;

std::string picture(std::string_view id) {
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"1\" name=\"p\"/><a:graphic>"
         "<a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" +
         std::string(id) + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

TEST(DocxReadPartTargets, PictureNamesAndFallbackParts) {
  const std::string styles = "<w:styles" + std::string(kNs) +
                             "><w:style w:type=\"paragraph\" w:styleId=\"Mine\"><w:name w:val=\"Mine\"/></w:style></w:styles>";
  const auto read = [&](std::string main, std::string rels) {
    auto doc = read_docx_package(package_of({
        {"_rels/.rels", bytes_of(rels_xml({{"rId1", "officeDocument", main}}))},
        {main, bytes_of(document_xml("<w:p>" + picture("a") + picture("b") + picture("c") + picture("d") +
                                     picture("e") + "</w:p>"))},
        {opc::opc_rels_part_name(main), bytes_of(rels)},
        {"word/media/image1.png", bytes_of("1")},
        {"word/other/image1.png", bytes_of("2")},
        {"word/third/image1.png", bytes_of("3")},
        {"word/media/%.png", bytes_of("4")},
        {"word/styles.xml", bytes_of(styles)},
    }));
    EXPECT_TRUE(doc) << doc.error().message();
    return doc ? std::move(*doc) : wordmodel::WordDocument{};
  };
  const auto doc = read("word/document.xml",
                        rels_of({{"a", kRel + "image", "media/image1.png", ""},
                                 {"b", kRel + "image", "other/image1.png", ""},
                                 {"c", kRel + "image", "media/image1.png", ""},
                                 {"d", kRel + "image", "third/image1.png", ""},
                                 {"e", kRel + "image", "media/%25.png", ""},
                                 {"s", "http://purl.oclc.org/ooxml/officeDocument/relationships/styles", "gone.xml", ""}}));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : doc.media) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"image.png", "image1.png", "image1_2.png", "image1_3.png"}));
  // A styles relationship to a missing part falls back to the usual name.
  const auto has_mine = [](const wordmodel::WordDocument& d) {
    return std::any_of(d.styles->styles.begin(), d.styles->styles.end(), [](const auto& st) { return st.id == "Mine"; });
  };
  EXPECT_TRUE(has_mine(doc));
  // Not for a main part of another name.
  const auto other = read("word/main.xml", rels_of({{"s", kRel + "styles", "gone.xml", ""}}));
  EXPECT_FALSE(has_mine(other));
}

}  // namespace
}  // namespace loom::docx
