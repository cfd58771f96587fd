// BMP: our own reader (no packaged library reads it). Palette pictures of 1, 4 and 8 bits,
// run-length encoded 4- and 8-bit ones, 16-, 24- and 32-bit pictures with or without bit
// fields. Rows may be stored bottom-up (positive height) or top-down.
#include <bit>
#include <array>
#include <cstring>

#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/limits.hpp"

namespace loom::image_codecs {
namespace {

CodecError malformed(std::string text) { return CodecError::malformed(ImageFormat::Bmp, std::move(text)); }
uint32_t le32(std::span<const uint8_t> b, uint64_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t le16(std::span<const uint8_t> b, uint64_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

struct Header {
  uint32_t width = 0, height = 0;
  bool top_down = false;
  uint16_t bits = 0;
  uint32_t compression = 0;
  uint32_t header_size = 0;
  uint64_t data_offset = 0;
  uint32_t colors_used = 0;
  uint32_t masks[4] = {};
  bool alpha = false;
};

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

CodecResult<Header> read_header(std::span<const uint8_t> b, const DecodeLimits& limits) {
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return fail(malformed("not a BMP file"));
  Header h;
  h.data_offset = le32(b, 10);
  h.header_size = le32(b, 14);
  if (h.header_size == 12) {
    h.width = le16(b, 18);
    h.height = le16(b, 20);
    h.bits = le16(b, 24);
  } else if (h.header_size >= 40 && h.header_size <= 124) {
    if (b.size() < 14 + uint64_t(h.header_size)) return fail(malformed("the header is cut off"));
    int32_t w = int32_t(le32(b, 18)), ht = int32_t(le32(b, 22));
    if (w <= 0 || ht == 0 || ht == INT32_MIN) return fail(malformed("invalid dimensions"));
    h.width = uint32_t(w);
    h.top_down = ht < 0;
    h.height = uint32_t(ht < 0 ? -ht : ht);
    h.bits = le16(b, 28);
    h.compression = le32(b, 30);
    h.colors_used = le32(b, 46);
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
      uint64_t at = h.header_size >= 52 ? 54 : 14 + uint64_t(h.header_size);
      unsigned count = h.compression == kAlphaBitfields || h.header_size >= 56 ? 4 : 3;
      if (at + 4 * count > b.size()) return fail(malformed("the bit field masks are cut off"));
      for (unsigned i = 0; i < count; ++i) h.masks[i] = le32(b, at + 4 * i);
    } else if (h.bits == 16) {
      h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.bits == 32) {
      h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
      // Version 4 and 5 headers may declare alpha even without bit fields.
      if (h.header_size >= 56) h.masks[3] = le32(b, 66);
    }
    h.alpha = h.masks[3] != 0;
  } else {
    return fail(CodecError::unsupported(ImageFormat::Bmp, fmt::format("header size {}", h.header_size)));
  }
  bool palette = h.bits == 1 || h.bits == 4 || h.bits == 8;
  bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (!(palette || h.bits == 16 || h.bits == 24 || h.bits == 32)) return fail(malformed(fmt::format("{} bits per pixel", h.bits)));
  if ((h.compression == kRle8 && h.bits != 8) || (h.compression == kRle4 && h.bits != 4) ||
      !(h.compression == kRgb || rle || h.compression == kBitfields || h.compression == kAlphaBitfields))
    return fail(CodecError::unsupported(ImageFormat::Bmp, fmt::format("compression {}", h.compression)));
  if (rle && h.top_down) return fail(malformed("run-length pictures are stored bottom-up"));
  if (auto c = image_check_dimensions(limits, h.width, h.height); !c) return fail(c.error());
  const uint64_t bpp = h.alpha ? 4 : 3;
  uint64_t need = saturating_mul(uint64_t(h.width) * h.height, bpp);
  if (need > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", need, limits.max_alloc)));
  uint64_t claim = rle ? (need > limits::kBackendRleAllowance ? need - limits::kBackendRleAllowance : 0) : need;
  if (auto c = image_check_file_capacity(claim, b.size(), limits::kBackendInputFactor); !c) return fail(c.error());
  return h;
}

uint8_t scale_channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  unsigned shift = std::countr_zero(mask);
  uint32_t max = mask >> shift;
  uint32_t v = (pixel & mask) >> shift;
  return uint8_t((v * 255 + max / 2) / max);
}

}  // namespace

CodecResult<BackendProbe> bmp_probe(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto h = read_header(b, limits);
  if (!h) return fail(h.error());
  return BackendProbe{h->width, h->height, std::nullopt, 0};
}

CodecResult<ImageBuffer> bmp_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto hr = read_header(b, limits);
  if (!hr) return fail(hr.error());
  const Header& h = *hr;
  const unsigned out_bpp = h.alpha ? 4 : 3;
  std::vector<std::array<uint8_t, 3>> palette;
  if (h.bits <= 8) {
    uint64_t entry = h.header_size == 12 ? 3 : 4;
    uint64_t count = h.colors_used && h.colors_used <= (1u << h.bits) ? h.colors_used : (1u << h.bits);
    uint64_t at = 14 + uint64_t(h.header_size);
    for (uint64_t i = 0; i < count && at + entry * (i + 1) <= b.size(); ++i)
      palette.push_back({b[at + entry * i + 2], b[at + entry * i + 1], b[at + entry * i]});
    if (palette.empty()) return fail(malformed("no colour table"));
  }
  auto pixels = image_alloc_zeroed(uint64_t(h.width) * h.height * out_bpp);
  if (!pixels) return fail(pixels.error());
  auto put = [&](uint64_t x, uint64_t row_from_top, const uint8_t* rgb, uint8_t a) {
    uint8_t* px = pixels->data() + (row_from_top * h.width + x) * out_bpp;
    px[0] = rgb[0], px[1] = rgb[1], px[2] = rgb[2];
    if (out_bpp == 4) px[3] = a;
  };
  auto row_at = [&](uint64_t stored_row) { return h.top_down ? stored_row : h.height - 1 - stored_row; };
  if (h.data_offset >= b.size()) return fail(malformed("the pixel data lies past the end of the file"));
  auto data = b.subspan(h.data_offset);

