// Damaged and hostile compound files: each ends in its error, never a crash, a loop or a large
// allocation.
#include <gtest/gtest.h>

#include <random>

#include "cfb_test_util.hpp"
#include "loom/cfb/compound_file.hpp"

using namespace loom::cfb;
using namespace cfbtest;

namespace {

loom::Result<CompoundFile, CompoundFileError> open(const Bytes& b) {
  return CompoundFile::open(b, kDefaultMaxStreamBytes, kDefaultMaxEntries);
}

std::string open_error(const Bytes& b) {
  auto f = open(b);
  return f ? std::string("opened") : f.error().message();
}

std::string read_error(const Bytes& b, std::string_view path) {
  auto f = open(b);
  if (!f) return "open: " + f.error().message();
  auto id = f->find_path(path);
  if (!id) return id.error().message();
  auto r = f->read_stream(*id, kDefaultMaxStreamBytes);
  return r ? std::string("read") : r.error().message();
}

// One 10-sector stream at sectors 0-9 and one small stream; 14 sectors in all.
Bytes ten_sectors() { return write({{"big", pattern(5000)}, {"small", pattern(100)}}); }

}  // namespace

TEST(CfbHostile, FatChains) {
  {
    Bytes b = ten_sectors();
    put32(b, fat_value_offset(b, 4), 3);
    EXPECT_EQ(read_error(b, "big"), "invalid compound file: sector chain loops: sector 3 is visited twice");
  }
  {
    Bytes b = ten_sectors();
    put32(b, fat_value_offset(b, 2), kFreeSect);
    EXPECT_EQ(read_error(b, "big"), "invalid compound file: bad sector 0xffffffff in a chain");
  }
  {
    Bytes b = ten_sectors();
    put32(b, fat_value_offset(b, 7), kEndOfChain);
    EXPECT_EQ(read_error(b, "big"), "invalid compound file: stream is truncated");
  }
  {
    Bytes b = ten_sectors();
    put32(b, fat_value_offset(b, 3), 100000);
    EXPECT_EQ(read_error(b, "big"), "invalid compound file: sector 100000 has no FAT entry");
  }
  {
    Bytes b = ten_sectors();
    put32(b, fat_value_offset(b, 3), 120);  // has a FAT value, but lies past the end
    put32(b, fat_value_offset(b, 120), kEndOfChain);
    EXPECT_EQ(read_error(b, "big"), "invalid compound file: sector 120 is outside the file");
  }
  {
    Bytes b = ten_sectors();
    put64(b, dir_entry_offset(b, 1) + 120, b.size() + 1);
    EXPECT_EQ(read_error(b, "big"), "invalid compound file: stream \"big\" is larger than the file");
  }
}

TEST(CfbHostile, FatAndDifat) {
  {
    Bytes b = ten_sectors();
    put32(b, 44, 2);
    put32(b, 76, 7);
    put32(b, 80, 7);
    EXPECT_EQ(open_error(b), "invalid compound file: FAT sector 7 is listed twice");
  }
  {
    Bytes b = ten_sectors();
    put32(b, 44, 1000);
    EXPECT_EQ(open_error(b), "invalid compound file: 1000 FAT sectors in a " + std::to_string(b.size()) + "-byte file");
  }
  {
    // A DIFAT sector that lists nothing and points at itself.
    Bytes b = write({{"big", Bytes(70'000, 0xFF)}});
    put32(b, 44, 100);
    put32(b, 68, 5);
    put32(b, sector_offset(5) + 508, 5);
    uint64_t C = b.size() / 512 + 1;
    EXPECT_EQ(open_error(b), "invalid compound file: DIFAT chain loops: more than " + std::to_string(C) + " sectors in a " +
                                 std::to_string(b.size()) + "-byte file");
  }
  {
    Bytes b = ten_sectors();
    put32(b, 76, 5000);
    EXPECT_EQ(open_error(b), "invalid compound file: sector 5000 is outside the file");
  }
}

TEST(CfbHostile, DirectoryTree) {
  {
    Bytes b = ten_sectors();
    put32(b, dir_entry_offset(b, 1) + 68, 0);
    EXPECT_EQ(open_error(b), "invalid compound file: directory entry 0 is referenced twice");
  }
  {
    // A storage whose child is itself.
    Bytes b = write({{"st/s", {}}});
    put32(b, dir_entry_offset(b, 1) + 76, 1);
    EXPECT_EQ(open_error(b), "invalid compound file: directory entry 1 is referenced twice");
  }
  {
    Bytes b = ten_sectors();
    put32(b, dir_entry_offset(b, 1) + 72, 500);  // out of range: an empty subtree
    put32(b, dir_entry_offset(b, 1) + 68, kNoStream);
    EXPECT_EQ(open_error(b), "opened");
  }
  {
    Bytes b = ten_sectors();
    b[dir_entry_offset(b, 0) + 66] = 1;
    EXPECT_EQ(open_error(b), "invalid compound file: first directory entry is not the root");
  }
  {
    Bytes b = ten_sectors();
    put32(b, 48, kEndOfChain);
    EXPECT_EQ(open_error(b), "invalid compound file: empty directory");
  }
}

TEST(CfbHostile, MiniStream) {
  {
    // The root's mini stream chain leaves the file: the open succeeds, large streams read, small
    // ones report the stored fault.
    Bytes b = ten_sectors();
    put32(b, dir_entry_offset(b, 0) + 116, 100000);
    auto f = open(b);
    ASSERT_TRUE(f) << f.error().message();
    EXPECT_TRUE(f->read_stream(*f->find_path("big"), 1 << 20));
    auto small = f->read_stream(*f->find_path("small"), 1 << 20);
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().message(), "invalid compound file: sector 100000 is outside the file");
  }
  {
    Bytes b = ten_sectors();
    put32(b, dir_entry_offset(b, 0) + 120, 90);  // the root's size cuts the stream's last mini sector
    EXPECT_EQ(read_error(b, "small"), "invalid compound file: stream is truncated");
  }
  {
    Bytes b = ten_sectors();
    put32(b, sector_offset(get32(b, 60)), 0);  // mini sector 0 points at itself
    EXPECT_EQ(read_error(b, "small"), "invalid compound file: mini sector chain loops");
  }
  {
    Bytes b = ten_sectors();
    put32(b, sector_offset(get32(b, 60)), 5000);
    EXPECT_EQ(read_error(b, "small"), "invalid compound file: mini sector has no mini FAT entry");
  }
  {
    Bytes b = ten_sectors();
    put32(b, sector_offset(get32(b, 60)), kFreeSect);
    EXPECT_EQ(read_error(b, "small"), "invalid compound file: mini stream chain ends early");
  }
}

TEST(CfbHostile, RandomDamageNeverCrashes) {
  StreamList list = {{"a/b", pattern(100)}, {"big", pattern(9000)}, {"c", pattern(4100)}, {"d/e/f", pattern(3000)}};
  const Bytes good = write(list);
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    Bytes b = good;
    int edits = 1 + round % 6;
    for (int i = 0; i < edits; ++i) {
      std::size_t at = rng() % b.size();
      // Damage the tables and the header more often than the stream bytes.
      if (round % 2 == 0) at = (round % 4 == 0) ? rng() % 512 : b.size() - 1 - rng() % 2048;
      b[at] = static_cast<uint8_t>(rng());
    }
    if (round % 7 == 0) b.resize(rng() % b.size());
    auto f = open(b);
    if (!f) continue;
    for (uint32_t id = 0; id < f->entries().size(); ++id) (void)f->read_stream(id, 1 << 20);
    for (const auto& [path, data] : list) (void)f->find_path(path);
  }
}
