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

TEST(PictureVp8, BlockPrediction) {
  std::vector<uint8_t> plane(32 * 32, 0);
  const Vp8Plane p{plane, 32};
  std::array<uint8_t, 256> out{};
  struct Case {
    uint8_t mode;
    uint8_t value;
  } top_left[] = {{0, 128}, {1, 127}, {2, 129}, {3, 129}, {7, 128}};
  for (unsigned n : {16u, 8u})
    for (auto c : top_left) {
      vp8_predict_block(p, 0, 0, n, c.mode, out);
      for (unsigned i = 0; i < n * n; ++i) ASSERT_EQ(out[i], c.value) << int(c.mode) << " " << n;
    }
  for (int i = 0; i < 16; ++i) plane[15 * 32 + 16 + i] = 200, plane[(16 + i) * 32 + 15] = 100;
  vp8_predict_block(p, 16, 16, 16, 0, out);
  EXPECT_EQ(out[0], 150);
  std::vector<uint8_t> chroma(16 * 16, 255);
  vp8_predict_block(Vp8Plane{chroma, 16}, 0, 8, 8, 0, out);
  EXPECT_EQ(out[0], 255);
  // TM clamps.
  std::vector<uint8_t> tm(64, 0);
  tm[0] = 10, tm[1] = 250, tm[8] = 250;  // corner, above, left of the block at (1, 1)
  vp8_predict_block(Vp8Plane{tm, 8}, 1, 1, 1, 3, out);
  EXPECT_EQ(out[0], 255);
  tm[0] = 250, tm[1] = 5, tm[8] = 5;
  vp8_predict_block(Vp8Plane{tm, 8}, 1, 1, 1, 3, out);
  EXPECT_EQ(out[0], 0);
}

TEST(PictureVp8, SubblockEdgesAndPrediction) {
  std::vector<uint8_t> plane(32 * 32, 0);
  for (int x = 0; x < 32; ++x) plane[15 * 32 + x] = uint8_t(x + 1);
  const Vp8Plane p{plane, 32};
  auto e0 = vp8_subblock_edges(p, 0, 0, 0, 2);
  EXPECT_EQ(e0.above, (std::array<uint8_t, 8>{127, 127, 127, 127, 127, 127, 127, 127}));
  EXPECT_EQ(e0.left, (std::array<uint8_t, 4>{129, 129, 129, 129}));
  EXPECT_EQ(e0.top_left, 127);
  std::array<uint8_t, 16> out{};
  vp8_predict_subblock(e0, 0, out);
  EXPECT_EQ(out[0], 128);
  // Subblocks 3, 7, 11, 15 take their above-right from the row above the macroblock.
  for (unsigned s : {3u, 7u, 11u, 15u}) {
    auto e = vp8_subblock_edges(p, 0, 16, s, 2);
    EXPECT_EQ(e.above[4], 17) << s;
    EXPECT_EQ(e.above[7], 20) << s;
    auto right = vp8_subblock_edges(p, 16, 16, s, 2);  // rightmost macroblock: the last pixel, four times
    EXPECT_EQ(right.above[4], 32) << s;
    EXPECT_EQ(right.above[7], 32) << s;
  }
  Vp8SubblockEdges e;
  e.above = {10, 20, 30, 40, 50, 60, 70, 80};
  e.left = {11, 21, 31, 41};
  e.top_left = 5;
  vp8_predict_subblock(e, 4, out);  // B_LD_PRED
  EXPECT_EQ(out[0], (10 + 40 + 30 + 2) >> 2);
  EXPECT_EQ(out[15], (70 + 160 + 80 + 2) >> 2);
  vp8_predict_subblock(e, 5, out);  // B_RD_PRED: every diagonal, the bottom-left ones too
  EXPECT_EQ(out[12], (41 + 62 + 21 + 2) >> 2);
  EXPECT_EQ(out[8], (31 + 42 + 11 + 2) >> 2);
  EXPECT_EQ(out[13], out[8]);
  EXPECT_EQ(out[0], (11 + 10 + 10 + 2) >> 2);
  EXPECT_EQ(out[3], (20 + 60 + 40 + 2) >> 2);
  vp8_predict_subblock(e, 9, out);  // B_HU_PRED
  EXPECT_EQ(out[15], 41);
  EXPECT_EQ(out[0], (11 + 21 + 1) >> 1);
  vp8_predict_subblock(e, 12, out);  // out of range: DC
  EXPECT_EQ(out[5], (100 + 104 + 4) >> 3);
}

TEST(PictureVp8, Transforms) {
  std::array<int32_t, 16> zero{}, ones{}, dc{};
  ones.fill(1);
  EXPECT_EQ(vp8_forward_dct(zero), zero);
  EXPECT_EQ(vp8_forward_wht(zero), zero);
  EXPECT_EQ(vp8_inverse_dct(zero), zero);
  auto f = vp8_forward_dct(ones);
  EXPECT_EQ(f[0], 8);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(f[i], 0);
  EXPECT_EQ(vp8_inverse_dct(f), ones);
  dc[0] = 4;
  EXPECT_EQ(vp8_inverse_dct(dc), ones);
  dc[0] = 3;
  EXPECT_EQ(vp8_inverse_dct(dc), zero);
  auto w = vp8_forward_wht(ones);
  EXPECT_EQ(w[0], 8);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(w[i], 0);
  std::array<int32_t, 16> single{};
  single[0] = -1;
  std::array<int32_t, 16> minus;
  minus.fill(-1);
  EXPECT_EQ(vp8_forward_wht(single), minus);
  // A residual survives the forward and inverse DCT within one step.
  std::array<int32_t, 16> r{};
  for (int i = 0; i < 16; ++i) r[i] = (i * 37) % 51 - 25;
  auto back = vp8_inverse_dct(vp8_forward_dct(r));
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(back[i], r[i], 1) << i;
}
