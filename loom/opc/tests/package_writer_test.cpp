// Writing packages: compression by extension, order, reproducible bytes, safe names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "loom/zip/archive.hpp"
#include "opc_test_util.hpp"

using namespace loom::opc;
using namespace loom::opc::test;

namespace {
std::vector<OpcPartToWrite> docx_parts() {
  return {
      {"[Content_Types].xml", bytes_of("<Types/>")},
      {"word/document.xml", bytes_of(std::string(3000, 'd'))},
      {"word/media/image1.PNG", bytes_of("\x89PNG....")},
      {"word/media/clip.mp4", bytes_of("ftypmp42")},
      {"word/media/image1.emf", bytes_of("emf data")},
      {"word/embeddings/archive.tar.zip", bytes_of("PK..")},
      {"word/media/photo.png.xml", bytes_of("<x/>")},
  };
}
}  // namespace

TEST(OpcPackageWrite, PrecompressedNames) {
  for (std::string name : {"word/media/image1.PNG", "word/media/clip.mp4", "a.JPEG", "archive.tar.zip", "x.docx", "x.pptx"})
    EXPECT_TRUE(opc_is_precompressed_name(name)) << name;
  for (std::string name : {"word/document.xml", "word/media/image1.emf", "photo.png.xml", "media.old/picture", "png"})
    EXPECT_FALSE(opc_is_precompressed_name(name)) << name;
}

TEST(OpcPackageWrite, OrderCompressionAndReproducibility) {
  auto parts = docx_parts();
  auto first = opc_write_package(parts);
  auto second = opc_write_package(parts);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  auto archive = loom::zip::zip_open_archive(loom::zip::ArchiveBytes::borrowed(*first), 100, loom::zip::kNoExpansionLimit);
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive->entry_count(), parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(loom::zip::zip_entry_name(*archive, i), parts[i].name);
    EXPECT_EQ(archive->reader.entry(i).method, opc_is_precompressed_name(parts[i].name) ? 0 : 8) << parts[i].name;
  }
  // Reading the package back gives the same parts, and writing them again the same bytes.
  auto package = opc_read_package(*first, {});
  ASSERT_TRUE(package);
  std::vector<OpcPartToWrite> again;
  for (const auto& p : parts) {
    const PartBytes* bytes = package->part(p.name);
    ASSERT_NE(bytes, nullptr) << p.name;
    EXPECT_TRUE(**bytes == p.bytes) << p.name;
    again.push_back({p.name, (*bytes)->to_vector()});
  }
  EXPECT_EQ(*opc_write_package(again), *first);
}

TEST(OpcPackageWrite, UnsafeNameFailsTheWholeWrite) {
  std::vector<OpcPartToWrite> parts = {{"a.xml", bytes_of("a")}, {"b.xml", bytes_of("b")}, {"../escape.xml", bytes_of("c")}};
  auto r = opc_write_package(parts);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<OpcError::Write>());
  EXPECT_EQ(r.error().message(), "could not write the package: ../escape.xml: path traversal components are not permitted");
  for (std::string name : {std::string("/abs.xml"), std::string("C:/x.xml"), std::string("nul\0.xml", 8)}) {
    auto bad = opc_write_package(std::vector<OpcPartToWrite>{{name, bytes_of("x")}});
    EXPECT_FALSE(bad) << name;
  }
}

TEST(OpcPackageWrite, EmptyListIsAValidPackage) {
  auto r = opc_write_package({});
  ASSERT_TRUE(r);
  auto p = opc_read_package(*r, {});
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->parts().empty());
}

TEST(OpcPackageWrite, InfoZipAcceptsOurPackages) {
  if (std::system("command -v unzip >/dev/null 2>&1 && command -v zipinfo >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "unzip and zipinfo are not installed";
  auto bytes = opc_write_package(docx_parts());
  ASSERT_TRUE(bytes);
  const auto path = std::filesystem::temp_directory_path() / ("loom-opc-test-" + std::to_string(::getpid()) + ".docx");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  EXPECT_EQ(std::system(("unzip -tq '" + path.string() + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(std::system(("zipinfo '" + path.string() + "' >/dev/null 2>&1").c_str()), 0);
  std::filesystem::remove(path);
}
