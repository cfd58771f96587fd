#pragma once
// Deep OpenEXR data: one packed block (NONE, RLE or ZIPS) unpacked to its exact size, and deep
// samples flattened into one picture by compositing each pixel's samples front to back.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct DeepChannel {
  std::string name;
  std::vector<float> samples;  // one per sample of the image
  uint8_t type = 2;            // 0 UINT, 1 HALF, 2 FLOAT
};

struct DeepSamples {
  std::vector<DeepChannel> channels;
  std::vector<uint64_t> pixel_offsets;  // width * height + 1 entries
  int32_t offset_x = 0, offset_y = 0;
  bool placed = false;
  uint32_t display_width = 1, display_height = 1;
  uint32_t width = 0, height = 0;
};

CodecResult<void> exr_undo_predictor_interleave(std::vector<uint8_t>& bytes);
CodecResult<std::vector<uint8_t>> deep_block_decompress(uint8_t compression, std::span<const uint8_t> packed, uint64_t expected,
                                                        std::string_view name);
CodecResult<ImageBuffer> exr_flatten_deep(const DeepSamples& deep, const DecodeLimits& limits);

}  // namespace loom::image_codecs
