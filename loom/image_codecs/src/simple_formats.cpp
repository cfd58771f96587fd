// Our own readers of the small formats the picture libraries leave out: QOI, Targa and
// Radiance HDR. Each checks the caller's limits and the file's capacity (16,384 bytes of
// pixels per byte of file, plus the slack) before it reserves pixel memory; HDR has no
// capacity test, as its run-length coding may legitimately compress much better.
#include <cmath>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/limits.hpp"

namespace loom::image_codecs {
namespace {

CodecResult<void> admit(ImageFormat f, const DecodeLimits& limits, uint32_t w, uint32_t h, unsigned bpp,
                        uint64_t file_size, bool capacity) {
  (void)f;
  if (auto c = image_check_dimensions(limits, w, h); !c) return c;
  uint64_t need = saturating_mul(uint64_t(w) * h, bpp);
  if (need > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", need, limits.max_alloc)));
  if (capacity) return image_check_file_capacity(need, file_size, limits::kBackendInputFactor);
  return {};
}

uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

}  // namespace

// --- QOI --------------------------------------------------------------------------------------

CodecResult<BackendProbe> qoi_probe(std::span<const uint8_t> b, const DecodeLimits& limits) {
  if (b.size() < 14 || std::memcmp(b.data(), "qoif", 4) != 0)
    return fail(CodecError::malformed(ImageFormat::Qoi, "the header is cut off"));
  const uint32_t w = be32(b, 4), h = be32(b, 8);
  if (b[12] != 3 && b[12] != 4) return fail(CodecError::malformed(ImageFormat::Qoi, "bad channel count"));
  if (auto c = admit(ImageFormat::Qoi, limits, w, h, b[12], b.size(), true); !c) return fail(c.error());
  return BackendProbe{w, h, std::nullopt, 0};
}

CodecResult<ImageBuffer> qoi_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto probe = qoi_probe(b, limits);
  if (!probe) return fail(probe.error());
  const unsigned channels = b[12];
  auto pixels = image_alloc_zeroed(uint64_t(probe->width) * probe->height * channels);
  if (!pixels) return fail(pixels.error());
  uint8_t index[64][4] = {};
  uint8_t px[4] = {0, 0, 0, 255};
  uint64_t p = 14, run = 0;
  const uint64_t count = uint64_t(probe->width) * probe->height;
  for (uint64_t i = 0; i < count; ++i) {
    if (run > 0) {
      --run;
    } else if (p < b.size()) {
      const uint8_t op = b[p++];
      if (op == 0xFE) {
        if (p + 3 > b.size()) break;
        px[0] = b[p], px[1] = b[p + 1], px[2] = b[p + 2];
        p += 3;
      } else if (op == 0xFF) {
        if (p + 4 > b.size()) break;
        std::memcpy(px, b.data() + p, 4);
        p += 4;
      } else if ((op >> 6) == 0) {
        std::memcpy(px, index[op], 4);
      } else if ((op >> 6) == 1) {
        px[0] = uint8_t(px[0] + ((op >> 4) & 3) - 2), px[1] = uint8_t(px[1] + ((op >> 2) & 3) - 2);
        px[2] = uint8_t(px[2] + (op & 3) - 2);
      } else if ((op >> 6) == 2) {
        if (p >= b.size()) break;
        const int dg = (op & 63) - 32, next = b[p++];
        px[0] = uint8_t(px[0] + dg - 8 + (next >> 4)), px[1] = uint8_t(px[1] + dg), px[2] = uint8_t(px[2] + dg - 8 + (next & 15));
      } else {
        run = op & 63;
      }
      std::memcpy(index[(px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64], px, 4);
    } else {
      break;  // a short file keeps the pixels it has
    }
    std::memcpy(pixels->data() + i * channels, px, channels);
  }
  auto image = image_from_raw_buffer(probe->width, probe->height, channels == 4 ? ColorModel::Rgba : ColorModel::Rgb,
                                     SampleType::U8, std::move(*pixels));
  if (image && b[13] == 1) image->cicp = Cicp{2, 8, 0, true};  // linear light
  return image;
}

// --- Targa ------------------------------------------------------------------------------------

CodecResult<BackendProbe> tga_probe(std::span<const uint8_t> b, const DecodeLimits& limits) {
  if (b.size() < 18) return fail(CodecError::malformed(ImageFormat::Tga, "the header is cut off"));
  const uint32_t w = b[12] | (b[13] << 8), h = b[14] | (b[15] << 8);
  const unsigned depth = b[16];
  const unsigned bpp = depth == 8 ? (b[2] == 3 || b[2] == 11 ? 1 : 4) : 4;
  if (auto c = admit(ImageFormat::Tga, limits, w, h, bpp, b.size(), true); !c) return fail(c.error());
  return BackendProbe{w, h, std::nullopt, 0};
}

CodecResult<ImageBuffer> tga_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto probe = tga_probe(b, limits);
  if (!probe) return fail(probe.error());
  const unsigned type = b[2], depth = b[16], descriptor = b[17];
  const bool rle = type >= 9, mapped = type == 1 || type == 9, grey = type == 3 || type == 11;
  if (!(mapped || grey || type == 2 || type == 10))
    return fail(CodecError::unsupported(ImageFormat::Tga, fmt::format("image type {}", type)));
  const unsigned map_first = b[3] | (b[4] << 8), map_length = b[5] | (b[6] << 8), map_depth = b[7];
  uint64_t p = 18 + b[0];
  std::vector<std::array<uint8_t, 4>> palette;
  auto colour = [&](const uint8_t* s, unsigned bits) -> std::array<uint8_t, 4> {
    switch (bits) {
      case 15:
      case 16: {
        unsigned v = s[0] | (s[1] << 8);
        auto five = [](unsigned x) { return uint8_t((x * 255 + 15) / 31); };
        return {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31), 255};
      }
      case 24: return {s[2], s[1], s[0], 255};
      case 32: return {s[2], s[1], s[0], s[3]};
      default: return {s[0], s[0], s[0], 255};
    }
  };
  if (b[1] == 1) {
    if (!(map_depth == 15 || map_depth == 16 || map_depth == 24 || map_depth == 32))
      return fail(CodecError::malformed(ImageFormat::Tga, "bad colour map entry size"));
    const unsigned entry = (map_depth + 7) / 8;
    if (p + uint64_t(map_length) * entry > b.size()) return fail(CodecError::malformed(ImageFormat::Tga, "the colour map is cut off"));
    for (unsigned i = 0; i < map_length; ++i) palette.push_back(colour(b.data() + p + i * entry, map_depth));
    p += uint64_t(map_length) * entry;
  }
  const unsigned pixel_bytes = (depth + 7) / 8;
  const bool depth_ok = mapped ? (depth == 8 || depth == 16) : grey ? (depth == 8 || depth == 16)
                                                                    : (depth == 15 || depth == 16 || depth == 24 || depth == 32);
  if (!depth_ok) return fail(CodecError::malformed(ImageFormat::Tga, "bad pixel depth"));
  const uint32_t w = probe->width, h = probe->height;
  const bool alpha = !grey && (depth == 32 || (mapped && map_depth == 32));
  const unsigned out_channels = grey ? 1 : alpha ? 4 : 3;
  auto pixels = image_alloc_zeroed(uint64_t(w) * h * out_channels);
  if (!pixels) return fail(pixels.error());
  const bool top_down = (descriptor & 0x20) != 0, right_to_left = (descriptor & 0x10) != 0;
  uint64_t i = 0, total = uint64_t(w) * h;
  auto put = [&](const uint8_t* s) {
    if (i >= total) return;
    uint64_t row = i / w, col = i % w;
    if (!top_down) row = h - 1 - row;
    if (right_to_left) col = w - 1 - col;
    uint8_t* d = pixels->data() + (row * w + col) * out_channels;
    std::array<uint8_t, 4> c;
    if (mapped) {
      unsigned index = s[0] | (pixel_bytes > 1 ? s[1] << 8 : 0);
      index -= std::min(index, map_first);
      c = index < palette.size() ? palette[index] : std::array<uint8_t, 4>{0, 0, 0, 255};
    } else {
      c = colour(s, depth);
    }
    std::memcpy(d, c.data(), out_channels);
    ++i;
  };
  while (i < total && p < b.size()) {
    if (!rle) {
      if (p + pixel_bytes > b.size()) break;
      put(b.data() + p);
      p += pixel_bytes;
      continue;
    }
    const uint8_t header = b[p++];
    const unsigned count = (header & 0x7F) + 1;
    if (header & 0x80) {
      if (p + pixel_bytes > b.size()) break;
      for (unsigned k = 0; k < count; ++k) put(b.data() + p);
      p += pixel_bytes;
    } else {
      for (unsigned k = 0; k < count && p + pixel_bytes <= b.size(); ++k, p += pixel_bytes) put(b.data() + p);
    }
  }
  return image_from_raw_buffer(w, h, grey ? ColorModel::Gray : alpha ? ColorModel::Rgba : ColorModel::Rgb, SampleType::U8,
                               std::move(*pixels));
}

