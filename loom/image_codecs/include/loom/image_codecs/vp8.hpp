#pragma once
// Pieces of the VP8 key-frame coder (RFC 6386): the colour conversion to 4:2:0, the zigzag
// scan records of luma blocks whose DC travels in the Y2 block, intra prediction and the
// block transforms.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace loom::image_codecs {

struct Yuv420Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> y, u, v;
};
// BT.601 studio range; chroma averaged over 2 x 2 pixels (edges averaged with themselves).
Yuv420Image rgb_to_yuv420(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, unsigned bytes_per_pixel);

struct Vp8ScanBlock {
  std::array<int32_t, 16> coefficients{};  // zigzag order
  uint64_t first = 1;
  uint64_t end = 1;  // after the last non-zero AC coefficient
};
inline constexpr std::array<int, 16> kVp8Zigzag = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
void vp8_luma_ac_blocks(std::span<const std::array<int32_t, 16>> blocks, std::vector<Vp8ScanBlock>& out);

}  // namespace loom::image_codecs
