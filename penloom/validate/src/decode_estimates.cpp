// Working memory a decode of an alternate image would need, charged to the alternate image
// budget before any pixel is decoded. Reads headers, directory entries and marker segments only;
// every sum and product saturates.

#include <algorithm>
#include <limits>
#include <thread>

#include "loom/image_codecs/jpeg_header.hpp"
#include "picture_probes.hpp"

namespace penloom::validate {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t mul(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kMax / b ? kMax : a * b; }
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }
std::uint64_t up32(std::uint64_t x) { return x % 32 == 0 ? x : add(x - x % 32, 32); }

// Decoding runs on the data-parallel pool: one worker per hardware thread.
std::uint64_t worker_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

// The JPEG reader's own figure for one strip read as a whole stream.
std::uint64_t jpeg_line_state(std::uint64_t width) { return add(mul(8192, ceil_div(width, 32)), 98304); }

// Decoder state of a JPEG-compressed TIFF page; nullopt when its strips are beyond inspection.
std::optional<std::uint64_t> tiff_jpeg_state(PictureBytes data, const TiffPageInfo& page, std::uint64_t cw,
                                             std::uint64_t ch, std::uint64_t s, std::uint64_t chunk_bytes) {
  const std::uint64_t len = data.size();
  const std::uint64_t fallback = add(add(add(mul(2, len), jpeg_line_state(cw)), mul(mul(cw, ch), s)),
                                     mul(mul(2, s), mul(up32(cw), up32(ch))));
  const auto chunks = tiff_chunk_list(data, page, kTiffChunkListLimit);
  if (chunks.size() > kTiffChunkListLimit - 1) return std::nullopt;
  const auto tables = tiff_jpeg_tables(data, page);
  JpegScan saved;
  std::uint64_t saved_pos = 2;
  PictureBytes tables_part;
  if (tables) {
    tables_part = tables->first(tables->size() - 2);
    if (tables->size() >= 4 && (*tables)[0] == 0xFF && (*tables)[1] == 0xD8) {
      saved_pos = jpeg_scan_markers(saved, tables_part, {}, 2, false);
    } else if (tables->size() >= 4) {
      saved.failed = saved.done = true;
    }
  }
  std::uint64_t largest = 0;
  bool any_failed = false;
  for (const auto& chunk : chunks) {
    if (chunk.offset > len) {
      any_failed = true;
      continue;
    }
    const PictureBytes bytes = data.subspan(chunk.offset, std::min(chunk.byte_count, len - chunk.offset));
    std::optional<JpegFrameWorkspace> frame;
    if (!tables) {
      const auto info = loom::image_codecs::jpeg_read_header_info(bytes);
      const auto size = info.frame;
      if (size && (size->components == 1 || size->components == 3 || size->components == 4)) {
        frame = JpegFrameWorkspace{size->width, size->height, size->components,
                                   loom::image_codecs::jpeg_decode_memory_estimate(bytes)};
      }
    } else if (bytes.size() >= 2) {
      const PictureBytes rest = bytes.subspan(2);
      bool usable = true;
      if (tables->size() < 4) {
        // Tables of 2 or 3 bytes: the joint sequence must itself begin with a start of image.
        const auto at = [&](std::size_t i) { return i < tables_part.size() ? tables_part[i] : rest[i - tables_part.size()]; };
        usable = tables_part.size() + rest.size() >= 2 && at(0) == 0xFF && at(1) == 0xD8;
      }
      if (usable) {
        JpegScan scan = saved;
        if (!scan.done) jpeg_scan_markers(scan, tables_part, rest, saved_pos, true);
        frame = jpeg_frame_workspace(scan);
      }
    }
    if (!frame) {
      any_failed = true;
      continue;
    }
    const std::uint64_t pixels = mul(mul(frame->width, frame->height), frame->component_count);
    const std::uint64_t estimate =
        add(add(add(jpeg_line_state(frame->width), mul(2, len)), pixels > chunk_bytes ? pixels - chunk_bytes : 0),
            frame->workspace);
    largest = std::max(largest, estimate);
  }
  if (!any_failed && !chunks.empty()) return largest;
  return std::max(fallback, largest);
}

DecodeEstimate tiff_estimate(PictureBytes data, const TiffPageInfo& page) {
  const auto [cw, ch] = tiff_chunk_dimensions(data, page);
  const std::uint64_t rows = ch == 0 ? 1 : ch;
  const std::uint64_t chunk_rows = std::max<std::uint64_t>(1, ceil_div(page.height, rows));
  const std::uint64_t s = std::clamp<std::uint64_t>(page.samples_per_pixel, 1, 64);
  const std::uint64_t b = std::clamp<std::uint64_t>(ceil_div(page.bits_per_sample, 8), 1, 8);
  const std::uint64_t chunk_bytes = mul(mul(mul(cw, ch), s), b);
  std::uint64_t state = 8192;
  switch (page.compression) {
    case 4: state = add(mul(8, cw), 16384); break;
    case 5: state = 65536; break;
    case 8:
    case 32946: state = 131072; break;
    case 7: {
      const auto jpeg = tiff_jpeg_state(data, page, cw, ch, s, chunk_bytes);
      if (!jpeg) return {false, 0};
      state = *jpeg;
      break;
    }
    default: break;
  }
  const std::uint64_t per_chunk = add(add(state, mul(2, chunk_bytes)), tiff_directory_estimate(data, page));
  std::uint64_t palette = 24576;
  if (page.sample_format == 1 && page.photometric == 3) {
    palette = add(palette, std::uint64_t{6} << std::min<std::uint16_t>(page.bits_per_sample, 16));
  }
  const std::uint64_t whole = mul(mul(mul(page.width, page.height), b), s - 1);
  const std::uint64_t threads = std::min(worker_threads(), chunk_rows);
  return {true, add(add(palette, mul(per_chunk, threads)), whole)};
}

}  // namespace

DecodeEstimate estimate_decode_workspace(int format, PictureBytes data, std::uint64_t w, std::uint64_t h,
                                         const std::optional<TiffPageInfo>& page) {
  const std::uint64_t len = data.size();
  switch (format) {
    case kPictureFormatPng: return {true, add(mul(16, w), 65536)};
    case kPictureFormatJpeg: return {true, add(jpeg_line_state(w), mul(4, len))};
    case kPictureFormatWebP: return {true, add(add(mul(mul(512, ceil_div(w, 16)), ceil_div(h, 16)), 131072), mul(8, len))};
    case kPictureFormatGif: return {true, add(add(len, mul(4, w)), 49152)};
    case kPictureFormatBmp: return {true, add(mul(8, w), 8192)};
    case kPictureFormatTiff: return page ? tiff_estimate(data, *page) : DecodeEstimate{true, 0};
    default: return {true, 0};
  }
}

}  // namespace penloom::validate
