#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "loom/image_codecs/header_fields.hpp"
#include "loom/image_codecs/sample_conversions.hpp"
#include "loom/image_codecs/tiff_values.hpp"

using namespace loom::image_codecs;

TEST(PictureHalfFloat, WidenAndNarrowEdges) {
  EXPECT_EQ(f16_to_f32(0x3C00), 1.0f);
  EXPECT_TRUE(std::signbit(f16_to_f32(0x8000)) && f16_to_f32(0x8000) == 0);
  EXPECT_EQ(f16_to_f32(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(f16_to_f32(0x7C00), INFINITY);
  EXPECT_EQ(std::bit_cast<uint32_t>(f16_to_f32(0x7E01)), 0x7FC00000u | (0x201u << 13));
  struct {
    float in;
    uint16_t out;
  } narrow[] = {{65504.0f, 0x7BFF}, {65519.99f, 0x7BFF}, {65520.0f, 0x7C00}, {1.0f + std::ldexp(1.0f, -11), 0x3C00},
                {1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02}, {std::ldexp(1.0f, -25), 0x0000},
                {1.5f * std::ldexp(1.0f, -25), 0x0001}, {-1.0e-10f, 0x8000}, {INFINITY, 0x7C00}, {1e6f, 0x7C00}};
  for (auto c : narrow) EXPECT_EQ(f32_to_f16(c.in), c.out) << c.in;
  // Every half survives a round trip (NaNs keep their payload's top bits).
  for (uint32_t h = 0; h < 0x10000; ++h) {
    if ((h & 0x7C00) == 0x7C00 && (h & 0x3FF)) continue;
    ASSERT_EQ(f32_to_f16(f16_to_f32(uint16_t(h))), h) << h;
  }
  const uint16_t samples[] = {0x00FF, 0x0100, 0x1234};
  EXPECT_EQ(narrow_u16_low_bytes(samples), (std::vector<uint8_t>{0xFF, 0x00, 0x34}));
  std::vector<uint8_t> bytes;
  const float one[] = {1.0f};
  f32_to_f16_samples(one, bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x3C}));
}

TEST(PictureHeaderFields, SamplingChannelsTextsAndIconOffsets) {
  const uint8_t records[] = {1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  EXPECT_EQ(jpeg_component_sampling(records, 3), (std::vector<SamplingPair>{{2, 2}, {1, 1}, {1, 1}}));
  EXPECT_EQ(jpeg_component_sampling(records, 5).size(), 3u);
  const uint8_t odd[] = {1, 0x00, 0, 2, 0x5F, 0, 3, 0x14, 0, 4};
  EXPECT_EQ(jpeg_sampling_clamped(odd), (std::vector<SamplingPair>{{1, 1}, {4, 4}, {1, 4}}));
  const uint8_t cdef[] = {0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0};
  auto defs = jp2_channel_definitions(cdef);
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[1].index, 3);
  EXPECT_EQ(dpx_header_text("V2.0", 7), (std::vector<uint8_t>{'V', '2', '.', '0'}));
  EXPECT_EQ(dpx_header_text("0123456789", 7).size(), 7u);
  EXPECT_EQ(dpx_header_text("ab\xC3\xA9\xE2\x82\xAC" "c", 7), (std::vector<uint8_t>{'a', 'b', '?', '?', 'c'}));
  EXPECT_EQ(dpx_header_text("\t", 7), (std::vector<uint8_t>{'?'}));
  std::vector<uint8_t> ico(30, 0);
  ico[4] = 2;
  ico[18] = 0x2A;
  EXPECT_EQ(ico_image_offsets(ico, 0, 2), (std::vector<uint64_t>{0x2A}));
}

