// Hostile packages end as reports within the run's budgets: nothing is expanded without bound,
// no external entity or file is read, and size claims never allocate.

#include <gtest/gtest.h>

#include <cstdio>
#include <array>
#include <fstream>

#include "package_builder.hpp"
#include "penloom/validate/validate.hpp"

namespace penloom::validate {
namespace {

using testing::PackageBuilder;

bool has_note(const ValidationReport& r, std::string_view text) {
  for (const auto& n : r.coverage_notes) {
    if (n.find(text) != std::string::npos) return true;
  }
  return false;
}

const Finding* finding(const ValidationReport& r, std::string_view rule) {
  for (const auto& f : r.findings) {
    if (f.rule == rule) return &f;
  }
  return nullptr;
}

std::string bomb_subset() {
  std::string subset = "<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    subset += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) subset += "&l" + std::to_string(i - 1) + ";";
    subset += "\">";
  }
  return subset;
}

std::string with_doctype(const std::string& subset, const std::string& body) {
  const std::string doc = testing::document_xml(body);
  const std::size_t root = doc.find("<w:document");
  return doc.substr(0, root) + "<!DOCTYPE w:document [" + subset + "]>" + doc.substr(root);
}

TEST(ValidateHostile, EntityBombInAStoryIsNeverExpanded) {
  const auto report = validate_docx_bytes(
      PackageBuilder().part("word/document.xml", with_doctype(bomb_subset(), "<w:p><w:r><w:t>&l9;</w:t></w:r></w:p>")).build());
  EXPECT_TRUE(has_note(report, "word/document.xml uses a named entity reference whose replacement text contains markup "
                               "or references and was not expanded"));
  ASSERT_NE(finding(report, "XML-DOCTYPE"), nullptr);
  EXPECT_EQ(report.verdict, Verdict::Fail);
}

TEST(ValidateHostile, EntityBombInRelationshipsStopsAtTheOutputLimit) {
  std::string rels = PackageBuilder::rels_xml({{"rId1", "officeDocument", "word/document.xml"}});
  const std::size_t root = rels.find("<Relationships");
  rels = rels.substr(0, root) + "<!DOCTYPE Relationships [" + bomb_subset() + "]>" + rels.substr(root);
  rels.insert(rels.rfind("</Relationships>"), "&l9;");
  auto parts = PackageBuilder().parts();
  for (auto& p : parts) {
    if (p.name == "_rels/.rels") p.bytes.assign(rels.begin(), rels.end());
  }
  const auto report = validate_docx_bytes(*loom::opc::opc_write_package(parts));
  EXPECT_TRUE(has_note(report, "_rels/.rels declarations were not fully examined"));
  EXPECT_NE(report.verdict, Verdict::Pass);
}

TEST(ValidateHostile, ExternalEntitiesAreNeverRead) {
  const std::string secret = "secret-marker-3f9a";
  const std::string path = ::testing::TempDir() + "validate_secret.txt";
  std::ofstream(path) << secret;
  for (const std::string& subset : {"<!ENTITY x SYSTEM \"file://" + path + "\">", "<!ENTITY x SYSTEM \"" + path + "\">"}) {
    const auto report = validate_docx_bytes(
        PackageBuilder().part("word/document.xml", with_doctype(subset, "<w:p><w:r><w:t>&x;</w:t></w:r></w:p>")).build());
    for (const auto& f : report.findings) EXPECT_EQ(f.message.find(secret), std::string::npos);
    for (const auto& n : report.coverage_notes) EXPECT_EQ(n.find(secret), std::string::npos);
    EXPECT_TRUE(has_note(report, "uses a named entity reference with an unresolvable DOCTYPE subset"));
  }
  // An external subset is never fetched either.
  const std::string doc = testing::document_xml("<w:p/>");
  const auto report = validate_docx_bytes(
      PackageBuilder()
          .part("word/document.xml", doc.substr(0, doc.find("<w:document")) + "<!DOCTYPE w:document SYSTEM \"" + path + "\">" +
                                         doc.substr(doc.find("<w:document")))
          .build());
  ASSERT_NE(finding(report, "XML-DOCTYPE"), nullptr);
  std::remove(path.c_str());
}

TEST(ValidateHostile, HundredThousandPartsAreListedOnlyUpToTheEntryLimit) {
  auto parts = PackageBuilder().parts();
  for (int i = 0; parts.size() < 100'000; ++i) parts.push_back({"customXml/p" + std::to_string(i) + ".xml", {'<', 'a', '/', '>'}});
  const auto report = validate_docx_bytes(*loom::opc::opc_write_package(parts));
  EXPECT_TRUE(has_note(report, "the archive declares 100000 entries; only the first 20000 were examined"));
  EXPECT_EQ(report.verdict, Verdict::Incomplete);
}

TEST(ValidateHostile, HundredMegabyteContentTypesPartStopsAtItsBudgets) {
  std::string ct = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                   "<Override PartName=\"/word/document.xml\" "
                   "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
  const std::string filler = "<Default Extension=\"a\" ContentType=\"b\"/>";
  ct.reserve(100u << 20);
  while (ct.size() < (100u << 20)) ct += filler;
  ct += "</Types>";
  const auto report = validate_docx_bytes(PackageBuilder().content_types_xml(std::move(ct)).build());
  EXPECT_TRUE(has_note(report, "[Content_Types].xml declares more than 20000 entries; later ones were not recorded"));
  EXPECT_TRUE(has_note(report, "[Content_Types].xml exceeded the XML event budget; later declarations were not recorded"));
  EXPECT_NE(report.verdict, Verdict::Pass);
}

TEST(ValidateHostile, DeepNestingStopsTheScanAtTheDepthLimit) {
  std::string body;
  for (int i = 0; i < 100'000; ++i) body += "<w:p>";
  for (int i = 0; i < 100'000; ++i) body += "</w:p>";
  const auto report = validate_docx_bytes(PackageBuilder().body(body).build());
  EXPECT_TRUE(has_note(report, "word/document.xml nests deeper than 512 elements; the rest of the part was not checked"));
  EXPECT_EQ(report.verdict, Verdict::Incomplete);
  EXPECT_EQ(finding(report, "XML-MALFORMED"), nullptr);
}

TEST(ValidateHostile, Utf16PartsWithLyingMarksAreMalformed) {
  const std::string doc = testing::document_xml("<w:p/>");
  struct Case {
    std::string bytes;
    const char* message;
  };
  std::string odd = "\xFF\xFE" + doc;  // UTF-8 text behind a little-endian mark
  if (odd.size() % 2 == 0) odd += ' ';
  std::string even = "\xFE\xFF" + doc;  // and behind a big-endian mark
  if (even.size() % 2 != 0) even += ' ';
  for (const std::string& bytes : {odd, even}) {
    const auto report = validate_docx_bytes(PackageBuilder().part("word/document.xml", bytes).build());
    const Finding* f = finding(report, "XML-MALFORMED");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->severity, Severity::Corrupt);
    EXPECT_EQ(report.verdict, Verdict::Fail);
  }
}

TEST(ValidateHostile, FilesOverTheInputLimitAreNotExamined) {
  const std::string path = ::testing::TempDir() + "validate_big.docx";
  const auto bytes = PackageBuilder().build();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  ValidationLimits limits;
  limits.max_input_bytes = 100;
  const auto report = validate_docx_package(path, limits);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->coverage_notes, std::vector<std::string>{path + " is " + std::to_string(bytes.size()) +
                                                             " bytes, over the 100-byte examination limit; it was not examined"});
  EXPECT_EQ(report->verdict, Verdict::Incomplete);
  EXPECT_TRUE(report->checks_run.empty());
  std::remove(path.c_str());
  EXPECT_FALSE(validate_docx_package(path).has_value());
}

TEST(ValidateHostile, PartsOverTheSizeLimitsAreSkippedWithANote) {
  ValidationLimits limits;
  limits.max_part_bytes = 1000;
  const auto report =
      validate_docx_bytes(PackageBuilder().part("customXml/big.xml", "<a>" + std::string(5000, 'x') + "</a>").build(), limits);
  EXPECT_TRUE(has_note(report, "part customXml/big.xml is larger than the 1000-byte per-part limit and was not checked"));
  EXPECT_EQ(report.verdict, Verdict::Incomplete);
}

std::vector<std::uint8_t> referenced_picture_package(const std::string& name, const std::string& bytes) {
  return PackageBuilder()
      .default_type("png", "image/png")
      .part("word/media/" + name, bytes)
      .document_rel({"rId3", "image", "media/" + name})
      .body("<w:p><w:r><a:blip r:embed=\"rId3\"/></w:r></w:p>")
      .build();
}

TEST(ValidateHostile, AJpegClaimingTheLargestSidesIsNotDecoded) {
  // A baseline frame of 65,535 x 65,535 with one scan of almost no data.
  const std::string jpeg("\xFF\xD8\xFF\xC0\x00\x0B\x08\xFF\xFF\xFF\xFF\x01\x01\x11\x00"
                         "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x00\x00\xFF\xD9", 29);
  const ValidationReport report = validate_docx_bytes(referenced_picture_package("x.png", jpeg));
  // Not graded either way: the picture is beyond what any decode here may build.
  EXPECT_EQ(finding(report, "MEDIA-MAGIC"), nullptr);
  EXPECT_TRUE(has_note(report, "MEDIA-MAGIC: alternate image assessment stopped at word/media/x.png at a validator "
                               "bound (alternate image decode budget)"));
  EXPECT_EQ(report.verdict, Verdict::Incomplete);
}

TEST(ValidateHostile, ATiffWithABillionStripsIsMalformedNotWalked) {
  std::string tiff("II*\0\x08\0\0\0", 8);
  const auto le16 = [&](unsigned v) { tiff += char(v & 0xFF); tiff += char(v >> 8); };
  const auto le32 = [&](std::uint32_t v) { le16(v & 0xFFFF); le16(v >> 16); };
  le16(4);
  for (const auto& [tag, type, count, value] : std::initializer_list<std::array<std::uint32_t, 4>>{
           {256, 3, 1, 64}, {257, 3, 1, 64}, {273, 4, 1'000'000'000, 8}, {279, 4, 1'000'000'000, 8}}) {
    le16(tag);
    le16(type);
    le32(count);
    le32(value);
  }
  le32(0);
  const ValidationReport report = validate_docx_bytes(referenced_picture_package("x.png", tiff));
  const Finding* f = finding(report, "MEDIA-MAGIC");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->severity, Severity::Error);
  EXPECT_TRUE(has_note(report, "because its directories are malformed or cyclic"));
  EXPECT_EQ(report.verdict, Verdict::Fail);
}

}  // namespace
}  // namespace penloom::validate

