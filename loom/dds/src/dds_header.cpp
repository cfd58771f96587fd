// The DDS header: signature, size, the kinds of texture refused (cube maps, volumes, arrays),
// the pixel format from the legacy fields or the DX10 extension, and the first level's extent.
#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "loom/dds/dds.hpp"

namespace loom::dds {
namespace {

constexpr uint32_t kPitchFlag = 0x8;
constexpr uint32_t kDepthFlag = 0x800000;
constexpr uint32_t kCubeMap = 0x200;
constexpr uint32_t kVolume = 0x200000;

DdsResult<uint32_t> rd(std::span<const uint8_t> b, uint64_t at) {
  if (b.size() < at + 4) return fail(DdsError::malformed("truncated header"));
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

#define DDS_READ(var, at)          \
  auto var##_r = rd(b, at);        \
  if (!var##_r) return fail(var##_r.error()); \
  const uint32_t var = *var##_r

DdsResult<ChannelMasks> check_masks(uint32_t bits, uint32_t r, uint32_t g, uint32_t bl, uint32_t a, bool luminance) {
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return fail(DdsError::malformed(fmt::format("{} bits per pixel is not 8, 16, 24 or 32", bits)));
  ChannelMasks m;
  m.luminance = luminance;
  m.bytes_per_pixel = bits / 8;
  std::optional<ChannelField>* fields[4] = {&m.red, &m.green, &m.blue, &m.alpha};
  const uint32_t masks[4] = {r, g, bl, a};
  for (int i = 0; i < 4; ++i) {
    const uint32_t mask = masks[i];
    if (mask == 0) continue;
    const unsigned shift = unsigned(std::countr_zero(mask));
    const uint32_t max = mask >> shift;
    const bool contiguous = (max & (max + 1)) == 0;
    if (!contiguous || (bits < 32 && (mask >> bits) != 0))
      return fail(DdsError::malformed(fmt::format("channel mask {:#x} is not a contiguous field of a {}-bit pixel", mask, bits)));
    *fields[i] = ChannelField{shift, max};
  }
  if (luminance ? !m.red : (!m.red && !m.green && !m.blue))
    return fail(DdsError::malformed("the pixel format has no colour channel masks"));
  return m;
}

std::string fourcc_text(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const char c = char(v >> (8 * i));
    if (c < 0x20 || c > 0x7E) return std::to_string(v);
    s += c;
  }
  return s;
}

constexpr uint32_t fourcc(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
         (uint32_t(uint8_t(s[3])) << 24);
}

DdsResult<DdsFormat> dx10_format(std::span<const uint8_t> b) {
  if (b.size() < 144) return fail(DdsError::malformed("truncated header"));
  DDS_READ(dxgi, 128);
  DDS_READ(dimension, 132);
  DDS_READ(misc, 136);
  DDS_READ(array_size, 140);
  if (misc & 0x4) return fail(DdsError::unsupported("cubemaps are not supported"));
  if (dimension != 3)
    return fail(DdsError::unsupported(fmt::format("only 2D textures are supported (resource dimension {})", dimension)));
  if (array_size > 1) return fail(DdsError::unsupported(fmt::format("texture arrays are not supported ({} textures)", array_size)));
  DDS_READ(misc2, 144);
  auto in = [&](std::initializer_list<uint32_t> l) { return std::find(l.begin(), l.end(), dxgi) != l.end(); };
  if ((misc2 & 7) == 2 && in({9, 11, 27, 28, 29, 73, 74, 75, 76, 77, 78, 87, 90, 91}))
    return fail(DdsError::unsupported(fmt::format("premultiplied-alpha DX10 textures are not supported (DXGI format {})", dxgi)));
  if (in({9, 11})) return DdsFormat{U16Samples{4}};
  if (in({33, 35})) return DdsFormat{U16Samples{2}};
  if (in({53, 56})) return DdsFormat{U16Samples{1}};
  auto masks = [](uint32_t r, uint32_t g, uint32_t bl, uint32_t a) -> DdsResult<DdsFormat> {
    auto m = check_masks(32, r, g, bl, a, false);
    if (!m) return fail(m.error());
    return DdsFormat{*m};
  };
  if (in({27, 28, 29})) return masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000);
  if (in({87, 90, 91})) return masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  if (in({88, 92, 93})) return masks(0xFF0000, 0xFF00, 0xFF, 0);
  if (in({70, 71, 72})) return DdsFormat{Bc1{}};
  if (in({73, 74, 75})) return DdsFormat{Bc2{}};
  if (in({76, 77, 78})) return DdsFormat{Bc3{}};
  if (in({79, 80})) return DdsFormat{Bc4{}};
  if (in({82, 83})) return DdsFormat{Bc5{}};
  if (in({81, 84}))
    return fail(DdsError::unsupported(
        fmt::format("signed (SNORM) BC4 and BC5 textures are not supported (DXGI format {})", dxgi)));
  return fail(DdsError::unsupported(fmt::format(
      "DXGI format {} is not supported (BC1 to BC5, 8-bit RGBA or BGRA and 16-bit R, RG or RGBA are)", dxgi)));
}

DdsResult<DdsFormat> legacy_format(std::span<const uint8_t> b, uint32_t pf_flags) {
  if (b.size() < 92) return fail(DdsError::malformed("truncated header"));
  uint32_t alpha = 0;
  if (pf_flags & 0x1) {
    DDS_READ(a, 104);
    alpha = a;
  }
  if (pf_flags & 0x4) {
    DDS_READ(code, 84);
    if (code == 36) return DdsFormat{U16Samples{4}};
    if (code == fourcc("DXT1")) return DdsFormat{Bc1{}};
    if (code == fourcc("DXT3")) return DdsFormat{Bc2{}};
    if (code == fourcc("DXT5")) return DdsFormat{Bc3{}};
    if (code == fourcc("DXT2") || code == fourcc("DXT4"))
      return fail(DdsError::unsupported("premultiplied-alpha DXT2/DXT4 textures are not supported"));
    if (code == fourcc("ATI1") || code == fourcc("BC4U")) return DdsFormat{Bc4{}};
    if (code == fourcc("ATI2") || code == fourcc("BC5U")) return DdsFormat{Bc5{}};
    if (code == fourcc("BC4S") || code == fourcc("BC5S"))
      return fail(DdsError::unsupported(fmt::format("signed (SNORM) `{}` textures are not supported", fourcc_text(code))));
    return fail(DdsError::unsupported(fmt::format(
        "compression `{}` is not supported (DXT1, DXT3, DXT5, ATI1/BC4U and ATI2/BC5U are)", fourcc_text(code))));
  }
  DDS_READ(bits, 88);
  if (pf_flags & 0x40) {
    if (b.size() < 96) return fail(DdsError::malformed("truncated header"));
    DDS_READ(r, 92);
    DDS_READ(g, 96);
    DDS_READ(bl, 100);
    auto m = check_masks(bits, r, g, bl, alpha, false);
    if (!m) return fail(m.error());
    return DdsFormat{*m};
  }
  if (pf_flags & 0x20000) {
    DDS_READ(l, 92);
    auto m = check_masks(bits, l, 0, 0, alpha, true);
    if (!m) return fail(m.error());
    return DdsFormat{*m};
  }
  return fail(DdsError::unsupported(
      fmt::format("pixel format flags {:#x} are not RGB, luminance or a supported compression", pf_flags)));
}

uint64_t block_bytes(const DdsFormat& f) {
  return std::holds_alternative<Bc1>(f) || std::holds_alternative<Bc4>(f) ? 8 : 16;
}

}  // namespace

std::string DdsError::message() const {
  switch (kind) {
    case Kind::Malformed: return "malformed DDS: " + text;
    case Kind::Unsupported: return "unsupported DDS: " + text;
    case Kind::EncodeFailed: return "DDS encode failed: " + text;
    case Kind::AllocationFailed: return fmt::format("cannot allocate {} bytes for the texture", needed);
    case Kind::TooLarge: return fmt::format("decoded texture requires {} bytes, exceeding limit {}", needed, limit);
  }
  return text;
}

std::string_view dds_layout_name(DdsLayout l) {
  static constexpr std::string_view kNames[] = {"Gray", "GrayA", "Rgb", "Rgba"};
  return kNames[unsigned(l)];
}

DdsResult<DdsHeader> dds_parse_header(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 'D' || b[1] != 'D' || b[2] != 'S' || b[3] != ' ')
    return fail(DdsError::malformed("missing the `DDS ` signature"));
  if (b.size() < 8) return fail(DdsError::malformed("truncated header"));
  DDS_READ(size, 4);
  if (size != 124) return fail(DdsError::malformed("header size is not 124"));
  if (b.size() < 20) return fail(DdsError::malformed("truncated header"));
  DDS_READ(flags, 8);
  DDS_READ(height, 12);
  DDS_READ(width, 16);
  DDS_READ(depth, 24);
  DDS_READ(caps2, 112);
  if (caps2 & kCubeMap) return fail(DdsError::unsupported("cubemaps are not supported"));
  if ((caps2 & kVolume) || ((flags & kDepthFlag) && depth > 1))
    return fail(DdsError::unsupported("volume textures are not supported"));
  DDS_READ(pf_flags, 80);
  DdsHeader h;
  h.data = b;
  h.flags = flags;
  h.width = width;
  h.height = height;
  DdsResult<DdsFormat> format = fail(DdsError::malformed("truncated header"));
  bool dx10 = false;
  if (pf_flags & 0x4) {
    DDS_READ(code, 84);
    dx10 = code == fourcc("DX10");
  }
  format = dx10 ? dx10_format(b) : legacy_format(b, pf_flags);
  if (!format) return fail(format.error());
  h.format = *format;
  h.header_len = dx10 ? 148 : 128;
  if (b.size() < h.header_len) return fail(DdsError::malformed("truncated header"));
  if (width == 0 || height == 0) return fail(DdsError::malformed("texture dimensions must be nonzero"));
  return h;
}

