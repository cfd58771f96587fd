#include <gtest/gtest.h>

#include "loom/image_metadata/metadata.hpp"

using namespace loom::image_metadata;

namespace {
// A little-endian Exif block: IFD0 with the given (tag, type, count, value) entries; RATIONAL
// values are written after the directory.
std::vector<uint8_t> exif_block(std::vector<std::tuple<uint16_t, uint16_t, uint32_t, uint32_t>> entries,
                                std::vector<std::pair<uint32_t, uint32_t>> rationals = {}, bool prefix = false) {
  std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(entries.size(), 2);
  uint32_t data = uint32_t(8 + 2 + 12 * entries.size() + 4);
  std::size_t r = 0;
  for (auto [tag, type, count, value] : entries) {
    put(tag, 2);
    put(type, 2);
    put(count, 4);
    put(type == 5 ? data + 8 * r++ : value, 4);
  }
  put(0, 4);
  for (auto [n, d] : rationals) {
    put(n, 4);
    put(d, 4);
  }
  if (prefix) b.insert(b.begin(), {'E', 'x', 'i', 'f', 0, 0});
  return b;
}
}  // namespace

TEST(PictureMetadataExif, OrientationReadAndReset) {
  struct Case {
    std::vector<std::tuple<uint16_t, uint16_t, uint32_t, uint32_t>> entries;
    uint16_t expected;
  } cases[] = {
      {{{274, 3, 1, 6}}, 6},      {{{274, 4, 1, 65542}}, 6}, {{{274, 3, 1, 0}}, 1}, {{{274, 3, 1, 9}}, 1},
      {{{274, 3, 2, 6}, {274, 3, 1, 6}}, 1},                 {{{274, 1, 1, 6}}, 1}, {{}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exif_read_orientation(exif_block(c.entries)), c.expected);
    EXPECT_EQ(exif_read_orientation(exif_block(c.entries, {}, true)), c.expected);
  }
  auto two = exif_block({{274, 3, 1, 6}, {274, 3, 1, 1}}, {}, true);
  auto reset = exif_reset_orientation(two);
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->size(), two.size());
  EXPECT_EQ(exif_read_orientation(*reset), 1);
  EXPECT_FALSE(exif_reset_orientation(exif_block({{274, 3, 1, 1}})));
  std::vector<uint8_t> bad = {'M', 'M', 42, 0, 0, 0, 0, 8};
  EXPECT_EQ(exif_read_orientation(bad), 1);
  std::vector<uint8_t> empty_ifd = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto loc = tiff_locate_first_directory(empty_ifd);
  ASSERT_TRUE(loc);
  EXPECT_EQ(loc->entries_offset, 10u);
}

TEST(PictureMetadataExif, ResolutionUnits) {
  auto inch = exif_block({{282, 5, 1, 0}, {283, 5, 1, 0}, {296, 3, 1, 2}}, {{300, 1}, {150, 1}});
  EXPECT_EQ(exif_read_resolution(inch)->x, 300);
  EXPECT_EQ(exif_read_resolution(inch)->y, 150);
  auto cm = exif_block({{282, 5, 1, 0}, {283, 5, 1, 0}, {296, 3, 1, 3}}, {{300, 1}, {300, 1}});
  EXPECT_FLOAT_EQ(exif_read_resolution(cm)->x, 762);
  auto other_unit = exif_block({{282, 5, 1, 0}, {283, 5, 1, 0}, {296, 3, 1, 1}}, {{300, 1}, {300, 1}});
  EXPECT_FALSE(exif_read_resolution(other_unit));
  auto long_first = exif_block({{282, 4, 1, 300}, {282, 5, 1, 0}, {283, 5, 1, 0}}, {{300, 1}, {300, 1}});
  EXPECT_FALSE(exif_read_resolution(long_first));
  auto zero_den = exif_block({{282, 5, 1, 0}, {283, 5, 1, 0}}, {{300, 0}, {300, 1}});
  EXPECT_FALSE(exif_read_resolution(zero_den));
}

TEST(PictureMetadataXmp, FindParseAndWrite) {
  std::string xmp = "<x tiff:XResolution=\"300/1\"><tiff:XResolution>300/1</tiff:XResolution> tiff:XResolution = '72'/>";
  auto ranges = xmp_find_property_values(xmp, "tiff:XResolution");
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(xmp.substr(ranges[2].first, ranges[2].second - ranges[2].first), "72");
  EXPECT_TRUE(xmp_find_property_values("tiff:XResolution=\"1\"", "tiff:XResolution").empty());
  EXPECT_TRUE(xmp_find_property_values(" mytiff:XResolution=\"1\"", "tiff:XResolution").empty());
  EXPECT_EQ(*xmp_parse_number(" 300 / 1 "), 300);
  EXPECT_EQ(*xmp_parse_number("7.2e1"), 72);
  EXPECT_FALSE(xmp_parse_number("1/0"));
  EXPECT_FALSE(xmp_parse_number("1/2/3"));
  EXPECT_FALSE(xmp_parse_number("abc"));

  std::string cm = "<r tiff:ResolutionUnit=\"3\" tiff:XResolution=\"118.11/1\" tiff:YResolution=\"118.11/1\"/>";
  EXPECT_NEAR(xmp_read_resolution(cm)->x, 299.9994, 1e-3);
  EXPECT_FALSE(xmp_read_resolution("<r tiff:ResolutionUnit=\"1\" tiff:XResolution=\"1\" tiff:YResolution=\"1\"/>"));
  EXPECT_FALSE(xmp_read_resolution("<r tiff:XResolution=\"1\"/>"));

  std::string at72 = "<r tiff:XResolution='72/1' tiff:YResolution=\"72/1\" tiff:ResolutionUnit=\"2\"/>";
  EXPECT_EQ(*image_metadata_write_resolution(at72, 300, 72.5f),
            "<r tiff:XResolution='300/1' tiff:YResolution=\"72500/1000\" tiff:ResolutionUnit=\"2\"/>");
  EXPECT_FALSE(image_metadata_write_resolution(at72, 72.0004f, 72.0004f));
  EXPECT_FALSE(image_metadata_write_resolution("<r/>", 300, 300));
  EXPECT_FALSE(image_metadata_write_resolution(at72, 0, 300));
  EXPECT_EQ(xmp_apply_edits("0123456789abcdefghij", {{10, 15, "a"}, {12, 20, "b"}}), "0123456789afghij");
}

