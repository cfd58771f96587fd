// The JPEG read adapter: a survey of the entropy-coded data, the caller's limits, extended-XMP
// removal, then libjpeg-turbo (or our own decoder for the frames routed to it), then the
// Adobe/YCCK colour fix-ups and the metadata of the header walk.
#include <csetjmp>
#include <cstdio>
#include <cmath>
#include <cstring>

#include <jpeglib.h>
#include <fmt/format.h>

#include "loom/image_codecs/jpeg_header.hpp"
#include "loom/jpeg/jpeg.hpp"

namespace loom::image_codecs {
namespace {

// libjpeg-turbo refuses progressive streams with more scans than this: each scan re-reads all
// coefficients, so a stream of thousands of tiny scans is a time bomb.
constexpr int kMaxScans = 100;
// A frame of N pixels needs at least N / 2048 bytes of scan data.
constexpr uint64_t kPixelsPerScanByte = 2048;
constexpr std::string_view kExtendedXmp("http://ns.adobe.com/xmp/extension/\0", 35);

struct Survey {
  uint64_t scan_bytes = 0;
  bool truncated = false;
};

CodecResult<Survey> survey(std::span<const uint8_t> s) {
  const auto fail_text = [] { return fail(CodecError::malformed(ImageFormat::Jpeg, "the file ends before any image data")); };
  const uint64_t n = s.size();
  if (n < 3) return fail_text();
  Survey out;
  bool data_seen = false;
  uint64_t p = 2;
  while (true) {
    const uint8_t* ff = p < n ? static_cast<const uint8_t*>(std::memchr(s.data() + p, 0xFF, n - p)) : nullptr;
    if (!ff) break;
    uint64_t at = ff - s.data();
    if (at + 1 >= n) break;
    uint8_t m = s[at + 1];
    if (m == 0xD9) {
      out.truncated = false;
      return out;
    }
    if (m == 0xFF) {
      p = at + 1;
      continue;
    }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
      p = at + 2;
      continue;
    }
    if (n - at < 4) break;
    uint64_t end = at + 2 + ((uint64_t(s[at + 2]) << 8) | s[at + 3]);
    if (m != 0xDA) {
      p = end;
      continue;
    }
    // Scan data runs to the first marker that is not stuffing, a restart or fill.
    uint64_t start = end, q = start;
    std::optional<uint64_t> stop;
    while (q < n) {
      const uint8_t* f = static_cast<const uint8_t*>(std::memchr(s.data() + q, 0xFF, n - q));
      if (!f) break;
      uint64_t x = f - s.data();
      if (x + 1 >= n) {
        stop = x;
        break;
      }
      uint8_t next = s[x + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
        q = x + 1;
        continue;
      }
      stop = x;
      break;
    }
    if (stop && start <= n) {
      out.scan_bytes += *stop - start;
      data_seen |= *stop > start;
      p = *stop;
      continue;
    }
    uint64_t bytes = start < n ? n - start : 0;
    out.scan_bytes += bytes;
    if (data_seen || bytes >= 1) {
      out.truncated = true;
      return out;
    }
    return fail_text();
  }
  if (data_seen) {
    out.truncated = true;
    return out;
  }
  return fail_text();
}

// The stream without extended-XMP APP1 segments, or nothing when there are none (or the
// removal is abandoned).
std::optional<std::vector<uint8_t>> without_extended_xmp(std::span<const uint8_t> s) {
  std::vector<std::pair<uint64_t, uint64_t>> cut;
  uint64_t p = 2;
  const uint64_t n = s.size();
  while (p < n) {
    if (s[p] != 0xFF) {
      const void* f = std::memchr(s.data() + p, 0xFF, n - p);
      if (!f) return std::nullopt;
      p = static_cast<const uint8_t*>(f) - s.data();
      continue;
    }
    if (p + 1 >= n) break;
    uint8_t m = s[p + 1];
    if (m == 0xDA || m == 0xD9) break;
    if (m == 0xFF) { ++p; continue; }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) { p += 2; continue; }
    if (n - p < 4) break;
    uint64_t end = p + 2 + ((uint64_t(s[p + 2]) << 8) | s[p + 3]);
    if (m == 0xE1 && n - (p + 4) >= kExtendedXmp.size() &&
        std::memcmp(s.data() + p + 4, kExtendedXmp.data(), kExtendedXmp.size()) == 0)
      cut.emplace_back(p, std::min(end, n));
    p = end;
  }
  if (cut.empty()) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(n);
  uint64_t from = 0;
  for (auto [a, b] : cut) {
    if (a < from || a > n) return std::nullopt;
    out.insert(out.end(), s.begin() + from, s.begin() + a);
    from = b;
  }
  out.insert(out.end(), s.begin() + from, s.end());
  return out;
}

