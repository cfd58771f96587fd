// Hostile archives: each must end in its error, never a crash, a hang or an allocation sized
// by what the archive declares.
#include <gtest/gtest.h>

#include "loom/zip/archive.hpp"
#include "loom/zip/zip_writer.hpp"
#include "loom/testsupport/zip_builder.hpp"

using namespace loom::zip;
using namespace loom::testsupport;

namespace {

void put16(std::vector<uint8_t>& o, uint64_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& o, uint64_t v) {
  put16(o, v & 0xFFFF);
  put16(o, (v >> 16) & 0xFFFF);
}
void put64(std::vector<uint8_t>& o, uint64_t v) {
  put32(o, v & 0xFFFFFFFF);
  put32(o, v >> 32);
}

// An end record declaring `total` entries over a directory of one real record.
std::vector<uint8_t> declaring(uint16_t total) {
  return build_zip({RawEntry("a", bytes_of("x"))}, RawOptions{total, std::nullopt});
}

}  // namespace

TEST(ZipHostileArchive, MillionsOfEntriesInZip64AreRefusedByTheScan) {
  std::vector<uint8_t> b = build_zip({RawEntry("a", bytes_of("x"))});
  b.resize(b.size() - 22);  // drop the plain end record
  const uint64_t cd = 0, z64 = b.size();
  put32(b, 0x06064b50);
  put64(b, 44);
  put16(b, 45);
  put16(b, 45);
  put32(b, 0);
  put32(b, 0);
  put64(b, 5'000'000);
  put64(b, 5'000'000);
  put64(b, 100);
  put64(b, cd);
  put32(b, 0x07064b50);
  put32(b, 0);
  put64(b, z64);
  put32(b, 1);
  put32(b, 0x06054b50);
  put16(b, 0);
  put16(b, 0);
  put16(b, 0xFFFF);
  put16(b, 0xFFFF);
  put32(b, 0xFFFFFFFF);
  put32(b, 0xFFFFFFFF);
  put16(b, 0);
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 20000, kNoExpansionLimit);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "the archive declares 5000000 entries, more than 20000");
  // With a generous limit the reader finds too few records and refuses the archive itself.
  auto b2 = zip_open_archive(ArchiveBytes::borrowed(b), UINT64_MAX, kNoExpansionLimit);
  ASSERT_FALSE(b2);
  EXPECT_TRUE(b2.error().is<ArchiveError::NotZip>()) << b2.error().message();
}

TEST(ZipHostileArchive, DeclaredCountAboveTheLimit) {
  auto a = zip_open_archive(ArchiveBytes::borrowed(declaring(65535)), 20000, kNoExpansionLimit);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "the archive declares 65535 entries, more than 20000");
  // Declared but absent records under a large limit: the reader stops at the real data.
  auto b = zip_open_archive(ArchiveBytes::borrowed(declaring(65534)), UINT64_MAX, kNoExpansionLimit);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().message(), "not a ZIP archive: central directory record 1 is missing or damaged");
}

TEST(ZipHostileArchive, SeventeenEndRecordSignatures) {
  std::vector<uint8_t> b;
  for (int i = 0; i < 17; ++i) {
    put32(b, 0x06054b50);
    put16(b, 0xFFFF);  // the comment length runs past the data: every candidate is set aside
  }
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 20000, kNoExpansionLimit);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "more than 16 end of central directory records");
  b.resize(16 * 6);
  EXPECT_TRUE(zip_check_declared_entries(b, 20000));
}

TEST(ZipHostileArchive, OverlappingEntriesAreRefused) {
  // Two records share one local header: the shape of overlapping decompression bombs.
  auto b = build_zip({RawEntry("a", std::vector<uint8_t>(100, 'a'), 8),
                      RawEntry("b", std::vector<uint8_t>(100, 'a'), 8).pointing_at(0).without_local_header()});
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 10, kNoExpansionLimit);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "not a ZIP archive: two entries overlap at offset 0");
}

TEST(ZipHostileArchive, EntriesLyingAboutTheirSizes) {
  std::vector<uint8_t> text(1000, 't');
  auto b = build_zip({RawEntry("long", text, 8).declaring(10),
                      RawEntry("short", text, 8).declaring(5000),
                      RawEntry("stored", text).declaring(10)});
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  auto r0 = zip_read_entry_at(*a, 0, 1 << 20);
  ASSERT_FALSE(r0);
  EXPECT_EQ(r0.error().message(), "long is larger than 10 bytes");
  auto r1 = zip_read_entry_at(*a, 1, 1 << 20);
  ASSERT_FALSE(r1);
  EXPECT_EQ(r1.error().message(), "short: the entry holds 1000 bytes, not the 5000 it declares");
  auto r2 = zip_read_entry_at(*a, 2, 1 << 20);
  ASSERT_FALSE(r2);
  EXPECT_EQ(r2.error().message(), "stored is larger than 10 bytes");
  EXPECT_EQ(a->expanded(), 0u);
}

