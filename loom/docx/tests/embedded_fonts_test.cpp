#include "loom/docx/embedded_fonts.hpp"

#include <gtest/gtest.h>

#include "loom/testsupport/log_capture.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

void keep(wm::WordDocument& doc, const std::string& key, std::string value) {
  doc.passthrough.insert_or_assign(key, Arc<std::string>::make(std::move(value)));
}

std::string font_table(const std::string& fonts) {
  return "<w:fonts xmlns:w=\"w\" xmlns:r=\"r\">" + fonts + "</w:fonts>";
}

wm::WordDocument document_with(const std::string& fonts, const std::string& rels, std::string_view table_name = "word/fontTable.xml") {
  wm::WordDocument doc;
  keep(doc, std::string(table_name), font_table(fonts));
  keep(doc, "penloom:embedded.parts", "P\t" + std::string(table_name) + "\tapplication/xml\n" + rels);
  return doc;
}

TEST(DocxReadEmbeddedFonts, KeysAndFaces) {
  std::string data(40, '\0');
  for (int i = 0; i < 40; ++i) data[i] = static_cast<char>(i);
  auto doc = document_with(
      "<w:font w:name=\"A\"><w:embedRegular r:id=\"rId1\" w:fontKey=\"{00112233-4455-6677-8899-AABBCCDDEEFF}\"/>"
      "<w:embedBold r:id=\"rId2\"/><w:embedItalic r:id=\"rId1\" w:fontKey=\"{00112233-4455-6677-8899-AABBCCDDEEFF}\"/>"
      "<w:embedBoldItalic r:id=\"rId3\"/></w:font><w:font w:name=\"B\"><w:embedRegular r:id=\"rId2\"/>"
      "<w:embedRegular r:id=\"rId1\" w:fontKey=\"{0011223-4455-6677-8899-AABBCCDDEEFF}\"/></w:font>",
      "R\tWord/FontTable.xml\trId1\tfont\tword/fonts/font1.odttf\tI\n"
      "R\tWord/FontTable.xml\trId2\tfont\tword/fonts/font2.odttf\t\n"
      "R\tWord/FontTable.xml\trId3\tfont\thttp://example.com/f\tE\n",
      "Word/FontTable.xml");
  keep(doc, "word/fonts/font1.odttf", data);
  keep(doc, "word/fonts/font2.odttf", std::string(20, 'x'));
  testsupport::LogCapture log;
  const auto fonts = docx_read_embedded_fonts(doc);
  ASSERT_EQ(fonts.size(), 3u);  // A regular, A bold, B regular; the repeat and the external face are left out
  EXPECT_EQ(fonts[0].name, "A");
  // Key bytes are the text's pairs from the end: FF EE DD ... 00.
  EXPECT_EQ(fonts[0].data[0], 0x00 ^ 0xFF);
  EXPECT_EQ(fonts[0].data[15], 15 ^ 0x00);
  EXPECT_EQ(fonts[0].data[16], 16 ^ 0xFF);
  EXPECT_EQ(fonts[0].data[32], 32);
  EXPECT_EQ(fonts[1].data, std::vector<uint8_t>(20, 'x'));  // no key: zero bytes
  EXPECT_EQ(fonts[2].name, "B");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"docx: embedded font B has an unreadable key"});
}

TEST(DocxReadEmbeddedFonts, LimitsAndMissingData) {
  EXPECT_TRUE(docx_read_embedded_fonts(wm::WordDocument{}).empty());
  std::string faces, rels;
  for (int i = 0; i < 65; ++i) {
    faces += "<w:font w:name=\"F" + std::to_string(i) + "\"><w:embedRegular r:id=\"rId" + std::to_string(i) + "\"/></w:font>";
    rels += "R\tword/fontTable.xml\trId" + std::to_string(i) + "\tfont\tword/fonts/f.odttf\tI\n";
  }
  auto doc = document_with(faces, rels);
  keep(doc, "word/fonts/f.odttf", "abc");
  testsupport::LogCapture log;
  EXPECT_EQ(docx_read_embedded_fonts(doc).size(), 64u);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"docx: more than 64 embedded fonts; the rest are not loaded"});

  const auto parts = kept_parts_parse("P\ta\tt\r\nR\ta\trId1\tx\tb\tE\nR\ta\trId1\ty\tc\tI\nR\tmissing\trId1\tx\ty\tI\nP\ta\tother\n");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts.at("a").content_type, "t");
  ASSERT_EQ(parts.at("a").rels.size(), 1u);
  EXPECT_TRUE(parts.at("a").rels[0].external);
}

}  // namespace
}  // namespace loom::docx