void move_metadata(JpegHeaderInfo& info, ImageBuffer& image, bool truncated) {
  image.icc_profile = std::move(info.icc_profile);
  image.metadata.exif = std::move(info.exif);
  image.metadata.xmp = std::move(info.xmp);
  image.metadata.photoshop_resources = std::move(info.photoshop_resources);
  image.metadata.resolution = info.resolution;
  if (truncated)
    image.notes.push_back({.kind = uint8_t(DecodeNoteKind::IncompleteData), .extra = uint8_t(ImageFormat::Jpeg)});
}

CodecResult<ImageBuffer> read_with_own_decoder(std::span<const uint8_t> s, const DecodeLimits& limits,
                                               JpegHeaderInfo info, bool truncated, uint64_t scan_bytes) {
  if (scan_bytes == 0) return fail(CodecError::malformed(ImageFormat::Jpeg, "the file has no scan data"));
  if (truncated && info.frame &&
      scan_bytes < uint64_t(info.frame->width) * info.frame->height / kPixelsPerScanByte)
    return fail(CodecError::malformed(ImageFormat::Jpeg, "the truncated scan is too short for the frame it declares"));
  auto decoded = jpeg::jpeg_decode(s, limits.max_pixels, limits.max_alloc, info.adobe_transform_present,
                                   info.adobe_transform);
  if (!decoded) {
    const auto& e = decoded.error();
    switch (e.kind) {
      case jpeg::JpegError::Kind::Format: return fail(CodecError::malformed(ImageFormat::Jpeg, e.text));
      case jpeg::JpegError::Kind::Unsupported: return fail(CodecError::unsupported(ImageFormat::Jpeg, e.text));
      case jpeg::JpegError::Kind::Limits: return fail(CodecError::limit(e.text));
    }
  }
  ColorModel model = decoded->components == 1 ? ColorModel::Gray : decoded->components == 3 ? ColorModel::Rgb
                                                                                              : ColorModel::Cmyk;
  const bool invert = decoded->components == 4 && !info.adobe_segment_present;
  CodecResult<ImageBuffer> image = [&]() -> CodecResult<ImageBuffer> {
    if (decoded->precision == 8) {
      if (invert)
        for (auto& v : decoded->samples8) v = uint8_t(255 - v);
      return image_from_raw_buffer(decoded->width, decoded->height, model, SampleType::U8, std::move(decoded->samples8));
    }
    if (invert)
      for (auto& v : decoded->samples16) v = uint16_t(65535 - v);
    return image_from_u16_samples(decoded->width, decoded->height, model, decoded->samples16);
  }();
  if (!image) return image;
  move_metadata(info, *image, truncated || decoded->incomplete);
  return image;
}

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->text);
  std::longjmp(e->jump, 1);
}
void on_message(j_common_ptr, int) {}
void on_progress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->is_decompressor && d->input_scan_number > kMaxScans) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(e->text, sizeof e->text, "more than %d scans", kMaxScans);
    std::longjmp(e->jump, 1);
  }
}

// libjpeg's C error handling jumps out of its calls, so everything owned by C++ lives outside
// the function that calls setjmp.
struct GeneralDecode {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  jpeg_progress_mgr progress{};
  bool created = false;
  ~GeneralDecode() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Reads the header: width, height, the colour space; returns false with err.text on failure.
bool general_header(GeneralDecode& g, std::span<const uint8_t> s) {
  g.cinfo.err = jpeg_std_error(&g.err.pub);
  g.err.pub.error_exit = on_error;
  g.err.pub.emit_message = on_message;
  if (setjmp(g.err.jump)) return false;
  jpeg_create_decompress(&g.cinfo);
  g.created = true;
  g.progress.progress_monitor = on_progress;
  g.cinfo.progress = &g.progress;
  jpeg_mem_src(&g.cinfo, s.data(), static_cast<unsigned long>(s.size()));
  jpeg_read_header(&g.cinfo, TRUE);
  return true;
}

bool general_pixels(GeneralDecode& g, uint8_t* out, uint64_t row_bytes, uint64_t max_alloc) {
  if (setjmp(g.err.jump)) return false;
  // Coefficient buffers beyond the budget are refused instead of spilled to disk.
  g.cinfo.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(max_alloc, LONG_MAX));
  jpeg_start_decompress(&g.cinfo);
  while (g.cinfo.output_scanline < g.cinfo.output_height) {
    JSAMPROW row = out + uint64_t(g.cinfo.output_scanline) * row_bytes;
    jpeg_read_scanlines(&g.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&g.cinfo);
  return true;
}

}  // namespace