namespace penloom::validate {
namespace {

// [Content_Types].xml whose root carries `count` distinct attributes, then `extra` as written.
std::string content_types_with_attributes(int count, const std::string& extra) {
  std::string attributes;
  for (int i = 0; i < count; ++i) attributes += " a" + std::to_string(i) + "=\"v\"";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"" +
         attributes + extra +
         "><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
}

TEST(ValidateHostile, RootsWithManyAttributesStillFindADuplicate) {
  // A duplicate among a few attributes and among a hundred thousand is the same fault.
  std::vector<std::string> rules_few;
  for (int count : {3, 100000}) {
    SCOPED_TRACE(count);
    const auto clean = validate_docx_bytes(PackageBuilder().content_types_xml(content_types_with_attributes(count, "")).build());
    const auto twice =
        validate_docx_bytes(PackageBuilder().content_types_xml(content_types_with_attributes(count, " a1=\"w\"")).build());
    EXPECT_EQ(clean.verdict, Verdict::Pass);
    EXPECT_EQ(twice.verdict, Verdict::Fail);
    std::vector<std::string> rules;
    for (const auto& f : twice.findings) rules.push_back(f.rule);
    EXPECT_FALSE(rules.empty());
    if (count == 3) rules_few = rules;
    else EXPECT_EQ(rules, rules_few);
  }
}

}  // namespace
}  // namespace penloom::validate
