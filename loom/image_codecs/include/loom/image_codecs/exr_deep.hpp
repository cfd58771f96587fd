#pragma once
// Deep OpenEXR data: one packed block (NONE, RLE or ZIPS) unpacked to its exact size, and deep
// samples flattened into one picture by compositing each pixel's samples front to back.

#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/image_codecs/exr_channels.hpp"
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

// What the deep reader needs of one part's header, as the header reader delivers it.
struct ExrPartHeader {
  bool deep = false;
  uint8_t compression = 0;  // 0 NONE, 1 RLE, 2 ZIPS, 3 ZIP, 4 PIZ, ... 11 HTJ2K256
  int32_t data_x = 0, data_y = 0;
  uint64_t data_width = 0, data_height = 0;
  int32_t display_x = 0, display_y = 0;
  uint64_t display_width = 0, display_height = 0;
  bool tiled = false;
  uint32_t tile_width = 0, tile_height = 0;
  uint8_t level_mode = 0;  // 0 single level
  uint64_t chunk_count = 0;
  std::vector<ExrChannel> channels;
};

// Reads the first deep part of a whole OpenEXR file: its offset table, every chunk's sample-count
// table and sample data, as 32-bit floats per channel with one offset per pixel.
CodecResult<DeepSamples> exr_read_deep_part(std::span<const uint8_t> file, const std::vector<ExrPartHeader>& headers,
                                            uint32_t version_flags, const DecodeLimits& limits);
// Where the deep part's offset table starts and where all offset tables end.
CodecResult<std::pair<uint64_t, uint64_t>> exr_locate_offset_tables(std::span<const uint8_t> file,
                                                                    const std::vector<ExrPartHeader>& headers,
                                                                    std::size_t deep_part);
// The byte after the header (or header list) of an OpenEXR file, or nothing when it does not end
// inside the bytes.
std::optional<uint64_t> exr_header_end(std::span<const uint8_t> file);

// The compression's name as messages give it.
const char* exr_compression_name(uint8_t code);
CodecResult<void> exr_undo_predictor_interleave(std::vector<uint8_t>& bytes);
CodecResult<std::vector<uint8_t>> deep_block_decompress(uint8_t compression, std::span<const uint8_t> packed, uint64_t expected,
                                                        std::string_view name);
CodecResult<ImageBuffer> exr_flatten_deep(const DeepSamples& deep, const DecodeLimits& limits);

}  // namespace loom::image_codecs