// --- Radiance HDR -------------------------------------------------------------------------------

namespace {
struct HdrHeader {
  uint32_t width = 0, height = 0;
  uint64_t data = 0;
};
CodecResult<HdrHeader> hdr_header(std::span<const uint8_t> b) {
  std::string_view text(reinterpret_cast<const char*>(b.data()), std::min<std::size_t>(b.size(), 65'536));
  std::size_t blank = text.find("\n\n");
  if (blank == std::string_view::npos) return fail(CodecError::malformed(ImageFormat::Hdr, "the header has no end"));
  if (text.substr(0, blank).find("FORMAT=32-bit_rle_rgbe") == std::string_view::npos &&
      text.substr(0, blank).find("FORMAT=") != std::string_view::npos)
    return fail(CodecError::unsupported(ImageFormat::Hdr, "only RGBE pictures are read"));
  std::size_t line_end = text.find('\n', blank + 2);
  if (line_end == std::string_view::npos) return fail(CodecError::malformed(ImageFormat::Hdr, "no resolution line"));
  std::string line(text.substr(blank + 2, line_end - blank - 2));
  char ya[3] = {}, xa[3] = {};
  unsigned long hh = 0, ww = 0;
  if (std::sscanf(line.c_str(), "%2s %lu %2s %lu", ya, &hh, xa, &ww) != 4 || std::string_view(ya) != "-Y" ||
      std::string_view(xa) != "+X" || hh > UINT32_MAX || ww > UINT32_MAX)
    return fail(CodecError::unsupported(ImageFormat::Hdr, "only top-down, left-to-right pictures are read"));
  return HdrHeader{uint32_t(ww), uint32_t(hh), line_end + 1};
}
}  // namespace

CodecResult<BackendProbe> hdr_probe(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto h = hdr_header(b);
  if (!h) return fail(h.error());
  if (auto c = admit(ImageFormat::Hdr, limits, h->width, h->height, 12, b.size(), false); !c) return fail(c.error());
  return BackendProbe{h->width, h->height, std::nullopt, 0};
}

CodecResult<ImageBuffer> hdr_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto h = hdr_header(b);
  if (!h) return fail(h.error());
  if (auto c = admit(ImageFormat::Hdr, limits, h->width, h->height, 12, b.size(), false); !c) return fail(c.error());
  auto pixels = image_alloc_zeroed(uint64_t(h->width) * h->height * 12);
  if (!pixels) return fail(pixels.error());
  std::vector<uint8_t> scan(uint64_t(h->width) * 4);
  uint64_t p = h->data;
  for (uint32_t y = 0; y < h->height && p < b.size(); ++y) {
    const bool rle = h->width >= 8 && h->width < 32768 && p + 4 <= b.size() && b[p] == 2 && b[p + 1] == 2 &&
                     ((b[p + 2] << 8) | b[p + 3]) == int(h->width);
    if (rle) {
      p += 4;
      for (unsigned c = 0; c < 4; ++c) {
        uint32_t x = 0;
        while (x < h->width && p < b.size()) {
          unsigned n = b[p++];
          if (n > 128) {
            n -= 128;
            if (p >= b.size()) break;
            for (unsigned k = 0; k < n && x < h->width; ++k) scan[4 * x++ + c] = b[p];
            ++p;
          } else {
            for (unsigned k = 0; k < n && x < h->width && p < b.size(); ++k) scan[4 * x++ + c] = b[p++];
          }
        }
      }
    } else {
      const uint64_t n = std::min<uint64_t>(scan.size(), b.size() - p);
      std::memcpy(scan.data(), b.data() + p, n);
      p += n;
    }
    float* row = reinterpret_cast<float*>(pixels->data()) + uint64_t(y) * h->width * 3;
    for (uint32_t x = 0; x < h->width; ++x) {
      const uint8_t* e = scan.data() + 4 * x;
      const float f = e[3] ? std::ldexp(1.0f, int(e[3]) - 136) : 0.0f;
      float rgb[3] = {e[0] * f, e[1] * f, e[2] * f};
      std::memcpy(row + 3 * x, rgb, sizeof rgb);
    }
  }
  return image_from_raw_buffer(h->width, h->height, ColorModel::Rgb, SampleType::F32, std::move(*pixels));
}

}  // namespace loom::image_codecs
