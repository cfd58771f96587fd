// The marker walk: tables, the one frame header with the memory limits, and each scan decoded
// into the coefficient storage as it is met.
#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "decoder.hpp"

namespace loom::jpeg {
namespace detail {

const uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

uint64_t sat_mul(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}
uint64_t sat_add(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}
JpegError unsupported(std::string text) { return {JpegError::Kind::Unsupported, std::move(text)}; }
JpegError limits(std::string text) { return {JpegError::Kind::Limits, std::move(text)}; }
const char* kShort = "segment too short";

Result<Frame, JpegError> read_frame_header(uint8_t marker, std::span<const uint8_t> p) {
  Frame f;
  switch (marker) {
    case 0xC0: case 0xC1: break;
    case 0xC2: f.progressive = true; break;
    case 0xC9: f.arithmetic = true; break;
    case 0xCA: f.arithmetic = f.progressive = true; break;
    case 0xC3: case 0xCB: return fail(unsupported("lossless JPEG is not supported"));
    default: return fail(unsupported("hierarchical JPEG is not supported"));
  }
  if (p.empty()) return fail(format_error(kShort));
  if (p[0] != 8 && p[0] != 12) return fail(unsupported(fmt::format("{}-bit DCT JPEG is not supported", p[0])));
  f.precision = p[0];
  if (p.size() <= 4) return fail(format_error(kShort));
  f.height = (p[1] << 8) | p[2];
  if (f.height == 0) return fail(unsupported("JPEG with the height in a DNL marker is not supported"));
  if (p.size() == 5) return fail(format_error(kShort));
  f.width = (p[3] << 8) | p[4];
  unsigned nf = p[5];
  if (nf != 1 && nf != 3 && nf != 4) return fail(unsupported(fmt::format("JPEG with {} components is not supported", nf)));
  for (unsigned i = 0; i < nf; ++i) {
    if (8 + 3 * i >= p.size()) return fail(format_error(kShort));
    FrameComponent c;
    c.id = p[6 + 3 * i];
    c.h = p[7 + 3 * i] >> 4;
    c.v = p[7 + 3 * i] & 15;
    c.quant_index = p[8 + 3 * i];
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quant_index > 3)
      return fail(format_error("bad component sampling factors or table"));
    f.h_max = std::max<unsigned>(f.h_max, c.h);
    f.v_max = std::max<unsigned>(f.v_max, c.v);
    f.components.push_back(std::move(c));
  }
  f.mcus_x = (uint64_t(f.width) + 8 * f.h_max - 1) / (8 * f.h_max);
  f.mcus_y = (uint64_t(f.height) + 8 * f.v_max - 1) / (8 * f.v_max);
  for (auto& c : f.components) {
    c.width = uint32_t((uint64_t(f.width) * c.h + f.h_max - 1) / f.h_max);
    c.height = uint32_t((uint64_t(f.height) * c.v + f.v_max - 1) / f.v_max);
    c.blocks_per_line = c.h * f.mcus_x;
    c.block_rows = c.v * f.mcus_y;
  }
  return f;
}

Result<void, JpegError> setup_frame(Frame& f, uint64_t max_pixels, uint64_t max_alloc) {
  const uint64_t bpp = f.components.size() * (f.precision > 8 ? 2 : 1);
  if (f.width == 0 || f.height == 0) return fail(format_error(fmt::format("zero-sized image {}x{}", f.width, f.height)));
  uint64_t pixels = uint64_t(f.width) * f.height;
  if (pixels > max_pixels) return fail(limits(fmt::format("{} pixels exceed max {}", pixels, max_pixels)));
  uint64_t out = sat_mul(pixels, bpp);
  if (out > max_alloc) return fail(limits(fmt::format("{} bytes exceed max_alloc {}", out, max_alloc)));
  uint64_t estimate = out;
  for (const auto& c : f.components) {
    estimate = sat_add(estimate, sat_mul(sat_mul(8 * 64 * c.h * c.v, f.mcus_x), f.mcus_y));
    estimate = sat_add(estimate, sat_mul(24, uint64_t(f.width) + f.height));
  }
  const uint64_t limit = std::min<uint64_t>(max_alloc, INT64_MAX);
  if (estimate > limit)
    return fail(limits(fmt::format("{} bytes of decoder buffers and output exceed the limit of {}", estimate, limit)));
  for (auto& c : f.components) {
    uint64_t blocks;
    if (__builtin_mul_overflow(c.blocks_per_line, c.block_rows, &blocks) || blocks > SIZE_MAX / 256)
      return fail(limits("too many blocks"));
    c.coefficients.assign(blocks * 64, 0);
  }
  return {};
}

Result<ScanHeader, JpegError> read_scan_header(std::span<const uint8_t> p, const Frame& f) {
  if (p.empty()) return fail(format_error(kShort));
  unsigned ns = p[0];
  if (ns < 1 || ns > 4) return fail(format_error("bad number of scan components"));
  ScanHeader s;
  for (unsigned i = 0; i < ns; ++i) {
    if (2 + 2 * i >= p.size()) return fail(format_error(kShort));
    uint8_t id = p[1 + 2 * i], tables = p[2 + 2 * i];
    auto it = std::find_if(f.components.begin(), f.components.end(), [&](const FrameComponent& c) { return c.id == id; });
    if (it == f.components.end()) return fail(format_error("scan names an unknown component"));
    if ((tables >> 4) > 3 || (tables & 15) > 3) return fail(format_error("bad entropy table id"));
    s.components.push_back({unsigned(it - f.components.begin()), unsigned(tables >> 4), unsigned(tables & 15)});
  }
  std::size_t at = 1 + 2 * ns;
  if (at + 3 > p.size()) return fail(format_error(kShort));
  if (f.progressive) {
    s.ss = p[at], s.se = p[at + 1], s.ah = p[at + 2] >> 4, s.al = p[at + 2] & 15;
    if (!(s.ss <= s.se && s.se <= 63 && !(s.ss == 0 && s.se > 0) && (s.ss == 0 || ns == 1) && s.al <= 13))
      return fail(format_error("bad progressive scan parameters"));
  }
  return s;
}

Result<void, JpegError> read_quant_tables(std::span<const uint8_t> p, Tables& t) {
  std::size_t at = 0;
  while (at < p.size()) {
    unsigned pq = p[at] >> 4, tq = p[at] & 15;
    std::size_t size = pq ? 128 : 64;
    if (at + 1 + size > p.size()) return fail(format_error(kShort));
    std::array<uint16_t, 64> values{};
    for (int i = 0; i < 64; ++i)
      values[i] = pq ? uint16_t((p[at + 1 + 2 * i] << 8) | p[at + 2 + 2 * i]) : p[at + 1 + i];
    if (tq > 3) return fail(format_error("bad quantization table id"));
    t.quant[tq] = {true, values};
    at += 1 + size;
  }
  return {};
}

// The first marker that ends the entropy-coded data at or after start.
std::size_t scan_data_end(std::span<const uint8_t> s, std::size_t start) {
  std::size_t p = start;
  while (p < s.size()) {
    const void* ff = std::memchr(s.data() + p, 0xFF, s.size() - p);
    if (!ff) return s.size();
    std::size_t at = static_cast<const uint8_t*>(ff) - s.data();
    if (at + 1 >= s.size()) return s.size();
    uint8_t next = s[at + 1];
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
      p = at + 1;
      continue;
    }
    return at;
  }
  return s.size();
}

}  // namespace

