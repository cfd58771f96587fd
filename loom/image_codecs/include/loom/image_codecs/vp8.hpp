#pragma once
// Pieces of the VP8 key-frame coder (RFC 6386): the colour conversion to 4:2:0, the zigzag
// scan records of luma blocks whose DC travels in the Y2 block, intra prediction and the
// block transforms.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "loom/base/result.hpp"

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

// ---- the key-frame encoder

// The boolean entropy coder of RFC 6386 section 7.3.
class Vp8BoolEncoder {
 public:
  // A bit whose chance of being 0 is prob / 256.
  void put(uint8_t prob, bool bit);
  // `bits` bits of `value`, highest first, each even odds.
  void put_literal(uint32_t value, unsigned bits);
  // The path to leaf `value` of `tree` (entries above 0 index node pairs, the rest are leaves
  // -(value)), from node `start`; node n's branch is written with probs[n / 2].
  void put_tree(std::span<const int8_t> tree, std::span<const uint8_t> probs, int value, unsigned start = 0);
  std::vector<uint8_t> flush();

 private:
  void carry();
  std::vector<uint8_t> out_;
  uint32_t range_ = 255, bottom_ = 0;
  int bit_count_ = 24;
};

// One coded macroblock: its quantized blocks in scan order and its modes (luma 0 DC, 1 V, 2 H,
// 3 TM, 4 subblock prediction; chroma 0 to 3; subblock modes in RFC 6386 order).
struct Vp8Macroblock {
  std::optional<Vp8ScanBlock> y2;  // with a 16 x 16 luma mode
  std::array<Vp8ScanBlock, 16> y{};
  std::array<Vp8ScanBlock, 4> u{}, v{};
  std::array<uint8_t, 16> sub_modes{};
  bool skip = false;
  uint8_t luma_mode = 0, chroma_mode = 0;
};

inline constexpr uint32_t kVp8MaxSide = 16383;
enum class Vp8EncodeError : uint8_t {
  Dimensions = 0,              // a side outside 1 to 16383
  PlaneSizes = 1,              // a plane's length does not match the dimensions
  FirstPartitionTooLarge = 2,  // the modes need more than the frame tag's 19-bit length
};
// One key frame of the picture at quality 0 (smallest) to 100 (best; more counts as 100).
Result<std::vector<uint8_t>, Vp8EncodeError> vp8_encode_frame(const Yuv420Image& image, uint8_t quality);
// The frame of analysed macroblocks (raster order): token statistics, adapted probabilities,
// both partitions and the frame header.
Result<std::vector<uint8_t>, Vp8EncodeError> vp8_write_frame(const std::vector<Vp8Macroblock>& mbs, uint32_t mbw,
                                                             uint32_t mbh, uint8_t qi, uint8_t filter_level, uint32_t w,
                                                             uint32_t h);

}  // namespace loom::image_codecs
