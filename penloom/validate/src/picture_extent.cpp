// How many leading bytes of a media part form the picture's own stream, and which layout the
// decoder refuses in an otherwise well-formed picture. Both read only headers and marker or
// chunk structure; whatever cannot be followed gives the whole length or no reason.

#include <cstring>
#include <limits>

#include "picture_probes.hpp"

namespace penloom::validate {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::string_view kDifferentialJpeg = "a differential (hierarchical) JPEG frame";
constexpr std::string_view kVp8Interframe = "a first VP8 frame that is not a keyframe";

bool begins(PictureBytes b, std::uint64_t at, std::string_view s) {
  return at <= b.size() && s.size() <= b.size() - at && std::memcmp(b.data() + at, s.data(), s.size()) == 0;
}
std::uint64_t be16(PictureBytes b, std::uint64_t i) { return (std::uint64_t{b[i]} << 8) | b[i + 1]; }
std::uint64_t be32(PictureBytes b, std::uint64_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }
std::uint64_t le16(PictureBytes b, std::uint64_t i) { return b[i] | (std::uint64_t{b[i + 1]} << 8); }
std::uint64_t le32(PictureBytes b, std::uint64_t i) { return le16(b, i) | (le16(b, i + 2) << 16); }

std::uint64_t png_extent(PictureBytes b) {
  const std::uint64_t whole = b.size();
  if (!begins(b, 0, "\x89PNG\r\n\x1A\n")) return whole;
  std::uint64_t pos = 8;
  while (pos <= whole && whole - pos >= 8) {
    const std::uint64_t length = be32(b, pos);
    if (length > whole - pos - 8 || whole - pos - 8 - length < 4) return whole;
    const std::uint64_t end = pos + 12 + length;
    if (begins(b, pos + 4, "IEND")) return end;
    pos = end;
  }
  return whole;
}

// The JPEG marker walk shared by the extent and the declined-layout probe. With stop_at_frame it
// returns at the first frame header (its marker in frame_marker, its position in frame_at).
struct JpegWalk {
  std::uint64_t end = 0;  // the extent when the walk reached D9
  bool ended = false;
  int frame_marker = -1;
  std::uint64_t frame_at = 0;
};

bool is_frame_marker(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

JpegWalk walk_jpeg(PictureBytes b, bool stop_at_frame) {
  JpegWalk out;
  const std::uint64_t n = b.size();
  std::uint64_t pos = 2;
  while (pos < n && b[pos] == 0xFF) {
    while (pos < n && b[pos] == 0xFF) ++pos;
    if (pos >= n) return out;
    const std::uint8_t marker = b[pos++];
    if (marker == 0x00) return out;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (marker == 0xD9) {
      if (stop_at_frame) return out;
      out.ended = true;
      out.end = pos;
      return out;
    }
    if (stop_at_frame && marker == 0xDA) return out;
    if (n - pos < 2) return out;
    const std::uint64_t length = be16(b, pos);
    if (length < 2 || length > n - pos) return out;
    if (stop_at_frame && is_frame_marker(marker)) {
      out.frame_marker = marker;
      out.frame_at = pos;
      return out;
    }
    const std::uint64_t segment_end = pos + length;
    if (segment_end >= n) return out;
    pos = segment_end;
    if (marker == 0xDA) {
      // Entropy-coded data: stuffed zeros and restart markers belong to it.
      for (;;) {
        while (pos < n && b[pos] != 0xFF) ++pos;
        if (pos + 1 >= n) return out;
        const std::uint8_t next = b[pos + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
          pos += 2;
        } else if (next == 0xFF) {
          pos += 1;
        } else {
          break;
        }
      }
    }
  }
  return out;
}

std::uint64_t jpeg_extent(PictureBytes b) {
  if (b.size() <= 2 || b[0] != 0xFF || b[1] != 0xD8) return b.size();
  const JpegWalk w = walk_jpeg(b, false);
  return w.ended ? w.end : b.size();
}

std::uint64_t webp_extent(PictureBytes b) {
  if (b.size() < 8) return b.size();
  const std::uint64_t size = le32(b, 4);
  return size > 11 && size + 8 <= b.size() ? size + 8 : b.size();
}

std::uint64_t gif_extent(PictureBytes b) {
  const std::uint64_t n = b.size();
  if (n <= 10 || !(begins(b, 0, "GIF87a") || begins(b, 0, "GIF89a"))) return n;
  std::uint64_t pos = 13;
  if (b[10] & 0x80) pos += 3 * (std::uint64_t{1} << (1 + (b[10] & 7)));
  const auto sub_blocks = [&]() -> bool {
    for (;;) {
      if (pos >= n) return false;
      const std::uint64_t len = b[pos++];
      if (len == 0) return true;
      pos += len;
    }
  };
  while (pos < n) {
    const std::uint8_t c = b[pos];
    if (c == '!') {
      pos += 2;
      if (!sub_blocks()) return n;
    } else if (c == ',') {
      if (pos + 9 >= n) return n;
      const std::uint8_t packed = b[pos + 9];
      pos += 11;
      if (packed & 0x80) pos += 3 * (std::uint64_t{1} << (1 + (packed & 7)));
      if (!sub_blocks()) return n;
    } else if (c == ';') {
      return pos + 1;
    } else {
      return n;
    }
  }
  return n;
}

std::uint64_t bmp_extent(PictureBytes b) {
  const std::uint64_t n = b.size();
  if (n < 18 || !begins(b, 0, "BM")) return n;
  const std::uint64_t pixel_offset = le32(b, 10);
  const std::uint64_t header_size = le32(b, 14);
  const bool core = header_size == 12;
  std::uint64_t width = 0, height = 0, raw_height = 0, bits = 0, compression = 0;
  if (core) {
    if (n < 26) return n;
    width = le16(b, 18);
    height = raw_height = le16(b, 20);
    bits = le16(b, 24);
  } else {
    if (n < 34) return n;
    const auto w = static_cast<std::int32_t>(le32(b, 18));
    if (w < 0) return n;
    width = static_cast<std::uint64_t>(w);
    const auto h = static_cast<std::int32_t>(le32(b, 22));
    raw_height = static_cast<std::uint32_t>(h);
    height = h < 0 ? std::uint64_t{0} - static_cast<std::int64_t>(h) : static_cast<std::uint64_t>(h);
    bits = le16(b, 28);
    compression = le32(b, 30);
  }
  std::uint64_t pixel_end = 0;
  if (compression == 1 || compression == 2) {
    std::uint64_t pos = pixel_offset, rows = 0;
    bool ended = false;
    if (raw_height != 0) {
      while (rows < height) {
        if (pos > n || n - pos < 2) return n;
        const std::uint8_t first = b[pos], second = b[pos + 1];
        pos += 2;
        if (first != 0) continue;
        if (second == 0) {
          ++rows;
        } else if (second == 1) {
          ended = true;
          break;
        } else if (second == 2) {
          if (n - pos < 2) return n;
          const std::uint64_t dy = b[pos + 1];
          rows = rows > kMax - dy ? kMax : rows + dy;
          pos += 2;
        } else {
          std::uint64_t count = compression == 1 ? second : (second + 1) / 2;
          count += count & 1;
          if (n - pos < count) return n;
          pos += count;
        }
      }
    }
    if (!ended && pos <= n && n - pos >= 2 && b[pos] == 0 && b[pos + 1] == 1) pos += 2;
    pixel_end = pos;
    if (pixel_end > n) return n;
  } else {
    const std::uint64_t bit_count = bits == 0 ? 1 : bits;
    if (width != 0 && bit_count > (kMax - 31) / width) return n;
    const std::uint64_t row = ((bit_count * width + 31) / 8) & ~std::uint64_t{3};
    if (height != 0 && row > (kMax - pixel_offset) / height) return n;
    pixel_end = pixel_offset + row * height;
  }
  std::uint64_t table = 0;
  if (bits != 0 && bits <= 8) {
    const std::uint64_t power = std::uint64_t{1} << bits;
    if (core) {
      table = power * 3;
    } else {
      if (n < 50) return n;
      const std::uint64_t used = le32(b, 46);
      table = (used != 0 && used < power ? used : power) * 4;
    }
  }
  std::uint64_t masks = 0;
  if (header_size == 40 && compression == 3) masks = 12;
  if (header_size == 40 && compression == 6) masks = 16;
  if (header_size > kMax - 14 - table - masks) return n;
  const std::uint64_t header_end = 14 + header_size + table + masks;
  const std::uint64_t m = std::max(std::min(header_end, n), pixel_end);
  if (m > n) return n;
  const std::uint64_t file_size = le32(b, 2);
  return file_size >= m && file_size <= n ? file_size : m;
}

std::optional<std::string_view> jpeg_reason(PictureBytes b) {
  if (b.size() <= 2 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  const JpegWalk w = walk_jpeg(b, true);
  if (w.frame_marker < 0) return std::nullopt;
  const std::uint64_t at = w.frame_at;  // the frame's first length byte
  if (at + 7 >= b.size()) return std::nullopt;
  const std::uint64_t length = be16(b, at);
  const std::uint64_t components = b[at + 7];
  if (components == 0 || length < 3 * components + 8 || length > b.size() - at) return std::nullopt;
  switch (w.frame_marker) {
    case 0xC5: case 0xC6: case 0xC7: case 0xCD: case 0xCE: case 0xCF: return kDifferentialJpeg;
    default: return std::nullopt;
  }
}

std::optional<std::string_view> interframe(PictureBytes b, std::uint64_t start, std::uint64_t end) {
  const auto tag = vp8_frame_tag(b, start, end);
  if (tag && (*tag & 1)) return kVp8Interframe;
  return std::nullopt;
}

std::optional<std::string_view> webp_reason(PictureBytes b) {
  const std::uint64_t n = b.size();
  if (n < 20 || !begins(b, 0, "RIFF") || !begins(b, 8, "WEBP")) return std::nullopt;
  const std::uint64_t size = le32(b, 16);
  if (size > n - 20 || !begins(b, 12, "VP8")) return std::nullopt;
  if (begins(b, 12, "VP8 ")) return interframe(b, 20, 20 + size);
  if (!begins(b, 12, "VP8X") || n <= 20) return std::nullopt;
  bool anim = false, lossless = false;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> anmf, vp8;
  std::uint64_t pos = 20 + size + (size & 1);
  while (pos <= n && n - pos >= 8) {
    const std::uint64_t len = le32(b, pos + 4);
    if (len > n - pos - 8) break;
    const std::uint64_t payload = pos + 8;
    if (begins(b, pos, "ANIM")) anim = true;
    if (begins(b, pos, "ANMF") && !anmf) anmf = {payload, payload + len};
    if (begins(b, pos, "VP8L")) lossless = true;
    if (begins(b, pos, "VP8 ") && !vp8) vp8 = {payload, payload + len};
    pos = payload + len + (len & 1);
  }
  if (!(b[20] & 2)) {
    if (vp8 && !lossless) return interframe(b, vp8->first, vp8->second);
    return std::nullopt;
  }
  if (!anim || !anmf) return std::nullopt;
  const auto [frame_start, frame_end] = *anmf;
  std::uint64_t sub = frame_start + 16;
  const auto sub_chunk = [&](std::uint64_t at) -> std::optional<std::uint64_t> {
    if (at > frame_end || frame_end - at < 8 || at > n || n - at < 8) return std::nullopt;
    const std::uint64_t len = le32(b, at + 4);
    if (len > frame_end - at - 8) return std::nullopt;
    return len;
  };
  auto len = sub_chunk(sub);
  if (!len) return std::nullopt;
  if (begins(b, sub, "ALPH")) {
    sub += 8 + *len + (*len & 1);
    len = sub_chunk(sub);
    if (!len) return std::nullopt;
  }
  if (begins(b, sub, "VP8 ")) return interframe(b, sub + 8, sub + 8 + *len);
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> vp8_frame_tag(PictureBytes data, std::uint64_t start, std::uint64_t end) {
  if (start >= data.size() || end < start || end - start <= 9 || data.size() - start < 3) return std::nullopt;
  return static_cast<std::uint32_t>(data[start] | (data[start + 1] << 8) | (data[start + 2] << 16));
}

std::uint64_t picture_stream_extent(int format, PictureBytes data) {
  switch (format) {
    case kPictureFormatPng: return png_extent(data);
    case kPictureFormatJpeg: return jpeg_extent(data);
    case kPictureFormatWebP: return webp_extent(data);
    case kPictureFormatGif: return gif_extent(data);
    case kPictureFormatBmp: return bmp_extent(data);
    default: return data.size();
  }
}

std::optional<std::string_view> declined_layout_reason(int format, PictureBytes data) {
  if (format == kPictureFormatJpeg) return jpeg_reason(data);
  if (format == kPictureFormatWebP) return webp_reason(data);
  return std::nullopt;
}

}  // namespace penloom::validate
