// Every RTF of the development corpus reads, with text in its body.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "loom/flow/text.hpp"
#include "loom/rtf/reader.hpp"

namespace {

TEST(RtfCorpus, EveryRtfReadsWithText) {
  const std::filesystem::path dir = LOOM_CORPUS_DEV;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".rtf") continue;
    std::ifstream f(e.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto parsed = loom::rtf::rtf_reader_entry(bytes);
    ASSERT_TRUE(parsed) << e.path() << ": " << parsed.error();
    EXPECT_FALSE(loom::flow::flow_blocks_text(parsed->flow.blocks).empty()) << e.path();
    auto doc = loom::rtf::rtf_read_document(bytes);
    EXPECT_TRUE(doc) << e.path();
    ++seen;
  }
  if (seen == 0) GTEST_SKIP() << "no RTF in the corpus";
}

}  // namespace
