// Device-independent bitmaps, cropping, flipping and raster-operation transparency.

#include <algorithm>
#include <bit>
#include <cmath>

#include "bytes.hpp"
#include "loom/metafile/dib.hpp"
#include "loom/metafile/limits.hpp"

namespace loom::metafile {

using detail::has;
using detail::le16;
using detail::le32;
using detail::les32;

BitfieldTables bitfield_channel_tables(uint32_t red, uint32_t green, uint32_t blue) {
  auto make = [](uint32_t mask) {
    BitfieldChannel c;
    c.mask = mask;
    c.shift = mask ? uint32_t(std::countr_zero(mask)) : 0;
    c.max = mask >> c.shift;
    if (mask && c.max < 256)
      for (uint64_t v = 0; v <= c.max; ++v) c.table[v] = uint8_t((v * 255 + c.max / 2) / c.max);
    return c;
  };
  return {make(red), make(green), make(blue)};
}

std::optional<DibHeader> dib_parse_header(std::span<const uint8_t> h) {
  if (h.size() < 4) return std::nullopt;
  uint32_t size = le32(h, 0);
  DibHeader d;
  if (size == 12) {
    if (h.size() < 12) return std::nullopt;
    d.width = le16(h, 4);
    d.height = le16(h, 6);
    d.bit_count = le16(h, 10);
    if (!d.width || !d.height) return std::nullopt;
    if (d.bit_count != 1 && d.bit_count != 4 && d.bit_count != 8 && d.bit_count != 24) return std::nullopt;
    d.palette_entries = d.bit_count <= 8 ? (1u << d.bit_count) : 0;
    d.palette_entry_size = 3;
    d.palette_offset = 12;
    d.red_mask = 0xFF0000, d.green_mask = 0xFF00, d.blue_mask = 0xFF;
    return d;
  }
  if (h.size() < 36 || size < 40) return std::nullopt;
  int32_t w = les32(h, 4), ht = les32(h, 8);
  if (w < 1 || ht == 0) return std::nullopt;
  d.width = uint32_t(w);
  d.top_down = ht < 0;
  d.height = ht < 0 ? uint32_t(-int64_t(ht)) : uint32_t(ht);
  d.bit_count = le16(h, 14);
  if (d.bit_count != 1 && d.bit_count != 4 && d.bit_count != 8 && d.bit_count != 16 && d.bit_count != 24 &&
      d.bit_count != 32)
    return std::nullopt;
  d.compression = le32(h, 16);
  if (d.compression == 0) {
    if (d.bit_count == 16) d.red_mask = 0x7C00, d.green_mask = 0x3E0, d.blue_mask = 0x1F;
    else d.red_mask = 0xFF0000, d.green_mask = 0xFF00, d.blue_mask = 0xFF;
  } else if (d.compression == 3) {
    if (h.size() < 52) return std::nullopt;
    d.red_mask = le32(h, 40), d.green_mask = le32(h, 44), d.blue_mask = le32(h, 48);
  } else {
    return std::nullopt;
  }
  uint32_t used = h.size() >= 36 ? le32(h, 32) : 0;
  if (d.bit_count > 8) d.palette_entries = std::min<uint32_t>(used, 256);
  else d.palette_entries = used > 0 && used < (1u << d.bit_count) ? used : (1u << d.bit_count);
  d.palette_entry_size = 4;
  d.palette_offset = uint64_t(size) + (d.compression == 3 && size == 40 ? 12 : 0);
  return d;
}

std::optional<uint64_t> dib_layout(std::span<const uint8_t> header) {
  auto d = dib_parse_header(header);
  if (!d) return std::nullopt;
  return d->palette_offset + d->palette_entries * d->palette_entry_size;
}

namespace {

bool is_embedded(std::span<const uint8_t> h) {
  return h.size() >= 20 && le32(h, 0) >= 40 && (le32(h, 16) == 4 || le32(h, 16) == 5);
}

// start + len, saturating at the ends of the 64-bit range.
int64_t sat_end(int64_t start, int64_t len) {
  __int128 e = (__int128)start + len;
  return e > INT64_MAX ? INT64_MAX : e < INT64_MIN ? INT64_MIN : int64_t(e);
}

struct Span1 {
  uint64_t first = 0, count = 0;
};
// Clips a source range to [0, limit); nothing when empty or over the crop cap.
std::optional<Span1> clip_range(int64_t start, int64_t len, uint64_t limit) {
  int64_t a = std::max<int64_t>(start, 0);
  int64_t e = sat_end(start, len);
  int64_t b = std::min<int64_t>(e, int64_t(limit));
  if (b <= a) return std::nullopt;
  if (uint64_t(b - a) > kMaxCroppedSide) return std::nullopt;
  return Span1{uint64_t(a), uint64_t(b - a)};
}

}  // namespace

std::optional<PlacedBitmap> crop_bitmap(DecodedBitmap bm, SourceRect src, DestRect dest) {
  if (bm.width == 0 || bm.height == 0) return std::nullopt;
  if (src.w < 1 || src.h < 1) src = {0, 0, int64_t(bm.width), int64_t(bm.height)};
  auto cols = clip_range(src.x, src.w, bm.width);
  auto rows = clip_range(src.y, src.h, bm.height);
  if (!cols || !rows) return std::nullopt;
  if (cols->count * rows->count >= (uint64_t(1) << 62)) return std::nullopt;
  PlacedBitmap out;
  if (!(cols->first == 0 && cols->count == bm.width && rows->first == 0 && rows->count == bm.height)) {
    std::vector<uint8_t> px(cols->count * rows->count * 4);
    for (uint64_t r = 0; r < rows->count; ++r) {
      uint64_t off = ((rows->first + r) * bm.width + cols->first) * 4;
      if (off + cols->count * 4 > bm.pixels.size()) return std::nullopt;
      std::copy_n(bm.pixels.begin() + off, cols->count * 4, px.begin() + r * cols->count * 4);
    }
    bm.pixels = std::move(px);
  } else if (bm.pixels.size() < bm.width * bm.height * 4) {
    return std::nullopt;
  }
  double kx = dest.w / double(src.w), ky = dest.h / double(src.h);
  out.dest_x = dest.x + double(int64_t(cols->first) - src.x) * kx;
  out.dest_y = dest.y + double(int64_t(rows->first) - src.y) * ky;
  out.dest_w = double(cols->count) * kx;
  out.dest_h = double(rows->count) * ky;
  bm.width = cols->count;
  bm.height = rows->count;
  out.bitmap = std::move(bm);
  return out;
}

std::optional<PlacedBitmap> dib_decode(std::span<const uint8_t> header, std::span<const uint8_t> bits, bool alpha,
                                       SourceRect src, DestRect dest) {
  if (is_embedded(header)) {
    auto pic = decode_embedded_picture(bits);
    if (!pic) return std::nullopt;
    auto placed = crop_bitmap(std::move(*pic), src, dest);
    if (!placed || placed->bitmap.width > kMaxCroppedSide || placed->bitmap.height > kMaxCroppedSide) return std::nullopt;
    return placed;
  }
  auto d = dib_parse_header(header);
  if (!d) return std::nullopt;
  uint64_t pixels = uint64_t(d->width) * d->height;
  if (pixels < 1 || pixels > kMaxBitmapPixels) return std::nullopt;
  uint64_t stride = ((uint64_t(d->width) * d->bit_count + 31) / 8) & ~uint64_t(3);
  if (bits.size() / std::max<uint64_t>(stride, 1) < d->height) return std::nullopt;
  uint64_t table_end = d->palette_offset + d->palette_entries * d->palette_entry_size;
  if (table_end > header.size()) return std::nullopt;
  if (src.w < 1 || src.h < 1) src = {0, 0, int64_t(d->width), int64_t(d->height)};
  int64_t ysrc = src.y;
  if (!d->top_down) {
    __int128 v = (__int128)d->height - src.y - src.h;
    ysrc = v > INT64_MAX ? INT64_MAX : v < INT64_MIN ? INT64_MIN : int64_t(v);
  }
  auto cols = clip_range(src.x, src.w, d->width);
  auto rows = clip_range(ysrc, src.h, d->height);
  if (!cols || !rows) return std::nullopt;

  uint8_t palette[256][4];
  for (auto& e : palette) e[0] = e[1] = e[2] = 0, e[3] = 255;
  if (d->bit_count <= 8)
    for (uint64_t i = 0; i < (1u << d->bit_count) && i < d->palette_entries; ++i) {
      uint64_t o = d->palette_offset + i * d->palette_entry_size;
      if (o + d->palette_entry_size > header.size()) break;
      palette[i][0] = header[o + 2], palette[i][1] = header[o + 1], palette[i][2] = header[o];
    }
  BitfieldTables bf = bitfield_channel_tables(d->red_mask, d->green_mask, d->blue_mask);
  auto channel = [](const BitfieldChannel& c, uint32_t v) -> uint8_t {
    if (!c.mask) return 0;
    uint64_t x = (v & c.mask) >> c.shift;
    return uint8_t((x * 255 + c.max / 2) / c.max);
  };
  bool standard32 = d->red_mask == 0xFF0000 && d->green_mask == 0xFF00 && d->blue_mask == 0xFF;

  std::vector<uint8_t> out(cols->count * rows->count * 4);
  for (uint64_t r = 0; r < rows->count; ++r) {
    uint64_t stored = d->top_down ? rows->first + r : d->height - rows->first - r - 1;
    const uint8_t* row = bits.data() + stored * stride;
    uint8_t* o = &out[r * cols->count * 4];
    for (uint64_t c = 0; c < cols->count; ++c, o += 4) {
      uint64_t x = cols->first + c;
      switch (d->bit_count) {
        case 1: case 4: case 8: {
          uint64_t bitpos = x * d->bit_count;
          uint8_t byte = row[bitpos / 8];
          unsigned idx = (byte >> (8 - d->bit_count - bitpos % 8)) & ((1u << d->bit_count) - 1);
          std::copy_n(palette[idx], 4, o);
          break;
        }
        case 24:
          o[0] = row[x * 3 + 2], o[1] = row[x * 3 + 1], o[2] = row[x * 3], o[3] = 255;
          break;
        case 16: {
          uint32_t v = uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8;
          o[0] = channel(bf.red, v), o[1] = channel(bf.green, v), o[2] = channel(bf.blue, v), o[3] = 255;
          break;
        }
        case 32: {
          const uint8_t* p = row + x * 4;
          if (standard32) {
            o[0] = p[2], o[1] = p[1], o[2] = p[0];
          } else {
            uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            o[0] = channel(bf.red, v), o[1] = channel(bf.green, v), o[2] = channel(bf.blue, v);
          }
          o[3] = alpha ? p[3] : 255;
          break;
        }
      }
    }
  }
  PlacedBitmap pb;
  double kx = dest.w / double(src.w), ky = dest.h / double(src.h);
  pb.dest_x = dest.x + double(int64_t(cols->first) - src.x) * kx;
  pb.dest_y = dest.y + double(int64_t(rows->first) - ysrc) * ky;
  pb.dest_w = double(cols->count) * kx;
  pb.dest_h = double(rows->count) * ky;
  pb.bitmap = {std::move(out), cols->count, rows->count};
  return pb;
}

std::optional<DecodedBitmap> dib_decode_whole(std::span<const uint8_t> header, std::span<const uint8_t> bits, bool alpha) {
  auto p = dib_decode(header, bits, alpha, {}, {0, 0, 1, 1});
  if (!p) return std::nullopt;
  return std::move(p->bitmap);
}

std::optional<DibDimensions> dib_dimensions(std::span<const uint8_t> header) {
  if (header.size() < 4) return std::nullopt;
  uint32_t size = le32(header, 0);
  if (size == 12) {
    if (header.size() < 12) return std::nullopt;
    return DibDimensions{le16(header, 4), le16(header, 6), true};
  }
  if (is_embedded(header)) return std::nullopt;  // needs the bits; see dib_dimensions_with_bits
  if (header.size() < 12 || size < 40) return std::nullopt;
  int32_t w = les32(header, 4), h = les32(header, 8);
  if (w < 0) return std::nullopt;
  return DibDimensions{uint64_t(w), uint64_t(h < 0 ? -int64_t(h) : h), h > 0};
}

namespace {
std::optional<DibDimensions> dims_with_bits(std::span<const uint8_t> header, std::span<const uint8_t> bits) {
  if (is_embedded(header)) {
    auto s = embedded_picture_size(bits);
    if (!s) return std::nullopt;
    return DibDimensions{s->first, s->second, false};
  }
  return dib_dimensions(header);
}
}  // namespace

bool dib_is_empty(std::span<const uint8_t> header, std::span<const uint8_t> bits) {
  auto d = dims_with_bits(header, bits);
  return d && (d->width == 0 || d->height == 0);
}

bool dib_source_is_empty(std::span<const uint8_t> header, std::span<const uint8_t> bits, SourceRect src) {
  auto d = dims_with_bits(header, bits);
  if (!d) return false;
  if (d->width == 0 || d->height == 0) return true;
  if (src.w < 1 || src.h < 1) return false;
  int64_t y = src.y;
  if (d->bottom_up) {
    __int128 v = (__int128)d->height - src.y - src.h;
    y = v > INT64_MAX ? INT64_MAX : v < INT64_MIN ? INT64_MIN : int64_t(v);
  }
  auto empty = [](int64_t s, int64_t l, uint64_t lim) {
    int64_t a = std::max<int64_t>(s, 0);
    int64_t e = sat_end(s, l);
    return std::min<int64_t>(e, int64_t(lim)) <= a;
  };
  return empty(src.x, src.w, d->width) || empty(y, src.h, d->height);
}

void flip_bitmap(DecodedBitmap& bm, bool lr, bool tb) {
  if (bm.width == 0 || bm.height == 0 || bm.pixels.size() < bm.width * bm.height * 4) return;
  uint64_t w = bm.width, h = bm.height;
  if (lr)
    for (uint64_t r = 0; r < h; ++r)
      for (uint64_t i = 0; i < w / 2; ++i)
        std::swap_ranges(&bm.pixels[(r * w + i) * 4], &bm.pixels[(r * w + i) * 4 + 4], &bm.pixels[(r * w + w - 1 - i) * 4]);
  if (tb)
    for (uint64_t i = 0; i < h / 2; ++i)
      std::swap_ranges(&bm.pixels[i * w * 4], &bm.pixels[(i + 1) * w * 4], &bm.pixels[(h - 1 - i) * w * 4]);
}

void bitmap_apply_rop(DecodedBitmap& bm, uint64_t op) {
  if (op & 1) {
    uint32_t k = (op >> 8) & 0xFF;
    bool per_pixel = op & 0x10000;
    for (std::size_t i = 0; i + 3 < bm.pixels.size(); i += 4) {
      uint8_t* p = &bm.pixels[i];
      uint32_t a = p[3];
      if (per_pixel && a > 0 && a < 255)
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min<uint32_t>(255, (a / 2 + p[c] * 255u) / a));
      p[3] = uint8_t(a * k / 255);
    }
    return;
  }
  uint32_t rop = uint32_t(op >> 32);
  if (rop == 0x660046 || rop == 0xEE0086) {
    for (std::size_t i = 0; i + 3 < bm.pixels.size(); i += 4)
      if (bm.pixels[i] == 0 && bm.pixels[i + 1] == 0 && bm.pixels[i + 2] == 0) bm.pixels[i + 3] = 0;
  } else if (rop == 0x8800C6) {
    for (std::size_t i = 0; i + 3 < bm.pixels.size(); i += 4)
      if (bm.pixels[i] == 255 && bm.pixels[i + 1] == 255 && bm.pixels[i + 2] == 255) bm.pixels[i + 3] = 0;
  }
}

}  // namespace loom::metafile