Result<ScanGeometry, JpegError> scan_geometry(const Frame& f, const ScanHeader& s) {
  ScanGeometry g;
  if (s.components.size() == 1) {
    if (s.components[0].index >= f.components.size()) return fail(format_error("bad scan component"));
    const auto& c = f.components[s.components[0].index];
    g.across = (uint64_t(c.width) + 7) / 8;
    g.down = (uint64_t(c.height) + 7) / 8;
    g.blocks = sat_mul(g.across, g.down);
    return g;
  }
  uint64_t per_mcu = 0;
  for (const auto& sc : s.components) {
    if (sc.index >= f.components.size()) return fail(format_error("bad scan component"));
    per_mcu += uint64_t(f.components[sc.index].h) * f.components[sc.index].v;
  }
  g.across = f.mcus_x;
  g.down = f.mcus_y;
  g.blocks = sat_mul(sat_mul(per_mcu, f.mcus_x), f.mcus_y);
  return g;
}

}  // namespace detail

using namespace detail;

std::optional<FrameHeader> jpeg_find_frame_header(std::span<const uint8_t> s) {
  if (s.size() < 3 || s[0] != 0xFF || s[1] != 0xD8) return std::nullopt;
  uint64_t p = 2;
  while (p < s.size()) {
    if (s[p] != 0xFF || p + 1 >= s.size()) return std::nullopt;
    uint8_t m = s[p + 1];
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
      p += 2;
      continue;
    }
    if (m == 0xFF) {
      p += 1;
      continue;
    }
    if (m == 0xD9 || m == 0xDA) return std::nullopt;
    if (p + 4 > s.size()) return std::nullopt;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return FrameHeader{m, s.subspan(p + 2)};
    p += 2 + ((uint64_t(s[p + 2]) << 8) | s[p + 3]);
  }
  return std::nullopt;
}

