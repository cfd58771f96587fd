// Reading whole packages: names, limits, budgets, damaged entries and case variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "loom/testsupport/zip_builder.hpp"
#include "opc_test_util.hpp"

using namespace loom::opc;
using namespace loom::opc::test;
using loom::testsupport::build_zip;
using loom::testsupport::RawEntry;

namespace {
constexpr OpcReadLimits kDocxLimits{20'000, 268'435'456, 536'870'912, 536'870'912, false};

std::vector<std::string> part_names(const OpcPackage& p) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : p.parts()) names.push_back(name);
  return names;
}
}  // namespace

TEST(OpcPackageRead, EmptyArchive) {
  LogCapture capture;
  auto p = opc_read_package(build_zip({}), kDocxLimits);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->parts().empty());
  EXPECT_TRUE(capture.empty());
}

TEST(OpcPackageRead, EntryNamesBecomePartNames) {
  auto bytes = build_zip({RawEntry("docProps/", {}), RawEntry("/word/document.xml", bytes_of("doc")),
                          RawEntry("word\\styles.xml", bytes_of("styles")), RawEntry("../evil.xml", bytes_of("x"))});
  auto p = opc_read_package(bytes, kDocxLimits);
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(part_names(*p), (std::vector<std::string>{"word/document.xml", "word/styles.xml"}));
  EXPECT_EQ(text_of(*p->part("word/document.xml")), "doc");
}

TEST(OpcPackageRead, TwoEntriesNormalisingToOneNameKeepTheLater) {
  auto bytes = build_zip({RawEntry("word/a.xml", bytes_of("first!")), RawEntry("/word/a.xml", bytes_of("second"))});
  // Both are read and charged: 12 bytes fit, 11 do not.
  auto p = opc_read_package(bytes, {10, 100, 12, 12, false});
  ASSERT_TRUE(p);
  EXPECT_EQ(text_of(*p->part("word/a.xml")), "second");
  auto refused = opc_read_package(bytes, {10, 100, 11, 11, false});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the package expands to more than 11 bytes");
}

TEST(OpcPackageRead, OversizedPartIsRefusedBeforeDecompressing) {
  auto bytes = build_zip({RawEntry("word/media/big.bin", bytes_of("tiny")).declaring(300'000'000)});
  auto p = opc_read_package(bytes, kDocxLimits);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().message(), "part word/media/big.bin is larger than 268435456 bytes");

  LogCapture capture;
  OpcReadLimits lenient = kDocxLimits;
  lenient.lenient = true;
  auto l = opc_read_package(bytes, lenient);
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->parts().empty());
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"opc: skipping oversized part word/media/big.bin (300000000 bytes)"});
  EXPECT_EQ(capture.records()[0].target, "loom_opc::read");
}

TEST(OpcPackageRead, BudgetOverSeveralParts) {
  const std::string hundred(100, 'p');
  auto bytes = build_zip({RawEntry("a.xml", bytes_of(hundred), 8), RawEntry("b.xml", bytes_of(hundred), 8),
                          RawEntry("c.xml", bytes_of(hundred), 8)});
  auto p = opc_read_package(bytes, {10, 150, 250, 300, false});
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().message(), "the package expands to more than 250 bytes");

  LogCapture capture;
  auto l = opc_read_package(bytes, {10, 150, 250, 300, true});
  ASSERT_TRUE(l);
  EXPECT_EQ(part_names(*l), (std::vector<std::string>{"a.xml", "b.xml"}));
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"opc: part c.xml exceeds size limits; skipped"});
}

TEST(OpcPackageRead, LyingSizesCannotExpandPastTheBudget) {
  // Each entry declares 10 bytes and inflates to 100000: the read stops one byte past 10.
  auto bytes = build_zip({RawEntry("a.xml", std::vector<uint8_t>(100000, 'a'), 8).declaring(10),
                          RawEntry("b.xml", bytes_of("fine"))});
  LogCapture capture;
  auto p = opc_read_package(bytes, kDocxLimits);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->unreadable(), std::vector<std::string>{"a.xml"});
  EXPECT_EQ(part_names(*p), std::vector<std::string>{"b.xml"});
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"opc: zip entry a.xml unreadable: a.xml is larger than 10 bytes"});
}