CodecResult<ImageBuffer> jpeg_read_image(std::span<const uint8_t> s, const DecodeLimits& limits) {
  auto surveyed = survey(s);
  if (!surveyed) return fail(surveyed.error());
  JpegHeaderInfo info = jpeg_read_header_info(s);
  if (info.frame) {
    if (auto r = image_check_dimensions(limits, info.frame->width, info.frame->height); !r) return fail(r.error());
    uint64_t need = saturating_mul(uint64_t(info.frame->width) * info.frame->height,
                                   std::max<uint64_t>(info.frame->components, 1));
    if (need > limits.max_alloc)
      return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", need, limits.max_alloc)));
  }
  if (auto frame = jpeg::jpeg_find_frame_header(s); frame && frame->payload.size() > 2) {
    uint8_t m = frame->marker, precision = frame->payload[2];
    // Our decoder takes the 12-bit and arithmetic-coded frames and gives lossless ones their own
    // refusal; the packaged decoder takes the rest.
    if (m == 0xC3 || m == 0xCB || m == 0xC9 || m == 0xCA || ((m == 0xC0 || m == 0xC1 || m == 0xC2) && precision != 8))
      return read_with_own_decoder(s, limits, std::move(info), surveyed->truncated, surveyed->scan_bytes);
  }
  auto stripped = without_extended_xmp(s);
  std::span<const uint8_t> stream = stripped ? std::span<const uint8_t>(*stripped) : s;

  GeneralDecode g;
  if (!general_header(g, stream)) return fail(CodecError::malformed(ImageFormat::Jpeg, g.err.text));
  const uint32_t w = g.cinfo.image_width, h = g.cinfo.image_height;
  if (w == 0 || h == 0) return fail(CodecError::malformed(ImageFormat::Jpeg, "no dimensions"));
  ColorModel model;
  unsigned channels;
  switch (g.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: model = ColorModel::Gray, channels = 1, g.cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_YCCK: model = ColorModel::Cmyk, channels = 4, g.cinfo.out_color_space = JCS_YCCK; break;
    case JCS_CMYK: model = ColorModel::Cmyk, channels = 4, g.cinfo.out_color_space = JCS_CMYK; break;
    default: model = ColorModel::Rgb, channels = 3, g.cinfo.out_color_space = JCS_RGB; break;
  }
  if (auto r = image_check_dimensions(limits, w, h); !r) return fail(r.error());
  uint64_t need = uint64_t(w) * h * channels;
  if (need > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", need, limits.max_alloc)));
  if (uint64_t(w) * h / kPixelsPerScanByte > surveyed->scan_bytes)
    return fail(CodecError::malformed(ImageFormat::Jpeg, std::string(surveyed->truncated ? "the truncated scan" : "the scan data") +
                                                             " is too short for the frame it declares"));
  auto pixels = image_alloc_zeroed(need);
  if (!pixels) return fail(pixels.error());
  if (!general_pixels(g, pixels->data(), uint64_t(w) * channels, limits.max_alloc))
    return fail(CodecError::malformed(ImageFormat::Jpeg, g.err.text));

  if (g.cinfo.jpeg_color_space == JCS_YCCK) {
    for (uint64_t i = 0; i + 4 <= pixels->size(); i += 4) {
      uint8_t* px = pixels->data() + i;
      float y = px[0], cb = float(px[1]) - 128, cr = float(px[2]) - 128;
      auto clamp = [](float v) { return uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)); };
      uint8_t r = clamp(y + 1.402f * cr), gg = clamp(y - 0.344136f * cb - 0.714136f * cr), b = clamp(y + 1.772f * cb);
      px[0] = r, px[1] = gg, px[2] = b, px[3] = uint8_t(255 - px[3]);
    }
  } else if (g.cinfo.jpeg_color_space == JCS_CMYK && info.adobe_segment_present) {
    for (auto& v : *pixels) v = uint8_t(255 - v);
  }
  auto image = image_from_raw_buffer(w, h, model, SampleType::U8, std::move(*pixels));
  if (!image) return image;
  move_metadata(info, *image, surveyed->truncated);
  return image;
}

}  // namespace loom::image_codecs
