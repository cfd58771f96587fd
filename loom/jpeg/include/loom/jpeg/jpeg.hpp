#pragma once
// Our own JPEG decoder, for the frames the packaged decoder is not asked to read: 12-bit DCT
// frames, arithmetic-coded frames, and the fallback when the packaged decoder gives up. It reads
// baseline, extended and progressive frames with Huffman or arithmetic entropy coding at 8 or 12
// bits. Lossless frames are refused with a message of their own.
//
// Guarantees: the frame's size is checked against the caller's pixel and byte budgets before
// any sample memory is reserved; every table, marker and scan parameter is validated before
// use; a stream that ends early decodes what it holds and says so (`incomplete`).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/base/result.hpp"

namespace loom::jpeg {

struct JpegError {
  enum class Kind : uint8_t { Format, Unsupported, Limits };
  Kind kind = Kind::Format;
  std::string text;
  const std::string& message() const { return text; }
};

struct DecodedJpeg {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t components = 0;  // 1, 3 or 4
  uint8_t precision = 8;   // 8: `samples8`; 12: `samples16` (0..4095)
  std::vector<uint8_t> samples8;
  std::vector<uint16_t> samples16;
  bool incomplete = false;
};

// The first frame header (SOF0..SOF15 but DHT, JPG and DAC): its marker and the stream from the
// segment's two length bytes on (precision at offset 2, height at 3, width at 5, Nf at 7); the
// bytes may end before the segment does.
struct FrameHeader {
  uint8_t marker = 0;
  std::span<const uint8_t> payload;
};
std::optional<FrameHeader> jpeg_find_frame_header(std::span<const uint8_t> stream);

// Decodes the first frame. RGB output for three components (YCbCr converted unless the Adobe
// transform says 0 or the component ids are 'R','G','B'); CMYK samples come out inverted, YCCK
// as (R, G, B, max - K), so that they match the packaged decoder's after its fix-ups.
Result<DecodedJpeg, JpegError> jpeg_decode(std::span<const uint8_t> stream, uint64_t max_pixels, uint64_t max_alloc,
                                           bool adobe_transform_present, uint8_t adobe_transform);

}  // namespace loom::jpeg
