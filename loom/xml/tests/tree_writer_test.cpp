#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "loom/xml/tree_writer.hpp"

namespace loom::xml {
namespace {

std::string write(XmlElement e) {
  std::string out;
  std::vector<std::size_t> positions;
  xml_write_element(e, out, positions);
  return out;
}

// The first child node of a document made by `build`, written alone.
std::string write_node(const std::function<void(XmlDocumentBuilder&)>& build) {
  XmlDocumentBuilder b;
  b.start("r");
  build(b);
  XmlDocument d = b.finish();
  std::string out;
  xml_write_node(*d.root().children().begin(), out);
  return out;
}

std::string write_built(const std::function<void(XmlDocumentBuilder&)>& build) {
  XmlDocumentBuilder b;
  build(b);
  XmlDocument d = b.finish();
  return write(d.root());
}

TEST(XmlTreeWriter, Elements) {
  EXPECT_EQ(write_built([](auto& b) { b.start("a"); }), "<a/>");
  EXPECT_EQ(write_built([](auto& b) { b.start("a").attribute("x", "1"); }), "<a x=\"1\"/>");
  EXPECT_EQ(write_built([](auto& b) { b.start("a").comment("x--y"); }), "<a/>");
  EXPECT_EQ(write_built([](auto& b) { b.start("1a").text("x"); }), "");
  EXPECT_EQ(write_built([](auto& b) {
              b.start("a").attribute("1bad", "v").attribute("ok", "v").start("1a").text("gone").end().text("t");
            }),
            "<a ok=\"v\">t</a>");
  // Children that write nothing make an empty-element tag, at every level.
  EXPECT_EQ(write_built([](auto& b) {
              b.start("a").start("b").comment("-").processing_instruction("xml", "v").end().start("c").text("x");
            }),
            "<a><b/><c>x</c></a>");
  EXPECT_EQ(write(XmlElement()), "");
  XmlDocumentBuilder deep;
  for (int i = 0; i < 10001; ++i) deep.start("d");
  XmlDocument d = deep.finish();
  EXPECT_EQ(write(d.root()).size(), 10000u * 7 + 4);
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
  EXPECT_EQ(write_node([](auto& b) { b.cdata("x]]>y"); }), "<![CDATA[x]]]]><![CDATA[>y]]>");
  EXPECT_EQ(write_node([](auto& b) { b.processing_instruction("XmL", "v"); }), "");
  EXPECT_EQ(write_node([](auto& b) { b.processing_instruction("pi", "a?>b"); }), "");
  EXPECT_EQ(write_node([](auto& b) { b.processing_instruction("pi", ""); }), "<?pi?>");
  EXPECT_EQ(write_node([](auto& b) { b.processing_instruction("pi", "x y"); }), "<?pi x y?>");
  EXPECT_EQ(write_node([](auto& b) { b.comment("ok"); }), "<!--ok-->");
  EXPECT_EQ(write_node([](auto& b) { b.comment("ends-"); }), "");
  EXPECT_EQ(write_node([](auto& b) { b.start("a"); }), "");
  // A character XML cannot carry is left out first, so it cannot hide a delimiter.
  EXPECT_EQ(write_node([](auto& b) { b.processing_instruction("pi", std::string("a?\0>b", 5)); }), "");
  EXPECT_EQ(write_node([](auto& b) { b.processing_instruction("pi", "\x01"); }), "<?pi?>");
  EXPECT_EQ(write_node([](auto& b) { b.comment("a-\x01-b"); }), "");
  EXPECT_EQ(write_node([](auto& b) { b.comment("a-\x01"); }), "");
  EXPECT_EQ(write_node([](auto& b) { b.cdata("x]]\x01>y"); }), "<![CDATA[x]]]]><![CDATA[>y]]>");
}

TEST(XmlTreeWriter, RoundTripsThroughTheReader) {
  const std::string input =
      "<w:p xmlns:w=\"u\" w:a=\"&quot;x&#9;\"><w:r>a &amp; b<![CDATA[c]]]]><![CDATA[>d]]><!--n--><?pi c?></w:r><e/></w:p>";
  XmlReadOptions o;
  o.keep_cdata = o.keep_comments = o.keep_processing_instructions = true;
  auto tree = xml_parse_document(o, input);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(write(tree->root()), input);
}

}  // namespace
}  // namespace loom::xml
