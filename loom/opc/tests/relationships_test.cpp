#include <gtest/gtest.h>

#include "opc_test_util.hpp"

using namespace loom::opc;
using namespace loom::opc::test;

TEST(OpcRelationships, RelsPartNames) {
  EXPECT_EQ(opc_rels_part_name("word/document.xml"), "word/_rels/document.xml.rels");
  EXPECT_EQ(opc_rels_part_name("/word/document.xml"), "word/_rels/document.xml.rels");
  EXPECT_EQ(opc_rels_part_name("document.xml"), "_rels/document.xml.rels");
  EXPECT_EQ(opc_rels_part_name(""), "_rels/.rels");
  EXPECT_EQ(opc_part_folder("/word/glossary/document.xml"), "word/glossary");
  EXPECT_EQ(opc_part_folder("document.xml"), "");
}

TEST(OpcRelationships, ResolveTargets) {
  struct Case {
    std::string folder, target, resolved;
  };
  const Case cases[] = {
      {"word", "media/image1.png", "word/media/image1.png"},
      {"word", "../customXml/item1.xml", "customXml/item1.xml"},
      {"word", "/word/styles.xml", "word/styles.xml"},
      {"word", "../../x.xml", "x.xml"},
      {"word", "styles.xml#frag", "word/styles.xml"},
      {"word", "media\\a.png", "word/media/a.png"},
      {"word", "./a//b/./c.xml", "word/a/b/c.xml"},
      {"word", "", "word"},
      {"", "word/document.xml", "word/document.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(opc_resolve_target(c.folder, c.target), c.resolved) << c.target;
}

TEST(OpcRelationships, PercentDecoding) {
  EXPECT_EQ(opc_percent_decode("a%20b%2Fc%2fd"), "a b/c/d");
  EXPECT_EQ(opc_percent_decode("100%"), "100%");
  EXPECT_EQ(opc_percent_decode("%zz+%4"), "%zz+%4");
  EXPECT_EQ(opc_percent_decode("caf%C3%A9"), "caf\xc3\xa9");
  EXPECT_EQ(opc_percent_decode("bad%FF"), "bad\xef\xbf\xbd");
}

TEST(OpcRelationships, RelativeTargets) {
  struct Case {
    std::string source, target, relative;
  };
  const Case cases[] = {
      {"word/document.xml", "word/media/image1.png", "media/image1.png"},
      {"word/glossary/document.xml", "word/media/image1.png", "../media/image1.png"},
      {"document.xml", "word/media/image1.png", "word/media/image1.png"},
      {"word/document.xml", "word/a:b.xml", "./a:b.xml"},
      {"word/document.xml", "customXml/item1.xml", "../customXml/item1.xml"},
      {"/word/document.xml", "word/styles.xml", "styles.xml"},
      {"word/word/document.xml", "word/word", "../word"},
  };
  for (const Case& c : cases) EXPECT_EQ(opc_relative_target(c.source, c.target), c.relative) << c.source << " " << c.target;
}

TEST(OpcRelationships, ParseAgainstAPackage) {
  auto bytes = package_of({
      {"word/document.xml", "<w:document/>"},
      {"word/media/a b.png", "png"},
      {"word/_rels/document.xml.rels",
       rels_xml({R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/a%20b.png"/>)",
                 R"(<Relationship Id="rId2" Type="x/image" Target="media/c%20d.png"/>)",
                 R"(<Relationship Id="rId3" Type="x/hyperlink" Target="https://example.org/a%20b" TargetMode="EXTERNAL"/>)",
                 R"(<Relationship Id="rId1" Type="x/duplicate" Target="other.xml"/>)",
                 R"(<Relationship Id="rId4" Target="../Word/Media/A B.png"/>)",
                 R"(<Relationship Type="x/no-id" Target="x.xml"/>)",
                 R"(<Relationship Id="rId5" Type="x/no-target"/>)",
                 R"(<r:Relationship xmlns:r="urn:x" Id="rId6" Target="styles.xml" TargetMode="Internal"/>)",
                 R"(<Group><Relationship Id="rId7" Target="deep.xml"/></Group>)"})},
  });
  auto p = opc_read_package(bytes, {});
  ASSERT_TRUE(p);
  OpcRels rels = opc_part_rels(*p, "word/document.xml");
  ASSERT_EQ(rels.list.size(), 6u);
  EXPECT_EQ(rels.list[0].target_part, "word/media/a b.png");
  EXPECT_EQ(rels.list[0].target, "media/a%20b.png");
  EXPECT_EQ(opc_rel_type_name(rels.list[0]), "image");
  EXPECT_EQ(rels.list[1].target_part, "word/media/c d.png");
  EXPECT_TRUE(rels.list[2].external);
  EXPECT_EQ(rels.list[2].target_part, "https://example.org/a%20b");
  EXPECT_EQ(opc_rels_by_id(rels, "rId1")->rel_type.substr(0, 4), "http");
  EXPECT_EQ(rels.list[3].rel_type, "x/duplicate");
  EXPECT_EQ(rels.list[4].target_part, "word/media/a b.png");  // the stored spelling
  EXPECT_EQ(rels.list[4].rel_type, "");
  EXPECT_EQ(rels.list[5].id, "rId6");
  EXPECT_FALSE(rels.list[5].external);
  EXPECT_EQ(opc_rels_by_id(rels, "rId7"), nullptr);
  EXPECT_TRUE(opc_part_rels(*p, "word/media/a b.png").list.empty());
}

TEST(OpcRelationships, UnreadableRelsWarnAndGiveNothing) {
  LogCapture capture;
  auto rels = opc_parse_rels(bytes_of("no root element here"), "word/document.xml",
                             opc_package_from_parts({}, {}));
  EXPECT_TRUE(rels.list.empty());
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].target, "loom_opc::rels");
  EXPECT_EQ(capture.records()[0].message.rfind("opc: ignoring unreadable relationships of word/document.xml: ", 0), 0u);
}

TEST(OpcRelationships, TypeMatching) {
  const std::string transitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
  const std::string strict = "http://purl.oclc.org/ooxml/officeDocument/relationships/styles";
  EXPECT_TRUE(opc_rel_type_matches(transitional, strict));
  EXPECT_TRUE(opc_rel_type_matches("styles", transitional));
  EXPECT_FALSE(opc_rel_type_matches(transitional, "http://purl.oclc.org/ooxml/officeDocument/relationships/theme"));
}

TEST(OpcRelationships, CollectTargetsOnlyFromRelsParts) {
  std::unordered_set<std::string> names;
  const std::string xml = rels_xml({R"(<Relationship Id="a" Target="media/x%20y.png"/>)",
                                    R"(<Relationship Target="Document.xml"/>)",
                                    R"(<Relationship Id="c" Target="http://e.org" TargetMode="External"/>)"});
  opc_collect_rel_targets("Word/_RELS/document.xml.rels", bytes_of(xml), names);
  EXPECT_EQ(names, (std::unordered_set<std::string>{"Word/media/x%20y.png", "Word/media/x y.png", "Word/Document.xml"}));
  names.clear();
  opc_collect_rel_targets("word/document.xml", bytes_of(xml), names);
  EXPECT_TRUE(names.empty());
}
