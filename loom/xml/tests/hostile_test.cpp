// Hostile input: each case must end in its specified error, never in a crash, a hang or an
// allocation sized from the input's claims.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "loom/xml/tree.hpp"
#include "render.hpp"

namespace loom::xml {
namespace {

using namespace std::string_literals;

std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e>";
  for (int i = 0; i < depth; ++i) s += "</e>";
  return s;
}

std::string with_attributes(int count) {
  std::string s = "<a";
  for (int i = 0; i < count; ++i) s += " x" + std::to_string(i) + "='1'";
  return s + "/>";
}

struct Case {
  const char* what;
  std::string input;
  std::function<void(XmlReadOptions&)> set;
  std::string error;  // the message; empty when the document must be read
};

TEST(XmlHostileInput, EndsInTheSpecifiedError) {
  auto none = [](XmlReadOptions&) {};
  auto strict = [](XmlReadOptions& o) { o.strict = true; };
  const Case cases[] = {
      {"depth at the limit", nested(256), none, ""},
      {"depth past the limit", nested(257), none, "XML elements are nested deeper than 256 levels"},
      {"deep nesting, tiny limit", nested(100000), [](XmlReadOptions& o) { o.max_depth = 3; },
       "XML elements are nested deeper than 3 levels"},
      {"deep nesting under a raised limit is built and released without recursion", nested(200000),
       [](XmlReadOptions& o) { o.max_depth = 1'000'000; }, ""},
      {"attributes at the limit", with_attributes(1024), none, ""},
      {"too many attributes", with_attributes(1025), none, "an XML element has more than 1024 attributes"},
      {"too many bindings in scope", "<a xmlns:a='1' xmlns:b='2'><b xmlns:c='3'/></a>",
       [](XmlReadOptions& o) { o.strict = true; o.max_attributes_per_element = 2; },
       "an XML element has more than 2 attributes"},
      {"duplicate attributes", "<a x='1' y='2' x='3'/>", strict, "malformed XML at byte 0: duplicate attribute `x`"},
      {"entity declarations, refused", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
       [](XmlReadOptions& o) { o.doctype = XmlDoctypePolicy::RefuseInternalSubset; },
       "the XML has a document type declaration, which is not accepted"},
      {"entity declarations, ignored: the entity stays unknown", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
       [](XmlReadOptions& o) { o.unknown_entities = XmlEntityPolicy::Refuse; },
       "the entity `&e;` at byte 33 is not defined"},
      {"billion laughs", "<!DOCTYPE l [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;'>]><l>&b;&b;</l>",
       [](XmlReadOptions& o) { o.doctype = XmlDoctypePolicy::Refuse; },
       "the XML has a document type declaration, which is not accepted"},
      {"external entity", "<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a/>",
       [](XmlReadOptions& o) { o.doctype = XmlDoctypePolicy::Refuse; },
       "the XML has a document type declaration, which is not accepted"},
      {"invalid UTF-8, strict", "<a>ok\xFF</a>", strict, "the XML is not valid UTF-8 at byte 5"},
      {"invalid UTF-8 in an attribute, strict", "<a x='\xC3('/>", strict, "the XML is not valid UTF-8 at byte 6"},
      {"invalid UTF-8 in a name, strict", "<a\xFF/>", strict, "the XML is not valid UTF-8 at byte 2"},
      {"UTF-16 surrogate half in a strict read", "\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0"s, strict, ""},
      {"unknown entity, refused", "<a>&bogus;</a>", [](XmlReadOptions& o) { o.unknown_entities = XmlEntityPolicy::Refuse; },
       "the entity `&bogus;` at byte 3 is not defined"},
      {"unknown entity in an attribute, refused", "<a x='&bogus;'/>",
       [](XmlReadOptions& o) { o.unknown_entities = XmlEntityPolicy::Refuse; },
       "the entity `&bogus;` at byte 0 is not defined"},
      {"too large", std::string(101, ' ') + "<a/>", [](XmlReadOptions& o) { o.max_bytes = 104; },
       "the XML is larger than 104 bytes"},
      {"exactly max_bytes", "<a/>", [](XmlReadOptions& o) { o.max_bytes = 4; }, ""},
      {"too many nodes", "<a>" + std::string(10, ' ') + "<b/><b/><b/></a>", [](XmlReadOptions& o) { o.max_nodes = 3; },
       "the XML holds more than 3 nodes"},
      {"too many elements", "<a><b/><b/></a>", [](XmlReadOptions& o) { o.max_elements = 2; },
       "the XML holds more than 2 elements"},
      {"too many attributes in all", "<a x='1'><b y='1' z='2'/></a>", [](XmlReadOptions& o) { o.max_attributes = 2; },
       "the XML holds more than 2 attributes"},
      {"no root", "<?xml version='1.0'?><!-- only a comment -->", none, "the XML has no root element"},
      {"empty", "", none, "the XML has no root element"},
      {"garbage", "\x01\x02\x03<<<>>>", none, "malformed XML at byte 3: `<` starts no tag"},
      {"unclosed comment", "<a><!-- x", none, "malformed XML at byte 3: the input ends inside a comment"},
      {"unclosed attribute value", "<a x='1>", none, "malformed XML at byte 5: an attribute value is not closed"},
  };
  for (const Case& c : cases) {
    XmlReadOptions o;
    c.set(o);
    auto tree = xml_parse_document(o, c.input);
    if (c.error.empty()) {
      EXPECT_TRUE(tree.has_value()) << c.what << ": " << (tree ? "" : tree.error().message());
    } else {
      ASSERT_FALSE(tree.has_value()) << c.what;
      EXPECT_EQ(tree.error().message(), c.error) << c.what;
    }
  }
}

TEST(XmlHostileInput, InvalidUtf8IsRepairedWhenLenient) {
  EXPECT_EQ(testing::render_tree("<a x='\xC3('>ok\xFF<b\xFE/></a>"),
            "<a x=\xEF\xBF\xBD(>T(ok\xEF\xBF\xBD)<b\xEF\xBF\xBD></></>");
}

TEST(XmlHostileInput, Utf16WithAndWithoutMark) {
  const std::string le = "<\0a\0>\0\xE9\0<\0/\0a\0>\0"s;  // <a>é</a>
  const std::string be = "\0<\0a\0>\0\xE9\0<\0/\0a\0>"s;
  for (const std::string& input : {"\xFF\xFE"s + le, le, "\xFE\xFF"s + be, be}) {
    EXPECT_EQ(testing::render_tree(input, testing::strict_options()), "<a>T(\xC3\xA9)</>");
  }
}

TEST(XmlHostileInput, UnknownEntitiesUnderEachPolicy) {
  const char* input = "<a t='x&nbsp;y'>&copy;&amp;</a>";
  XmlReadOptions o;
  EXPECT_EQ(testing::render_tree(input, o), "<a t=xy>T(&)</>");
  o.unknown_entities = XmlEntityPolicy::Keep;
  EXPECT_EQ(testing::render_tree(input, o), "<a t=x&nbsp;y>T(&copy;&)</>");
  o.unknown_entities = XmlEntityPolicy::Refuse;
  EXPECT_EQ(testing::render_tree(input, o), "error: the entity `&nbsp;` at byte 0 is not defined");
}

// Every prefix of a small document that uses every construct: each must end in a tree or an error.
TEST(XmlHostileInput, TruncatedAtEveryLength) {
  const std::string sample =
      "\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE r><r xmlns:w='u' w:a='1&amp;2'><!--c--><?pi x?>"
      "<w:p>t\xC3\xA9&lt;<![CDATA[d]]></w:p><e/></r>";
  for (bool strict : {false, true}) {
    XmlReadOptions o;
    o.strict = strict;
    o.keep_comments = o.keep_processing_instructions = o.keep_cdata = true;
    for (std::size_t n = 0; n <= sample.size(); ++n) {
      auto tree = xml_parse_document(o, std::string_view(sample).substr(0, n));
      if (n == sample.size()) {
        EXPECT_TRUE(tree.has_value());
      } else if (strict) {
        EXPECT_FALSE(tree.has_value()) << n;
      }
      std::string events = testing::render_events(std::string_view(sample).substr(0, n), o);
      EXPECT_EQ(events.find("(no end)"), std::string::npos) << n;
    }
  }
}

}  // namespace
}  // namespace loom::xml
