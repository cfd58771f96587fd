#pragma once
// DirectDraw Surface textures: the header (with the DX10 extension), the first mip level decoded
// from channel masks, 16-bit samples or BC1 to BC5 blocks, and a writer of uncompressed or
// block-compressed files with an optional mip chain.
//
// Parsing reads every field through a bounds-tested read and copies no pixels; decoding sizes
// the level against the file and the caller's byte limit before it allocates, once, at the
// final size. Rows (or rows of blocks) are independent, so the results never depend on how
// the work is split.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/base/result.hpp"

namespace loom::dds {

struct DdsError {
  enum class Kind : uint8_t { Malformed, Unsupported, EncodeFailed, AllocationFailed, TooLarge };
  Kind kind = Kind::Malformed;
  std::string text;      // Malformed, Unsupported, EncodeFailed
  uint64_t needed = 0;   // AllocationFailed: the byte count; TooLarge: the decoded size
  uint64_t limit = 0;    // TooLarge

  static DdsError malformed(std::string t) { return {Kind::Malformed, std::move(t), 0, 0}; }
  static DdsError unsupported(std::string t) { return {Kind::Unsupported, std::move(t), 0, 0}; }
  static DdsError encode_failed(std::string t) { return {Kind::EncodeFailed, std::move(t), 0, 0}; }
  static DdsError allocation_failed(uint64_t n) { return {Kind::AllocationFailed, {}, n, 0}; }
  static DdsError too_large(uint64_t n, uint64_t l) { return {Kind::TooLarge, {}, n, l}; }
  std::string message() const;
};
template <class T> using DdsResult = Result<T, DdsError>;

struct ChannelField {
  uint32_t shift = 0;
  uint32_t max = 0;
};
struct ChannelMasks {
  std::optional<ChannelField> red, green, blue, alpha;
  uint64_t bytes_per_pixel = 0;
  bool luminance = false;
};
struct Bc1 {};
struct Bc2 {};
struct Bc3 {};
struct U16Samples {
  uint64_t channels = 4;  // 1, 2 or 4: R, RG or RGBA
};
struct Bc4 {};
struct Bc5 {};
using DdsFormat = std::variant<ChannelMasks, Bc1, Bc2, Bc3, U16Samples, Bc4, Bc5>;

struct DdsHeader {
  DdsFormat format;
  std::span<const uint8_t> data;  // the whole file, borrowed
  uint64_t header_len = 128;
  uint32_t flags = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

enum class DdsLayout : uint8_t { Gray, GrayA, Rgb, Rgba };
std::string_view dds_layout_name(DdsLayout layout);
inline unsigned dds_layout_channels(DdsLayout layout) { return unsigned(layout) + 1; }

struct LevelLayout {
  std::span<const uint8_t> pixels;  // from header_len on
  uint64_t level_bytes = 0;
  uint64_t stride = 0;
  uint64_t decoded_bytes = 0;
};

DdsResult<DdsHeader> dds_parse_header(std::span<const uint8_t> file);
DdsLayout dds_output_layout(const DdsHeader& header);
// Whether a mask format has a channel wider than 8 bits (its caller decodes it to 16 bits).
bool dds_has_wide_channel(const DdsHeader& header);
DdsResult<LevelLayout> dds_level_layout(const DdsHeader& header, uint64_t sample_bytes, uint64_t limit);

DdsResult<std::vector<uint8_t>> dds_decode_u8(const DdsHeader& header, uint64_t limit);
DdsResult<std::vector<uint16_t>> dds_decode_u16(const DdsHeader& header, uint64_t limit);

// Block decoders.
std::array<std::array<uint8_t, 4>, 16> bc1_decode_colour(const uint8_t* block, bool allow_transparent);
std::array<uint8_t, 16> bc2_decode_alpha(const uint8_t* block);
std::array<uint8_t, 8> bc4_palette_u8(uint8_t a0, uint8_t a1);
std::array<uint8_t, 16> bc4_decode_u8(const uint8_t* block);

enum class DdsCompression : uint8_t { Uncompressed, Bc1, Bc2, Bc3, Bc4, Bc5 };
std::string_view dds_compression_name(DdsCompression c);  // "none", "bc1" ... "bc5"

DdsResult<std::vector<uint8_t>> dds_encode(uint32_t width, uint32_t height, DdsLayout layout,
                                           std::span<const uint8_t> pixels, bool generate_mipmaps,
                                           DdsCompression compression);

// Block encoders: 16 pixels (RGBA, or one channel) with the mask of the pixels that exist.
using RgbaBlock = std::array<std::array<uint8_t, 4>, 16>;
std::array<uint8_t, 8> bc1_encode_block(const RgbaBlock& block, uint16_t present);
std::array<uint8_t, 16> bc2_encode_block(const RgbaBlock& block, uint16_t present);
std::array<uint8_t, 16> bc3_encode_block(const RgbaBlock& block, uint16_t present);
std::array<uint8_t, 8> bc4_encode_channel(const std::array<uint8_t, 16>& values, uint16_t present);

}  // namespace loom::dds
