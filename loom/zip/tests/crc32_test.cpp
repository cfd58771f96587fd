// The folded CRC-32 must agree with zlib's at every length and alignment.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "../src/crc32.hpp"

TEST(ZipCrc32, AgreesWithZlib) {
  std::mt19937 rng(7);
  std::vector<uint8_t> data(5000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  for (std::size_t offset : {0, 1, 3, 8, 15}) {
    for (std::size_t len = 0; len + offset <= data.size(); len += (len < 300 ? 1 : 97)) {
      const uint8_t* p = data.data() + offset;
      ASSERT_EQ(loom::zip::crc32_update(0, p, len), crc32_z(0, p, len)) << offset << " " << len;
    }
  }
  // Chained updates equal one update over the whole.
  uint32_t crc = 0;
  for (std::size_t at = 0; at < data.size(); at += 777)
    crc = loom::zip::crc32_update(crc, data.data() + at, std::min<std::size_t>(777, data.size() - at));
  EXPECT_EQ(crc, crc32_z(0, data.data(), data.size()));
}
