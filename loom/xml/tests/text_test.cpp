#include <gtest/gtest.h>

#include <string>

#include "loom/xml/error.hpp"
#include "loom/xml/text.hpp"

namespace loom::xml {
namespace {

using namespace std::string_literals;

TEST(XmlDetectBom, RecognisesMarksAndUtf16WithoutThem) {
  struct Case {
    std::string bytes;
    std::string text;
    bool converted;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF<a/>", "<a/>", false},
      {"\xEF\xBB", "\xEF\xBB", false},  // too short for a mark: read as it is
      {"<a/>", "<a/>", false},
      {"\xFF\xFE<\0a\0/\0>\0"s, "<a/>", true},
      {"\xFE\xFF\0<\0a\0/\0>"s, "<a/>", true},
      {"<\0a\0/\0>\0"s, "<a/>", true},                           // little-endian, no mark
      {"\0<\0a\0/\0>"s, "<a/>", true},                           // big-endian, no mark
      {"\xFF\xFE\x00\xDC"s, "\xEF\xBF\xBD", true},               // lone low surrogate
      {"\xFF\xFE\x00\xD8" "a\0"s, "\xEF\xBF\xBD" "a", true},     // lone high surrogate, next unit read again
      {"\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", true},   // a valid pair
      {"\xFF\xFE" "a\0b"s, "a", true},                           // odd last byte ignored
  };
  for (const Case& c : cases) {
    XmlInputText t = xml_detect_bom(c.bytes);
    EXPECT_EQ(t.view(), c.text);
    EXPECT_EQ(t.owned(), c.converted);
  }
}

TEST(XmlHasDoctype, FollowsThePolicy) {
  using P = XmlDoctypePolicy;
  struct Case {
    const char* input;
    P policy;
    bool refused;
  };
  const Case cases[] = {
      {"<!DOCTYPE a><a/>", P::Ignore, false},
      {"<!DOCTYPE a><a/>", P::Refuse, true},
      {"<!DOCTYPE a><a/>", P::RefuseInternalSubset, false},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", P::RefuseInternalSubset, true},
      {"<!DOCTYPE a SYSTEM \"x[y\"><a/>", P::RefuseInternalSubset, false},
      {"<!DOCTYPE a [", P::RefuseInternalSubset, true},
      {"<!-- <!DOCTYPE a [<!ENTITY e 'x'>]> --><a/>", P::Refuse, false},
      {"<a><![CDATA[<!DOCTYPE a>]]></a>", P::Refuse, false},
      {"<?pi '?>' <!DOCTYPE a>?><a/>", P::Refuse, false},
      {"<a x='<!DOCTYPE a>'/>", P::Refuse, false},
      {"<!DOCTYPEa><a/>", P::Refuse, false},
      {"", P::Refuse, false},
      {"<!-- unterminated <!DOCTYPE a>", P::Refuse, false},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_has_doctype(c.input, c.policy), c.refused) << c.input;
}

TEST(XmlResolveReference, PredefinedAndNumericOnly) {
  EXPECT_EQ(xml_resolve_reference("lt"), U'<');
  EXPECT_EQ(xml_resolve_reference("apos"), U'\'');
  EXPECT_EQ(xml_resolve_reference("#60"), U'<');
  EXPECT_EQ(xml_resolve_reference("#x3C"), U'<');
  EXPECT_EQ(xml_resolve_reference("#X3c"), U'<');
  EXPECT_EQ(xml_resolve_reference("#x10FFFF"), U'\U0010FFFF');
  for (const char* none : {"#0", "#xD800", "#", "#x", "#xFFFE", "#x110000", "#99999999999", "#1a", "copy", "LT", ""})
    EXPECT_FALSE(xml_resolve_reference(none)) << none;
}

TEST(XmlIsReferenceName, FormOnly) {
  for (const char* yes : {"amp", "copy", "#10", "#x1F", "a:b"}) EXPECT_TRUE(xml_is_reference_name(yes)) << yes;
  for (const char* no : {"", "#", "#x", "#X41", "#1a", "1a", "#xG"}) EXPECT_FALSE(xml_is_reference_name(no)) << no;
}

TEST(XmlDecodeReferences, TextAndAttributeModesUnderEachPolicy) {
  using P = XmlEntityPolicy;
  struct Case {
    const char* input;
    bool attribute;
    P policy;
    const char* out;  // nullptr: refused
    const char* refused_name;
  };
  const Case cases[] = {
      {"a&lt;b&#62;&#x26;", false, P::Drop, "a<b>&", nullptr},
      {"&copy;x", false, P::Drop, "x", nullptr},
      {"&copy;x", false, P::Keep, "&copy;x", nullptr},
      {"&copy;x", false, P::Refuse, nullptr, "copy"},
      {"&#0;", false, P::Keep, "&#0;", nullptr},
      {"AT&T", false, P::Refuse, "AT&T", nullptr},
      {"a & b;", false, P::Refuse, "a & b;", nullptr},
      {"&;", false, P::Refuse, "&;", nullptr},
      {"a\r\nb\tc\nd\re", true, P::Drop, "a b c d e", nullptr},
      {"a&#10;b&#13;", true, P::Drop, "a\nb\r", nullptr},
      {"a\r\nb", false, P::Drop, "a\r\nb", nullptr},
  };
  for (const Case& c : cases) {
    auto r = xml_decode_references(c.input, c.attribute, c.policy);
    if (c.out) {
      ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.input;
      EXPECT_EQ(std::get<std::string>(r), c.out) << c.input;
    } else {
      ASSERT_TRUE(std::holds_alternative<XmlUndefinedName>(r)) << c.input;
      EXPECT_EQ(std::get<XmlUndefinedName>(r).name, c.refused_name);
    }
  }
  EXPECT_EQ(xml_unescape("&amp;&nbsp;"), "&&nbsp;");
}

TEST(XmlNormalizeNewlines, CrLfAndLoneCr) {
  EXPECT_EQ(xml_normalize_newlines(std::string("a\r\nb\rc")), "a\nb\nc");
  std::string storage;
  std::string_view plain = "no carriage return";
  EXPECT_EQ(xml_normalize_newlines(plain, storage).data(), plain.data());
}

TEST(XmlIsName, NameProduction) {
  for (const char* yes : {":a", "_1", "a-b.c", "w:p", "\xC3\xA9t\xC3\xA9", "a\xC2\xB7"}) EXPECT_TRUE(xml_is_name(yes)) << yes;
  for (const char* no : {"", "1a", "-a", ".a", "a b", "\xC2\xB7" "a", "a\xFF", "\xC3\x97"}) EXPECT_FALSE(xml_is_name(no)) << no;
}

TEST(XmlError, DisplayTexts) {
  using K = XmlErrorKind;
  const std::pair<XmlError, const char*> cases[] = {
      {XmlError::limit_exceeded(K::TooLarge, 268435456), "the XML is larger than 268435456 bytes"},
      {XmlError::limit_exceeded(K::TooDeep, 256), "XML elements are nested deeper than 256 levels"},
      {XmlError::limit_exceeded(K::TooManyNodes, 2), "the XML holds more than 2 nodes"},
      {XmlError::limit_exceeded(K::TooManyElements, 3), "the XML holds more than 3 elements"},
      {XmlError::limit_exceeded(K::TooManyAttributesOnElement, 1024), "an XML element has more than 1024 attributes"},
      {XmlError::limit_exceeded(K::TooManyAttributes, 18446744073709551615ULL),
       "the XML holds more than 18446744073709551615 attributes"},
      {XmlError::doctype_refused(), "the XML has a document type declaration, which is not accepted"},
      {XmlError::undefined_entity(7, "nbsp"), "the entity `&nbsp;` at byte 7 is not defined"},
      {XmlError::invalid_utf8(12), "the XML is not valid UTF-8 at byte 12"},
      {XmlError::malformed(0, "more than one root element"), "malformed XML at byte 0: more than one root element"},
      {XmlError::no_root(), "the XML has no root element"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(xml_error_display(error), text);
}

}  // namespace
}  // namespace loom::xml
