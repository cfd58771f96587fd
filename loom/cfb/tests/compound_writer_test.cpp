#include <gtest/gtest.h>

#include "cfb_test_util.hpp"
#include "loom/cfb/compound_file.hpp"
#include "loom/cfb/compound_writer.hpp"

using namespace loom::cfb;
using namespace cfbtest;

namespace {

CompoundFile open_ok(const Bytes& b) {
  auto f = CompoundFile::open(b, kDefaultMaxStreamBytes, kDefaultMaxEntries);
  EXPECT_TRUE(f.has_value()) << (f ? "" : f.error().message());
  return std::move(*f);
}

Bytes read_path(const CompoundFile& f, std::string_view path) {
  auto id = f.find_path(path);
  EXPECT_TRUE(id.has_value()) << path;
  if (!id) return {};
  auto data = f.read_stream(*id, kDefaultMaxStreamBytes);
  EXPECT_TRUE(data.has_value()) << (data ? "" : data.error().message());
  return data ? *data : Bytes{};
}

struct Links {
  uint32_t left, right, child;
  uint8_t colour;
};
Links links_of(const Bytes& b, uint32_t id) {
  auto at = dir_entry_offset(b, id);
  return {get32(b, at + 68), get32(b, at + 72), get32(b, at + 76), b[at + 67]};
}

}  // namespace

TEST(CfbWriter, EmptyV3FileLayout) {
  Bytes b = write({});
  ASSERT_EQ(b.size(), 1536u);
  EXPECT_EQ(get32(b, 48), 0u);  // directory at sector 0
  EXPECT_EQ(get32(b, 44), 1u);  // one FAT sector
  EXPECT_EQ(get32(b, 76), 1u);
  for (int i = 1; i < 109; ++i) EXPECT_EQ(get32(b, 76 + 4 * i), kFreeSect);
  EXPECT_EQ(get32(b, 60), kEndOfChain);
  EXPECT_EQ(get32(b, 68), kEndOfChain);
  EXPECT_EQ(get32(b, 64), 0u);
  EXPECT_EQ(get32(b, 72), 0u);
  EXPECT_EQ(get32(b, fat_value_offset(b, 0)), kEndOfChain);
  EXPECT_EQ(get32(b, fat_value_offset(b, 1)), kFatSect);
  EXPECT_EQ(get32(b, fat_value_offset(b, 2)), kFreeSect);
  auto root = dir_entry_offset(b, 0);
  EXPECT_EQ(get32(b, root + 116), kEndOfChain);
  EXPECT_EQ(get32(b, root + 120), 0u);
  EXPECT_EQ(get32(b, root + 76), kNoStream);
  // Three padding entries: zero except the three links.
  for (uint32_t id = 1; id < 4; ++id) {
    auto at = dir_entry_offset(b, id);
    EXPECT_EQ(get32(b, at + 68), kNoStream);
    EXPECT_EQ(b[at + 66], 0);
  }
  auto f = open_ok(b);
  EXPECT_EQ(f.entries().size(), 4u);
  EXPECT_EQ(f.entries()[0].name, "Root Entry");
}

TEST(CfbWriter, EmptyV4FileLayout) {
  Bytes b = write({}, CompoundFileVersion::V4);
  ASSERT_EQ(b.size(), 12288u);
  EXPECT_EQ(get32(b, 40), 1u);  // directory sectors counted in V4
  EXPECT_EQ(b[30], 12);
  auto f = open_ok(b);
  EXPECT_EQ(f.sector_size(), 4096u);
  EXPECT_EQ(f.entries().size(), 32u);
}

TEST(CfbWriter, PlacementAtTheMiniStreamCutoff) {
  struct Case {
    std::size_t size;
    std::size_t file_size;
    uint32_t dir_sector;
  } cases[] = {{4096, 5632, 8}, {4095, 6144, 9}, {4097, 6144, 9}};
  for (const auto& c : cases) {
    Bytes data = pattern(c.size);
    Bytes b = write({{"s", data}});
    EXPECT_EQ(b.size(), c.file_size) << c.size;
    EXPECT_EQ(first_dir_sector(b), c.dir_sector) << c.size;
    auto f = open_ok(b);
    EXPECT_EQ(read_path(f, "s"), data);
  }
  Bytes b = write({{"s", pattern(4095)}});
  EXPECT_EQ(get32(b, 60), 8u);                           // mini FAT at 8
  EXPECT_EQ(get32(b, dir_entry_offset(b, 0) + 116), 0u);  // mini stream from sector 0
  EXPECT_EQ(get32(b, dir_entry_offset(b, 0) + 120), 4096u);
  EXPECT_EQ(get32(b, dir_entry_offset(b, 1) + 116), 0u);
}

