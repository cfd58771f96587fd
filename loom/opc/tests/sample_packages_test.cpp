// Real packages from samples/packages: a DOCX written by our writer, an XLSX and an ODT packed by
// Info-ZIP's zip (data descriptors, extra fields, a folder entry).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <zlib.h>

#include "loom/zip/archive.hpp"
#include "opc_test_util.hpp"

using namespace loom::opc;
using namespace loom::opc::test;

namespace {

const std::filesystem::path kPackages = std::filesystem::path(LOOM_SAMPLES) / "packages";

std::vector<uint8_t> load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> listed_names(const std::vector<uint8_t>& bytes) {
  auto archive = loom::zip::zip_open_archive(loom::zip::ArchiveBytes::borrowed(bytes), 100, loom::zip::kNoExpansionLimit);
  EXPECT_TRUE(archive);
  std::vector<std::string> names;
  if (archive)
    for (auto& [index, name] : opc_list_entries(*archive)) names.push_back(name);
  return names;
}

std::vector<std::string> docx_part_order() {
  std::ifstream in(kPackages / "src" / "docx.parts");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

// The sample DOCX as our writer makes it from its sources.
std::vector<uint8_t> write_sample_docx() {
  std::vector<OpcPartToWrite> parts;
  for (const std::string& name : docx_part_order()) parts.push_back({name, load(kPackages / "src" / "docx" / name)});
  auto bytes = opc_write_package(parts);
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

std::string content_type(const OpcPackage& p, std::string_view name) {
  return std::string(opc_content_type(opc_read_content_types(p), name).value_or("-"));
}

}  // namespace

TEST(OpcSamples, DocxIsReproducedByteForByte) {
  auto written = write_sample_docx();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(write_sample_docx(), written);
  if (std::getenv("LOOM_REGENERATE_SAMPLES")) {
    std::ofstream(kPackages / "sample.docx", std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
  }
  // Deflate's output at a given level is fixed by the zlib release, not by any standard: the
  // checked-in file was written with Debian 12's zlib.
  if (std::string_view(zlibVersion()) != "1.2.13") GTEST_SKIP() << "sample.docx was written with zlib 1.2.13";
  EXPECT_EQ(written, load(kPackages / "sample.docx"));
}

TEST(OpcSamples, DocxOpens) {
  auto bytes = load(kPackages / "sample.docx");
  EXPECT_EQ(listed_names(bytes), docx_part_order());
  LogCapture capture;
  auto p = opc_read_package(bytes, {});
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->parts().size(), docx_part_order().size());
  EXPECT_TRUE(p->unreadable().empty());
  EXPECT_TRUE(capture.empty());

  EXPECT_EQ(content_type(*p, "word/document.xml"),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  EXPECT_EQ(content_type(*p, "word/media/image1.png"), "image/png");
  EXPECT_EQ(content_type(*p, "word/_rels/document.xml.rels"), "application/vnd.openxmlformats-package.relationships+xml");

  OpcRels root = opc_part_rels(*p, "");
  const OpcRelationship* main = nullptr;
  for (const auto& rel : root.list)
    if (opc_rel_type_name(rel) == "officeDocument") main = &rel;
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->target_part, "word/document.xml");

  OpcRels doc = opc_part_rels(*p, main->target_part);
  ASSERT_EQ(doc.list.size(), 6u);
  for (const auto& rel : doc.list) {
    if (rel.external) {
      EXPECT_EQ(rel.target_part, "https://example.org/handbook");
      continue;
    }
    EXPECT_NE(p->part(rel.target_part), nullptr) << rel.target_part;
  }
  EXPECT_EQ(opc_rels_by_id(doc, "rId5")->target_part, "word/media/image1.png");
  const auto& png = **p->part("word/media/image1.png");
  EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
}

TEST(OpcSamples, XlsxOpensOnDemand) {
  auto bytes = load(kPackages / "sample.xlsx");
  EXPECT_EQ(listed_names(bytes),
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                      "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml",
                                      "docProps/core.xml", "docProps/app.xml"}));
  auto a = opc_archive_open(loom::zip::ArchiveBytes::borrowed(bytes), {});
  ASSERT_TRUE(a) << a.error().message();
  auto rels = opc_archive_part_rels(*a, "xl/workbook.xml");
  ASSERT_TRUE(rels);
  EXPECT_EQ(opc_rels_by_id(*rels, "rId1")->target_part, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(opc_rels_by_id(*rels, "rId3")->target_part, "xl/sharedStrings.xml");
  auto sheet = opc_archive_read_xml(*a, "xl/worksheets/sheet1.xml", loom::xml::xml_default_options());
  ASSERT_TRUE(sheet && *sheet);
  EXPECT_EQ((*sheet)->root().name(), "worksheet");

  auto p = opc_read_package(bytes, {});
  ASSERT_TRUE(p);
  EXPECT_EQ(content_type(*p, "/xl/workbook.xml"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
  EXPECT_EQ(content_type(*p, "docProps/app.xml"), "application/vnd.openxmlformats-officedocument.extended-properties+xml");
}

TEST(OpcSamples, OdtOpens) {
  auto bytes = load(kPackages / "sample.odt");
  EXPECT_EQ(listed_names(bytes), (std::vector<std::string>{"mimetype", "META-INF/", "META-INF/manifest.xml", "content.xml",
                                                           "styles.xml", "meta.xml"}));
  auto archive = loom::zip::zip_open_archive(loom::zip::ArchiveBytes::borrowed(bytes), 100, loom::zip::kNoExpansionLimit);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->reader.entry(0).method, 0);
  auto mimetype = loom::zip::zip_read_entry_by_name(*archive, "mimetype", 1024);
  ASSERT_TRUE(mimetype && *mimetype);
  EXPECT_EQ(text_of(**mimetype), "application/vnd.oasis.opendocument.text");

  auto p = opc_read_package(bytes, {});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->parts().size(), 5u);  // the folder entry is not a part
  EXPECT_TRUE(opc_read_content_types(*p).overrides.empty());
  EXPECT_NE(text_of(*p->part("content.xml")).find("three valleys"), std::string::npos);
}

TEST(OpcSamples, RewrittenPackagesReopenIdentically) {
  for (std::string file : {"sample.docx", "sample.xlsx", "sample.odt"}) {
    auto bytes = load(kPackages / file);
    auto p = opc_read_package(bytes, {});
    ASSERT_TRUE(p) << file;
    std::vector<OpcPartToWrite> parts;
    for (const std::string& name : listed_names(bytes))
      if (const PartBytes* b = p->part(name)) parts.push_back({name, (*b)->to_vector()});
    auto written = opc_write_package(parts);
    ASSERT_TRUE(written) << file;
    EXPECT_EQ(listed_names(*written).size(), parts.size());
    auto again = opc_read_package(*written, {});
    ASSERT_TRUE(again) << file;
    ASSERT_EQ(again->parts().size(), p->parts().size()) << file;
    for (const auto& [name, b] : p->parts()) EXPECT_TRUE(**again->part(name) == *b) << file << " " << name;
    EXPECT_EQ(*opc_write_package(parts), *written) << file;
  }
}

TEST(OpcSamples, EveryTruncationFails) {
  for (std::string file : {"sample.docx", "sample.xlsx"}) {
    auto bytes = load(kPackages / file);
    for (std::size_t len = 0; len < bytes.size(); ++len) {
      auto p = opc_read_package(std::span<const uint8_t>(bytes.data(), len), {});
      ASSERT_FALSE(p) << file << " cut at " << len;
      auto a = opc_archive_open(loom::zip::ArchiveBytes::borrowed({bytes.data(), len}), {});
      ASSERT_FALSE(a) << file << " cut at " << len;
    }
  }
}

TEST(OpcSamples, InfoZipAcceptsTheSamples) {
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  for (std::string file : {"sample.docx", "sample.xlsx", "sample.odt"})
    EXPECT_EQ(std::system(("unzip -tq '" + (kPackages / file).string() + "' >/dev/null 2>&1").c_str()), 0) << file;
}
