#include "loom/image_codecs/jpeg_header.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "loom/image_metadata/metadata.hpp"

namespace loom::image_codecs {
namespace {

constexpr std::string_view kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
// Photoshop blocks past this many bytes are not gathered further.
constexpr uint64_t kMaxPhotoshopBytes = 16'777'215;
constexpr double kMinJpegDpi = 1, kMaxJpegDpi = 100'000;

bool begins(std::span<const uint8_t> p, std::string_view id) {
  return p.size() >= id.size() && std::memcmp(p.data(), id.data(), id.size()) == 0;
}
bool valid_utf8(std::span<const uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    uint8_t c = s[i];
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}
bool valid_dpi(const std::optional<image_metadata::Resolution>& r) {
  return r && std::isfinite(r->x) && std::isfinite(r->y) && r->x >= kMinJpegDpi && r->x <= kMaxJpegDpi &&
         r->y >= kMinJpegDpi && r->y <= kMaxJpegDpi;
}

struct IccChunk {
  uint8_t sequence, count;
  std::span<const uint8_t> data;
};

}  // namespace

JpegHeaderInfo jpeg_read_header_info(std::span<const uint8_t> s) {
  JpegHeaderInfo info;
  std::vector<IccChunk> icc;
  std::vector<uint8_t> photoshop;
  std::optional<image_metadata::Resolution> jfif;
  uint8_t frame_marker = 0, precision = 0;
  std::span<const uint8_t> frame_payload;
  bool scan_seen = false;
  std::optional<uint8_t> scan_components;
  uint64_t p = 2;
  const uint64_t n = s.size();
  while (n >= 4 && p <= n - 4 && s[p] == 0xFF) {
    uint8_t m = s[p + 1];
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      p += 2;
      continue;
    }
    if (m == 0xFF) {
      p += 1;
      continue;
    }
    if (m == 0xD9) break;
    if (m == 0xDA) {
      scan_seen = true;
      if (p + 4 < n) scan_components = s[p + 4];
      break;
    }
    uint64_t len = (uint64_t(s[p + 2]) << 8) | s[p + 3];
    if (len < 2 || p + 2 + len > n) break;
    auto pl = s.subspan(p + 4, len - 2);
    const uint64_t pn = pl.size();
    if (m == 0xE0) {
      if (pn >= 12 && begins(pl, std::string_view("JFIF\0", 5)) && !jfif) {
        float x = float((pl[8] << 8) | pl[9]), y = float((pl[10] << 8) | pl[11]);
        if (x != 0 && y != 0) {
          if (pl[7] == 1) jfif = image_metadata::Resolution{x, y};
          else if (pl[7] == 2) jfif = image_metadata::Resolution{x * 2.54f, y * 2.54f};
        }
      }
    } else if (m == 0xE1) {
      if (pn >= 6 && begins(pl, std::string_view("Exif\0\0", 6))) {
        if (!info.exif) info.exif = std::vector<uint8_t>(pl.begin() + 6, pl.end());
      } else if (pn >= 29 && begins(pl, kXmpSignature) && !info.xmp) {
        auto packet = pl.subspan(29);
        if (valid_utf8(packet)) {
          std::string text(packet.begin(), packet.end());
          while (!text.empty() && text.back() == '\0') text.pop_back();
          info.xmp = std::move(text);
        }
      }
    } else if (m == 0xE2) {
      if (pn >= 14 && begins(pl, std::string_view("ICC_PROFILE\0", 12))) icc.push_back({pl[12], pl[13], pl.subspan(14)});
    } else if (m == 0xED) {
      if (pn >= 14 && begins(pl, std::string_view("Photoshop 3.0\0", 14)) && photoshop.size() <= kMaxPhotoshopBytes)
        photoshop.insert(photoshop.end(), pl.begin() + 14, pl.end());
    } else if (m == 0xEE) {
      if (pn >= 5 && begins(pl, "Adobe")) {
        info.adobe_segment_present = true;
        if (pn >= 12) {
          info.adobe_transform_present = true;
          info.adobe_transform = pl[11];
        }
      }
    } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (pn >= 6 && !info.frame) {
        info.frame = JpegFrameSize{uint32_t((pl[3] << 8) | pl[4]), uint32_t((pl[1] << 8) | pl[2]), pl[5]};
        frame_marker = m;
        precision = pl[0];
        frame_payload = pl;
      }
    }
    p += 2 + len;
  }

  // Coefficient buffers: progressive frames, and sequential ones whose first scan does not
  // carry every component, keep all blocks until the end.
  if (info.frame && frame_payload.size() >= 6 && precision == 8) {
    bool keeps = frame_marker == 0xC2 || ((frame_marker == 0xC0 || frame_marker == 0xC1) && scan_seen &&
                                          scan_components && *scan_components < info.frame->components);
    uint64_t records = std::min<uint64_t>(info.frame->components, (frame_payload.size() - 6) / 3);
    if (keeps && records > 0) {
      uint64_t hmax = 0, vmax = 0, blocks = 0;
      for (uint64_t i = 0; i < records; ++i) {
        uint8_t hv = frame_payload[6 + 3 * i + 1];
        hmax = std::max<uint64_t>(hmax, hv >> 4);
        vmax = std::max<uint64_t>(vmax, hv & 15);
        blocks += uint64_t(hv >> 4) * (hv & 15);
      }
      hmax = std::max<uint64_t>(hmax, 1);
      vmax = std::max<uint64_t>(vmax, 1);
      uint64_t mx = (info.frame->width + 8 * hmax - 1) / (8 * hmax);
      uint64_t my = (info.frame->height + 8 * vmax - 1) / (8 * vmax);
      info.coefficient_bytes = saturating_mul(saturating_mul(128 * mx, my), blocks);
    }
  }

  std::optional<image_metadata::Resolution> r = image_metadata::photoshop_resources_read_resolution(photoshop);
  if (!valid_dpi(r) && info.xmp) r = image_metadata::xmp_read_resolution(*info.xmp);
  if (!valid_dpi(r) && info.exif) r = image_metadata::exif_read_resolution(*info.exif);
  if (!valid_dpi(r)) r = jfif;
  if (valid_dpi(r)) info.resolution = Resolution{r->x, r->y};
  if (!photoshop.empty()) info.photoshop_resources = std::move(photoshop);

  if (!icc.empty()) {
    std::stable_sort(icc.begin(), icc.end(), [](const IccChunk& a, const IccChunk& b) { return a.sequence < b.sequence; });
    bool complete = icc.size() == icc[0].count;
    for (std::size_t i = 0; complete && i < icc.size(); ++i)
      complete = icc[i].sequence == i + 1 && icc[i].count == icc[0].count;
    if (complete || icc.size() == 1) {
      std::vector<uint8_t> profile;
      for (const auto& c : icc) profile.insert(profile.end(), c.data.begin(), c.data.end());
      info.icc_profile = std::move(profile);
    }
  }
  return info;
}

