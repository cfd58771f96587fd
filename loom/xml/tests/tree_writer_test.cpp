#include <gtest/gtest.h>

#include <string>

#include "loom/xml/tree_writer.hpp"

namespace loom::xml {
namespace {

std::string write(const XmlElement& e) {
  std::string out;
  std::vector<std::size_t> positions;
  xml_write_element(e, out, positions);
  return out;
}

std::string write(const XmlNode& n) {
  std::string out;
  xml_write_node(n, out);
  return out;
}

TEST(XmlTreeWriter, Elements) {
  EXPECT_EQ(write(XmlElement{"a", {}, {}}), "<a/>");
  EXPECT_EQ(write(XmlElement{"a", {{"x", "1"}}, {}}), "<a x=\"1\"/>");
  EXPECT_EQ(write(XmlElement{"a", {}, {XmlComment{"x--y"}}}), "<a/>");
  EXPECT_EQ(write(XmlElement{"1a", {}, {XmlText{"x"}}}), "");
  EXPECT_EQ(write(XmlElement{"a", {{"1bad", "v"}, {"ok", "v"}}, {XmlElement{"1a", {}, {XmlText{"gone"}}}, XmlText{"t"}}}),
            "<a ok=\"v\">t</a>");
  // Children that write nothing make an empty-element tag, at every level.
  XmlElement inner{"b", {}, {XmlComment{"-"}, XmlProcessingInstruction{"xml", "v"}}};
  EXPECT_EQ(write(XmlElement{"a", {}, {inner, XmlElement{"c", {}, {XmlText{"x"}}}}}), "<a><b/><c>x</c></a>");
  XmlElement deep{"d", {}, {}};
  for (int i = 0; i < 10000; ++i) {
    XmlElement parent{"d", {}, {}};
    parent.children.emplace_back(std::move(deep));
    deep = std::move(parent);
  }
  EXPECT_EQ(write(deep).size(), 10000u * 7 + 4);
}

TEST(XmlTreeWriter, Escaping) {
  std::string out;
  xml_escape_attr("\t\n\r\"'&<>", out);
  EXPECT_EQ(out, "&#9;&#10;&#13;&quot;'&amp;&lt;&gt;");
  EXPECT_EQ(xml_escape_attr_string("a\x01" "b\xEF\xBF\xBE"), "ab");
  out.clear();
  xml_escape_text("a > b", out);
  EXPECT_EQ(out, "a &gt; b");
  out.clear();
  xml_escape_text("a\r\nb\x01\"'\xC3\xA9", out);
  EXPECT_EQ(out, "a&#13;\nb\"'\xC3\xA9");
  out.clear();
  xml_push_xml_chars("a\x02\tb\xF0\x9F\x98\x80", out);
  EXPECT_EQ(out, "a\tb\xF0\x9F\x98\x80");
}

TEST(XmlTreeWriter, Nodes) {
  EXPECT_EQ(write(XmlNode{XmlCData{"x]]>y"}}), "<![CDATA[x]]]]><![CDATA[>y]]>");
  EXPECT_EQ(write(XmlNode{XmlProcessingInstruction{"XmL", "v"}}), "");
  EXPECT_EQ(write(XmlNode{XmlProcessingInstruction{"pi", "a?>b"}}), "");
  EXPECT_EQ(write(XmlNode{XmlProcessingInstruction{"pi", ""}}), "<?pi?>");
  EXPECT_EQ(write(XmlNode{XmlProcessingInstruction{"pi", "x y"}}), "<?pi x y?>");
  EXPECT_EQ(write(XmlNode{XmlComment{"ok"}}), "<!--ok-->");
  EXPECT_EQ(write(XmlNode{XmlComment{"ends-"}}), "");
  EXPECT_EQ(write(XmlNode{XmlElement{"a", {}, {}}}), "");
  // A character XML cannot carry is left out first, so it cannot hide a delimiter.
  EXPECT_EQ(write(XmlNode{XmlProcessingInstruction{"pi", std::string("a?\0>b", 5)}}), "");
  EXPECT_EQ(write(XmlNode{XmlProcessingInstruction{"pi", "\x01"}}), "<?pi?>");
  EXPECT_EQ(write(XmlNode{XmlComment{"a-\x01-b"}}), "");
  EXPECT_EQ(write(XmlNode{XmlComment{"a-\x01"}}), "");
  EXPECT_EQ(write(XmlNode{XmlCData{"x]]\x01>y"}}), "<![CDATA[x]]]]><![CDATA[>y]]>");
}

TEST(XmlTreeWriter, RoundTripsThroughTheReader) {
  const std::string input =
      "<w:p xmlns:w=\"u\" w:a=\"&quot;x&#9;\"><w:r>a &amp; b<![CDATA[c]]]]><![CDATA[>d]]><!--n--><?pi c?></w:r><e/></w:p>";
  XmlReadOptions o;
  o.keep_cdata = o.keep_comments = o.keep_processing_instructions = true;
  auto tree = xml_parse_document(o, input);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(write(*tree), input);
}

}  // namespace
}  // namespace loom::xml
