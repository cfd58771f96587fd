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

// Intra prediction exactly as a VP8 decoder forms it, from the encoder's reconstruction.
struct Vp8Plane {
  std::span<const uint8_t> bytes;
  uint64_t stride = 0;
};
struct Vp8SubblockEdges {
  std::array<uint8_t, 8> above{};  // A0..A7: four above, four above-right
  std::array<uint8_t, 4> left{};
  uint8_t top_left = 0;
};
// Modes 0 DC, 1 V, 2 H, 3 TM; any other value predicts as DC. `out` holds size x size bytes.
void vp8_predict_block(const Vp8Plane& plane, int64_t x, int64_t y, unsigned size, uint8_t mode, std::span<uint8_t> out);
Vp8SubblockEdges vp8_subblock_edges(const Vp8Plane& plane, int64_t mb_x, int64_t mb_y, unsigned subblock, unsigned mb_columns);
// Modes B_DC_PRED (0) to B_HU_PRED (9) in RFC 6386 order; others predict as DC.
void vp8_predict_subblock(const Vp8SubblockEdges& edges, uint8_t mode, std::span<uint8_t, 16> out);

// The forward DCT and WHT scaled for RFC 6386's inverses, and its inverse DCT bit for bit.
std::array<int32_t, 16> vp8_forward_dct(const std::array<int32_t, 16>& residual);
std::array<int32_t, 16> vp8_forward_wht(const std::array<int32_t, 16>& dc);
std::array<int32_t, 16> vp8_inverse_dct(const std::array<int32_t, 16>& coefficients);

}  // namespace loom::image_codecs
