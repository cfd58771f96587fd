// ZSoft PCX reading. The header is checked whole, the pixel data's length is compared with the
// least a run-length scanline can take before the output is reserved, and every run is held to
// its own scanline.
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/small_formats.hpp"

namespace loom::image_codecs {
namespace {

constexpr std::size_t kPcxHeader = 128;
// The 256-colour palette trails the pixels: a 0x0C marker and 768 bytes.
constexpr std::size_t kPcxPaletteTail = 769;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Pcx, std::move(m)); }

uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

struct PcxHeader {
  uint32_t width, height;
  unsigned bpp, planes, bpl;
};

std::optional<PcxHeader> read_header(std::span<const uint8_t> b) {
  if (b.size() < kPcxHeader || b[0] != 10) return std::nullopt;
  if (b[1] != 0 && b[1] != 2 && b[1] != 3 && b[1] != 4 && b[1] != 5) return std::nullopt;
  if (b[2] != 1) return std::nullopt;
  const unsigned bpp = b[3], planes = b[65];
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return std::nullopt;
  if (planes < 1 || planes > 4) return std::nullopt;
  if (!(bpp == 8 ? planes != 2 : bpp * planes <= 4)) return std::nullopt;
  const uint16_t xmin = le16(b, 4), ymin = le16(b, 6), xmax = le16(b, 8), ymax = le16(b, 10);
  if (xmax < xmin || ymax < ymin) return std::nullopt;
  const uint32_t width = uint32_t(uint16_t(xmax - xmin)) + 1, height = uint32_t(uint16_t(ymax - ymin)) + 1;
  const unsigned bpl = le16(b, 66);
  if (bpl == 0 || bpl < (uint64_t(width) * bpp + 7) / 8) return std::nullopt;
  return PcxHeader{width, height, bpp, planes, bpl};
}

}  // namespace

bool pcx_header_valid(std::span<const uint8_t> bytes) { return read_header(bytes).has_value(); }

CodecResult<ImageBuffer> pcx_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto header = read_header(b);
  if (!header) return fail(bad("invalid PCX header or unsupported pixel layout"));
  const auto [width, height, bpp, planes, bpl] = *header;
  const ColorModel model = bpp == 8 && planes == 4 ? ColorModel::Rgba : ColorModel::Rgb;
  const unsigned channels = model == ColorModel::Rgba ? 4 : 3;
  if (auto r = image_check_raw_size(limits, width, height, model, SampleType::U8); !r) return fail(r.error());

  const bool indexed8 = bpp == 8 && planes == 1;
  const bool trailing_palette = indexed8 && b.size() >= kPcxHeader + kPcxPaletteTail && b[b.size() - kPcxPaletteTail] == 12;
  if (indexed8 && !trailing_palette && le16(b, 68) != 2) return fail(bad("8-bit indexed PCX has no 256-colour palette"));
  const std::size_t data_end = trailing_palette ? b.size() - kPcxPaletteTail : b.size();
  const uint8_t* palette256 = trailing_palette ? b.data() + b.size() - 768 : nullptr;

  const uint64_t line_bytes = uint64_t(bpl) * planes;
  const uint64_t least = 2 * (line_bytes / 63) + (line_bytes % 63 == 0 ? 0 : line_bytes % 63 == 1 ? 1 : 2);
  const uint64_t available = data_end > kPcxHeader ? data_end - kPcxHeader : 0;
  if (available < uint64_t(height) * least)
    return fail(bad("PCX pixel data is too short for the declared image"));

  std::vector<uint8_t> out;
  try {
    out.assign(uint64_t(width) * height * channels, 0);
  } catch (const std::bad_alloc&) {
    return fail(bad("PCX pixel buffer is too large"));
  }
  std::vector<uint8_t> line(line_bytes);
  std::size_t pos = kPcxHeader;
  for (uint64_t y = 0; y < height; ++y) {
    uint64_t filled = 0;
    while (filled < line_bytes) {
      if (pos >= data_end) return fail(bad("truncated pixel RLE"));
      uint8_t c = b[pos++];
      if (c < 0xC0) {
        line[filled++] = c;
        continue;
      }
      const unsigned count = c & 0x3F;
      if (pos >= data_end) return fail(bad("truncated RLE packet"));
      if (count == 0 || count > line_bytes - filled) return fail(bad("RLE packet crosses a scanline or has zero length"));
      std::memset(line.data() + filled, b[pos++], count);
      filled += count;
    }
    uint8_t* dst = out.data() + y * width * channels;
    for (uint64_t x = 0; x < width; ++x, dst += channels) {
      if (bpp == 8 && planes >= 3) {
        dst[0] = line[x], dst[1] = line[bpl + x], dst[2] = line[2 * bpl + x];
        if (planes == 4) dst[3] = line[3 * bpl + x];
      } else if (bpp == 8) {
        if (palette256) std::memcpy(dst, palette256 + 3 * line[x], 3);
        else dst[0] = dst[1] = dst[2] = line[x];
      } else {
        unsigned index = 0;
        for (unsigned k = 0; k < planes; ++k) {
          const uint8_t byte = line[k * bpl + (x * bpp) / 8];
          const unsigned bits = (byte >> (8 - bpp - (x * bpp) % 8)) & ((1u << bpp) - 1);
          index |= bits << (k * bpp);
        }
        std::memcpy(dst, b.data() + 16 + 3 * index, 3);
      }
    }
  }
  auto image = image_from_raw_buffer(width, height, model, SampleType::U8, std::move(out));
  if (image && le16(b, 12) != 0 && le16(b, 14) != 0)
    image->metadata.resolution = Resolution{float(le16(b, 12)), float(le16(b, 14))};
  return image;
}

}  // namespace loom::image_codecs