DdsLayout dds_output_layout(const DdsHeader& h) {
  if (auto* m = std::get_if<ChannelMasks>(&h.format)) {
    if (m->luminance) return m->alpha ? DdsLayout::GrayA : DdsLayout::Gray;
    return m->alpha ? DdsLayout::Rgba : DdsLayout::Rgb;
  }
  if (auto* u = std::get_if<U16Samples>(&h.format))
    return u->channels == 1 ? DdsLayout::Gray : u->channels == 2 ? DdsLayout::Rgb : DdsLayout::Rgba;
  if (std::holds_alternative<Bc4>(h.format)) return DdsLayout::Gray;
  if (std::holds_alternative<Bc5>(h.format)) return DdsLayout::Rgb;
  return DdsLayout::Rgba;
}

bool dds_has_wide_channel(const DdsHeader& h) {
  if (std::holds_alternative<U16Samples>(h.format)) return true;
  auto* m = std::get_if<ChannelMasks>(&h.format);
  if (!m) return false;
  for (const auto* f : {&m->red, &m->green, &m->blue, &m->alpha})
    if (*f && (*f)->max > 255) return true;
  return false;
}

DdsResult<LevelLayout> dds_level_layout(const DdsHeader& h, uint64_t sample_bytes, uint64_t limit) {
  using U = unsigned __int128;
  uint64_t stride = 0, rows = 0;
  const bool blocks = !std::holds_alternative<ChannelMasks>(h.format) && !std::holds_alternative<U16Samples>(h.format);
  if (!blocks) {
    U row = std::holds_alternative<ChannelMasks>(h.format)
                ? U(h.width) * std::get<ChannelMasks>(h.format).bytes_per_pixel
                : U(h.width) * std::get<U16Samples>(h.format).channels * 2;
    if (row > UINT64_MAX) return fail(DdsError::malformed("pixel data size overflow"));
    stride = uint64_t(row);
    if (h.flags & kPitchFlag) {
      auto pitch = rd(h.data, 20);
      if (!pitch) return fail(pitch.error());
      if (*pitch < row)
        return fail(DdsError::malformed(fmt::format("row pitch {} is smaller than the {}-byte pixel row", *pitch, uint64_t(row))));
      stride = *pitch;
    }
    rows = h.height;
  } else {
    stride = (uint64_t(h.width) + 3) / 4 * block_bytes(h.format);
    rows = (uint64_t(h.height) + 3) / 4;
  }
  const U level = U(stride) * rows;
  if (level > UINT64_MAX) return fail(DdsError::malformed("pixel data size overflow"));
  const U decoded = U(dds_layout_channels(dds_output_layout(h))) * h.width * sample_bytes * h.height;
  if (decoded > UINT64_MAX) return fail(DdsError::malformed("pixel size overflow"));
  if (uint64_t(decoded) > limit) return fail(DdsError::too_large(uint64_t(decoded), limit));
  if (h.data.size() - h.header_len < uint64_t(level))
    return fail(DdsError::malformed(fmt::format("truncated pixel data: {} bytes needed", uint64_t(level))));
  return LevelLayout{h.data.subspan(h.header_len), uint64_t(level), stride, uint64_t(decoded)};
}

}  // namespace loom::dds