Result<DecodedJpeg, JpegError> jpeg_decode(std::span<const uint8_t> s, uint64_t max_pixels, uint64_t max_alloc,
                                           bool adobe_present, uint8_t adobe_transform) {
  if (s.size() < 2 || s[0] != 0xFF || s[1] != 0xD8) return fail(format_error("not a JPEG stream"));
  std::optional<Frame> frame;
  Tables tables;
  uint64_t units = 0, scheduled = 0, scans = 0;
  bool incomplete = false;
  std::size_t p = 2;
  while (p < s.size()) {
    if (s[p] != 0xFF) {
      ++p;
      continue;
    }
    if (p + 1 >= s.size()) break;
    uint8_t m = s[p + 1];
    if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
      p += 2;
      continue;
    }
    if (m == 0xFF) {
      p += 1;
      continue;
    }
    if (m == 0xD9) break;
    if (p + 4 > s.size()) break;
    std::size_t len = (std::size_t(s[p + 2]) << 8) | s[p + 3];
    if (len < 2) return fail(format_error("bad marker segment length"));
    if (p + 2 + len > s.size()) {
      if (frame && scans > 0) {
        incomplete = true;
        break;
      }
      return fail(format_error("marker segment runs past the end of the file"));
    }
    auto payload = s.subspan(p + 4, len - 2);
    std::size_t next = p + 2 + len;
    if (m == 0xC4) {
      if (auto r = read_huffman_tables(payload, tables); !r) return fail(r.error());
    } else if (m == 0xCC) {
      if (auto r = read_arith_conditioning(payload, tables); !r) return fail(r.error());
    } else if (m == 0xDB) {
      if (auto r = read_quant_tables(payload, tables); !r) return fail(r.error());
    } else if (m == 0xDD) {
      if (payload.size() < 2) return fail(format_error(kShort));
      tables.restart_interval = uint16_t((payload[0] << 8) | payload[1]);
    } else if (m >= 0xC0 && m <= 0xCF) {
      if (frame) return fail(unsupported("JPEG with more than one frame is not supported"));
      auto f = read_frame_header(m, payload);
      if (!f) return fail(f.error());
      if (auto r = setup_frame(*f, max_pixels, max_alloc); !r) return fail(r.error());
      frame = std::move(*f);
    } else if (m == 0xDA) {
      if (!frame) return fail(format_error("scan before the frame header"));
      auto scan = read_scan_header(payload, *frame);
      if (!scan) return fail(scan.error());
      // Work limit: 64 passes over every block in all.
      uint64_t all = 0;
      for (const auto& c : frame->components) all = sat_add(all, c.coefficients.size() / 64);
      uint64_t budget = all > (uint64_t{1} << 58) - 1 ? UINT64_MAX : 64 * all;
      auto geometry = scan_geometry(*frame, *scan);
      if (!geometry) return fail(geometry.error());
      scheduled = sat_add(scheduled, geometry->blocks);
      if (scheduled > budget) {
        incomplete = true;
        break;
      }
      std::size_t end = scan_data_end(s, next);
      const auto data = s.subspan(next, end - next);
      auto r = frame->arithmetic ? decode_arith_scan(data, end < s.size(), *frame, tables, *scan, units)
                                 : decode_scan(data, *frame, tables, *scan, units);
      if (!r) {
        if (units == 0) return fail(r.error());
        incomplete = true;
      }
      ++scans;
      p = end;
      continue;
    }
    p = next;
  }
  if (!frame) return fail(format_error("no frame header"));
  if (scans == 0) return fail(format_error("the file ends before any image data"));
  DecodedJpeg out;
  if (auto r = reconstruct(*frame, tables, adobe_present, adobe_transform, out); !r) return fail(r.error());
  out.incomplete = incomplete;
  return out;
}

}  // namespace loom::jpeg
