// Part text: encodings, the DOCTYPE reader, bounded entity expansion and DOCTYPE classes.

#include <gtest/gtest.h>

#include "text_decoding.hpp"

namespace penloom::validate {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ValidatePartText, EncodingsAreDetectedAndOthersRefused) {
  auto text_of = [](const DecodedPart& d) { return std::get<DecodedText>(d).text; };
  EXPECT_EQ(text_of(decode_xml_part(bytes("\xEF\xBB\xBF<a/>"))), "<a/>");
  EXPECT_EQ(text_of(decode_xml_part(bytes(std::string("\xFF\xFE<\0a\0/\0>\0", 10)))), "<a/>");
  EXPECT_EQ(text_of(decode_xml_part(bytes(std::string("\0<\0a\0/\0>", 8)))), "<a/>");
  // Without a mark, a declaration naming UTF-16 means big-endian.
  const std::string be = std::string("\0<\0?\0x\0m\0l", 10);
  EXPECT_TRUE(std::holds_alternative<DecodedText>(decode_xml_part(bytes(be))));
  EXPECT_EQ(std::get<UnsupportedEncoding>(decode_xml_part(bytes("<?xml version=\"1.0\" encoding=\" ISO-8859-1 \"?><a/>"))).name,
            "iso-8859-1");
  EXPECT_EQ(std::get<DecodeError>(decode_xml_part(bytes(std::string("\xFF\xFE<\0a", 5)))).message,
            "a UTF-16 part ends with a truncated unit");
  EXPECT_EQ(std::get<DecodeError>(decode_xml_part(bytes(std::string("\xFF\xFE\x00\xD8<\0", 6)))).message,
            "a UTF-16 part contains an unpaired surrogate");
  EXPECT_TRUE(std::get<DecodeError>(decode_xml_part(bytes("<a>\xC3</a>"))).message.starts_with("invalid UTF-8: "));
  // A declaration that does not end within the first MiB of a larger part.
  std::string unterminated = "<?xml version=\"1.0\" " + std::string(2 << 20, ' ');
  EXPECT_TRUE(std::holds_alternative<UnterminatedDeclaration>(decode_xml_part(bytes(unterminated))));
  EXPECT_TRUE(std::holds_alternative<DecodedText>(decode_xml_part(bytes(std::string(100 << 10, ' ')))));
}

TEST(ValidatePartText, DoctypeReaderAcceptsOnlyPlainGeneralEntities) {
  struct Case {
    const char* text;
    std::optional<std::string_view> reason;
  };
  const std::vector<Case> cases{
      {" root", std::nullopt},
      {" root [<!ENTITY a \"x\"> <!-- c --> <?pi?> <!ENTITY b 'y'>]", std::nullopt},
      {" root SYSTEM \"file:///etc/passwd\"", "external DOCTYPE subset"},
      {" root PUBLIC \"-//x\" \"y.dtd\"", "external DOCTYPE subset"},
      {" root [<!ENTITY a \"SYSTEM\">]", std::nullopt},  // the keyword inside a literal does not count
      {" root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]", "unresolvable DOCTYPE subset"},
      {" root [<!ENTITY % p \"x\">]", "unresolvable DOCTYPE subset"},
      {" root [<!ATTLIST a b CDATA #IMPLIED>]", "unresolvable DOCTYPE subset"},
      {" root [<!ENTITY a \"x\">", "unterminated DOCTYPE internal subset"},
      {" root \"unclosed", "external DOCTYPE subset"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_doctype(c.text, 4096).unresolvable, c.reason) << c.text;
  const DoctypeEntities two = read_doctype(" r [<!ENTITY a \"first\"><!ENTITY a \"second\">]", 4096);
  EXPECT_EQ(two.entities.at("a"), "first");
  std::string many = " r [";
  for (int i = 0; i < 4097; ++i) many += "<!ENTITY e" + std::to_string(i) + " \"v\">";
  EXPECT_EQ(read_doctype(many + "]", 4096).unresolvable, "unresolvable DOCTYPE subset");
}

TEST(ValidatePartText, ExpansionIsBoundedInDepthAndSize) {
  auto chain = [](int links) {
    std::string subset;
    for (int i = 0; i < links; ++i) {
      subset += "<!ENTITY e" + std::to_string(i) + " \"" +
                (i + 1 < links ? "&e" + std::to_string(i + 1) + ";" : std::string("end")) + "\">";
    }
    return "<!DOCTYPE r [" + subset + "]><r>&e0;</r>";
  };
  EXPECT_EQ(expand_doctype_entities(chain(4)), "<r>end</r>");
  EXPECT_EQ(expand_doctype_entities(chain(5)), std::nullopt);
  // A billion laughs: stopped by the output limit of twice the part plus 8 KiB.
  std::string bomb = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 5; ++i) {
    bomb += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) bomb += "&l" + std::to_string(i - 1) + ";";
    bomb += "\">";
  }
  bomb += "]><r>";
  for (int j = 0; j < 10; ++j) bomb += "&l4;";
  EXPECT_EQ(expand_doctype_entities(bomb + "</r>"), std::nullopt);
  // References in attribute values must be predefined or character references.
  EXPECT_EQ(expand_doctype_entities("<!DOCTYPE r [<!ENTITY t \"x.xml\">]><r a=\"&t;\"/>"), std::nullopt);
  EXPECT_EQ(expand_doctype_entities("<!DOCTYPE r [<!ENTITY t \"x\">]><r a=\"&amp;\">&t;</r>"), "<r a=\"&amp;\">x</r>");
}

TEST(ValidatePartText, DoctypeClasses) {
  const std::vector<std::pair<const char*, DoctypeClass>> cases{
      {"<a/>", DoctypeClass::None},
      {"<?xml version=\"1.0\"?><!-- c --><!DOCTYPE a SYSTEM \"a.dtd\"><a/>", DoctypeClass::System},
      {"<!DOCTYPE a PUBLIC \"-//x\" \"a.dtd\"><a/>", DoctypeClass::Public},
      {"<!DOCTYPE a [<!ENTITY x \"1\"><!ENTITY y \"2\">]><a/>", DoctypeClass::EntitiesOnly},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIED>]><a/>", DoctypeClass::AttlistOnly},
      {"<!DOCTYPE a [<!ENTITY x \"1\"><!ATTLIST a b CDATA #IMPLIED>]><a/>", DoctypeClass::Other},
      {"<!DOCTYPE a><a/>", DoctypeClass::Other},
      {"<!DOCTYPE a []><a/>", DoctypeClass::Other},
      {"<!DOCTYPE a SYSTEM \"a.dtd\" [<!ENTITY x \"1\">]><a/>", DoctypeClass::Other},
  };
  for (const auto& [text, cls] : cases) EXPECT_EQ(classify_doctype(text), cls) << text;
}

}  // namespace
}  // namespace penloom::validate
