#include "loom/docx/xml_writer.hpp"

#include <gtest/gtest.h>

namespace loom::docx {
namespace {

TEST(DocxWriteXml, EscapesSpecialCharactersAndDropsNonXml) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"tab\tlf\ncr\r", "tab&#9;lf&#10;cr&#13;"},
      {std::string_view("nul\0bell\x07", 9), "nulbell"},
      {"\xEF\xBF\xBE" "x\xEF\xBF\xBF", "x"},
      {"\xEF\xBF\xBD kept", "\xEF\xBF\xBD kept"},  // U+FFFD is a character
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_escaped(c.in), c.out) << c.in;
}

TEST(DocxWriteXml, TagsAndElements) {
  std::string out;
  xml_push_start_tag(out, "w:p", {});
  xml_push_empty_tag(out, "w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", "A&B"}});
  xml_push_val_element(out, "w:pStyle", "Heading\"1");
  const XmlAttr space[] = {{"xml:space", "preserve"}};
  xml_push_text_element(out, "w:t", space, " a<b ");
  std::vector<XmlOwnedAttr> owned = {{"w:w", "120"}, {"w:type", "dxa"}};
  xml_push_empty_tag_owned(out, "w:tcW", owned);
  xml_push_start_tag_owned(out, "w:x", {});
  xml_push_end_tag(out, "w:p");
  EXPECT_EQ(out,
            "<w:p><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"A&amp;B\"/><w:pStyle w:val=\"Heading&quot;1\"/>"
            "<w:t xml:space=\"preserve\"> a&lt;b </w:t><w:tcW w:w=\"120\" w:type=\"dxa\"/><w:x></w:p>");
  EXPECT_EQ(xml_writer_new(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

TEST(DocxWriteXml, RootNamespacesEndWithIgnorable) {
  const auto ns = docx_root_namespaces();
  ASSERT_EQ(ns.size(), 31u);
  EXPECT_EQ(ns.front().first, "xmlns:w");
  EXPECT_EQ(ns.back().first, "mc:Ignorable");
  EXPECT_EQ(ns.back().second, "w14 w15 wp14 w16du");
}

}  // namespace
}  // namespace loom::docx
