#include <gtest/gtest.h>

#include "cfb_test_util.hpp"
#include "loom/cfb/compound_file.hpp"

using namespace loom::cfb;
using namespace cfbtest;

namespace {

loom::Result<CompoundFile, CompoundFileError> open(const Bytes& b, uint64_t max_entries = kDefaultMaxEntries) {
  return CompoundFile::open(b, kDefaultMaxStreamBytes, max_entries);
}

}  // namespace

TEST(CfbReader, NotACompoundFile) {
  Bytes good = write({});
  Bytes short_file(good.begin(), good.begin() + 511);
  Bytes wrong_order = good;
  put16(wrong_order, 28, 0xFEFF);
  for (const Bytes& b : {short_file, wrong_order, Bytes(512, 0)}) {
    auto f = open(b);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().message(), "not a compound file");
  }
}

TEST(CfbReader, HeaderShifts) {
  Bytes b = write({});
  put16(b, 30, 10);
  EXPECT_EQ(open(b).error().message(), "invalid compound file: sector shift 10");
  b = write({});
  put16(b, 32, 7);
  EXPECT_EQ(open(b).error().message(), "invalid compound file: mini sector shift 7");
}

TEST(CfbReader, Version3HeaderWith4096ByteSectorsReadsSizesAs32Bits) {
  Bytes b = write({{"s", pattern(16)}}, CompoundFileVersion::V4);
  put16(b, 26, 3);
  put64(b, dir_entry_offset(b, 1, 4096) + 120, (uint64_t{1} << 32) | 16);
  auto f = open(b);
  ASSERT_TRUE(f) << f.error().message();
  EXPECT_EQ(f->sector_size(), 4096u);
  EXPECT_EQ(f->entries()[1].size, 16u);
  EXPECT_EQ(*f->read_stream(1, 100), pattern(16));
}

TEST(CfbReader, NonstandardCutoffIsAcceptedFromBytes) {
  Bytes small = pattern(3000);
  Bytes b = write({{"a", small}});
  put32(b, 56, 8192);
  auto f = open(b);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->mini_stream_cutoff(), 8192u);
  EXPECT_EQ(*f->read_stream(1, 1 << 20), small);
}

TEST(CfbReader, HeaderDifatWithGapsAndShortLists) {
  Bytes b = write({{"s", pattern(5000)}});
  // Move the FAT sector number from slot 0 to slot 1: FREESECT, fat, FREESECT ...
  uint32_t fat = get32(b, 76);
  put32(b, 76, kFreeSect);
  put32(b, 80, fat);
  auto f = open(b);
  ASSERT_TRUE(f) << f.error().message();
  EXPECT_EQ(*f->read_stream(1, 1 << 20), pattern(5000));
  // A header that counts 3 FAT sectors but lists one still opens.
  b = write({{"s", pattern(5000)}});
  put32(b, 44, 3);
  EXPECT_TRUE(open(b));
}

TEST(CfbReader, LookupsIgnoreCaseAndExtraSlashes) {
  Bytes b = write({{"Workbook", pattern(10)}, {"WordDocument", pattern(20)}, {"\x05SummaryInformation", pattern(30)}});
  auto f = open(b);
  ASSERT_TRUE(f);
  auto wb = f->find_child(0, "workbook");
  ASSERT_TRUE(wb);
  EXPECT_EQ(f->entries()[*wb].name, "Workbook");
  for (std::string_view p : {"WordDocument", "/WordDocument", "WordDocument/", "//WordDocument//"}) {
    auto id = f->find_path(p);
    ASSERT_TRUE(id) << p;
    EXPECT_EQ(f->entries()[*id].name, "WordDocument");
  }
  EXPECT_EQ(*f->find_path(""), 0u);
  auto missing = f->find_path("Nope/WordDocument");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "no entry \"Nope/WordDocument\"");
  EXPECT_EQ(f->find_path("\x05summaryinformation").value(), *f->find_child(0, "\x05SummaryInformation"));
  EXPECT_FALSE(f->find_child(99, "Workbook"));
}

TEST(CfbReader, NameOrderUpperCasesLikeTheFormat) {
  EXPECT_LT(compare_entry_names("Zz", "aaa"), 0);
  EXPECT_TRUE(same_entry_name("\xC2\xB5", "\xCE\x9C"));      // U+00B5 and U+039C
  EXPECT_TRUE(same_entry_name("\xC3\xBF", "\xC5\xB8"));      // U+00FF and U+0178
  EXPECT_TRUE(same_entry_name("\xC3\xA0", "\xC3\x80"));      // U+00E0 and U+00C0
  EXPECT_FALSE(same_entry_name("\xC3\xB7", "\xC3\x97"));     // U+00F7 stays
  EXPECT_EQ(entry_name_key("\xC3\x9F"), std::u16string(1, u'\u00DF'));  // ß has no one-character upper case
  EXPECT_EQ(entry_name_key("\xF0\x9F\x98\x80").size(), 2u);
}

TEST(CfbReader, StreamReadsAndTheirErrors) {
  Bytes b = write({{"store/s", pattern(100)}, {"big", pattern(9000)}, {"zero", {}}});
  auto f = open(b);
  ASSERT_TRUE(f);
  auto store = *f->find_path("store");
  auto r = f->read_stream(store, 1000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "invalid compound file: \"store\" is not a stream");
  auto n = static_cast<uint32_t>(f->entries().size());
  EXPECT_EQ(f->read_stream(n, 10).error().message(), "no entry \"entry " + std::to_string(n) + "\"");
  auto big = *f->find_path("big");
  auto limited = f->read_stream(big, 8999);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().kind, CompoundFileError::Kind::LimitExceeded);
  EXPECT_EQ(limited.error().message(), "compound file limit exceeded: stream \"big\" is 9000 bytes, the limit is 8999");
  EXPECT_EQ(*f->read_stream(big, 9000), pattern(9000));
  EXPECT_EQ(*f->read_stream(*f->find_path("store/s"), 100), pattern(100));
  EXPECT_TRUE(f->read_stream(*f->find_path("zero"), 0)->empty());
}

TEST(CfbReader, EntryLimitCountsWholeSectors) {
  StreamList list;
  for (int i = 0; i < 9; ++i) list.push_back({"s" + std::to_string(i), {}});
  Bytes b = write(list);  // 10 entries: three directory sectors, 12 slots
  auto f = open(b, 10);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().message(), "compound file limit exceeded: 12 directory entries, the limit is 10");
  EXPECT_TRUE(open(b, 12));
}
