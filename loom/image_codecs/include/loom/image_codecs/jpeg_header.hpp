#pragma once
// The marker segments before a JPEG's first scan: metadata blocks, Adobe colour facts, the
// first frame's size and the coefficient memory a decode needs. The walk never fails and never
// reads outside the stream: it stops where the stream stops making sense.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct JpegFrameSize {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t components = 0;
};

struct JpegHeaderInfo {
  std::optional<std::vector<uint8_t>> icc_profile;
  std::optional<std::vector<uint8_t>> exif;
  std::optional<std::string> xmp;
  std::optional<std::vector<uint8_t>> photoshop_resources;
  std::optional<JpegFrameSize> frame;
  uint64_t coefficient_bytes = 0;
  std::optional<Resolution> resolution;
  bool adobe_transform_present = false;
  uint8_t adobe_transform = 0;
  bool adobe_segment_present = false;
};

JpegHeaderInfo jpeg_read_header_info(std::span<const uint8_t> stream);
uint64_t jpeg_decode_memory_estimate(std::span<const uint8_t> stream);

struct JpegProbeInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<std::vector<uint8_t>> exif;
};
CodecResult<JpegProbeInfo> jpeg_probe(std::span<const uint8_t> stream, const DecodeLimits& limits);

// The JPEG entry of the decode dispatch: libjpeg-turbo for 8-bit Huffman frames, our own
// decoder for 12-bit, arithmetic-coded and lossless frames and when libjpeg-turbo gives up.
CodecResult<ImageBuffer> jpeg_read_image(std::span<const uint8_t> stream, const DecodeLimits& limits);

}  // namespace loom::image_codecs
