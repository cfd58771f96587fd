// VP8 colour conversion and luma scan records; OpenEXR channel lists.
#include <gtest/gtest.h>

#include "loom/image_codecs/exr_channels.hpp"
#include "loom/image_codecs/vp8.hpp"

using namespace loom::image_codecs;

TEST(PictureVp8, Yuv420Conversion) {
  using Buf = std::vector<uint8_t>;
  struct Case {
    Buf rgb;
    uint8_t y, u, v;
  } cases[] = {{{0, 0, 0}, 16, 128, 128}, {{255, 255, 255}, 235, 128, 128}, {{255, 0, 0}, 82, 90, 240}, {{0, 0, 255}, 41, 240, 110}};
  for (const auto& c : cases) {
    auto yuv = rgb_to_yuv420(c.rgb, 1, 1, 3);
    EXPECT_EQ(yuv.y, Buf{c.y});
    EXPECT_EQ(yuv.u, Buf{c.u});
    EXPECT_EQ(yuv.v, Buf{c.v});
  }
  Buf rgb(27), rgba(36);
  for (int i = 0; i < 9; ++i)
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = rgba[4 * i + c] = uint8_t(i * 25 + c * 7), rgba[4 * i + 3] = 9;
  auto a = rgb_to_yuv420(rgb, 3, 3, 3), b = rgb_to_yuv420(rgba, 3, 3, 4);
  EXPECT_EQ(a.u.size(), 4u);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.u, b.u);
  EXPECT_EQ(a.v, b.v);
  // The bottom-right chroma comes from pixel (2, 2) alone.
  EXPECT_EQ(a.u[3], rgb_to_yuv420(Buf(rgb.begin() + 24, rgb.end()), 1, 1, 3).u[0]);
}

TEST(PictureVp8, LumaScanRecords) {
  struct Case {
    std::vector<std::pair<int, int32_t>> raster;  // position, value
    uint64_t end;
  } cases[] = {{{{0, 5}}, 1}, {{{4, 1}}, 3}, {{{1, -1}}, 2}, {{{15, 2}}, 16}, {{{2, 1}, {8, -3}}, 6}};
  std::vector<std::array<int32_t, 16>> blocks;
  for (const auto& c : cases) {
    std::array<int32_t, 16> b{};
    for (auto [at, v] : c.raster) b[at] = v;
    blocks.push_back(b);
  }
  std::vector<Vp8ScanBlock> out;
  vp8_luma_ac_blocks(blocks, out);
  ASSERT_EQ(out.size(), std::size(cases));
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].first, 1u);
    EXPECT_EQ(out[i].end, cases[i].end) << i;
  }
  EXPECT_EQ(out[4].coefficients[5], 1);
  EXPECT_EQ(out[4].coefficients[3], -3);
}

TEST(PictureExrChannels, Lists) {
  const std::vector<ExrChannel> list = {{"R", 0}, {"\xE9", 1}, {"B", 2}};
  auto names = exr_channel_names(list);
  EXPECT_EQ(names[1], "\xC3\xA9");
  auto picked = exr_select_channels({2, 0}, list);
  ASSERT_TRUE(picked);
  EXPECT_EQ((*picked)[0].name, "B");
  EXPECT_EQ((*picked)[1].name, "R");
  EXPECT_EQ(exr_select_channels({3}, list).error().message(), "OpenExr: malformed data: selected channel is missing");
  EXPECT_TRUE(exr_select_channels({}, list)->empty());
  auto kinds = exr_deep_channel_kinds(list);
  EXPECT_EQ(kinds[0].type, SampleType::F32);
  EXPECT_EQ(kinds[1].type, SampleType::F16);
  EXPECT_EQ(kinds[2].type, SampleType::F32);
  EXPECT_EQ(exr_channel_sample_types(list), (std::vector<uint8_t>{0, 1, 2}));
  auto buffers = exr_deep_channel_buffers(list, 0);
  ASSERT_TRUE(buffers);
  EXPECT_TRUE((*buffers)[0].slots.empty());
  EXPECT_EQ(exr_deep_channel_buffers(list, 5)->at(2).slots, std::vector<uint32_t>(5, 0));
  EXPECT_FALSE(exr_deep_channel_buffers(list, uint64_t{1} << 62));
  EXPECT_EQ(exr_row_pixel_indices(3, 6, 2, 10), (std::vector<uint64_t>{23, 24, 25}));
  EXPECT_TRUE(exr_row_pixel_indices(6, 6, 2, 10).empty());
}
