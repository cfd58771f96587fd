#pragma once
// Lists derived from an OpenEXR layer's channel list: names as UTF-8 (the file's ISO 8859-1
// read as Unicode), selections by position, per-channel sample types and deep sample buffers.

#include <cstdint>
#include <string>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct ExrChannel {
  std::string name;   // bytes as stored, ISO 8859-1
  uint8_t type = 1;   // 0 unsigned 32-bit, 1 half, 2 float
};
struct ExrChannelKind {
  std::string name;
  SampleType type = SampleType::F32;
};
struct ExrDeepChannelBuffer {
  std::string name;
  std::vector<uint32_t> slots;
  SampleType type = SampleType::F32;
};

std::vector<std::string> exr_channel_names(const std::vector<ExrChannel>& channels);
CodecResult<std::vector<ExrChannel>> exr_select_channels(const std::vector<uint64_t>& positions,
                                                         const std::vector<ExrChannel>& channels);
std::vector<ExrChannelKind> exr_deep_channel_kinds(const std::vector<ExrChannel>& channels);
// Nothing when n slots per channel cannot be had.
std::optional<std::vector<ExrDeepChannelBuffer>> exr_deep_channel_buffers(const std::vector<ExrChannel>& channels, uint64_t n);
std::vector<uint8_t> exr_channel_sample_types(const std::vector<ExrChannel>& channels);
std::vector<uint64_t> exr_row_pixel_indices(uint64_t first_column, uint64_t end_column, uint64_t row, uint64_t row_width);

}  // namespace loom::image_codecs
