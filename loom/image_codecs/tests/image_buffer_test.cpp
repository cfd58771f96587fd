#include <gtest/gtest.h>

#include "loom/image_codecs/image_buffer.hpp"
#include "loom/image_metadata/metadata.hpp"

using namespace loom::image_codecs;

TEST(PictureBuffer, RawBufferSizeChecks) {
  EXPECT_TRUE(image_from_raw_buffer(2, 2, ColorModel::Rgb, SampleType::U8, std::vector<uint8_t>(12)));
  auto short_buffer = image_from_raw_buffer(2, 2, ColorModel::Rgb, SampleType::U8, std::vector<uint8_t>(10));
  ASSERT_FALSE(short_buffer);
  EXPECT_EQ(short_buffer.error().message(), "invalid image: buffer has 10 bytes, expected 12 for 2x2 Rgb U8");
  EXPECT_TRUE(image_from_raw_buffer(0, 5, ColorModel::Gray, SampleType::U8, {}));
  auto huge = image_from_raw_buffer(UINT32_MAX, UINT32_MAX, ColorModel::CmykA, SampleType::F32, {});
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message(), "invalid image: image size overflows usize");
}

TEST(PictureLimits, ChecksInOrderAndAtTheirEdges) {
  DecodeLimits l{.max_pixels = 100, .max_alloc = 300, .max_width = 20, .max_height = 10};
  struct Case {
    uint32_t w, h;
    uint64_t bpp;
    const char* expected;  // nullptr: passes
  } cases[] = {
      {0, 50, 1, "invalid image: zero-sized image 0x50"},
      {21, 1, 1, "limit exceeded: dimensions 21x1 exceed max 20x10"},
      {20, 6, 1, "limit exceeded: 120 pixels exceed max 100"},
      {10, 10, 3, nullptr},
      {10, 10, 4, "limit exceeded: 400 bytes exceed max_alloc 300"},
      {10, 10, UINT64_MAX, "limit exceeded: 18446744073709551615 bytes exceed max_alloc 300"},
  };
  for (const auto& c : cases) {
    auto r = image_check_allocation(l, c.w, c.h, c.bpp);
    if (!c.expected) {
      EXPECT_TRUE(r) << c.w << "x" << c.h;
    } else {
      ASSERT_FALSE(r) << c.expected;
      EXPECT_EQ(r.error().message(), c.expected);
    }
  }
  EXPECT_FALSE(image_check_file_capacity(1'048'577, 0, 1000));
  EXPECT_TRUE(image_check_file_capacity(1'048'576, 0, 1000));
  EXPECT_EQ(image_check_file_capacity(UINT64_MAX, 100, 16'384).error().message(),
            "limit exceeded: a 100 byte file cannot hold 18446744073709551615 bytes of image data");
}

TEST(PictureLimits, AllocZeroedRefusesWhatCannotBeHad) {
  EXPECT_TRUE(image_alloc_zeroed(0)->empty());
  EXPECT_EQ(*image_alloc_zeroed(3), std::vector<uint8_t>(3, 0));
  auto huge = image_alloc_zeroed(uint64_t{1} << 62);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message(), "limit exceeded: cannot allocate 4611686018427387904 elements for the image");
}

TEST(PictureOrientation, ReorientPixelsTable) {
  // A 2 x 3 picture numbered 0..5 row by row.
  std::vector<uint8_t> src = {0, 1, 2, 3, 4, 5};
  struct Case {
    uint16_t code;
    uint64_t out_w;
    std::vector<uint8_t> expected;
  } cases[] = {
      {1, 2, {0, 1, 2, 3, 4, 5}}, {2, 2, {1, 0, 3, 2, 5, 4}}, {3, 2, {5, 4, 3, 2, 1, 0}}, {4, 2, {4, 5, 2, 3, 0, 1}},
      {5, 3, {0, 2, 4, 1, 3, 5}}, {6, 3, {4, 2, 0, 5, 3, 1}}, {7, 3, {5, 3, 1, 4, 2, 0}}, {8, 3, {1, 3, 5, 0, 2, 4}},
      {9, 2, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(*image_reorient_pixels(src, 1, c.code, 2, 3, c.out_w), c.expected) << c.code;
  // A length that is not a multiple of the pixel size leaves the tail zero.
  std::vector<uint8_t> odd = {1, 2, 3, 4, 5};
  EXPECT_EQ(*image_reorient_pixels(odd, 2, 1, 2, 1, 2), (std::vector<uint8_t>{1, 2, 3, 4, 0}));
  EXPECT_TRUE(image_reorient_pixels({}, 3, 6, 0, 0, 0)->empty());
}

TEST(PictureOrientation, ApplyTurnsPixelsMetadataAndResolution) {
  auto image = *image_from_raw_buffer(3, 2, ColorModel::Gray, SampleType::U8, {0, 1, 2, 3, 4, 5});
  image.metadata.resolution = Resolution{72, 300};
  // Little-endian Exif block with one Orientation entry (SHORT 6).
  image.metadata.exif = std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                             6, 0, 0, 0, 0, 0, 0, 0};
  image.metadata.xmp = "<x tiff:Orientation=\"6\"/>";
  image.metadata.extra_planes.push_back({{9, 9}, 0});  // wrong length: kept as it is
  image.notes.push_back({.kind = 4, .extra = 1});
  auto turned = image_apply_orientation(std::move(image), 6);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->width, 2u);
  EXPECT_EQ(turned->height, 3u);
  EXPECT_EQ(turned->pixels, (std::vector<uint8_t>{3, 0, 4, 1, 5, 2}));
  EXPECT_EQ(turned->metadata.resolution->x, 300);
  EXPECT_EQ(turned->metadata.resolution->y, 72);
  EXPECT_EQ(loom::image_metadata::exif_read_orientation(*turned->metadata.exif), 1);
  EXPECT_EQ(*turned->metadata.xmp, "<x tiff:Orientation=\"1\"/>");
  EXPECT_EQ(turned->metadata.extra_planes[0].samples, (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(turned->notes.size(), 1u);

  auto same = *image_from_raw_buffer(1, 1, ColorModel::Rgb, SampleType::U8, {1, 2, 3});
  EXPECT_EQ(image_apply_orientation(same, 9)->pixels, same.pixels);
  auto empty = *image_from_raw_buffer(0, 1, ColorModel::Rgb, SampleType::U8, {});
  EXPECT_EQ(image_apply_orientation(empty, 6).error().message(), "invalid image: cannot orient Rgb U8 0x1");
}
