#include <gtest/gtest.h>

#include "cfb_test_util.hpp"
#include "loom/cfb/difat_check.hpp"

using namespace loom::cfb;
using namespace cfbtest;

TEST(CfbDifatCheck, DoesNotApply) {
  Bytes v4 = write({}, CompoundFileVersion::V4);
  v4.resize(4095);
  Bytes v2 = write({});
  put16(v2, 26, 2);
  Bytes unsigned_bytes = write({});
  unsigned_bytes[0] = 0;
  for (const Bytes& b : {v4, v2, unsigned_bytes, Bytes(100, 0)}) EXPECT_EQ(check_compound_difat(b), std::nullopt);
}

TEST(CfbDifatCheck, SoundFiles) {
  EXPECT_EQ(check_compound_difat(write({})), std::nullopt);
  EXPECT_EQ(check_compound_difat(write({{"s", pattern(9000)}}, CompoundFileVersion::V4)), std::nullopt);
  EXPECT_EQ(check_compound_difat(write({{"big", Bytes(7'087'616, 1)}})), std::nullopt);  // one DIFAT sector
  // FREESECT, 5, FREESECT...: cleaned to the single value 5.
  Bytes b = write({{"s", pattern(5000)}});
  put32(b, 80, get32(b, 76));
  put32(b, 76, kFreeSect);
  EXPECT_EQ(check_compound_difat(b), std::nullopt);
}

TEST(CfbDifatCheck, Faults) {
  {
    // Spare slots holding 0: zeros within the first 109 values count.
    Bytes b = write({{"s", Bytes(60'000, 1)}});  // over 109 sectors
    for (int i = 1; i < 109; ++i) put32(b, 76 + 4 * i, 0);
    EXPECT_EQ(check_compound_difat(b), "the DIFAT lists FAT sector 0 twice");
  }
  {
    Bytes b = write({{"s", pattern(5000)}});  // fewer than 109 sectors
    for (int i = 1; i < 109; ++i) put32(b, 76 + 4 * i, 0);
    EXPECT_EQ(check_compound_difat(b), "the DIFAT lists 109 FAT sectors in a file of 12 sectors");
  }
  {
    Bytes b = write({{"s", pattern(5000)}});
    put32(b, 80, get32(b, 76));
    EXPECT_EQ(check_compound_difat(b), "the DIFAT lists FAT sector 11 twice");
  }
  {
    Bytes b = write({{"s", pattern(5000)}});
    uint32_t N = static_cast<uint32_t>(b.size() / 512 - 1);
    put32(b, 68, N);
    EXPECT_EQ(check_compound_difat(b), "the DIFAT chain is longer than the file or leaves it (sector " + std::to_string(N) + ")");
  }
  {
    Bytes b = write({{"s", Bytes(5000, 0xFF)}});
    put32(b, 68, 3);
    put32(b, sector_offset(3) + 508, 3);  // a DIFAT sector that points back at itself
    auto m = check_compound_difat(b);
    EXPECT_EQ(m, "the DIFAT chain is longer than the file or leaves it (sector 3)");
  }
  {
    // A FAT count above 109 keeps zeros among the first F values and drops those beyond.
    Bytes b = write({{"s", Bytes(70'000, 0xFF)}});
    put32(b, 68, 2);
    put32(b, sector_offset(2) + 508, kEndOfChain);
    for (int i = 0; i < 127; ++i) put32(b, sector_offset(2) + 4 * i, 0);
    put32(b, 44, 109);
    EXPECT_EQ(check_compound_difat(b), std::nullopt);  // the trailing zeros are dropped
    put32(b, 44, 111);
    EXPECT_EQ(check_compound_difat(b), "the DIFAT lists FAT sector 0 twice");
  }
}