TEST(CfbWriter, EmptyAndSmallStreamsInTheMiniStream) {
  Bytes hundred = pattern(100, 3);
  Bytes b = write({{"empty", {}}, {"hundred", hundred}, {"after", pattern(10, 4)}});
  auto f = open_ok(b);
  auto id = f.find_path("empty");
  ASSERT_TRUE(id);
  EXPECT_EQ(f.entries()[*id].start_sector, kEndOfChain);
  EXPECT_EQ(f.entries()[*id].size, 0u);
  EXPECT_TRUE(read_path(f, "empty").empty());
  // 100 bytes take two mini sectors: the next stream starts at mini sector 2, after 28 zeros.
  EXPECT_EQ(f.entries()[*f.find_path("after")].start_sector, 2u);
  EXPECT_EQ(read_path(f, "hundred"), hundred);
  EXPECT_EQ(f.entries()[0].size, 192u);
}

TEST(CfbWriter, PathsAndNames) {
  CompoundFileWriter w(CompoundFileVersion::V3);
  EXPECT_TRUE(w.add_stream("a//b/", {1}));
  EXPECT_TRUE(w.add_stream("Dir/x", {2}));
  EXPECT_TRUE(w.add_stream("dir/y", {3}));
  for (std::string_view bad : {"", "/", "//"}) {
    auto r = w.add_stream(bad, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, CompoundFileError::Kind::InvalidName);
  }
  auto dup = w.add_stream("DIR/X", {});
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().message(), "invalid entry name \"duplicate name X\"");
  auto through = w.add_stream("a/b/c", {});
  ASSERT_FALSE(through);
  EXPECT_EQ(through.error().message(), "invalid compound file: \"b\" is a stream, not a storage");
  EXPECT_TRUE(w.add_stream(std::string(31, 'n'), {}));
  auto long_name = w.add_stream(std::string(32, 'n'), {});
  ASSERT_FALSE(long_name);
  // A character outside the BMP counts two units: 30 + 2 is over the limit.
  EXPECT_FALSE(w.add_stream(std::string(30, 'm') + "\xF0\x9F\x98\x80", {}));
  EXPECT_TRUE(w.add_stream(std::string(29, 'm') + "\xF0\x9F\x98\x80", {}));
  for (std::string_view bad : {std::string_view("a!b"), std::string_view("a:b"), std::string_view("a\\b"), std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(w.add_stream(bad, {})) << bad;
  }
  EXPECT_TRUE(w.add_stream("\x06Primary", {4}));
  auto parent = w.add_entry(999, "x", EntryKind::Stream, {}, {});
  ASSERT_FALSE(parent);
  EXPECT_EQ(parent.error().message(), "no entry \"node 999\"");

  Bytes b = std::move(w).finish();
  auto f = open_ok(b);
  auto dir = f.find_path("dir");
  ASSERT_TRUE(dir);
  EXPECT_EQ(f.entries()[*dir].name, "Dir");
  EXPECT_EQ(f.entries()[*dir].children.size(), 2u);
  EXPECT_EQ(read_path(f, "a/b"), Bytes{1});
  EXPECT_EQ(read_path(f, "DIR/Y"), Bytes{3});
  EXPECT_EQ(read_path(f, "\x06primary"), Bytes{4});
}

TEST(CfbWriter, SiblingTreeShapes) {
  // Children A < B < C < D; IDs follow creation order here (1..n).
  auto build = [](int n) {
    StreamList list;
    for (int i = 0; i < n; ++i) list.push_back({std::string(1, static_cast<char>('A' + i)), {}});
    return write(list);
  };
  {
    Bytes b = build(1);
    EXPECT_EQ(links_of(b, 0).child, 1u);
    EXPECT_EQ(links_of(b, 1).colour, 1);
  }
  {
    Bytes b = build(2);
    EXPECT_EQ(links_of(b, 0).child, 2u);
    EXPECT_EQ(links_of(b, 2).left, 1u);
    EXPECT_EQ(links_of(b, 2).colour, 1);
    EXPECT_EQ(links_of(b, 1).colour, 0);
  }
  {
    Bytes b = build(3);
    EXPECT_EQ(links_of(b, 0).child, 2u);
    EXPECT_EQ(links_of(b, 2).left, 1u);
    EXPECT_EQ(links_of(b, 2).right, 3u);
    for (uint32_t id = 1; id <= 3; ++id) EXPECT_EQ(links_of(b, id).colour, 1);
  }
  {
    Bytes b = build(4);
    EXPECT_EQ(links_of(b, 0).child, 3u);
    EXPECT_EQ(links_of(b, 3).left, 2u);
    EXPECT_EQ(links_of(b, 3).right, 4u);
    EXPECT_EQ(links_of(b, 2).left, 1u);
    EXPECT_EQ(links_of(b, 1).colour, 0);
    EXPECT_EQ(links_of(b, 2).colour, 1);
    EXPECT_EQ(links_of(b, 4).colour, 1);
  }
  {
    // Shorter names sort first: Zz (ID 2) before aaa (ID 1).
    Bytes b = write({{"aaa", {}}, {"Zz", {}}});
    EXPECT_EQ(links_of(b, 0).child, 1u);
    EXPECT_EQ(links_of(b, 1).left, 2u);
  }
}

