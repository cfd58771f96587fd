#pragma once
// The readers of the formats the picture libraries serve beside PNG and JPEG: GIF (giflib),
// BMP (our own), WebP (libwebp) and TIFF (libtiff). Each checks the caller's limits and the
// plausibility of the declared size against the file's length before it reserves pixel memory.
#include <cstdint>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct BackendProbe {
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<std::vector<uint8_t>> exif;
  uint16_t orientation = 0;  // TIFF: its Orientation tag (0 when the format has none)
};

CodecResult<BackendProbe> gif_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> gif_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
// Counts the image descriptors of a GIF by walking its blocks; `complete` when the trailer
// was reached. Stops at the first descriptor when `first_only`.
struct GifWalk {
  uint64_t frames = 0;
  bool complete = false;
  std::optional<std::pair<uint32_t, uint32_t>> first_frame_size;
};
GifWalk gif_block_walk(std::span<const uint8_t> bytes, bool first_only);

CodecResult<BackendProbe> bmp_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> bmp_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);

CodecResult<BackendProbe> webp_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> webp_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
bool webp_first_frame_mismatch(std::span<const uint8_t> bytes);

struct TiffSummary {
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 1;
  std::optional<uint16_t> photometric;
  uint16_t compression = 1;  // 1 when the tag is absent
  bool big_tiff = false;
};
// The directory the decoder would choose (the first full picture of non-zero size).
CodecResult<TiffSummary> tiff_first_page_summary(std::span<const uint8_t> bytes);
CodecResult<BackendProbe> tiff_probe_header(std::span<const uint8_t> bytes, const DecodeLimits& limits);
// Decodes directory `page` (or, without one, the first full-resolution directory).
CodecResult<ImageBuffer> tiff_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                                     std::optional<uint32_t> page, uint16_t* orientation);

CodecResult<BackendProbe> qoi_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> qoi_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<BackendProbe> tga_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> tga_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<BackendProbe> hdr_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> hdr_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);

CodecResult<BackendProbe> ico_probe(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<ImageBuffer> ico_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);

struct EncodeOptions;
CodecResult<std::vector<uint8_t>> tiff_encode(const ImageBuffer& image, SampleType type, ColorModel model,
                                              const EncodeOptions& options);

}  // namespace loom::image_codecs