TEST(PictureTiffValues, ListsMapsAndTables) {
  // A little-endian file whose SHORT values 1..6 start at offset 2.
  std::vector<uint8_t> file = {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  TiffFileView view{file, true};
  TiffDirEntry shorts{.tag = 258, .type = 3, .count = 6, .value_offset = 2};
  EXPECT_EQ(*tiff_collect_tag_ints(view, shorts, 1, 3), (std::vector<uint64_t>{2, 3}));
  EXPECT_TRUE(tiff_collect_tag_ints(view, shorts, 0, 0)->empty());
  EXPECT_FALSE(tiff_collect_tag_ints(view, shorts, 5, 7));
  auto map = tiff_collect_color_map(view, shorts, 2);
  ASSERT_TRUE(map);
  EXPECT_EQ((*map)[1].blue, 6);
  TiffDirEntry past_end = shorts;
  past_end.value_offset = 4;
  EXPECT_FALSE(tiff_collect_color_map(view, past_end, 2));  // the last blue lies past the file
  std::vector<uint8_t> rational = {0, 0, 0, 0x2C, 0x01, 0, 0, 1, 0, 0, 0};  // 300/1 at offset 3
  TiffDirEntry r{.tag = 282, .type = 5, .count = 1, .value_offset = 3};
  EXPECT_EQ(*tiff_collect_tag_reals({rational, true}, r, 0, 1), (std::vector<double>{300.0}));
  rational[7] = 0;
  EXPECT_FALSE(tiff_collect_tag_reals({rational, true}, r, 0, 1));
  auto kinds = tiff_extra_sample_kinds({0, 1, 2, 3, 70000});
  EXPECT_EQ(kinds[4].kind, 3);
  EXPECT_EQ(kinds[4].value, 65535);
  EXPECT_EQ(zero_byte_positions({1, 1, 0, 1, 0}, 10), (std::vector<uint64_t>{12, 14}));
  auto table = ycbcr_reference_table(0, 255, 16, 255, 235);
  EXPECT_EQ(table[16], 0);
  EXPECT_EQ(table[235], 255);
  EXPECT_TRUE(ycbcr_reference_table(5, 4, 0, 1, 1).empty());
}

#include "loom/image_codecs/header_info.hpp"

TEST(PictureHeaderSummary, BmpSizesPalettesAndTiffPhotoshopBlocks) {
  std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(*bmp_size_probe(bmp), (std::pair<uint32_t, uint32_t>(3, 2)));
  bmp[22] = bmp[23] = bmp[24] = 0, bmp[25] = 0x80;  // height -2^31
  EXPECT_EQ(bmp_size_probe(bmp)->second, 0x80000000u);
  EXPECT_FALSE(bmp_size_probe(std::vector<uint8_t>(17, 'B')));

  // An 8-bit BMP of 2 x 1 pixels, 256 palette entries, 16 in use.
  std::vector<uint8_t> indexed(54 + 1024 + 4, 0);
  auto le = [&](std::size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) indexed[at + i] = uint8_t(v >> (8 * i));
  };
  indexed[0] = 'B', indexed[1] = 'M';
  le(2, uint32_t(indexed.size()), 4), le(10, 54 + 1024, 4), le(14, 40, 4), le(18, 2, 4), le(22, 1, 4), le(26, 1, 2);
  le(28, 8, 2), le(46, 16, 4);
  auto palette = bmp_read_palette(indexed);
  ASSERT_TRUE(palette && *palette);
  EXPECT_EQ((*palette)->size(), 16u);
  le(28, 24, 2);
  EXPECT_FALSE(*bmp_read_palette(indexed));

  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0,
                               0x49, 0x86, 7, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0,
                               0x5C, 0x93, 7, 0, 6, 0, 0, 0, 34, 0, 0, 0,
                               0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
  auto blocks = tiff_find_photoshop_blocks(tiff);
  EXPECT_EQ(blocks.resources, (std::pair<uint64_t, uint64_t>(18, 3)));
  EXPECT_EQ(blocks.source_data, (std::pair<uint64_t, uint64_t>(34, 6)));
  tiff[26] = 20;  // the second block now runs past the end: nothing at all
  EXPECT_FALSE(tiff_find_photoshop_blocks(tiff).resources);
}

#include "fixtures.hpp"

TEST(PictureHeaderSummary, CanvasExtentsAndSummaries) {
  const auto rgb = fixtures::asymmetric_rgb(6, 4);
  EXPECT_EQ(*picture_canvas_extents(fixtures::png_rgb(6, 4, rgb)), (std::pair<uint32_t, uint32_t>(6, 4)));
  EXPECT_EQ(*picture_canvas_extents(fixtures::jpeg_rgb(6, 4, rgb)), (std::pair<uint32_t, uint32_t>(6, 4)));
  EXPECT_EQ(*picture_canvas_extents(fixtures::webp_lossless_rgb(6, 4, rgb)), (std::pair<uint32_t, uint32_t>(6, 4)));
  auto gif = fixtures::gif_frames(6, 4, 2);
  EXPECT_EQ(*picture_canvas_extents(gif), (std::pair<uint32_t, uint32_t>(6, 4)));
  // A frame placed beyond the screen widens the extents.
  for (std::size_t i = 13 + 12; i + 10 < gif.size(); ++i)
    if (gif[i] == 0x2C && gif[i + 5] == 6) {
      gif[i + 1] = 10;  // left edge at 10
      break;
    }
  EXPECT_EQ(picture_canvas_extents(gif)->first, 16u);
  EXPECT_EQ(picture_canvas_extents(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0}).error().message(),
            "Gif: malformed data: truncated or malformed GIF frame table");
  EXPECT_EQ(picture_canvas_extents(std::vector<uint8_t>{1, 2, 3}).error().message(), "unrecognized image format");

  auto summary = picture_header_info(fixtures::jpeg_rgb(6, 4, rgb));
  ASSERT_TRUE(summary && *summary);
  EXPECT_EQ((*summary)->color_kind, 4);
  EXPECT_EQ((*summary)->channels, 3);
  EXPECT_EQ((*summary)->bits_per_sample, 8);
  auto gif_summary = picture_header_info(fixtures::gif_frames(3, 3, 1));
  ASSERT_TRUE(gif_summary && *gif_summary);
  EXPECT_EQ((*gif_summary)->color_kind, 3);
  EXPECT_EQ((*gif_summary)->palette->size(), 4u);
  EXPECT_FALSE(*picture_header_info(fixtures::webp_lossless_rgb(6, 4, rgb)));
  auto tiff = picture_header_info(fixtures::tiff_rgb(6, 4, rgb));
  EXPECT_EQ((*tiff)->color_kind, 4);
  EXPECT_EQ(*tiff_first_compression(fixtures::tiff_rgb(6, 4, rgb)), 5);
}
