#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "loom/base/panic.hpp"
#include "loom/xml/tree.hpp"
#include "render.hpp"

namespace loom::xml {
namespace {

using testing::render_tree;

TEST(XmlTree, BuildsFromEvents) {
  struct Case {
    const char* input;
    std::function<void(XmlReadOptions&)> set;
    const char* expected;
  };
  auto none = [](XmlReadOptions&) {};
  auto strict = [](XmlReadOptions& o) { o.strict = true; };
  auto drop_ws = [](XmlReadOptions& o) { o.drop_whitespace_text = true; };
  auto nodes2 = [](XmlReadOptions& o) { o.max_nodes = 2; };
  const Case cases[] = {
      {"<?xml version='1.0'?><!--c-->", none, "error: the XML has no root element"},
      {"<a>x</a><b/>", none, "<a>T(x)</>"},
      {"<a>x</a><b/>", strict, "error: malformed XML at byte 8: more than one root element"},
      {"<a>x</a><", none, "<a>T(x)</>"},  // nothing after the root is read
      {"<a/> x", none, "<a></>"},
      {"<a/> x", strict, "error: malformed XML at byte 4: text outside the root element"},
      {"<a><b>", none, "<a><b></></>"},
      {"<a><b>", strict, "error: malformed XML at byte 6: an element is not closed"},
      {"<a>1&amp;2<![CDATA[3]]></a>", none, "<a>T(1&23)</>"},
      {"<a>1&amp;2<![CDATA[3]]></a>", [](XmlReadOptions& o) { o.keep_cdata = true; }, "<a>T(1&2)C(3)</>"},
      {"<a><!--m--><?p c?></a>", none, "<a></>"},
      {"<a><!--m--><?p c?></a>", [](XmlReadOptions& o) { o.keep_comments = o.keep_processing_instructions = true; },
       "<a>M(m)P(p|c)</>"},
      {"<!--before--><a/><!--after-->", [](XmlReadOptions& o) { o.keep_comments = true; }, "<a></>"},
      {"<a> <b/> </a>", drop_ws, "<a><b></></>"},
      {"<a> </a>", drop_ws, "<a>T( )</>"},
      {"<a> <b/>x</a>", drop_ws, "<a>T( )<b></>T(x)</>"},
      {"<a> <![CDATA[ ]]><b/></a>", [](XmlReadOptions& o) { o.drop_whitespace_text = o.keep_cdata = true; },
       "<a>C( )<b></></>"},
      {"<a><b/></a>", nodes2, "<a><b></></>"},
      {"<a><b/>x</a>", nodes2, "error: the XML holds more than 2 nodes"},
      {"<a>x&amp;y&lt;z</a>", [](XmlReadOptions& o) { o.max_nodes = 2; }, "<a>T(x&y<z)</>"},
      {"<a xmlns:w='u' w:x='1'/>", [](XmlReadOptions& o) { o.keep_namespace_declarations = false; }, "<a w:x=1></>"},
  };
  for (const Case& c : cases) {
    XmlReadOptions o;
    c.set(o);
    EXPECT_EQ(render_tree(c.input, o), c.expected) << c.input;
  }
}

TEST(XmlTree, StreamedElementsGoToTheHandlerAndCountAgainstNothing) {
  XmlReadOptions o;
  o.max_nodes = 3;
  o.max_elements = 3;
  o.max_attributes = 1;
  std::vector<std::string> seen;
  const std::string input = "<sst count='3'><si><t>a</t></si><si><t>b</t></si><si><t>c</t></si><x/></sst>";
  std::vector<XmlDocument> kept;  // a handed-out element is the handler's to keep
  auto tree = xml_parse_document_streaming(o, input, {"si"}, [&](XmlDocument&& e) { kept.push_back(std::move(e)); });
  ASSERT_TRUE(tree.has_value()) << tree.error().message();
  for (const XmlDocument& d : kept) seen.push_back(testing::render(d.root()));
  EXPECT_EQ(seen, (std::vector<std::string>{"<si><t>T(a)</></>", "<si><t>T(b)</></>", "<si><t>T(c)</></>"}));
  EXPECT_EQ(testing::render(tree->root()), "<sst count=3><x></></>");

  // Too deep to be streamed: kept in the tree.
  seen.clear();
  o = XmlReadOptions{};
  o.stream_depth = 1;
  tree = xml_parse_document_streaming(o, "<r><g><si/></g><si/></r>", {"si"},
                                      [&](XmlDocument&& e) { seen.emplace_back(e.root().name()); });
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(testing::render(tree->root()), "<r><g><si></></></>");

  // Text around a streamed element stays one node, as if the element had never been there; the
  // node is counted once.
  o = XmlReadOptions{};
  o.max_nodes = 2;
  tree = xml_parse_document_streaming(o, "<r>a&amp;<si>x</si>b<!--c-->c</r>", {"si"}, [](XmlDocument&&) {});
  ASSERT_TRUE(tree.has_value()) << tree.error().message();
  EXPECT_EQ(testing::render(tree->root()), "<r>T(a&bc)</>");
}

// Documents parsed by the tests below live as long as the test program, so their handles do.
XmlElement parse(const char* input, XmlNameMode mode = XmlNameMode::AsWritten) {
  static std::vector<std::unique_ptr<XmlDocument>> kept;
  XmlReadOptions o;
  o.name_mode = mode;
  kept.push_back(std::make_unique<XmlDocument>(*xml_parse_document(o, input)));
  return kept.back()->root();
}

TEST(XmlTreeQueries, Attributes) {
  XmlElement local = parse("<a r:id='1' id2='x'/>", XmlNameMode::LocalName);
  EXPECT_EQ(xml_element_attr(local, "r:id"), "1");
  XmlElement written = parse("<a id='local' r:id='prefixed'/>");
  EXPECT_EQ(xml_element_attr(written, "r:id"), "prefixed");
  EXPECT_EQ(xml_element_attr(written, "x:id"), "local");
  EXPECT_EQ(xml_element_attr(written, "nope"), std::nullopt);

  XmlElement e = parse("<a xmlns:val='u' val2='0' w:val='1' val='2'/>");
  EXPECT_EQ(xml_attr_ignoring_prefix(e, "val"), "2");  // exact first
  XmlElement p = parse("<a xmlns:val='u' w:val='1'/>");
  EXPECT_EQ(xml_attr_ignoring_prefix(p, "val"), "1");
  EXPECT_EQ(xml_attr_ignoring_prefix(p, "x:val"), "1");
  XmlElement unprefixed = parse("<a val='1'/>");
  EXPECT_EQ(xml_attr_ignoring_prefix(unprefixed, "x:val"), std::nullopt);
  XmlElement decl = parse("<a xmlns:val='u'/>");
  EXPECT_EQ(xml_attr_ignoring_prefix(decl, "val"), std::nullopt);
  EXPECT_EQ(xml_attr_ignoring_prefix(decl, "xmlns:val"), std::nullopt);
}

TEST(XmlTreeQueries, TextBooleansAndNumbers) {
  XmlElement e = parse("<a>x<b>y</b>z</a>");
  EXPECT_EQ(xml_element_text(e).view(), "xz");
  XmlElement one = parse("<a>only</a>");
  XmlMaybeOwned t = xml_element_text(one);
  EXPECT_FALSE(t.owned());
  EXPECT_EQ(t.view(), "only");
  EXPECT_EQ(xml_element_text(parse("<a/>")).view(), "");

  EXPECT_EQ(xml_attr_bool(" true "), true);
  EXPECT_EQ(xml_attr_bool("\xC2\xA0on\xE3\x80\x80"), true);  // Unicode white space
  EXPECT_EQ(xml_attr_bool("True"), std::nullopt);
  EXPECT_EQ(xml_attr_bool("off"), false);
  EXPECT_EQ(xml_attr_bool("0"), false);
  XmlElement b = parse("<a x='yes' y='1' z='f'/>");
  EXPECT_TRUE(xml_element_attr_bool(b, "x", true));
  EXPECT_TRUE(xml_element_attr_bool(b, "y", false));
  EXPECT_FALSE(xml_element_attr_bool(b, "z", true));
  EXPECT_TRUE(xml_element_attr_bool(b, "missing", true));

  XmlElement n = parse("<a a=' +7 ' b='4294967295' c='4294967296' d='' e='-1' f='1x'/>");
  EXPECT_EQ(xml_element_attr_u32(n, "a"), 7u);
  EXPECT_EQ(xml_element_attr_u32(n, "b"), 4294967295u);
  for (const char* bad : {"c", "d", "e", "f", "missing"}) EXPECT_EQ(xml_element_attr_u32(n, bad), std::nullopt) << bad;

  EXPECT_EQ(xml_parse_i32("-2147483648"), INT32_MIN);
  EXPECT_EQ(xml_parse_i32("2147483647"), INT32_MAX);
  EXPECT_EQ(xml_parse_i32("+7"), 7);
  EXPECT_EQ(xml_parse_i32(" 12 "), 12);
  for (const char* bad : {"2147483648", "-2147483649", "", "-", "+", "1.0", "99999999999999999999"})
    EXPECT_EQ(xml_parse_i32(bad), std::nullopt) << bad;
}

// Large documents take the memory that earlier ones gave back: what a later one holds is its
// own, whatever was there before, also while an earlier one is still alive.
TEST(XmlDocument, LargeDocumentsReuseFreedMemoryCleanly) {
  auto big = [](char fill, int count) {
    std::string input = "<r>";
    for (int i = 0; i < count; ++i) input += std::string("<a v='") + fill + "'>" + std::string(40, fill) + "</a>";
    return input + "</r>";
  };
  auto check = [](const XmlDocument& doc, char fill, std::size_t count) {
    std::size_t seen = 0;
    for (XmlNode node : doc.root().children()) {
      const XmlElement a = node.element();
      ASSERT_EQ(xml_element_text(a).view(), std::string(40, fill));
      ASSERT_EQ(xml_element_attr(a, "v"), std::string_view(&fill, 1));
      ++seen;
    }
    EXPECT_EQ(seen, count);
  };
  auto first = xml_parse_document({}, big('x', 60'000));
  ASSERT_TRUE(first.has_value());
  check(*first, 'x', 60'000);
  auto kept = xml_parse_document({}, big('k', 30'000));
  ASSERT_TRUE(kept.has_value());
  first = xml_parse_document({}, "<r/>");
  for (const auto& [fill, count] : {std::pair{'y', 20'000}, std::pair{'z', 90'000}, std::pair{'w', 60'000}}) {
    auto doc = xml_parse_document({}, big(fill, count));
    ASSERT_TRUE(doc.has_value());
    check(*doc, fill, static_cast<std::size_t>(count));
  }
  check(*kept, 'k', 30'000);
}

}  // namespace
}  // namespace loom::xml

namespace loom::xml {
namespace {

TEST(XmlDocument, OwnsOneDecodedCopyOfWhatItKeeps) {
  XmlReadOptions o;
  o.name_mode = XmlNameMode::LocalName;
  std::string input = "<w:r xmlns:w='u'><w:t a='1&amp;2'>x&lt;y</w:t><w:t>z</w:t><!--dropped--></w:r>";
  auto doc = xml_parse_document(o, input);
  ASSERT_TRUE(doc.has_value());
  input.assign(input.size(), '#');  // the input need not outlive the document
  EXPECT_EQ(testing::render(doc->root()), "<r w=u><t a=1&2>T(x<y)</><t>T(z)</></>");
  // Nodes r, t, text, t, text; attributes xmlns:w (reported as w) and a; the text store holds
  // the values and texts once, decoded: "u", "1&2", "x<y", "z".
  EXPECT_EQ(doc->node_count(), 5u);
  EXPECT_EQ(doc->attribute_count(), 2u);
  EXPECT_EQ(doc->text_bytes(), 1u + 3 + 3 + 1);
  // Handles outlive moves of their document.
  XmlElement root = doc->root();
  XmlDocument moved = std::move(*doc);
  EXPECT_EQ(root.name(), "r");
  EXPECT_EQ(moved.root().name(), "r");
  EXPECT_FALSE(doc->root());
}

TEST(XmlDocument, EmptyHandlesAreSafeToChain) {
  XmlElement none;
  EXPECT_EQ(none.name(), "");
  EXPECT_TRUE(none.attributes().empty());
  EXPECT_TRUE(none.children().empty());
  EXPECT_EQ(xml_element_attr(none, "x"), std::nullopt);
  EXPECT_EQ(xml_element_text(none).view(), "");
  EXPECT_FALSE(XmlNode().element());
  EXPECT_EQ(XmlNode().text(), "");
  EXPECT_FALSE(XmlDocument().root());
  // A text node is no element.
  auto doc = xml_parse_document({}, "<a>t</a>");
  ASSERT_TRUE(doc.has_value());
  XmlNode text = *doc->root().children().begin();
  EXPECT_EQ(text.kind(), XmlNodeKind::Text);
  EXPECT_FALSE(text.element());
  EXPECT_EQ(text.element().name(), "");
}

TEST(XmlDocument, BuiltInCode) {
  XmlDocumentBuilder b;
  b.start("a").attribute("x", "1").text("t").text("u").start("b").comment("c").end().cdata("d");
  b.processing_instruction("pi", "z").start("e");  // left open: closed by finish
  XmlDocument d = b.finish();
  EXPECT_EQ(testing::render(d.root()), "<a x=1>T(tu)<b>M(c)</>C(d)P(pi|z)<e></></>");
  // Only the first root is kept.
  XmlDocumentBuilder two;
  two.start("a").end().start("b").text("x").end();
  EXPECT_EQ(testing::render(two.finish().root()), "<a></>");
  // An attribute after a child would belong to no element: a fault of the caller.
  XmlDocumentBuilder late;
  late.start("a").text("x");
  EXPECT_THROW(late.attribute("y", "1"), loom::Panic);
}

TEST(XmlDocument, ManyElementsCostAFewBytesEach) {
  // The hostile part of an 8.5 KB package: two million empty elements, within the node limit.
  std::string input = "<r>";
  for (int i = 0; i < 1'999'999; ++i) input += "<a/>";
  input += "</r>";
  auto doc = xml_parse_document({}, input);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->node_count(), 2'000'000u);
  EXPECT_EQ(doc->text_bytes(), 0u);
}

}  // namespace
}  // namespace loom::xml
