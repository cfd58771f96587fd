// On-demand reads from an open package.
#include <gtest/gtest.h>

#include "loom/testsupport/zip_builder.hpp"
#include "opc_test_util.hpp"

using namespace loom::opc;
using namespace loom::opc::test;
using loom::zip::ArchiveBytes;

namespace {
OpcArchive open(const std::vector<uint8_t>& bytes, OpcReadLimits limits = {}) {
  auto a = opc_archive_open(ArchiveBytes::borrowed(bytes), limits);
  EXPECT_TRUE(a) << a.error().message();
  return std::move(*a);
}
std::string read(OpcArchive& a, std::string_view name, uint64_t cap = 1 << 20) {
  auto r = opc_open_part(a, name, cap);
  if (!r) return "error: " + r.error().message();
  if (!*r) return "missing";
  return text_of(**r);
}
}  // namespace

TEST(OpcArchive, FirstSpellingWins) {
  auto bytes = package_of({{"xl/workbook.xml", "first"}, {"XL/Workbook.xml", "second"}});
  OpcArchive a = open(bytes);
  EXPECT_EQ(read(a, "XL/Workbook.xml"), "first");
  EXPECT_EQ(read(a, "/xl/workbook.xml"), "first");
  EXPECT_EQ(read(a, "xl/other.xml"), "missing");
  EXPECT_TRUE(opc_archive_contains(a, "Xl\\WORKBOOK.xml"));
}

TEST(OpcArchive, CapAndBudget) {
  auto bytes = package_of({{"ten.xml", "0123456789"}, {"sixty.xml", std::string(60, '6')},
                           {"fifty.xml", std::string(50, '5')}, {"one.xml", "1"}, {"zero.xml", ""}});
  OpcArchive a = open(bytes, {20000, 1000, 100, 100, false});
  EXPECT_EQ(read(a, "ten.xml", 5), "error: part ten.xml is larger than 5 bytes");
  EXPECT_EQ(a.read_total(), 0u);
  EXPECT_EQ(read(a, "sixty.xml"), std::string(60, '6'));
  EXPECT_EQ(read(a, "fifty.xml"), "error: the package expands to more than 100 bytes");
  EXPECT_EQ(read(a, "one.xml"), "error: the package expands to more than 100 bytes");
  EXPECT_EQ(read(a, "zero.xml"), "");
}

TEST(OpcArchive, CorruptEntrySpendsTheBudget) {
  using loom::testsupport::build_zip;
  using loom::testsupport::RawEntry;
  auto bytes = build_zip({RawEntry("bad.xml", bytes_of("damaged")).with_crc(1), RawEntry("good.xml", bytes_of("ok")),
                          RawEntry("empty.xml", {})});
  OpcArchive a = open(bytes);
  EXPECT_EQ(read(a, "bad.xml"), "error: zip: bad.xml: bad.xml: the CRC-32 checksum does not match");
  EXPECT_EQ(read(a, "good.xml"), "error: the package expands to more than 536870912 bytes");
  EXPECT_EQ(read(a, "empty.xml"), "");
}

TEST(OpcArchive, RelationshipsAndXml) {
  auto bytes = package_of({
      {"xl/workbook.xml", R"(<workbook xmlns:r="urn:r"><sheets><sheet name="A" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels", rels_xml({R"(<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet%201.xml"/>)",
                                              R"(<Relationship Id="rId2" Type="x/styles" Target="styles.xml"/>)"})},
      {"xl/worksheets/sheet 1.xml", "<worksheet/>"},
      {"xl/styles.xml", "<styleSheet"},
  });
  OpcArchive a = open(bytes);
  auto rels = opc_archive_part_rels(a, "xl/workbook.xml");
  ASSERT_TRUE(rels);
  ASSERT_EQ(rels->list.size(), 2u);
  EXPECT_EQ(rels->list[0].target_part, "xl/worksheets/sheet 1.xml");
  EXPECT_EQ(rels->list[1].target_part, "xl/styles.xml");
  auto none = opc_archive_part_rels(a, "xl/styles.xml");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->list.empty());

  auto options = loom::xml::xml_default_options();
  auto tree = opc_archive_read_xml(a, "xl/workbook.xml", options);
  ASSERT_TRUE(tree && *tree);
  EXPECT_EQ((*tree)->root().name(), "workbook");
  auto missing = opc_archive_read_xml(a, "xl/missing.xml", options);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  auto broken = opc_archive_read_xml(a, "xl/styles.xml", options);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is<OpcError::Xml>());
  EXPECT_EQ(broken.error().message().rfind("xl/styles.xml: ", 0), 0u);
}

TEST(OpcArchive, NestedArchiveDrawsOnTheOuterReadBudget) {
  auto inner_bytes = package_of({{"a.xml", std::string(60, 'a')}, {"b.xml", std::string(60, 'b')}});
  auto outer_bytes = package_of({{"inner.zip", std::string(inner_bytes.begin(), inner_bytes.end())}});
  const uint64_t limit = inner_bytes.size() + 100;
  OpcArchive outer = open(outer_bytes, {20000, 1 << 20, limit, limit, false});
  auto inner_part = opc_open_part(outer, "inner.zip", 1 << 20);
  ASSERT_TRUE(inner_part && *inner_part);
  auto inner = opc_archive_open(ArchiveBytes::borrowed((*inner_part)->span()), {}, outer.budget());
  ASSERT_TRUE(inner);
  EXPECT_EQ(read(*inner, "a.xml"), std::string(60, 'a'));
  EXPECT_EQ(read(*inner, "b.xml"), "error: the package expands to more than " + std::to_string(limit) + " bytes");
  EXPECT_EQ(outer.read_total(), inner_bytes.size() + 60);
}
