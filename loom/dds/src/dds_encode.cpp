// The DDS writer: header, first level and the halved mip levels, uncompressed (luminance or
// B, G, R, A) or in BC1 to BC5 blocks, into one buffer allocated at its final size.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include <fmt/format.h>

#include "loom/dds/dds.hpp"

namespace loom::dds {
namespace {

void put32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

uint64_t level_bytes(uint64_t w, uint64_t h, DdsCompression c, unsigned bytes_per_pixel) {
  switch (c) {
    case DdsCompression::Uncompressed: return w * h * bytes_per_pixel;
    case DdsCompression::Bc1:
    case DdsCompression::Bc4: return (w + 3) / 4 * ((h + 3) / 4) * 8;
    default: return (w + 3) / 4 * ((h + 3) / 4) * 16;
  }
}

// One output pixel averages its 2 x 2 window; the last column and row of an odd source reach
// its last column and row.
std::vector<uint8_t> halve(std::span<const uint8_t> src, uint32_t w, uint32_t h, unsigned ch, uint32_t nw, uint32_t nh) {
  std::vector<uint8_t> out(uint64_t(nw) * nh * ch);
  for (uint32_t y = 0; y < nh; ++y) {
    const uint32_t y0 = std::min(2 * y, h - 1), y1 = y == nh - 1 ? h - 1 : std::min(2 * y + 1, h - 1);
    for (uint32_t x = 0; x < nw; ++x) {
      const uint32_t x0 = std::min(2 * x, w - 1), x1 = x == nw - 1 ? w - 1 : std::min(2 * x + 1, w - 1);
      for (unsigned c = 0; c < ch; ++c) {
        uint64_t sum = 0, count = 0;
        for (uint32_t yy = y0; yy <= y1; ++yy)
          for (uint32_t xx = x0; xx <= x1; ++xx) sum += src[(uint64_t(yy) * w + xx) * ch + c], ++count;
        out[(uint64_t(y) * nw + x) * ch + c] = uint8_t((sum + count / 2) / count);
      }
    }
  }
  return out;
}

void write_level(std::span<const uint8_t> px, uint32_t w, uint32_t h, DdsLayout layout, DdsCompression c, uint8_t* out) {
  const unsigned ch = dds_layout_channels(layout);
  if (c == DdsCompression::Uncompressed) {
    if (layout == DdsLayout::Gray || layout == DdsLayout::GrayA) {
      std::memcpy(out, px.data(), px.size());
      return;
    }
    for (uint64_t i = 0; i < uint64_t(w) * h; ++i) {
      const uint8_t* s = px.data() + i * ch;
      out[4 * i] = s[2], out[4 * i + 1] = s[1], out[4 * i + 2] = s[0], out[4 * i + 3] = ch == 4 ? s[3] : 255;
    }
    return;
  }
  const uint64_t bw = (uint64_t(w) + 3) / 4, bh = (uint64_t(h) + 3) / 4;
  const unsigned block = c == DdsCompression::Bc1 || c == DdsCompression::Bc4 ? 8 : 16;
  for (uint64_t by = 0; by < bh; ++by)
    for (uint64_t bx = 0; bx < bw; ++bx) {
      RgbaBlock rgba{};
      std::array<uint8_t, 16> red{}, green{};
      uint16_t present = 0;
      for (int i = 0; i < 16; ++i) {
        const uint64_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x >= w || y >= h) continue;
        present |= uint16_t(1 << i);
        const uint8_t* s = px.data() + (y * w + x) * ch;
        std::memcpy(rgba[i].data(), s, std::min(ch, 4u));
        red[i] = s[0];
        if (ch > 1) green[i] = s[1];
      }
      uint8_t* o = out + (by * bw + bx) * block;
      switch (c) {
        case DdsCompression::Bc1: { auto b = bc1_encode_block(rgba, present); std::memcpy(o, b.data(), 8); break; }
        case DdsCompression::Bc2: { auto b = bc2_encode_block(rgba, present); std::memcpy(o, b.data(), 16); break; }
        case DdsCompression::Bc3: { auto b = bc3_encode_block(rgba, present); std::memcpy(o, b.data(), 16); break; }
        case DdsCompression::Bc4: { auto b = bc4_encode_channel(red, present); std::memcpy(o, b.data(), 8); break; }
        default: {
          auto r = bc4_encode_channel(red, present), g = bc4_encode_channel(green, present);
          std::memcpy(o, r.data(), 8), std::memcpy(o + 8, g.data(), 8);
        }
      }
    }
}

}  // namespace

std::string_view dds_compression_name(DdsCompression c) {
  static constexpr std::string_view kNames[] = {"none", "bc1", "bc2", "bc3", "bc4", "bc5"};
  return kNames[unsigned(c)];
}

