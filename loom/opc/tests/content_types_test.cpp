#include <gtest/gtest.h>

#include "opc_test_util.hpp"

using namespace loom::opc;
using namespace loom::opc::test;

namespace {
OpcContentTypes parse(const std::string& xml) { return opc_parse_content_types(bytes_of(xml)); }
std::string type_of(const OpcContentTypes& t, std::string_view name) {
  return std::string(opc_content_type(t, name).value_or("-"));
}
}  // namespace

TEST(OpcContentTypes, OverridesAndDefaults) {
  auto t = parse(R"(<?xml version="1.0"?>
<ct:Types xmlns:ct="http://schemas.openxmlformats.org/package/2006/content-types">
  <ct:Default Extension="PNG" ContentType="image/png"/>
  <Default Extension=".gif" ContentType="image/gif"/>
  <Default Extension="xml" ContentType="application/xml"/>
  <Default Extension="xml" ContentType="text/second"/>
  <Override PartName="/word/document.xml" ContentType="main"/>
  <Override PartName="/word/document.xml" ContentType="second"/>
  <Override PartName="/word/other.xml"/>
  <Default ContentType="no/extension"/>
  <Nested><Override PartName="/word/hidden.xml" ContentType="hidden"/></Nested>
</ct:Types>)");
  struct Case {
    std::string name;
    std::string type;
  };
  const Case cases[] = {
      {"word/document.xml", "main"},
      {"/WORD/Document.XML", "main"},
      {"word\\document.xml", "main"},
      {"word/styles.xml", "application/xml"},
      {"word/other.xml", "application/xml"},
      {"word/hidden.xml", "application/xml"},
      {"word/media/image1.png", "image/png"},
      {"word/media/IMAGE1.PNG", "image/png"},
      {"word/media/anim.gif", "-"},  // the stored key keeps its dot
      {"word/README", "-"},
      {"a.b/c", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(type_of(t, c.name), c.type) << c.name;
}

TEST(OpcContentTypes, UnreadablePartGivesNothingAndOneWarning) {
  // Nesting past the reader's depth limit is refused even by a lenient read.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<Types>";
  for (std::string text : {std::string(), std::string("not xml at all"), deep}) {
    LogCapture capture;
    auto t = parse(text);
    EXPECT_TRUE(t.defaults.empty() && t.overrides.empty()) << text.substr(0, 20);
    ASSERT_EQ(capture.records().size(), 1u) << text.substr(0, 20);
    EXPECT_EQ(capture.records()[0].target, "loom_opc::rels");
    EXPECT_EQ(capture.records()[0].message.rfind("opc: ignoring unreadable [Content_Types].xml: ", 0), 0u);
  }
}

TEST(OpcContentTypes, ReadFromAPackageInAnyCase) {
  auto bytes = package_of({{"[content_types].XML", R"(<Types><Default Extension="xml" ContentType="application/xml"/></Types>)"}});
  auto p = opc_read_package(bytes, {});
  ASSERT_TRUE(p);
  EXPECT_EQ(type_of(opc_read_content_types(*p), "a.xml"), "application/xml");
  LogCapture capture;
  auto none = opc_read_package(package_of({{"a.xml", "<a/>"}}), {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(opc_read_content_types(*none).defaults.empty());
  EXPECT_TRUE(capture.empty());
}