  if (h.compression == kRle8 || h.compression == kRle4) {
    uint64_t x = 0, y = 0, p = 0;
    auto index_colour = [&](unsigned index) {
      if (x < h.width && y < h.height) {
        const auto& c = palette[std::min<std::size_t>(index, palette.size() - 1)];
        put(x, row_at(y), c.data(), 255);
      }
      ++x;
    };
    while (p + 1 < data.size() && y < h.height) {
      uint8_t count = data[p], value = data[p + 1];
      p += 2;
      if (count > 0) {
        for (unsigned i = 0; i < count; ++i)
          index_colour(h.compression == kRle8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
        continue;
      }
      if (value == 0) {
        x = 0, ++y;
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        if (p + 1 >= data.size()) break;
        x += data[p], y += data[p + 1];
        p += 2;
      } else {
        uint64_t bytes = h.compression == kRle8 ? value : (value + 1) / 2;
        if (p + bytes > data.size()) break;
        for (unsigned i = 0; i < value; ++i)
          index_colour(h.compression == kRle8 ? data[p + i] : (i % 2 == 0 ? data[p + i / 2] >> 4 : data[p + i / 2] & 15));
        p += (bytes + 1) & ~uint64_t{1};
      }
    }
  } else {
    const uint64_t stride = ((uint64_t(h.width) * h.bits + 31) / 32) * 4;
    for (uint64_t y = 0; y < h.height; ++y) {
      if ((y + 1) * stride > data.size()) break;  // a short file keeps the rows it has
      const uint8_t* row = data.data() + y * stride;
      const uint64_t top = row_at(y);
      for (uint64_t x = 0; x < h.width; ++x) {
        if (h.bits <= 8) {
          unsigned per_byte = 8 / h.bits;
          unsigned shift = 8 - h.bits * (1 + x % per_byte);
          unsigned index = (row[x / per_byte] >> shift) & ((1u << h.bits) - 1);
          put(x, top, palette[std::min<std::size_t>(index, palette.size() - 1)].data(), 255);
        } else if (h.bits == 24) {
          const uint8_t rgb[3] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
          put(x, top, rgb, 255);
        } else {
          uint32_t v = h.bits == 16 ? le16({row, stride}, 2 * x) : le32({row, stride}, 4 * x);
          const uint8_t rgb[3] = {scale_channel(v, h.masks[0]), scale_channel(v, h.masks[1]), scale_channel(v, h.masks[2])};
          put(x, top, rgb, h.alpha ? scale_channel(v, h.masks[3]) : 255);
        }
      }
    }
  }
  return image_from_raw_buffer(h.width, h.height, h.alpha ? ColorModel::Rgba : ColorModel::Rgb, SampleType::U8,
                               std::move(*pixels));
}

}  // namespace loom::image_codecs
