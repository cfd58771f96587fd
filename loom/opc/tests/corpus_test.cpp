// Every package of the development corpus (documents made by other programs, some broken on
// purpose) must end in a package or an error, and every XML part in a tree or an error: never a
// crash, a hang or unbounded memory. Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loom/xml/tree.hpp"
#include "opc_test_util.hpp"

using namespace loom::opc;
using loom::testsupport::LogCapture;

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files";

std::vector<uint8_t> load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool is_xml_part(const std::string& name) { return name.ends_with(".xml") || name.ends_with(".rels"); }

}  // namespace

TEST(OpcCorpus, EveryPackageAndXmlPartEndsInAResultOrAnError) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  LogCapture quiet;
  std::size_t packages = 0, trees = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    const std::vector<uint8_t> bytes = load(entry.path());
    auto package = opc_read_package(bytes, {});
    if (!package) {
      EXPECT_FALSE(package.error().message().empty()) << entry.path();
      continue;
    }
    ++packages;
    (void)opc_read_content_types(*package);
    for (const auto& [name, part] : package->parts()) {
      (void)opc_part_rels(*package, name);
      if (!is_xml_part(name)) continue;
      for (bool strict : {false, true}) {
        auto options = loom::xml::xml_default_options();
        options.strict = strict;
        options.keep_comments = options.keep_cdata = options.keep_processing_instructions = strict;
        auto tree = loom::xml::xml_parse_document(options, part->text());
        if (tree) {
          ++trees;
          EXPECT_TRUE(tree->root()) << entry.path() << " " << name;
        } else {
          ++refused;
        }
      }
    }
  }
  EXPECT_GT(packages, 0u);
  EXPECT_GT(trees, 0u);
  std::printf("%zu packages, %zu trees, %zu XML reads refused\n", packages, trees, refused);
}
