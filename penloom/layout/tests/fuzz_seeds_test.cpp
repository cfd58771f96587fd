// The fuzz target's seeds replayed in every test run, so the target's path stays exercised
// without a fuzzing build.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(LayoutFuzzSeeds, EverySeedLaysOut) {
  size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LAYOUT_FUZZ_SEEDS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
    // Every truncation of a seed too: a reader error or a layout, never a crash.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 16) LLVMFuzzerTestOneInput(bytes.data(), cut);
    ++seen;
  }
  EXPECT_GE(seen, 4u);
}

}  // namespace
