// Pictures for the writer: JPEG frames are passed through after a bounded look at their header;
// RGBA pixels are kept for Flate with a soft mask.

#include <cstring>

#include "internal.hpp"

namespace loom::pdf {
namespace {

// Markers that start a frame: baseline, extended, progressive (Huffman coding only, which every
// PDF reader decodes).
bool is_sof(uint8_t m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; }

struct JpegInfo {
  uint32_t width = 0, height = 0;
  uint8_t components = 0;
  bool adobe = false;
};

std::optional<JpegInfo> read_jpeg_header(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  JpegInfo info;
  size_t pos = 2;
  // Segments before the frame: each step advances by at least 2 bytes, so the walk ends.
  while (pos + 4 <= b.size()) {
    if (b[pos] != 0xFF) return std::nullopt;
    uint8_t m = b[pos + 1];
    if (m == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (m == 0xD8 || m == 0xD9 || m == 0xDA) return std::nullopt;  // no frame before the scan
    size_t len = (static_cast<size_t>(b[pos + 2]) << 8) | b[pos + 3];
    if (len < 2 || pos + 2 + len > b.size()) return std::nullopt;
    const uint8_t* seg = b.data() + pos + 4;
    if (m == 0xEE && len >= 12 && std::memcmp(seg, "Adobe", 5) == 0) info.adobe = true;
    if (is_sof(m)) {
      if (len < 8 || seg[0] != 8) return std::nullopt;  // 8-bit samples only
      info.height = (static_cast<uint32_t>(seg[1]) << 8) | seg[2];
      info.width = (static_cast<uint32_t>(seg[3]) << 8) | seg[4];
      info.components = seg[5];
      if (info.width == 0 || info.height == 0) return std::nullopt;
      if (info.components != 1 && info.components != 3 && info.components != 4) return std::nullopt;
      return info;
    }
    if (m >= 0xC3 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return std::nullopt;  // other codings
    pos += 2 + len;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Arc<Image>> Image::jpeg(std::vector<uint8_t> bytes) {
  auto info = read_jpeg_header(bytes);
  if (!info) return std::nullopt;
  if (static_cast<uint64_t>(info->width) * info->height > MAX_PIXELS) return std::nullopt;
  Image img;
  img.kind_ = Kind::Jpeg;
  img.width_ = info->width;
  img.height_ = info->height;
  img.components_ = info->components;
  img.adobe_ = info->adobe;
  const uint8_t tag[] = {'J'};
  const std::span<const uint8_t> parts[] = {tag, bytes};
  img.identity_ = detail::content_hash_parts(parts);
  img.bytes_ = std::move(bytes);
  return Arc<Image>::make(std::move(img));
}

std::optional<Arc<Image>> Image::rgba(uint32_t width, uint32_t height, std::vector<uint8_t> pixels) {
  if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) return std::nullopt;
  uint64_t count = static_cast<uint64_t>(width) * height;
  if (count > MAX_PIXELS || pixels.size() != count * 4) return std::nullopt;
  Image img;
  img.kind_ = Kind::Rgba;
  img.width_ = width;
  img.height_ = height;
  img.components_ = 3;
  uint8_t head[9] = {'R'};
  for (int i = 0; i < 4; ++i) {
    head[1 + i] = static_cast<uint8_t>(width >> (8 * i));
    head[5 + i] = static_cast<uint8_t>(height >> (8 * i));
  }
  const std::span<const uint8_t> parts[] = {head, pixels};
  img.identity_ = detail::content_hash_parts(parts);
  img.bytes_ = std::move(pixels);
  return Arc<Image>::make(std::move(img));
}

}  // namespace loom::pdf