TEST(OpcPackageRead, DamagedEntriesAreChargedAndLenientReadsStopWhenSpent) {
  auto bad = [](std::string name) { return RawEntry(std::move(name), bytes_of(std::string(40, 'x'))).with_crc(7); };
  auto bytes = build_zip({bad("a.xml"), bad("b.xml"), bad("c.xml"), RawEntry("d.xml", bytes_of("d")), bad("e.xml")});
  LogCapture capture;
  auto p = opc_read_package(bytes, {10, 100, 1000, 80, true});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->unreadable(), (std::vector<std::string>{"a.xml", "b.xml"}));
  ASSERT_EQ(capture.messages().size(), 3u);
  EXPECT_EQ(capture.messages()[0], "opc: zip entry a.xml unreadable: a.xml: the CRC-32 checksum does not match");
  EXPECT_EQ(capture.messages()[2], "opc: decompression budget spent; skipping the remaining 3 entries");
  // Not lenient: damaged entries never fail the read, but the spent budget fails the next part.
  auto strict = opc_read_package(bytes, {10, 100, 1000, 80, false});
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().message(), "the package expands to more than 80 bytes");
}

TEST(OpcPackageRead, CaseVariantsKeepTheSpellingARelationshipNames) {
  const std::string to_upper = rels_xml({R"(<Relationship Id="rId1" Type="t/officeDocument" Target="WORD/document.xml"/>)"});
  const std::string to_lower = rels_xml({R"(<Relationship Id="rId1" Type="t/officeDocument" Target="word/document.xml"/>)"});
  struct Case {
    std::string rels;
    std::string kept;
  };
  for (const Case& c : {Case{to_upper, "WORD/document.xml"}, Case{to_lower, "word/document.xml"},
                        Case{rels_xml({}), "WORD/document.xml"}}) {
    LogCapture capture;
    auto bytes = package_of({{"_rels/.rels", c.rels}, {"word/document.xml", "lower"}, {"WORD/document.xml", "upper"}});
    auto p = opc_read_package(bytes, kDocxLimits);
    ASSERT_TRUE(p);
    std::vector<std::string> expected{c.kept, "_rels/.rels"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(part_names(*p), expected);
    EXPECT_EQ(opc_find_part(*p, "word/document.xml"), c.kept);
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"opc: 1 zip entries are other spellings of parts already read; they are left out"});
  }
}

TEST(OpcPackageRead, FindPart) {
  auto p = opc_read_package(package_of({{"word/document.xml", "d"}, {"word/media/a b.png", "p"}}), kDocxLimits);
  ASSERT_TRUE(p);
  for (std::string name : {"word/document.xml", "/word/document.xml", "\\Word\\Document.XML", "//WORD/document.xml"})
    EXPECT_EQ(opc_find_part(*p, name), "word/document.xml") << name;
  EXPECT_EQ(opc_find_part(*p, "word/media/a%20b.png"), std::nullopt);
  EXPECT_EQ(opc_find_part(*p, "word/media/A B.PNG"), "word/media/a b.png");
}

TEST(OpcPackageRead, RepeatedNamesWarnOnce) {
  LogCapture capture;
  auto p = opc_read_package(build_zip({RawEntry("a.xml", bytes_of("1")), RawEntry("a.xml", bytes_of("2"))}), kDocxLimits);
  ASSERT_TRUE(p);
  EXPECT_EQ(text_of(*p->part("a.xml")), "1");
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"opc: the archive repeats an entry name; one of the entries is read"});
}

TEST(OpcPackageRead, ArchiveErrorsBecomePackageErrors) {
  auto not_zip = opc_read_package(bytes_of("this is plainly not an archive at all"), kDocxLimits);
  ASSERT_FALSE(not_zip);
  EXPECT_EQ(not_zip.error().message(), "zip: no end of central directory record");

  std::vector<RawEntry> many;
  for (int i = 0; i < 20'001; ++i) many.push_back(RawEntry("p" + std::to_string(i), {}));
  auto too_many = opc_read_package(build_zip(many), kDocxLimits);
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message(), "the package declares 20001 entries, more than 20000");
  EXPECT_TRUE(too_many.error().is<OpcError::TooManyEntries>());
}

TEST(OpcPackageRead, PartsShareTheirBytes) {
  auto p = opc_read_package(package_of({{"a.xml", "shared"}}), kDocxLimits);
  ASSERT_TRUE(p);
  OpcPackage copy = *p;
  EXPECT_TRUE(ptr_eq(*copy.part("a.xml"), *p->part("a.xml")));
}

TEST(OpcPackageRead, FromPartsIndexesWithoutReading) {
  PartMap parts;
  parts.emplace("Word/Document.xml", PartBytes::make(bytes_of("x")));
  auto p = opc_package_from_parts(std::move(parts), {"broken.xml"});
  EXPECT_EQ(opc_find_part(p, "word/document.xml"), "Word/Document.xml");
  EXPECT_EQ(p.unreadable(), std::vector<std::string>{"broken.xml"});
}