TEST(PictureMetadataXmp, OrientationReset) {
  EXPECT_EQ(*xmp_reset_orientation("<a tiff:Orientation=\"3\"/><tiff:Orientation>6</tiff:Orientation>"),
            "<a tiff:Orientation=\"1\"/><tiff:Orientation>1</tiff:Orientation>");
  EXPECT_EQ(*xmp_reset_orientation("<a tiff:Orientation = '10'/>"), "<a tiff:Orientation = '1'/>");
  EXPECT_FALSE(xmp_reset_orientation("<a tiff:Orientation=\"1\"/>"));
  EXPECT_FALSE(xmp_reset_orientation("<a tiff:Orientation=\" 6\"/>"));
  EXPECT_FALSE(xmp_reset_orientation("<a/>"));
  EXPECT_EQ(*xmp_prepare_for_writing("<r tiff:Orientation=\"6\" tiff:XResolution=\"72/1\" tiff:YResolution=\"72/1\"/>",
                                     Resolution{300, 300}),
            "<r tiff:Orientation=\"1\" tiff:XResolution=\"300/1\" tiff:YResolution=\"300/1\"/>");
}

TEST(PictureMetadataPhotoshop, ResolutionResource) {
  std::vector<uint8_t> r = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16};
  auto be32 = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) r.push_back(uint8_t(v >> (8 * i)));
  };
  be32(300 * 65536);
  be32(1);
  be32(300 * 65536);
  be32(1);
  EXPECT_EQ(photoshop_resources_read_resolution(r)->y, 300);
  r[11] = 15;
  EXPECT_FALSE(photoshop_resources_read_resolution(r));
}

TEST(PictureMetadataExif, ResolutionWriter) {
  // Update in place: the block keeps its length.
  auto block = exif_block({{282, 5, 1, 0}, {283, 5, 1, 0}, {296, 3, 1, 3}}, {{72, 1}, {72, 1}}, true);
  auto updated = exif_write_resolution(block, 300, 72.5f, false);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->size(), block.size());
  EXPECT_EQ(exif_read_resolution(*updated)->x, 300);
  EXPECT_EQ(exif_read_resolution(*updated)->y, 72.5f);
  EXPECT_FALSE(exif_write_resolution(*updated, 300.0004f, 72.5f, false));  // already stated
  EXPECT_FALSE(exif_write_resolution(block, 0, 300, true));
  // A LONG XResolution is removed on update; with add_missing a new directory is appended.
  auto odd = exif_block({{274, 3, 1, 6}, {282, 4, 1, 300}});
  auto removed = exif_write_resolution(odd, 300, 300, false);
  ASSERT_TRUE(removed);
  EXPECT_EQ((*removed)[8], 1);  // one entry left
  auto appended = exif_write_resolution(odd, 300, 150, true);
  ASSERT_TRUE(appended);
  EXPECT_EQ(exif_read_resolution(*appended)->y, 150);
  EXPECT_EQ(exif_read_orientation(*appended), 6);  // the kept entry travels along
  // An empty block: a minimal one in add mode, nothing in update mode.
  EXPECT_FALSE(exif_write_resolution({}, 300, 300, false));
  auto minimal = exif_write_resolution({}, 300, 300, true);
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->size(), 76u);
  EXPECT_EQ(exif_read_resolution(*minimal)->x, 300);
}

TEST(PictureMetadataExif, PreparedForWritingUnlinksTheThumbnail) {
  // IFD0: Orientation 6; IFD1 at 26 with a thumbnail of 8 bytes at 60.
  std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 26, 0, 0, 0};
  auto put = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(2, 2);
  put(513, 2), put(4, 2), put(1, 4), put(60, 4);
  put(514, 2), put(4, 2), put(1, 4), put(8, 4);
  put(0, 4);
  b.resize(60, 0);
  for (int i = 0; i < 8; ++i) b.push_back(0xAB);
  auto prepared = exif_prepare_for_writing(b);
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->size(), b.size());
  EXPECT_EQ(exif_read_orientation(*prepared), 1);
  EXPECT_EQ((*prepared)[22], 0);  // IFD0's next-directory field
  EXPECT_EQ((*prepared)[60], 0);  // the thumbnail's bytes
  // A thumbnail offset of 4 is unlinked but kept.
  auto low = b;
  low[26 + 2 + 8] = 4;
  auto kept = exif_prepare_for_writing(low);
  EXPECT_EQ((*kept)[22], 0);
  EXPECT_EQ((*kept)[60], 0xAB);
  EXPECT_FALSE(exif_prepare_for_writing(exif_block({{274, 3, 1, 1}})));
}
