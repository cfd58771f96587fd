// Every compound file among the real documents opens or ends in an error, and every stream of
// those that open reads or ends in an error: never a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loom/cfb/compound_file.hpp"
#include "loom/cfb/difat_check.hpp"

using namespace loom::cfb;

TEST(CfbCorpus, EveryCompoundFileEndsInAResultOrAnError) {
  const std::filesystem::path folder(LOOM_CORPUS_DEV);
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "corpus-dev is not here: " << folder;
  int compound = 0, opened = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(item.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    (void)check_compound_difat(bytes);
    auto file = CompoundFile::open(bytes, kDefaultMaxStreamBytes, kDefaultMaxEntries);
    if (!file) {
      EXPECT_FALSE(file.error().message().empty());
      if (file.error().kind != CompoundFileError::Kind::NotCompoundFile) ++compound;
      continue;
    }
    ++compound;
    ++opened;
    for (uint32_t id = 0; id < file->entries().size(); ++id) {
      auto r = file->read_stream(id, kDefaultMaxStreamBytes);
      if (r) {
        EXPECT_EQ(r->size(), file->entries()[id].size) << item.path().filename();
      }
    }
    // Legacy Word documents hold their main stream under the root.
    if (item.path().extension() == ".doc") {
      EXPECT_TRUE(file->find_path("WordDocument")) << item.path().filename();
    }
  }
  std::printf("%d compound files, %d opened\n", compound, opened);
  EXPECT_GT(opened, 0);
}
