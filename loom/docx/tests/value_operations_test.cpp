// On/off attributes, placeholder texts, chunk text names and the drawing test of kept markup.
#include <gtest/gtest.h>

#include "loom/docx/values.hpp"

namespace loom::docx {
namespace {

TEST(DocxValueOperations, AttributeFlags) {
  const std::pair<const char*, bool> cases[] = {
      {"<w:f xmlns:w=\"w\" w:fldLock=\"1\"/>", true},     {"<w:f xmlns:w=\"w\" w:fldLock=\"true\"/>", true},
      {"<w:f xmlns:w=\"w\" w:fldLock=\"\"/>", true},      {"<w:f xmlns:w=\"w\" w:fldLock=\" off \"/>", false},
      {"<w:f xmlns:w=\"w\" w:fldLock=\"0\"/>", false},    {"<w:f xmlns:w=\"w\"/>", false},
      {"<w:f xmlns:w=\"w\" fldLock=\"on\"/>", true},  // the local name when the prefixed one is absent
  };
  for (const auto& [xml, flag] : cases) {
    auto doc = xml::xml_parse_document(xml::xml_default_options(), xml);
    ASSERT_TRUE(doc) << xml;
    EXPECT_EQ(docx_attr_flag(doc->root(), "w:fldLock"), flag) << xml;
  }
}

TEST(DocxValueOperations, PlaceholderTexts) {
  EXPECT_EQ(docx_placeholder_text("Click here please\t\n"), "Click here please");
  EXPECT_EQ(docx_placeholder_text("a\xC2\x85z"), "a z");
  EXPECT_EQ(docx_placeholder_text("\xE3\x80\x80 wide \xE3\x80\x80"), "wide");
  EXPECT_EQ(docx_placeholder_text(std::string(3000, 'x')).size(), 1024u);
  EXPECT_EQ(docx_placeholder_text(std::string(1023, 'x') + "\xC3\xA9" + "more").size(), 1025u);  // characters, not bytes
}

TEST(DocxValueOperations, ChunkTextsAndDrawingMarkup) {
  std::vector<std::string> out = {"kept"};
  docx_prefix_chunk_texts("A.docx", {"x", "y"}, out);
  EXPECT_EQ(out, (std::vector<std::string>{"kept", "A.docx > x", "A.docx > y"}));

  const std::pair<const char*, bool> cases[] = {
      {"<a:graphic xmlns:a=\"a\"/>", true},
      {"<w:contentPart xmlns:w=\"w\"/>", true},
      {"<mc:AlternateContent xmlns:mc=\"m\" xmlns:w=\"w\" xmlns:wp=\"p\" xmlns:a=\"a\"><mc:Choice><w:drawing><wp:inline>"
       "<a:graphic/></wp:inline></w:drawing></mc:Choice></mc:AlternateContent>",
       true},
      {"<mc:AlternateContent xmlns:mc=\"m\" xmlns:w=\"w\" xmlns:a=\"a\"><mc:Choice><w:pict/></mc:Choice><mc:Fallback>"
       "<w:drawing><a:graphic/></w:drawing></mc:Fallback></mc:AlternateContent>",
       false},
      {"<w:object xmlns:w=\"w\"/>", false},
      {"not xml", false},
  };
  for (const auto& [xml, drawing] : cases) EXPECT_EQ(docx_xml_is_drawing(xml), drawing) << xml;
}

}  // namespace
}  // namespace loom::docx
