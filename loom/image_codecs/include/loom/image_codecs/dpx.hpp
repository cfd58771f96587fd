#pragma once
// DPX (SMPTE 268M) and Cineon.
// DPX (SMPTE 268M) reading of image element 1 in either byte order, with 8, 10, 12 or 16-bit
// luma, RGB or RGBA samples, and big-endian writing with a 2048-byte header. The header's
// descriptive fields travel as "DPX:..." text entries.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"
#include "loom/image_codecs/image_format.hpp"

namespace loom::image_codecs {

struct EncodeOptions;

// The stored length of one line of n samples.
uint64_t dpx_line_bytes(uint64_t n, uint8_t bits, uint16_t packing);
// Fills `out` with the first out.size() samples of the line starting at `line`.
CodecResult<void> dpx_unpack_line(std::span<const uint8_t> line, bool little_endian, uint8_t bits, uint16_t packing,
                                  std::span<uint16_t> out, ImageFormat format);
// The pixels as stored; `orientation` receives the header's orientation code.
CodecResult<ImageBuffer> dpx_read_image(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                                        uint16_t* orientation = nullptr);
// The decode entry: the picture turned by the header's orientation unless the limits keep it.
CodecResult<ImageBuffer> dpx_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
uint8_t dpx_property_code(const EncodeOptions& options, const ImageBuffer& image, std::string_view key);
CodecResult<std::vector<uint8_t>> dpx_write_image(const ImageBuffer& image, SampleType type, ColorModel model,
                                                  const EncodeOptions& options);

// Cineon 4.5 frames, 10-bit samples read into and written from 16-bit Gray or Rgb pictures.
CodecResult<ImageBuffer> cineon_read_image(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                                           uint8_t* orientation = nullptr);
CodecResult<ImageBuffer> cineon_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits);
CodecResult<std::vector<uint8_t>> cineon_write_image(const ImageBuffer& image, SampleType type, ColorModel model);

}  // namespace loom::image_codecs
