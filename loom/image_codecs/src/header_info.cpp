#include "loom/image_codecs/header_info.hpp"

#include <cstring>

#include "backend.hpp"
#include "loom/image_codecs/image_format.hpp"
#include "loom/image_codecs/jpeg_header.hpp"
#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"
#include "loom/jpeg/jpeg.hpp"

namespace loom::image_codecs {
namespace {

const DecodeLimits kProbeLimits{limits::kProbeMaxPixels, limits::kProbeMaxAlloc, limits::kProbeMaxSide,
                                limits::kProbeMaxSide, false};
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t be16(std::span<const uint8_t> b, std::size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }
uint8_t cap(uint32_t v) { return uint8_t(std::min<uint32_t>(v, 255)); }

// The PLTE entries of a palette PNG, and the first tRNS entry whose alpha is 0.
void png_palette(std::span<const uint8_t> b, PictureHeaderInfo& info) {
  std::vector<std::array<uint8_t, 3>> palette;
  for (uint64_t p = 8; p + 12 <= b.size();) {
    uint64_t len = be32(b, p);
    if (len >= (uint64_t{1} << 31) || p + 12 + len > b.size()) break;
    const uint8_t* type = b.data() + p + 4;
    const uint8_t* d = b.data() + p + 8;
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "PLTE", 4) == 0)
      for (uint64_t i = 0; i + 3 <= len; i += 3) palette.push_back({d[i], d[i + 1], d[i + 2]});
    if (std::memcmp(type, "tRNS", 4) == 0)
      for (uint64_t i = 0; i < len && i < 256; ++i)
        if (d[i] == 0) {
          info.has_transparent_index = true;
          info.transparent_index = uint8_t(i);
          break;
        }
    p += 12 + len;
  }
  if (!palette.empty()) info.palette = std::move(palette);
}

}  // namespace