DdsResult<std::vector<uint8_t>> dds_encode(uint32_t width, uint32_t height, DdsLayout layout, std::span<const uint8_t> pixels,
                                           bool generate_mipmaps, DdsCompression compression) {
  if (width == 0 || height == 0) return fail(DdsError::encode_failed("texture dimensions must be nonzero"));
  const bool needs_rgba = compression == DdsCompression::Bc1 || compression == DdsCompression::Bc2 || compression == DdsCompression::Bc3;
  if ((needs_rgba && layout != DdsLayout::Rgba) || (compression == DdsCompression::Bc4 && layout != DdsLayout::Gray) ||
      (compression == DdsCompression::Bc5 && layout != DdsLayout::Rgb))
    return fail(DdsError::encode_failed(fmt::format("{} pixels can't be written as `{}`", dds_layout_name(layout),
                                                    dds_compression_name(compression))));
  const unsigned ch = dds_layout_channels(layout);
  const unsigned __int128 expected = (unsigned __int128)width * height * ch;
  if (expected != pixels.size())
    return fail(DdsError::encode_failed(fmt::format("{} {} of pixels for a {}x{} {} texture", pixels.size(), "bytes", width,
                                                    height, dds_layout_name(layout))));
  const unsigned levels = generate_mipmaps ? unsigned(std::bit_width(std::max(width, height))) : 1;
  const unsigned out_bpp = layout == DdsLayout::Gray ? 1 : layout == DdsLayout::GrayA ? 2 : 4;
  const bool dx10 = compression == DdsCompression::Bc4 || compression == DdsCompression::Bc5;
  const uint64_t header = dx10 ? 148 : 128;
  unsigned __int128 total = header;
  std::vector<uint64_t> sizes;
  for (uint32_t l = 0, w = width, h = height; l < levels; ++l, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u)) {
    sizes.push_back(level_bytes(w, h, compression, out_bpp));
    total += sizes.back();
  }
  if (total > UINT64_MAX / 2) return fail(DdsError::encode_failed("texture size overflow"));
  const uint64_t pitch = compression == DdsCompression::Uncompressed ? uint64_t(width) * out_bpp : sizes[0];
  if (pitch >= (uint64_t{1} << 32))
    return fail(DdsError::encode_failed(fmt::format("a {}x{} level is too large for a DDS header", width, height)));
  std::vector<uint8_t> out;
  try {
    out.assign(uint64_t(total), 0);
  } catch (const std::bad_alloc&) {
    return fail(DdsError::allocation_failed(uint64_t(total)));
  }
  std::memcpy(out.data(), "DDS ", 4);
  put32(out, 4, 124);
  uint32_t flags = compression == DdsCompression::Uncompressed ? 0x100F : 0x81007;
  if (levels >= 2) flags |= 0x20000;
  put32(out, 8, flags);
  put32(out, 12, height);
  put32(out, 16, width);
  put32(out, 20, uint32_t(pitch));
  put32(out, 28, levels);
  put32(out, 76, 32);
  static constexpr uint32_t kFlags[] = {0x20000, 0x20001, 0x40, 0x41};
  static constexpr uint32_t kBits[] = {8, 16, 32, 32};
  if (compression == DdsCompression::Uncompressed) {
    put32(out, 80, kFlags[unsigned(layout)]);
    put32(out, 88, kBits[unsigned(layout)]);
    if (layout == DdsLayout::Gray || layout == DdsLayout::GrayA) {
      put32(out, 92, 0xFF);
      if (layout == DdsLayout::GrayA) put32(out, 104, 0xFF00);
    } else {
      put32(out, 92, 0xFF0000), put32(out, 96, 0xFF00), put32(out, 100, 0xFF);
      if (layout == DdsLayout::Rgba) put32(out, 104, 0xFF000000);
    }
  } else {
    put32(out, 80, 0x4);
    static constexpr const char* kCodes[] = {"", "DXT1", "DXT3", "DXT5", "DX10", "DX10"};
    std::memcpy(out.data() + 84, kCodes[unsigned(compression)], 4);
  }
  put32(out, 108, levels >= 2 ? 0x401008 : 0x1000);
  if (dx10) {
    put32(out, 128, compression == DdsCompression::Bc4 ? 80 : 83);
    put32(out, 132, 3);
    put32(out, 140, 1);
  }
  std::vector<uint8_t> current;
  std::span<const uint8_t> level_px = pixels;
  uint64_t offset = header;
  for (uint32_t l = 0, w = width, h = height; l < levels; ++l) {
    write_level(level_px, w, h, layout, compression, out.data() + offset);
    offset += sizes[l];
    if (l + 1 == levels) break;
    const uint32_t nw = std::max(w / 2, 1u), nh = std::max(h / 2, 1u);
    try {
      current = halve(level_px, w, h, ch, nw, nh);
    } catch (const std::bad_alloc&) {
      return fail(DdsError::allocation_failed(uint64_t(nw) * nh * ch));
    }
    level_px = current;
    w = nw, h = nh;
  }
  return out;
}

}  // namespace loom::dds