uint64_t jpeg_decode_memory_estimate(std::span<const uint8_t> s) {
  JpegHeaderInfo info = jpeg_read_header_info(s);
  uint64_t c = info.coefficient_bytes, d = 0;
  uint64_t p = 2;
  const uint64_t n = s.size();
  while (p < n && s[p] == 0xFF) {
    while (p < n && s[p] == 0xFF) ++p;
    if (p >= n) break;
    uint8_t m = s[p++];
    if (m == 0xD9 || m == 0xDA) return std::max(c, d);
    if (m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) continue;
    if (p + 2 > n) break;
    uint64_t len = (uint64_t(s[p]) << 8) | s[p + 1];
    if (len < 2 || p + len > n) break;
    if (m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE) {
      auto pl = s.subspan(p + 2, len - 2);
      if (pl.size() < 6 || pl.size() < uint64_t(pl[5]) * 3 + 6) break;
      uint64_t h = (pl[1] << 8) | pl[2], w = (pl[3] << 8) | pl[4];
      uint64_t hmax = 1, vmax = 1, sum = 0;
      for (unsigned i = 0; i < pl[5]; ++i) {
        uint8_t hv = pl[6 + 3 * i + 1];
        hmax = std::max<uint64_t>(hmax, hv >> 4);
        vmax = std::max<uint64_t>(vmax, hv & 15);
        sum = saturating_add(sum, 128 * uint64_t(hv >> 4) * (hv & 15));
      }
      uint64_t mx = (w + 8 * hmax - 1) / (8 * hmax), my = (h + 8 * vmax - 1) / (8 * vmax);
      d = std::max(d, saturating_mul(saturating_mul(mx, my), sum));
    }
    p += len;
  }
  if (info.frame) {
    uint64_t tiles = uint64_t((info.frame->width + 31) / 32) * ((info.frame->height + 31) / 32);
    d = std::max(d, tiles >= (uint64_t{1} << 51) ? UINT64_MAX : tiles * 8192);
  }
  return std::max(c, d);
}

CodecResult<JpegProbeInfo> jpeg_probe(std::span<const uint8_t> s, const DecodeLimits& limits) {
  JpegHeaderInfo info = jpeg_read_header_info(s);
  if (!info.frame) return fail(CodecError::malformed(ImageFormat::Jpeg, "no frame header before the image data"));
  if (auto r = image_check_dimensions(limits, info.frame->width, info.frame->height); !r) return fail(r.error());
  return JpegProbeInfo{info.frame->width, info.frame->height, std::move(info.exif)};
}

}  // namespace loom::image_codecs