TEST(ZipHostileArchive, HugeDeclaredSizesCostOnlyTheRealData) {
  auto b = build_zip({RawEntry("deflated", std::vector<uint8_t>(100, 'h'), 8).declaring(0xFFFFFFF0u),
                      RawEntry("stored", std::vector<uint8_t>(100, 'h')).declaring(0xFFFFFFF0u)});
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  for (std::size_t i = 0; i < 2; ++i) {
    auto r = zip_read_entry_at(*a, i, UINT64_MAX);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), *zip_entry_name(*a, i) + ": the entry holds 100 bytes, not the 4294967280 it declares");
  }
  ByteBuffer out;
  ASSERT_FALSE(a->reader.read(0, UINT64_MAX, out));
  EXPECT_LE(out.capacity(), 64u * 1024);
}

TEST(ZipHostileArchive, DeflateBombPastTheBudget) {
  std::vector<uint8_t> zeros(64 << 20, 0);  // 64 MiB of zeros deflate to about 64 KiB
  auto b = build_zip({RawEntry("bomb", zeros, 8)});
  zeros.clear();
  zeros.shrink_to_fit();
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 10, 1 << 20);
  ASSERT_TRUE(a);
  auto r = zip_read_entry_at(*a, 0, UINT64_MAX);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "bomb does not fit in what is left of the 1048576 bytes the archive may expand to");
  // The same bomb declaring a small size is stopped one byte past it.
  auto liar = build_zip({RawEntry("bomb", std::vector<uint8_t>(8 << 20, 0), 8).declaring(100)});
  auto l = zip_open_archive(ArchiveBytes::borrowed(liar), 10, kNoExpansionLimit);
  ASSERT_TRUE(l);
  auto lr = zip_read_entry_at(*l, 0, UINT64_MAX);
  ASSERT_FALSE(lr);
  EXPECT_EQ(lr.error().message(), "bomb is larger than 100 bytes");
}

TEST(ZipHostileArchive, CentralDirectoryOutsideTheFile) {
  for (uint32_t offset : {0x7FFFFFF0u, 0xFFFFFFF0u}) {
    auto b = build_zip({RawEntry("a", bytes_of("x"))}, RawOptions{std::nullopt, offset});
    auto a = zip_open_archive(ArchiveBytes::borrowed(b), 10, kNoExpansionLimit);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().message(), "not a ZIP archive: the central directory lies outside the file");
  }
}

TEST(ZipHostileArchive, LocalHeaderOutsideTheFile) {
  auto b = build_zip({RawEntry("a", bytes_of("x")).pointing_at(0x7FFFFFF0u)});
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  auto r = zip_read_entry_at(*a, 0, 100);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "a: the local header is missing or damaged");
  EXPECT_FALSE(zip_entry_size(*a, "a"));
}

TEST(ZipHostileArchive, EveryTruncationIsAnError) {
  auto w = zip_writer_new();
  ASSERT_TRUE(zip_add_entry(w, "[Content_Types].xml", bytes_of("<Types/>"), EntryCompression::Deflate, false));
  ASSERT_TRUE(zip_add_entry(w, "word/document.xml", bytes_of(std::string(300, 'w')), EntryCompression::Deflate, false));
  ASSERT_TRUE(zip_add_entry(w, "media/a.png", bytes_of("PNGDATA"), EntryCompression::Stored, false));
  auto full = zip_finish(std::move(w));
  ASSERT_TRUE(full);
  for (std::size_t len = 0; len < full->size(); ++len) {
    std::vector<uint8_t> cut(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(len));
    auto a = zip_open_archive(ArchiveBytes::borrowed(cut), 100, kNoExpansionLimit);
    EXPECT_FALSE(a) << "length " << len;
  }
  // Cutting bytes out of the middle keeps the end record but breaks entries or the directory.
  for (std::size_t at = 0; at + 1 < full->size(); at += 7) {
    std::vector<uint8_t> cut(*full);
    cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(at));
    auto a = zip_open_archive(ArchiveBytes::borrowed(cut), 100, 1 << 20);
    if (!a) continue;
    for (std::size_t i = 0; i < a->entry_count(); ++i) (void)zip_read_entry_at(*a, i, 1 << 20);
  }
}

TEST(ZipHostileArchive, UnsupportedAndEncryptedEntries) {
  auto b = build_zip({RawEntry("m", bytes_of("x"), 12), RawEntry("e", bytes_of("x")).with_flags(1)});
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  auto r0 = zip_read_entry_at(*a, 0, 10);
  ASSERT_FALSE(r0);
  EXPECT_EQ(r0.error().message(), "m: compression method 12 is not supported");
  auto r1 = zip_read_entry_at(*a, 1, 10);
  ASSERT_FALSE(r1);
  EXPECT_EQ(r1.error().message(), "e: encrypted entries are not supported");
}

TEST(ZipHostileArchive, DamagedDeflateData) {
  auto b = build_zip({RawEntry("d", std::vector<uint8_t>(5000, 'd'), 8)});
  // Corrupt the deflate stream right after the local header's name.
  b[30 + 1] = 0xFF;
  b[30 + 2] = 0xFF;
  auto a = zip_open_archive(ArchiveBytes::borrowed(b), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  auto r = zip_read_entry_at(*a, 0, 10000);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<ArchiveError::Entry>()) << r.error().message();
}
