// The first mip level decoded into interleaved samples: channel masks scaled to the sample range,
// 16-bit samples copied or narrowed, BC1 to BC5 blocks expanded by exact rounding.
#include <cstring>
#include <new>

#include "loom/dds/dds.hpp"

namespace loom::dds {
namespace {

uint64_t read_le(const uint8_t* p, uint64_t n) {
  uint64_t v = 0;
  for (uint64_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

template <class Sample>
void mask_row(const ChannelMasks& m, const uint8_t* in, uint32_t width, unsigned channels, Sample* out) {
  constexpr uint64_t kFull = sizeof(Sample) == 1 ? 255 : 65535;
  auto scale = [&](const std::optional<ChannelField>& f, uint64_t p) -> Sample {
    if (!f) return 0;
    const uint64_t v = (p >> f->shift) & f->max;
    return Sample((v * kFull + f->max / 2) / f->max);
  };
  for (uint32_t x = 0; x < width; ++x) {
    const uint64_t p = read_le(in + x * m.bytes_per_pixel, m.bytes_per_pixel);
    Sample* o = out + uint64_t(x) * channels;
    if (m.luminance) {
      o[0] = scale(m.red, p);
      if (m.alpha) o[1] = scale(m.alpha, p);
    } else {
      o[0] = scale(m.red, p), o[1] = scale(m.green, p), o[2] = scale(m.blue, p);
      if (m.alpha) o[3] = scale(m.alpha, p);
    }
  }
}

template <class Sample>
void u16_row(uint64_t in_channels, const uint8_t* in, uint32_t width, unsigned channels, Sample* out) {
  for (uint32_t x = 0; x < width; ++x)
    for (unsigned c = 0; c < channels; ++c) {
      uint32_t v = c < in_channels ? uint32_t(read_le(in + (uint64_t(x) * in_channels + c) * 2, 2)) : 0;
      out[uint64_t(x) * channels + c] = sizeof(Sample) == 1 ? Sample((v + 128) / 257) : Sample(v);
    }
}

void block_row(const DdsFormat& f, const uint8_t* in, uint32_t width, uint32_t rows, unsigned channels, uint8_t* out) {
  const bool bc1 = std::holds_alternative<Bc1>(f), bc2 = std::holds_alternative<Bc2>(f), bc3 = std::holds_alternative<Bc3>(f);
  const bool bc4 = std::holds_alternative<Bc4>(f);
  const uint64_t bytes = bc1 || bc4 ? 8 : 16;
  const uint64_t row_bytes = uint64_t(width) * channels;
  for (uint64_t bx = 0; bx < (uint64_t(width) + 3) / 4; ++bx) {
    const uint8_t* b = in + bx * bytes;
    std::array<std::array<uint8_t, 4>, 16> px{};
    if (bc1 || bc2 || bc3) {
      px = bc1_decode_colour(bc1 ? b : b + 8, bc1);
      if (bc2) {
        auto a = bc2_decode_alpha(b);
        for (int i = 0; i < 16; ++i) px[i][3] = a[i];
      } else if (bc3) {
        auto a = bc4_decode_u8(b);
        for (int i = 0; i < 16; ++i) px[i][3] = a[i];
      }
    } else if (bc4) {
      auto v = bc4_decode_u8(b);
      for (int i = 0; i < 16; ++i) px[i][0] = v[i];
    } else {
      auto r = bc4_decode_u8(b), g = bc4_decode_u8(b + 8);
      for (int i = 0; i < 16; ++i) px[i][0] = r[i], px[i][1] = g[i];
    }
    for (uint32_t y = 0; y < 4 && y < rows; ++y)
      for (uint64_t x = 0; x < 4 && bx * 4 + x < width; ++x)
        std::memcpy(out + y * row_bytes + (bx * 4 + x) * channels, px[y * 4 + x].data(), channels);
  }
}

}  // namespace

std::array<std::array<uint8_t, 4>, 16> bc1_decode_colour(const uint8_t* b, bool allow_transparent) {
  const uint16_t c0 = uint16_t(b[0] | (b[1] << 8)), c1 = uint16_t(b[2] | (b[3] << 8));
  auto expand = [](uint16_t c) {
    return std::array<uint32_t, 3>{((c >> 11) * 255u + 15) / 31, (((c >> 5) & 63) * 255u + 31) / 63, ((c & 31) * 255u + 15) / 31};
  };
  const auto a = expand(c0), e = expand(c1);
  std::array<std::array<uint8_t, 4>, 4> pal{};
  for (int k = 0; k < 3; ++k) {
    pal[0][k] = uint8_t(a[k]), pal[1][k] = uint8_t(e[k]);
    if (allow_transparent && c0 <= c1) {
      pal[2][k] = uint8_t((a[k] + e[k] + 1) >> 1);
      pal[3][k] = 0;
    } else {
      pal[2][k] = uint8_t((2 * a[k] + e[k] + 1) / 3);
      pal[3][k] = uint8_t((a[k] + 2 * e[k] + 1) / 3);
    }
  }
  pal[0][3] = pal[1][3] = pal[2][3] = 255;
  pal[3][3] = allow_transparent && c0 <= c1 ? 0 : 255;
  std::array<std::array<uint8_t, 4>, 16> out;
  for (int i = 0; i < 16; ++i) out[i] = pal[(b[4 + i / 4] >> (2 * (i % 4))) & 3];
  return out;
}

std::array<uint8_t, 16> bc2_decode_alpha(const uint8_t* b) {
  std::array<uint8_t, 16> out;
  for (int i = 0; i < 16; ++i) out[i] = uint8_t(((b[i / 2] >> (4 * (i % 2))) & 15) * 17);
  return out;
}

std::array<uint8_t, 8> bc4_palette_u8(uint8_t a0, uint8_t a1) {
  std::array<uint8_t, 8> p{a0, a1, 0, 0, 0, 0, 0, 0};
  if (a0 > a1) {
    for (int i = 2; i < 8; ++i) p[i] = uint8_t(((8 - i) * a0 + (i - 1) * a1 + 3) / 7);
  } else {
    for (int i = 2; i < 6; ++i) p[i] = uint8_t(((6 - i) * a0 + (i - 1) * a1 + 2) / 5);
    p[6] = 0, p[7] = 255;
  }
  return p;
}

std::array<uint8_t, 16> bc4_decode_u8(const uint8_t* b) {
  const auto pal = bc4_palette_u8(b[0], b[1]);
  const uint64_t bits = read_le(b + 2, 6);
  std::array<uint8_t, 16> out;
  for (int i = 0; i < 16; ++i) out[i] = pal[(bits >> (3 * i)) & 7];
  return out;
}

DdsResult<std::vector<uint8_t>> dds_decode_u8(const DdsHeader& h, uint64_t limit) {
  auto level = dds_level_layout(h, 1, limit);
  if (!level) return fail(level.error());
  std::vector<uint8_t> out;
  try {
    out.assign(level->decoded_bytes, 0);
  } catch (const std::bad_alloc&) {
    return fail(DdsError::allocation_failed(level->decoded_bytes));
  }
  const unsigned channels = dds_layout_channels(dds_output_layout(h));
  const uint64_t row_bytes = uint64_t(h.width) * channels;
  const uint8_t* in = level->pixels.data();
  if (auto* m = std::get_if<ChannelMasks>(&h.format)) {
    for (uint64_t y = 0; y < h.height; ++y) mask_row<uint8_t>(*m, in + y * level->stride, h.width, channels, out.data() + y * row_bytes);
  } else if (auto* u = std::get_if<U16Samples>(&h.format)) {
    for (uint64_t y = 0; y < h.height; ++y)
      u16_row<uint8_t>(u->channels, in + y * level->stride, h.width, channels, out.data() + y * row_bytes);
  } else {
    for (uint64_t by = 0; by * 4 < h.height; ++by)
      block_row(h.format, in + by * level->stride, h.width, uint32_t(std::min<uint64_t>(4, h.height - by * 4)), channels,
                out.data() + by * 4 * row_bytes);
  }
  return out;
}

DdsResult<std::vector<uint16_t>> dds_decode_u16(const DdsHeader& h, uint64_t limit) {
  auto level = dds_level_layout(h, 2, limit);
  if (!level) return fail(level.error());
  if (!std::holds_alternative<ChannelMasks>(h.format) && !std::holds_alternative<U16Samples>(h.format))
    return fail(DdsError::unsupported("block-compressed textures decode to 8 bits"));
  std::vector<uint16_t> out;
  try {
    out.assign(level->decoded_bytes / 2, 0);
  } catch (const std::bad_alloc&) {
    return fail(DdsError::allocation_failed(level->decoded_bytes));
  }
  const unsigned channels = dds_layout_channels(dds_output_layout(h));
  const uint64_t row = uint64_t(h.width) * channels;
  const uint8_t* in = level->pixels.data();
  for (uint64_t y = 0; y < h.height; ++y) {
    if (auto* m = std::get_if<ChannelMasks>(&h.format)) mask_row<uint16_t>(*m, in + y * level->stride, h.width, channels, out.data() + y * row);
    else u16_row<uint16_t>(std::get<U16Samples>(h.format).channels, in + y * level->stride, h.width, channels, out.data() + y * row);
  }
  return out;
}

}  // namespace loom::dds