TEST(CfbWriter, AgileEncryptionLayout) {
  StreamList list = {{"\x06" "DataSpaces/Version", pattern(76)},
                     {"\x06" "DataSpaces/DataSpaceMap", pattern(112)},
                     {"\x06" "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace", pattern(64)},
                     {"\x06" "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary", pattern(200)},
                     {"EncryptionInfo", pattern(1213)},
                     {"EncryptedPackage", pattern(5000)}};
  Bytes b = write(list);
  const Links want[] = {{kNoStream, kNoStream, 9, 1}, {kNoStream, kNoStream, 4, 1}, {kNoStream, kNoStream, kNoStream, 0},
                        {2, kNoStream, kNoStream, 1}, {3, 6, 5, 1},                  {kNoStream, kNoStream, kNoStream, 1},
                        {kNoStream, kNoStream, 7, 1}, {kNoStream, kNoStream, 8, 1},  {kNoStream, kNoStream, kNoStream, 1},
                        {1, 10, kNoStream, 1},        {kNoStream, kNoStream, kNoStream, 1}};
  for (uint32_t id = 0; id < 11; ++id) {
    auto l = links_of(b, id);
    EXPECT_EQ(l.left, want[id].left) << id;
    EXPECT_EQ(l.right, want[id].right) << id;
    EXPECT_EQ(l.child, want[id].child) << id;
    EXPECT_EQ(l.colour, want[id].colour) << id;
  }
  auto f = open_ok(b);
  for (const auto& [path, data] : list) EXPECT_EQ(read_path(f, path), data) << path;
  EXPECT_EQ(f.entries()[10].start_sector, 0u);
  EXPECT_EQ(write(list), b);  // the same input always gives the same bytes
}

TEST(CfbWriter, DifatSectorsForLargeFiles) {
  {
    Bytes b = write({{"big", Bytes(7'087'104, 0x5A)}});
    EXPECT_EQ(b.size(), 7'143'936u);
    EXPECT_EQ(get32(b, 44), 109u);
    EXPECT_EQ(get32(b, 68), kEndOfChain);
  }
  Bytes data = pattern(7'087'616);
  Bytes b = write({{"big", data}});
  ASSERT_EQ(b.size(), 7'145'472u);
  EXPECT_EQ(get32(b, 44), 110u);
  EXPECT_EQ(get32(b, 72), 1u);
  EXPECT_EQ(get32(b, 68), 13'954u);
  EXPECT_EQ(get32(b, 76), 13'844u);
  EXPECT_EQ(get32(b, 76 + 4 * 108), 13'952u);
  auto difat = sector_offset(13'954);
  EXPECT_EQ(get32(b, difat), 13'953u);
  for (int i = 1; i < 127; ++i) EXPECT_EQ(get32(b, difat + 4 * i), kFreeSect);
  EXPECT_EQ(get32(b, difat + 4 * 127), kEndOfChain);
  auto f = open_ok(b);
  EXPECT_EQ(read_path(f, "big"), data);
}

TEST(CfbWriter, RoundTripOfManyStreams) {
  for (auto version : {CompoundFileVersion::V3, CompoundFileVersion::V4}) {
    StreamList list;
    for (int i = 0; i < 40; ++i) {
      std::size_t size = (i * 997) % 9000;
      list.push_back({"store" + std::to_string(i % 5) + "/sub" + std::to_string(i % 3) + "/s" + std::to_string(i),
                      pattern(size, static_cast<uint8_t>(i))});
    }
    Bytes b = write(list, version);
    auto f = open_ok(b);
    for (const auto& [path, data] : list) EXPECT_EQ(read_path(f, path), data) << path;
  }
}
