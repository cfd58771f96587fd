// Windows icons: the largest image of the directory, stored either as a PNG (read by the PNG
// reader, after a guard on the colour profiles such PNGs inflate to) or as a BMP without its
// file header, whose AND mask gives the transparency.
#include <algorithm>
#include <cstring>
#include <set>

#include <zlib.h>
#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/header_fields.hpp"
#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/png.hpp"

namespace loom::image_codecs {
namespace {

// One icon's embedded colour profiles may inflate to at most this much each (and never more
// than the caller's budget), and to 64 MiB together.
constexpr uint64_t kIcoProfileCap = 16'707'345;
constexpr uint64_t kIcoProfilesTotal = 67'108'864;
constexpr std::size_t kInflateSlice = 8'192;

CodecError malformed(std::string text) { return CodecError::malformed(ImageFormat::Ico, std::move(text)); }
uint32_t be32(std::span<const uint8_t> b, uint64_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint32_t le32(std::span<const uint8_t> b, uint64_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// Bytes a zlib stream inflates to, counting at most cap + 1.
uint64_t inflated_size(std::span<const uint8_t> in, uint64_t cap) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(std::min<uint64_t>(in.size(), UINT32_MAX));
  uint8_t slice[kInflateSlice];
  uint64_t produced = 0;
  while (produced <= cap) {
    z.next_out = slice;
    z.avail_out = sizeof slice;
    int rc = inflate(&z, Z_NO_FLUSH);
    produced += sizeof slice - z.avail_out;
    if (rc != Z_OK) break;
  }
  inflateEnd(&z);
  return produced;
}

CodecResult<void> ico_profile_guard(std::span<const uint8_t> b, uint64_t cap) {
  const uint64_t n = b[4] | (b[5] << 8);
  std::vector<uint64_t> offsets = ico_image_offsets(b, 0, n);
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::set<uint64_t> examined;
  uint64_t total = 0;
  for (uint64_t o : offsets) {
    if (o + 8 > b.size() || std::memcmp(b.data() + o, kPng, 8) != 0) continue;
    for (uint64_t c = o + 8;;) {
      if (c + 8 > b.size() || !examined.insert(c).second) break;
      const uint64_t len = be32(b, c);
      if (c + 8 + len > b.size()) break;
      const uint8_t* type = b.data() + c + 4;
      if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
      if (std::memcmp(type, "iCCP", 4) == 0) {
        auto data = b.subspan(c + 8, len);
        const uint8_t* zero = len ? static_cast<const uint8_t*>(std::memchr(data.data(), 0, data.size())) : nullptr;
        if (!zero || uint64_t(data.data() + data.size() - zero) < 2) break;
        uint64_t produced = inflated_size(data.subspan(zero - data.data() + 2), cap);
        total = saturating_add(total, produced);
        if (produced > cap || total > kIcoProfilesTotal)
          return fail(CodecError::limit(fmt::format("an icon's embedded colour profile inflates past {} bytes", cap)));
        break;
      }
      c += 12 + len;
    }
  }
  return {};
}

struct Entry {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0;
  uint64_t size = 0, offset = 0;
};

CodecResult<Entry> choose(std::span<const uint8_t> b, const DecodeLimits& limits) {
  if (b.size() < 6 || b[0] || b[1] || b[2] != 1 || b[3]) return fail(malformed("not an icon directory"));
  if (auto g = ico_profile_guard(b, std::min(limits.max_alloc, kIcoProfileCap)); !g) return fail(g.error());
  const unsigned n = b[4] | (b[5] << 8);
  std::optional<Entry> best;
  for (unsigned i = 0; i < n && 6 + 16 * uint64_t(i) + 16 <= b.size(); ++i) {
    const uint64_t e = 6 + 16 * uint64_t(i);
    Entry entry{b[e] ? b[e] : 256u, b[e + 1] ? b[e + 1] : 256u, uint16_t(b[e + 6] | (b[e + 7] << 8)), le32(b, e + 8),
                le32(b, e + 12)};
    if (entry.offset >= b.size()) continue;
    if (!best || uint64_t(entry.width) * entry.height > uint64_t(best->width) * best->height ||
        (uint64_t(entry.width) * entry.height == uint64_t(best->width) * best->height && entry.bits > best->bits))
      best = entry;
  }
  if (!best) return fail(malformed("no image in the directory"));
  return *best;
}

}  // namespace

CodecResult<BackendProbe> ico_probe(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto entry = choose(b, limits);
  if (!entry) return fail(entry.error());
  if (auto c = image_check_dimensions(limits, entry->width, entry->height); !c) return fail(c.error());
  return BackendProbe{entry->width, entry->height, std::nullopt, 0};
}

CodecResult<ImageBuffer> ico_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto entry = choose(b, limits);
  if (!entry) return fail(entry.error());
  auto payload = b.subspan(entry->offset, std::min<uint64_t>(entry->size ? entry->size : b.size(), b.size() - entry->offset));
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (payload.size() >= 8 && std::memcmp(payload.data(), kPng, 8) == 0) {
    auto image = png_decode(payload, limits);
    if (!image) return image;
    return image_convert_layout(*image, ColorModel::Rgba, SampleType::U8);
  }
  // A BMP without its file header; the height counts the colour rows and the mask rows.
  if (payload.size() < 40) return fail(malformed("the bitmap header is cut off"));
  const uint32_t header = le32(payload, 0);
  if (header < 40 || header > payload.size()) return fail(malformed("bad bitmap header"));
  const int32_t w = int32_t(le32(payload, 4)), h2 = int32_t(le32(payload, 8));
  const unsigned bits = payload[14] | (payload[15] << 8);
  if (w <= 0 || h2 <= 1) return fail(malformed("bad bitmap size"));
  const uint32_t width = uint32_t(w), height = uint32_t(h2) / 2;
  if (auto c = image_check_allocation(limits, width, height, 4); !c) return fail(c.error());
  if (auto c = image_check_file_capacity(uint64_t(width) * height * 4, b.size(), limits::kBackendInputFactor); !c)
    return fail(c.error());
  const uint64_t colours = bits <= 8 ? (le32(payload, 32) ? le32(payload, 32) : (1u << bits)) : 0;
  std::vector<uint8_t> file(14, 0);
  file[0] = 'B', file[1] = 'M';
  const uint64_t data_offset = 14 + header + 4 * colours;
  for (int i = 0; i < 4; ++i) file[10 + i] = uint8_t(data_offset >> (8 * i));
  file.insert(file.end(), payload.begin(), payload.end());
  for (int i = 0; i < 4; ++i) file[14 + 8 + i] = uint8_t(int32_t(height) >> (8 * i));
  auto image = bmp_decode(file, limits);
  if (!image) {
    CodecError e = image.error();
    if (e.kind == CodecError::Kind::Malformed || e.kind == CodecError::Kind::Unsupported) e.format = ImageFormat::Ico;
    return fail(e);
  }
  ImageBuffer out = image_convert_layout(*image, ColorModel::Rgba, SampleType::U8);
  const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  const uint64_t colour_start = data_offset - 14;
  if (bits == 32) {
    // The fourth byte of every pixel is its alpha.
    bool any = false;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        uint64_t at = colour_start + uint64_t(height - 1 - y) * stride + 4 * uint64_t(x) + 3;
        uint8_t a = at < payload.size() ? payload[at] : 255;
        out.pixels[(uint64_t(y) * width + x) * 4 + 3] = a;
        any |= a != 0;
      }
    if (!any)  // an all-zero alpha channel means the icon uses its mask instead
      for (uint64_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    else
      return out;
  }
  const uint64_t mask_start = colour_start + stride * height, mask_stride = ((uint64_t(width) + 31) / 32) * 4;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint64_t at = mask_start + uint64_t(height - 1 - y) * mask_stride + x / 8;
      if (at < payload.size() && (payload[at] >> (7 - x % 8) & 1)) out.pixels[(uint64_t(y) * width + x) * 4 + 3] = 0;
    }
  return out;
}

}  // namespace loom::image_codecs
