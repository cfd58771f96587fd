#pragma once
// A picture's header summarised without decoding pixels: size, colour kind, channels, bits per
// sample and, for palette pictures, the palette with its one transparent entry. The product's
// picture probe estimates decode memory and transparency from it.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct PictureHeaderInfo {
  std::optional<std::vector<std::array<uint8_t, 3>>> palette;
  uint32_t width = 0;
  uint32_t height = 0;
  bool has_transparent_index = false;
  uint8_t transparent_index = 0;
  // 0 bilevel, 1 grey, 2 grey with alpha, 3 palette, 4 RGB, 5 RGBA, 6 CMYK, 7 CMYK with alpha,
  // 8 CIELab, 9 any other.
  uint8_t color_kind = 9;
  uint8_t channels = 0;
  uint8_t bits_per_sample = 0;
};

// The largest width and height any frame of the picture covers: PNG, JPEG, WebP and GIF read
// their frame headers (an animation may place frames beyond its first frame's size); other
// formats fall back to the header summary or the probe.
CodecResult<std::pair<uint32_t, uint32_t>> picture_canvas_extents(std::span<const uint8_t> bytes);

// A summary, nothing (no header summary for this kind of picture: fall back to the probe), or
// the header reader's error.
CodecResult<std::optional<PictureHeaderInfo>> picture_header_info(std::span<const uint8_t> bytes);

// The first palette of a GIF and the transparent entry of the last graphic control before it.
struct GifPalette {
  std::vector<std::array<uint8_t, 3>> palette;
  bool has_transparent_index = false;
  uint8_t transparent_index = 0;
};
std::optional<GifPalette> gif_first_palette(std::span<const uint8_t> bytes);

// The compression of the TIFF directory a decode would choose (1 when the tag is absent), or
// nothing when the directories cannot be read or the file is a BigTIFF.
std::optional<uint16_t> tiff_first_compression(std::span<const uint8_t> bytes);

// Width and height from a BMP header as they stand (0 is returned, not refused).
std::optional<std::pair<uint32_t, uint32_t>> bmp_size_probe(std::span<const uint8_t> bytes);

// The colour table of an indexed BMP, cut to the entries its header says are in use; nothing for
// pictures without one.
CodecResult<std::optional<std::vector<std::array<uint8_t, 3>>>> bmp_read_palette(std::span<const uint8_t> bytes);

// The Photoshop image resources (tag 34377) and image source data (tag 37724) of a TIFF's first
// directory, as byte ranges (offset, length); both empty on any structural problem.
struct PhotoshopBlocks {
  std::optional<std::pair<uint64_t, uint64_t>> resources;
  std::optional<std::pair<uint64_t, uint64_t>> source_data;
};
PhotoshopBlocks tiff_find_photoshop_blocks(std::span<const uint8_t> bytes);

}  // namespace loom::image_codecs
