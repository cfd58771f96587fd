// The low-level reader: what it exposes of each record and how it decodes names.
#include <gtest/gtest.h>

#include "loom/zip/zip_reader.hpp"
#include "loom/testsupport/zip_builder.hpp"

using namespace loom::zip;
using namespace loom::testsupport;

TEST(ZipReader, ExposesRawRecordFields) {
  auto bytes = build_zip({RawEntry("a.txt", bytes_of("hello hello hello"), 8),
                          RawEntry("caf\xc3\xa9", bytes_of("x")).with_flags(0x0800)});
  auto r = ZipReader::open(bytes);
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ(r->entry(0).raw_name, "a.txt");
  EXPECT_EQ(r->entry(0).method, 8);
  EXPECT_EQ(r->entry(0).uncompressed_size, 17u);
  EXPECT_LT(r->entry(0).compressed_size, 17u);
  EXPECT_EQ(r->entry(0).local_header_offset, 0u);
  EXPECT_FALSE(r->entry(0).utf8_flag);
  EXPECT_TRUE(r->entry(1).utf8_flag);
  EXPECT_EQ(r->entry(1).decoded_name, "caf\xc3\xa9");
  EXPECT_EQ(r->entry(1).local_header_offset, 30u + 5 + r->entry(0).compressed_size);
  EXPECT_EQ(r->central_directory_offset(), r->entry(1).local_header_offset + 30 + 5 + 1);
  EXPECT_EQ(r->record_count(), 2u);
  ByteBuffer out;
  ASSERT_TRUE(r->read(0, 100, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "hello hello hello");
}

TEST(ZipReader, NamesWithoutTheFlagDecodeAsCodePage437UnlessUtf8) {
  auto bytes = build_zip({RawEntry("\x82t\xe9", {}), RawEntry("na\xc3\xafve", {})});
  auto r = ZipReader::open(bytes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->entry(0).decoded_name, "\xc3\xa9t\xce\x98");  // é t Θ
  EXPECT_EQ(r->entry(1).decoded_name, "na\xc3\xafve");
  EXPECT_EQ(r->index_of("na\xc3\xafve"), 1u);
}

TEST(ZipReader, ReadStopsOneBytePastTheCap) {
  std::vector<uint8_t> big(1 << 20, 'a');
  auto bytes = build_zip({RawEntry("big", big, 8)});
  auto r = ZipReader::open(bytes);
  ASSERT_TRUE(r);
  ByteBuffer out;
  ASSERT_TRUE(r->read(0, 1000, out));
  EXPECT_EQ(out.size(), 1001u);
  ASSERT_TRUE(r->read(0, 1 << 20, out));
  EXPECT_EQ(out.size(), 1u << 20);
  EXPECT_LE(out.capacity(), (1u << 20) + 1);  // the buffer follows the data, not a guess
}
