#include "loom/docx/embed_writer.hpp"

#include <gtest/gtest.h>

#include "loom/docx/package.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

void keep(wm::WordDocument& doc, const std::string& key, std::string value) {
  doc.passthrough.insert_or_assign(key, Arc<std::string>::make(std::move(value)));
}

TEST(DocxWriteEmbed, PartNames) {
  wm::WordDocument doc;
  EmbedWriter w(doc);
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"word/embeddings/Microsoft_Excel_Worksheet.xlsx", "word/embeddings/Microsoft_Excel_Worksheet.xlsx"},
      {"word/media/..%2Fimage1.png", "word/media/.._image1.png"},
      {"word\\embeddings\\a.bin", "word_embeddings_a.bin"},
      {"/word//x.bin", "word/x.bin"},
      {"word/embeddings/..", "word/embeddings/part.xml"},
      {"word/_rels/document.xml.rels", "word/embeddings/part_2.xml"},
      {"docProps/core.xml", "word/embeddings/part_3.xml"},
      {"docProps/thumbnail.jpeg", "docProps/thumbnail.jpeg"},
      {"word/header1.xml", "word/embeddings/part_4.xml"},
      {"word/X.bin", "word/X_2.bin"},
      {"word/a...", "word/a_"},
  };
  for (const auto& [source, expected] : cases) EXPECT_EQ(w.kept_part_name(source), expected) << source;
  EXPECT_EQ(w.new_part_name("word/charts/chart", ".xml"), "word/charts/chart1.xml");
  EXPECT_EQ(w.new_part_name("word/charts/chart", ".xml"), "word/charts/chart2.xml");
  EXPECT_FALSE(is_reserved_part_name("word/headers.bin"));
  EXPECT_TRUE(is_reserved_part_name("word/footer12.xml"));
}

std::string part(const std::vector<PackagePart>& parts, std::string_view name) {
  for (const auto& p : parts)
    if (p.name == name) return p.data;
  return "(missing)";
}

TEST(DocxWriteEmbed, KeptRootsComeBackWithTheirRelationships) {
  wm::WordDocument doc;
  doc.sources.push_back(wm::Source{});  // the bibliography takes customXml/item1.xml
  keep(doc, "customXml/item1.xml", "<b:Sources/>");
  keep(doc, "customXml/itemProps1.xml", "<ds:datastoreItem/>");
  keep(doc, "word/unknown.bin", "data");
  keep(doc, "penloom:embedded.parts",
       "R\tcustomXml/item1.xml\trId9\tprops\tcustomXml/itemProps1.xml\tI\n"  // before its P line: ignored
       "P\tcustomXml/item1.xml\tapplication/xml\n"
       "P\tcustomXml/itemProps1.xml\tapplication/vnd.openxmlformats-officedocument.customXmlProperties+xml\n"
       "R\tcustomXml/item1.xml\trId1\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "customXmlProps\tcustomXml/itemProps1.xml\tI\n"
       "R\tcustomXml/item1.xml\trId2\tx\tword/missing.bin\tI\n"
       "R\tcustomXml/item1.xml\trId3\tlink\thttp://example.com/\tE\n"
       "P\tword/unknown.bin\t\n");
  keep(doc, "penloom:customXml.roots",
       "D\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml\tcustomXml/item1.xml\n");
  keep(doc, "penloom:unmodelled.roots",
       "D\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml\tcustomXml/item1.xml\n"
       "P\turn:unknown\tword/unknown.bin\nP\ttoo\tmany\tfields\n");
  auto parts = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(parts);
  EXPECT_EQ(part(*parts, "customXml/item1_2.xml"), "<b:Sources/>");
  EXPECT_EQ(part(*parts, "customXml/itemProps1_2.xml"), "<ds:datastoreItem/>");
  EXPECT_EQ(part(*parts, "word/unknown.bin"), "data");
  const std::string rels = part(*parts, "customXml/_rels/item1_2.xml.rels");
  EXPECT_NE(rels.find("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                      "customXmlProps\" Target=\"itemProps1_2.xml\"/>"),
            std::string::npos)
      << rels;
  EXPECT_NE(rels.find("Id=\"rId3\" Type=\"link\" Target=\"http://example.com/\" TargetMode=\"External\"/>"),
            std::string::npos);
  EXPECT_EQ(rels.find("missing"), std::string::npos);
  EXPECT_EQ(rels.find("rId9"), std::string::npos);
  const std::string doc_rels = part(*parts, "word/_rels/document.xml.rels");
  // Listed as a root twice, written once.
  EXPECT_NE(doc_rels.find("Target=\"../customXml/item1_2.xml\""), std::string::npos) << doc_rels;
  std::size_t count = 0;
  for (const auto& p : *parts) count += p.name == "customXml/item1_2.xml";
  EXPECT_EQ(count, 1u);
  const std::string package_rels = part(*parts, "_rels/.rels");
  EXPECT_LT(package_rels.find("Type=\"urn:unknown\" Target=\"word/unknown.bin\""), package_rels.find("officeDocument"));
  EXPECT_NE(part(*parts, "[Content_Types].xml").find("<Override PartName=\"/word/unknown.bin\" "
                                                      "ContentType=\"application/octet-stream\"/>"),
            std::string::npos);
}

TEST(DocxWriteEmbed, KeptFontTableStandsInForTheGeneratedOne) {
  wm::WordDocument doc;
  doc.styles_mut().defaultChr.font = std::string("Arial");
  keep(doc, "Word/FontTable.xml", "<w:fonts/>");
  keep(doc, "word/fonts/font1.odttf", "font");
  keep(doc, "penloom:embedded.parts",
       "P\tWord/FontTable.xml\tapplication/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\n"
       "P\tword/fonts/font1.odttf\tapplication/vnd.openxmlformats-officedocument.obfuscatedFont\n"
       "R\tWord/FontTable.xml\trId1\tfont\tword/fonts/font1.odttf\tI\n");
  auto parts = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(parts);
  EXPECT_EQ(part(*parts, "word/fontTable.xml"), "(missing)");
  EXPECT_EQ(part(*parts, "Word/FontTable.xml"), "<w:fonts/>");
  EXPECT_EQ(part(*parts, "word/fonts/font1.odttf"), "font");
  EXPECT_NE(part(*parts, "word/_rels/document.xml.rels").find("Target=\"../Word/FontTable.xml\""), std::string::npos);
  EXPECT_NE(part(*parts, "Word/_rels/FontTable.xml.rels").find("Target=\"../word/fonts/font1.odttf\""),
            std::string::npos);
}

}  // namespace
}  // namespace loom::docx
