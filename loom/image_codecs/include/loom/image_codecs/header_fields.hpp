#pragma once
// Fixed-layout header fields read or written by several codecs: JPEG frame sampling factors,
// JPEG 2000 channel definitions, DPX and Cineon header texts and icon image offsets. Pure:
// records cut off at the end of their bytes are left out, characters a header cannot hold are
// replaced; nothing fails.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace loom::image_codecs {

using SamplingPair = std::pair<uint64_t, uint64_t>;  // horizontal, vertical

// Factors as stored (0 stays 0) of the first min(n, whole records) 3-byte component records.
std::vector<SamplingPair> jpeg_component_sampling(std::span<const uint8_t> records, uint64_t n);
// One pair per whole record, each factor clamped to 1..4.
std::vector<SamplingPair> jpeg_sampling_clamped(std::span<const uint8_t> records);

struct Jp2ChannelDefinition {
  uint16_t index = 0;
  uint16_t type = 0;
  uint16_t association = 0;
};
// The entries after the 2-byte count of a `cdef` box, six bytes each, big-endian.
std::vector<Jp2ChannelDefinition> jp2_channel_definitions(std::span<const uint8_t> entries);

// At most n characters of UTF-8 text, one byte each: printable ASCII kept, anything else '?'.
std::vector<uint8_t> dpx_header_text(std::string_view text, uint64_t n);

// The 32-bit image data offsets of icon directory entries [first, end) that lie in the file.
std::vector<uint64_t> ico_image_offsets(std::span<const uint8_t> file, uint64_t first, uint64_t end);

}  // namespace loom::image_codecs