std::optional<GifPalette> gif_first_palette(std::span<const uint8_t> b) {
  if (b.size() <= 10 || !(std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
    return std::nullopt;
  auto table = [&](uint64_t at, uint8_t flags) -> std::optional<std::vector<std::array<uint8_t, 3>>> {
    uint64_t size = 3 * (uint64_t{1} << ((flags & 7) + 1));
    if (at + size > b.size()) return std::nullopt;
    std::vector<std::array<uint8_t, 3>> out;
    for (uint64_t i = 0; i < size; i += 3) out.push_back({b[at + i], b[at + i + 1], b[at + i + 2]});
    return out;
  };
  std::optional<std::vector<std::array<uint8_t, 3>>> global;
  uint64_t p = 13;
  if (b[10] & 0x80) {
    global = table(13, b[10]);
    if (!global) return std::nullopt;
    p += global->size() * 3;
  }
  bool flag = false;
  uint8_t index = 0;
  while (p < b.size()) {
    if (b[p] == 0x21) {
      if (p + 1 >= b.size()) return std::nullopt;
      if (b[p + 1] == 0xF9 && p + 6 < b.size() && b[p + 2] == 4) {
        flag = (b[p + 3] & 1) != 0;
        if (flag) index = b[p + 6];
      }
      uint64_t q = p + 2;
      while (true) {
        if (q >= b.size()) return std::nullopt;
        uint8_t n = b[q];
        q += 1 + n;
        if (n == 0) break;
      }
      p = q;
    } else if (b[p] == 0x2C) {
      if (p + 9 >= b.size()) return std::nullopt;
      std::optional<std::vector<std::array<uint8_t, 3>>> palette =
          (b[p + 9] & 0x80) ? table(p + 10, b[p + 9]) : global;
      if (!palette) return std::nullopt;
      bool has = flag && index < palette->size();
      return GifPalette{std::move(*palette), has, index};
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<uint16_t> tiff_first_compression(std::span<const uint8_t> bytes) {
  auto s = tiff_first_page_summary(bytes);
  if (!s || s->big_tiff) return std::nullopt;
  return s->compression;
}

CodecResult<std::optional<PictureHeaderInfo>> picture_header_info(std::span<const uint8_t> b) {
  PictureHeaderInfo info;
  if (b.size() >= 4 && std::memcmp(b.data(), "8BPS", 4) == 0) {
    if (b.size() < 26 || (be16(b, 4) != 1 && be16(b, 4) != 2)) return std::optional<PictureHeaderInfo>{};
    info.width = be32(b, 18);
    info.height = be32(b, 14);
    static constexpr uint8_t kKinds[10] = {0, 1, 3, 4, 6, 9, 9, 9, 9, 8};
    uint16_t mode = be16(b, 24);
    info.color_kind = mode < 10 ? kKinds[mode] : 9;
    info.channels = cap(be16(b, 12));
    info.bits_per_sample = cap(be16(b, 22));
    return info;
  }
  auto format = image_format_sniff(b);
  if (!format) return std::optional<PictureHeaderInfo>{};
  switch (*format) {
    case ImageFormat::Png: {
      auto header = png_header_probe(b);
      if (!header) return fail(header.error());
      static constexpr uint8_t kKind[7] = {1, 9, 4, 3, 2, 9, 5}, kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
      uint8_t t = header->color_type;
      info.color_kind = t < 7 ? kKind[t] : 9;
      if (t == 0 && header->bit_depth == 1) info.color_kind = 0;
      info.channels = t < 7 ? kChannels[t] : 4;
      info.bits_per_sample = header->bit_depth;
      info.width = header->width;
      info.height = header->height;
      if (t == 3) png_palette(b, info);
      return info;
    }
    case ImageFormat::Jpeg: {
      auto header = jpeg_read_header_info(b);
      if (!header.frame) return std::optional<PictureHeaderInfo>{};
      unsigned n = header.frame->components;
      info.width = header.frame->width;
      info.height = header.frame->height;
      auto frame = jpeg::jpeg_find_frame_header(b);
      info.bits_per_sample = frame && frame->payload.size() > 2 ? frame->payload[2] : 8;
      info.color_kind = n == 1 ? 1 : n == 3 ? 4 : n == 4 ? 6 : 9;
      info.channels = uint8_t(n);
      return info;
    }
    case ImageFormat::Tiff: {
      auto s = tiff_first_page_summary(b);
      if (!s) return fail(s.error());
      if (s->photometric) {
        uint16_t p = *s->photometric;
        static constexpr uint8_t kKind[9] = {1, 1, 4, 3, 9, 6, 4, 9, 8};
        info.color_kind = (p <= 1 && s->bits == 1) ? 0 : p < 9 ? kKind[p] : 9;
      }
      info.channels = cap(s->samples);
      info.bits_per_sample = cap(s->bits);
      info.width = s->width;
      info.height = s->height;
      return info;
    }
    case ImageFormat::Gif: {
      auto probe = gif_probe(b, kProbeLimits);
      if (!probe) return fail(probe.error());
      info.width = probe->width;
      info.height = probe->height;
      info.color_kind = 3;
      info.channels = 1;
      info.bits_per_sample = 8;
      if (auto palette = gif_first_palette(b)) {
        info.palette = std::move(palette->palette);
        info.has_transparent_index = palette->has_transparent_index;
        info.transparent_index = palette->transparent_index;
      }
      return info;
    }
    case ImageFormat::Bmp: {
      auto probe = bmp_probe(b, kProbeLimits);
      if (!probe) return fail(probe.error());
      info.width = probe->width;
      info.height = probe->height;
      // Our BMP reader gives RGB, or RGBA for pictures with an alpha mask.
      bool alpha = b.size() >= 58 && (b[14] | (b[15] << 8)) >= 56 && (b[66] | b[67] | b[68] | b[69]) != 0;
      info.channels = alpha ? 4 : 3;
      info.bits_per_sample = 8;
      info.color_kind = alpha ? 5 : 4;
      return info;
    }
    default: return std::optional<PictureHeaderInfo>{};
  }
}

namespace {

uint32_t le24(std::span<const uint8_t> b, uint64_t at) { return b[at] | (b[at + 1] << 8) | (uint32_t(b[at + 2]) << 16); }
uint32_t le32(std::span<const uint8_t> b, uint64_t at) { return le24(b, at) | (uint32_t(b[at + 3]) << 24); }

CodecResult<void> webp_frame_table_extents(std::span<const uint8_t> all, uint64_t start, uint64_t end, bool nested,
                                           uint32_t& max_w, uint32_t& max_h) {
  const auto bad = [] { return fail(CodecError::malformed(ImageFormat::WebP, "truncated or malformed WebP frame table")); };
  const uint64_t usable = std::min<uint64_t>(all.size(), end);
  uint64_t p = start;
  while (p < end) {
    if (p + 8 > usable) return bad();
    const uint64_t size = le32(all, p + 4);
    if (p + 8 + size > usable) return bad();
    const uint64_t d = p + 8;
    auto raise = [&](uint64_t w, uint64_t h) {
      max_w = uint32_t(std::min<uint64_t>(std::max<uint64_t>(max_w, w), UINT32_MAX));
      max_h = uint32_t(std::min<uint64_t>(std::max<uint64_t>(max_h, h), UINT32_MAX));
    };
    if (std::memcmp(all.data() + p, "ANMF", 4) == 0) {
      if (nested || size < 16) return bad();
      uint64_t x = le24(all, d), y = le24(all, d + 3), w = uint64_t(le24(all, d + 6)) + 1, h = uint64_t(le24(all, d + 9)) + 1;
      raise(2 * x + w, 2 * y + h);
      if (auto r = webp_frame_table_extents(all, d + 16, d + size, true, max_w, max_h); !r) return r;
    } else if (std::memcmp(all.data() + p, "VP8X", 4) == 0) {
      if (nested || size < 10) return bad();
      raise(uint64_t(le24(all, d + 4)) + 1, uint64_t(le24(all, d + 7)) + 1);
    } else if (std::memcmp(all.data() + p, "VP8L", 4) == 0) {
      if (size < 5 || all[d] != 0x2F) return bad();
      uint32_t bits = le32(all, d + 1);
      raise((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    } else if (std::memcmp(all.data() + p, "VP8 ", 4) == 0) {
      if (size < 10 || all[d + 3] != 0x9D || all[d + 4] != 0x01 || all[d + 5] != 0x2A) return bad();
      raise((all[d + 6] | (all[d + 7] << 8)) & 0x3FFF, (all[d + 8] | (all[d + 9] << 8)) & 0x3FFF);
    }
    p += 8 + size + (size & 1);
    if (p > end) return bad();
  }
  return {};
}

CodecResult<std::pair<uint32_t, uint32_t>> gif_frame_extents(std::span<const uint8_t> b) {
  const auto bad = [] { return fail(CodecError::malformed(ImageFormat::Gif, "truncated or malformed GIF frame table")); };
  if (b.size() < 11) return bad();
  uint32_t w = b[6] | (b[7] << 8), h = b[8] | (b[9] << 8);
  if (w == 0 || h == 0) return bad();
  uint64_t p = 13;
  if (b[10] & 0x80) p += 3 * (uint64_t{1} << ((b[10] & 7) + 1));
  if (p > b.size()) return bad();
  uint64_t frames = 0;
  while (true) {
    if (p >= b.size()) return bad();
    const uint8_t c = b[p];
    if (c == 0x21) {
      p += 2;
      while (true) {
        if (p >= b.size()) return bad();
        uint8_t n = b[p];
        if (p + 1 + n > b.size()) return bad();
        p += 1 + n;
        if (n == 0) break;
      }
    } else if (c == 0x2C) {
      if (p + 10 > b.size()) return bad();
      uint32_t left = b[p + 1] | (b[p + 2] << 8), top = b[p + 3] | (b[p + 4] << 8);
      uint32_t fw = b[p + 5] | (b[p + 6] << 8), fh = b[p + 7] | (b[p + 8] << 8);
      if (fw == 0 || fh == 0) return bad();
      w = std::max(w, left + fw), h = std::max(h, top + fh);
      const uint8_t packed = b[p + 9];
      p += 10;
      if (packed & 0x80) p += 3 * (uint64_t{1} << ((packed & 7) + 1));
      p += 1;
      ++frames;
      while (true) {
        if (p >= b.size()) return std::pair{w, h};
        uint8_t n = b[p];
        if (p + 1 + n > b.size()) return bad();
        p += 1 + n;
        if (n == 0) break;
      }
    } else if (c == 0x3B && frames > 0) {
      return std::pair{w, h};
    } else {
      return bad();
    }
  }
}

}  // namespace

CodecResult<std::pair<uint32_t, uint32_t>> picture_canvas_extents(std::span<const uint8_t> b) {
  auto format = image_format_sniff(b);
  if (!format) return fail(CodecError::unknown_format());
  switch (*format) {
    case ImageFormat::Png: {
      const auto bad = [] { return fail(CodecError::malformed(ImageFormat::Png, "truncated or malformed PNG header")); };
      if (b.size() < 24 || be32(b, 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return bad();
      uint32_t w = be32(b, 16), h = be32(b, 20);
      if (w == 0 || h == 0) return bad();
      return std::pair{w, h};
    }
    case ImageFormat::Jpeg: {
      const auto bad = [] { return fail(CodecError::malformed(ImageFormat::Jpeg, "truncated or malformed JPEG frame header")); };
      uint64_t p = 2;
      while (p < b.size()) {
        uint8_t m = b[p];
        if (m == 0xFF) {
          ++p;
          continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD9)) {
          ++p;
          continue;
        }
        if (p + 3 > b.size()) return bad();
        uint64_t len = (uint64_t(b[p + 1]) << 8) | b[p + 2];
        if (len < 2 || p + 1 + len > b.size()) return bad();
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
          if (len < 7) return bad();
          uint32_t h = (b[p + 4] << 8) | b[p + 5], w = (b[p + 6] << 8) | b[p + 7];
          if (w == 0 || h == 0) return bad();
          return std::pair{w, h};
        }
        p += 1 + len;
      }
      return bad();
    }
    case ImageFormat::WebP: {
      const auto bad = [] { return fail(CodecError::malformed(ImageFormat::WebP, "truncated or malformed WebP frame table")); };
      if (b.size() <= 11) return bad();
      const uint64_t s = le32(b, 4);
      if (b.size() < s + 8 || s <= 3) return bad();
      uint32_t w = 0, h = 0;
      if (auto r = webp_frame_table_extents(b, 12, s + 8, false, w, h); !r) return fail(r.error());
      if (w == 0 || h == 0) return bad();
      return std::pair{w, h};
    }
    case ImageFormat::Gif: return gif_frame_extents(b);
    default: {
      auto info = picture_header_info(b);
      if (!info) return fail(info.error());
      if (*info) return std::pair{(*info)->width, (*info)->height};
      auto size = image_probe_dimensions(b);
      if (!size) return fail(size.error());
      return std::pair{size->width, size->height};
    }
  }
}

std::optional<std::pair<uint32_t, uint32_t>> bmp_size_probe(std::span<const uint8_t> b) {
  if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  auto le32 = [&](std::size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
  };
  if (le32(14) == 12) {
    if (b.size() < 22) return std::nullopt;
    return std::pair<uint32_t, uint32_t>(b[18] | (b[19] << 8), b[20] | (b[21] << 8));
  }
  if (b.size() < 26) return std::nullopt;
  int32_t w = int32_t(le32(18)), h = int32_t(le32(22));
  if (w < 0) return std::nullopt;
  uint32_t height = h == INT32_MIN ? 0x80000000u : uint32_t(h < 0 ? -h : h);
  return std::pair<uint32_t, uint32_t>(uint32_t(w), height);
}

CodecResult<std::optional<std::vector<std::array<uint8_t, 3>>>> bmp_read_palette(std::span<const uint8_t> b) {
  auto probe = bmp_probe(b, kProbeLimits);
  if (!probe) return fail(probe.error());
  auto le32 = [&](std::size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
  };
  const uint32_t header = le32(14);
  const unsigned bits = header == 12 ? (b[24] | (b[25] << 8)) : (b[28] | (b[29] << 8));
  if (bits < 1 || bits > 8) return std::optional<std::vector<std::array<uint8_t, 3>>>{};
  uint64_t limit = uint64_t{1} << bits;
  if (header >= 40 && b.size() >= 50 && le32(46) != 0) limit = std::min<uint64_t>(limit, le32(46));
  const uint64_t entry = header == 12 ? 3 : 4, at = 14 + uint64_t(header);
  std::vector<std::array<uint8_t, 3>> palette;
  for (uint64_t i = 0; i < limit && at + entry * (i + 1) <= b.size(); ++i)
    palette.push_back({b[at + entry * i + 2], b[at + entry * i + 1], b[at + entry * i]});
  return std::optional{std::move(palette)};
}

PhotoshopBlocks tiff_find_photoshop_blocks(std::span<const uint8_t> b) {
  // A directory with more entries than this is scanned only this far.
  constexpr uint64_t kMaxEntries = 4'096;
  PhotoshopBlocks none, found;
  if (b.size() < 4 || !((b[0] == 'I' || b[0] == 'M') && b[1] == b[0])) return none;
  const bool little = b[0] == 'I';
  auto get = [&](uint64_t at, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= uint64_t(b[at + i]) << (little ? 8 * i : 8 * (n - 1 - i));
    return v;
  };
  auto has = [&](uint64_t at, uint64_t n) { return at <= b.size() && n <= b.size() - at; };
  const uint64_t magic = get(2, 2);
  const bool big = magic == 43;
  if (magic != 42 && magic != 43) return none;
  if (b.size() < (big ? 16u : 8u)) return none;
  const uint64_t dir = big ? get(8, 8) : get(4, 4);
  if (!has(dir, big ? 8 : 2)) return none;
  const uint64_t count = std::min(kMaxEntries, big ? get(dir, 8) : get(dir, 2));
  const unsigned entry_size = big ? 20 : 12, inline_max = big ? 8 : 4;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t e = dir + (big ? 8 : 2) + i * entry_size;
    if (!has(e, 2)) return none;
    const uint64_t tag = get(e, 2);
    if (tag != 34377 && tag != 37724) continue;
    if (!has(e + 2, 2)) return none;
    const uint64_t type = get(e + 2, 2);
    if (type != 1 && type != 2 && type != 6 && type != 7) continue;
    if (!has(e + 4, big ? 8 : 4)) return none;
    const uint64_t n = big ? get(e + 4, 8) : get(e + 4, 4);
    const uint64_t field = e + (big ? 12 : 8);
    uint64_t at = field;
    if (n > inline_max) {
      if (!has(field, inline_max)) return none;
      at = get(field, inline_max);
    }
    if (!has(at, n)) return none;
    (tag == 34377 ? found.resources : found.source_data) = std::pair{at, n};
  }
  return found;
}

}  // namespace loom::image_codecs