// A package inside a package draws on the outer read's budgets: each level may have generous
// limits of its own, but all the levels together expand to no more than the outermost allows.
TEST(OpcPackageRead, NestedPackagesShareTheOuterBudget) {
  // Four levels, each holding a 1000-byte part and the next level (stored: .docx is compressed).
  std::vector<uint8_t> level = package_of({{"word/document.xml", std::string(1000, 'd')}});
  for (int depth = 1; depth < 4; ++depth) {
    std::vector<OpcPartToWrite> parts{{"word/document.xml", bytes_of(std::string(1000, 'd'))},
                                      {"word/embeddings/inner.docx", level}};
    level = *opc_write_package(parts);
  }
  const uint64_t outer_limit = 2 * level.size();  // room for the nested copies, not for every part

  // Reads every level it can reach; gives the bytes read in all and the error that stopped it.
  struct Outcome {
    uint64_t parts_bytes = 0;
    std::string error;
  };
  std::function<void(std::span<const uint8_t>, std::optional<OpcBudget>, Outcome&)> read_nested =
      [&](std::span<const uint8_t> bytes, std::optional<OpcBudget> outer, Outcome& out) {
        OpcReadLimits own = kDocxLimits;  // every level has the full limits of its own
        auto p = opc_read_package(bytes, own, outer);
        if (!p) {
          out.error = p.error().message();
          return;
        }
        for (const auto& [name, part] : p->parts()) out.parts_bytes += part->size();
        if (const PartBytes* inner = p->part("word/embeddings/inner.docx")) read_nested(**inner, p->budget(), out);
      };

  Outcome unbounded;
  read_nested(level, std::nullopt, unbounded);
  EXPECT_EQ(unbounded.error, "");

  auto outer_budget = loom::zip::ExpansionBudget::make(outer_limit);
  Outcome bounded;
  read_nested(level, outer_budget, bounded);
  EXPECT_EQ(bounded.error, "the package expands to more than " + std::to_string(outer_limit) + " bytes");
  EXPECT_LE(outer_budget->used(), outer_limit);
  EXPECT_LT(bounded.parts_bytes, unbounded.parts_bytes);
  EXPECT_EQ(outer_budget->used(), bounded.parts_bytes);

  // Damaged entries of an inner package are charged to the outer budget too.
  auto damaged = build_zip({RawEntry("a.xml", bytes_of(std::string(40, 'x'))).with_crc(7)});
  auto outer = loom::zip::ExpansionBudget::make(1000);
  LogCapture capture;
  ASSERT_TRUE(opc_read_package(damaged, kDocxLimits, outer));
  EXPECT_EQ(outer->used(), 40u);
}

TEST(OpcPackageRead, XmlLimitsOfRelationshipsAndContentTypesComeFromTheLimits) {
  const std::string rels = rels_xml({R"(<Relationship Id="rId1" Type="t/a" Target="a.xml"/>)",
                                     R"(<Relationship Id="rId2" Type="t/b" Target="b.xml"/>)"});
  const std::string types = R"(<Types><Default Extension="xml" ContentType="application/xml"/></Types>)";
  auto bytes = package_of({{"_rels/.rels", rels}, {"[Content_Types].xml", types}, {"a.xml", "a"}, {"b.xml", "b"}});

  auto defaults = opc_read_package(bytes, kDocxLimits);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(opc_part_rels(*defaults, "").list.size(), 2u);
  EXPECT_EQ(opc_read_content_types(*defaults).defaults.size(), 1u);

  OpcReadLimits tight = kDocxLimits;
  tight.xml.max_nodes = 2;
  auto p = opc_read_package(bytes, tight);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->xml_limits().max_nodes, 2u);
  LogCapture capture;
  EXPECT_TRUE(opc_part_rels(*p, "").list.empty());
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"opc: ignoring unreadable relationships of : the XML holds more than 2 nodes"});
  tight.xml.max_nodes = 1;
  EXPECT_TRUE(opc_parse_content_types(bytes_of(types), tight.xml).defaults.empty());
  EXPECT_EQ(capture.records().size(), 2u);

  // The on-demand archive reads relationships under its limits as well.
  auto a = opc_archive_open(loom::zip::ArchiveBytes::borrowed(bytes), tight);
  ASSERT_TRUE(a);
  auto archive_rels = opc_archive_part_rels(*a, "");
  ASSERT_TRUE(archive_rels);
  EXPECT_TRUE(archive_rels->list.empty());
}
