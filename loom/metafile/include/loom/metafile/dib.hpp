#pragma once
// Device-independent bitmaps (the BMP format without its file header) as WMF and EMF records
// carry them: core and information headers, 1 to 32 bits a pixel, bit fields, and JPEG or PNG
// streams in place of the bits. Everything decodes to 8-bit RGBA, rows top to bottom, with
// every size checked before a buffer is made.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "loom/metafile/metafile.hpp"

namespace loom::metafile {

struct DibHeader {
  uint32_t width = 0, height = 0, bit_count = 0;
  uint64_t palette_offset = 0, palette_entries = 0, palette_entry_size = 4;
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
  bool top_down = false;
  uint32_t compression = 0;
};

struct PlacedBitmap {
  DecodedBitmap bitmap;
  double dest_x = 0, dest_y = 0, dest_w = 0, dest_h = 0;
};

struct SourceRect {
  int64_t x = 0, y = 0, w = 0, h = 0;
};
struct DestRect {
  double x = 0, y = 0, w = 0, h = 0;
};

struct BitfieldChannel {
  uint8_t table[256] = {};
  uint64_t max = 0;
  uint32_t mask = 0, shift = 0;
};
struct BitfieldTables {
  BitfieldChannel red, green, blue;
};
BitfieldTables bitfield_channel_tables(uint32_t red, uint32_t green, uint32_t blue);

std::optional<DibHeader> dib_parse_header(std::span<const uint8_t> header);
// Bytes of header plus colour table (or masks); nothing for an unreadable header.
std::optional<uint64_t> dib_layout(std::span<const uint8_t> header);
std::optional<PlacedBitmap> dib_decode(std::span<const uint8_t> header, std::span<const uint8_t> bits, bool alpha,
                                       SourceRect src, DestRect dest);
std::optional<DecodedBitmap> dib_decode_whole(std::span<const uint8_t> header, std::span<const uint8_t> bits,
                                              bool alpha);
struct DibDimensions {
  uint64_t width = 0, height = 0;
  bool bottom_up = false;
};
std::optional<DibDimensions> dib_dimensions(std::span<const uint8_t> header);
bool dib_is_empty(std::span<const uint8_t> header, std::span<const uint8_t> bits);
bool dib_source_is_empty(std::span<const uint8_t> header, std::span<const uint8_t> bits, SourceRect src);
std::optional<PlacedBitmap> crop_bitmap(DecodedBitmap bitmap, SourceRect src, DestRect dest);
void flip_bitmap(DecodedBitmap& bitmap, bool left_right, bool top_bottom);
// The operation word holds the raster operation in its high 32 bits, or an alpha blend (bit 0,
// constant alpha in bits 8-15, per-pixel alpha in bit 16) in its low bits.
void bitmap_apply_rop(DecodedBitmap& bitmap, uint64_t operation);

}  // namespace loom::metafile
