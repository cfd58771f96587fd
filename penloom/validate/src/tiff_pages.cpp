// Facts of one TIFF page beyond its listing: strip or tile size, the strip list, the
// directory's size, its JPEGTables, and whether the strips of a JPEG-compressed page have a
// layout the validator assesses at all. Plus the resumable JPEG marker scanner that reads a
// page's tables and one strip as a single stream.

#include <algorithm>
#include <limits>

#include "picture_probes.hpp"

namespace penloom::validate {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMaxDirectoryEntries = 8192;
constexpr std::uint64_t kDirectoryBase = 4096;
constexpr std::uint64_t kDirectoryEntryCost = 64;
constexpr std::uint64_t kDirectoryCountCap = 1048576;
constexpr std::uint64_t kChunkEntryCost = 48;
constexpr std::uint64_t kListEntryCost = 40;

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kMax / b ? kMax : a * b; }

struct Directory {
  bool big_endian = false;
  std::uint64_t count = 0;
  std::vector<TiffEntry> entries;
};

std::uint64_t read_uint(PictureBytes d, std::uint64_t pos, unsigned bytes, bool big_endian) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) {
    const std::uint64_t b = d[pos + i];
    v |= big_endian ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
  }
  return v;
}

std::optional<Directory> read_directory(PictureBytes data, std::uint64_t offset) {
  const auto header = read_tiff_header(data, true);
  if (!header) return std::nullopt;
  const unsigned count_size = header->big_tiff ? 8 : 2;
  const std::uint64_t entry_size = header->big_tiff ? 20 : 12;
  if (offset > data.size() || data.size() - offset < count_size) return std::nullopt;
  Directory dir;
  dir.big_endian = header->big_endian;
  dir.count = read_uint(data, offset, count_size, header->big_endian);
  const std::uint64_t first = offset + count_size;
  const std::uint64_t room = (data.size() - first) / entry_size;
  if (dir.count == 0 || room == 0) return std::nullopt;
  const std::uint64_t n = std::min({dir.count, room, kMaxDirectoryEntries});
  for (std::uint64_t i = 0; i < n; ++i) {
    if (auto e = read_tiff_entry(data, first + i * entry_size, header->big_endian, header->big_tiff)) {
      dir.entries.push_back(*e);
    }
  }
  return dir;
}

const TiffEntry* find(const Directory& dir, std::uint16_t tag) {
  for (const auto& e : dir.entries) {
    if (e.tag == tag) return &e;
  }
  return nullptr;
}

std::optional<std::uint64_t> first_value(PictureBytes data, const Directory& dir, const TiffEntry& e) {
  return tiff_entry_value(data, dir.big_endian, e.value_position, e.type, 0);
}

bool frame_marker(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool progressive_marker(std::uint8_t m) { return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE; }
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }

// The two sequences read as one.
struct Joint {
  PictureBytes first, second;
  std::uint64_t size() const { return first.size() + second.size(); }
  std::uint8_t operator[](std::uint64_t i) const { return i < first.size() ? first[i] : second[i - first.size()]; }
};

}  // namespace

std::optional<TiffPageInfo> read_tiff_page(PictureBytes data, std::uint64_t directory_offset) {
  const auto dir = read_directory(data, directory_offset);
  if (!dir) return std::nullopt;
  TiffPageInfo page;
  page.directory_offset = directory_offset;
  const auto value = [&](std::uint16_t tag, std::uint64_t fallback) {
    const TiffEntry* e = find(*dir, tag);
    return e ? first_value(data, *dir, *e).value_or(fallback) : fallback;
  };
  page.width = static_cast<std::uint32_t>(std::min<std::uint64_t>(value(256, 0), 0xFFFFFFFF));
  page.height = static_cast<std::uint32_t>(std::min<std::uint64_t>(value(257, 0), 0xFFFFFFFF));
  page.bits_per_sample = static_cast<std::uint16_t>(std::min<std::uint64_t>(value(258, 1), 0xFFFF));
  page.compression = static_cast<std::uint16_t>(std::min<std::uint64_t>(value(259, 1), 0xFFFF));
  page.photometric = static_cast<std::uint16_t>(std::min<std::uint64_t>(value(262, 0), 0xFFFF));
  page.samples_per_pixel = static_cast<std::uint16_t>(std::min<std::uint64_t>(value(277, 1), 0xFFFF));
  page.sample_format = static_cast<std::uint16_t>(std::min<std::uint64_t>(value(339, 1), 0xFFFF));
  page.tiled = find(*dir, 322) != nullptr;
  return page;
}

std::pair<std::uint64_t, std::uint64_t> tiff_chunk_dimensions(PictureBytes data, const TiffPageInfo& page) {
  std::pair<std::uint64_t, std::uint64_t> dims{page.width, page.height};
  const auto dir = read_directory(data, page.directory_offset);
  if (!dir) return dims;
  for (const auto& e : dir->entries) {
    const auto v = first_value(data, *dir, e);
    if (!page.tiled && e.tag == 278) {
      dims.second = v && *v < page.height ? *v : page.height;
    } else if (page.tiled && e.tag == 322) {
      dims.first = v.value_or(page.width);
    } else if (page.tiled && e.tag == 323) {
      dims.second = v.value_or(page.height);
    }
  }
  return dims;
}

std::uint64_t tiff_directory_estimate(PictureBytes data, const TiffPageInfo& page) {
  const auto dir = read_directory(data, page.directory_offset);
  if (!dir) return kDirectoryBase;
  std::uint64_t total = kDirectoryBase + kDirectoryEntryCost * std::min(dir->count, kDirectoryCountCap);
  for (const auto& e : dir->entries) {
    if (e.tag == 273 || e.tag == 324) total = sat_add(total, sat_mul(kChunkEntryCost, e.count));
    const bool listed = e.tag == 258 || e.tag == 338 || e.tag == 339 || e.tag == 347 || e.tag == 530;
    if (listed && e.count > 1) total = sat_add(total, sat_mul(kListEntryCost, e.count));
  }
  return total;
}

std::vector<TiffChunk> tiff_chunk_list(PictureBytes data, const TiffPageInfo& page, std::uint64_t limit) {
  std::vector<TiffChunk> out;
  const auto dir = read_directory(data, page.directory_offset);
  if (!dir) return out;
  const TiffEntry* offsets = find(*dir, page.tiled ? 324 : 273);
  const TiffEntry* counts = find(*dir, page.tiled ? 325 : 279);
  if (!offsets || !counts) return out;
  const std::uint64_t n = std::min({offsets->count, counts->count, limit});
  for (std::uint64_t j = 0; j < n; ++j) {
    const auto o = tiff_entry_value(data, dir->big_endian, offsets->value_position, offsets->type, j);
    const auto c = tiff_entry_value(data, dir->big_endian, counts->value_position, counts->type, j);
    if (o && c) out.push_back({*o, *c});
  }
  return out;
}

std::optional<PictureBytes> tiff_jpeg_tables(PictureBytes data, const TiffPageInfo& page) {
  const auto dir = read_directory(data, page.directory_offset);
  if (!dir) return std::nullopt;
  const TiffEntry* e = find(*dir, 347);
  if (!e || (e->type != 1 && e->type != 7) || e->value_size < 2) return std::nullopt;
  return data.subspan(e->value_position, e->value_size);
}

std::uint64_t jpeg_scan_markers(JpegScan& s, PictureBytes first, PictureBytes second, std::uint64_t position,
                                bool final) {
  const Joint b{first, second};
  const std::uint64_t n = b.size();
  std::uint64_t pos = position;
  const auto fail = [&] {
    s.failed = true;
    s.done = true;
    return pos;
  };
  while (!s.done) {
    std::uint8_t marker = 0;
    if (s.pending == 2) {
      marker = s.pending_marker;
      s.pending = 0;
    } else {
      if (s.pending != 1) {
        if (pos >= n) {
          if (final) return fail();
          return pos;
        }
        if (b[pos] != 0xFF) return fail();
      }
      while (pos < n && b[pos] == 0xFF) ++pos;
      if (pos >= n) {
        if (final) return fail();
        s.pending = 1;
        return pos;
      }
      s.pending = 0;
      marker = b[pos++];
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (marker == 0xD9) {
      s.done = true;
      return pos;
    }
    if (marker == 0xDA) {
      if (n - pos < 2) {
        if (final) return fail();
        s.pending = 2;
        s.pending_marker = marker;
        return pos;
      }
      if (n - pos > 2) {
        s.scan_count_known = true;
        s.scan_components = b[pos + 2];
      }
      s.done = true;
      return pos;
    }
    if (n - pos < 2) {
      if (final) return fail();
      s.pending = 2;
      s.pending_marker = marker;
      return pos;
    }
    const std::uint64_t length = (std::uint64_t{b[pos]} << 8) | b[pos + 1];
    if (length < 2) return fail();
    if (length > n - pos) {
      if (final) return fail();
      if (!frame_marker(marker)) return pos + length;
      s.pending = 2;
      s.pending_marker = marker;
      return pos;
    }
    if (frame_marker(marker)) {
      if (!s.frame_found && length >= 8) {
        s.frame_found = true;
        s.frame_marker = marker;
        s.precision = b[pos + 2];
        s.height = (std::uint64_t{b[pos + 3]} << 8) | b[pos + 4];
        s.width = (std::uint64_t{b[pos + 5]} << 8) | b[pos + 6];
        s.component_count = b[pos + 7];
        s.sampled_components =
            static_cast<std::uint8_t>(std::min<std::uint64_t>({s.component_count, (length - 8) / 3, 4}));
        for (unsigned c = 0; c < s.sampled_components; ++c) {
          const std::uint8_t f = b[pos + 9 + 3 * c];
          s.sampling[2 * c] = f >> 4;
          s.sampling[2 * c + 1] = f & 15;
        }
      }
      if (progressive_marker(marker)) {
        if (length < 8) return fail();
        const std::uint64_t comps = b[pos + 7];
        if (length < 3 * comps + 8) return fail();
        std::uint64_t hmax = 1, vmax = 1;
        const auto factor = [](std::uint8_t f) -> std::uint64_t { return f == 0 ? 1 : std::min<std::uint8_t>(f, 4); };
        for (std::uint64_t c = 0; c < comps; ++c) {
          const std::uint8_t f = b[pos + 9 + 3 * c];
          hmax = std::max(hmax, factor(f >> 4));
          vmax = std::max(vmax, factor(f & 15));
        }
        const std::uint64_t h = (std::uint64_t{b[pos + 3]} << 8) | b[pos + 4];
        const std::uint64_t w = (std::uint64_t{b[pos + 5]} << 8) | b[pos + 6];
        const std::uint64_t mcus = ceil_div(w, 8 * hmax) * ceil_div(h, 8 * vmax);
        std::uint64_t sum = 0;
        for (std::uint64_t c = 0; c < comps; ++c) {
          const std::uint8_t f = b[pos + 9 + 3 * c];
          sum = sat_add(sum, sat_mul(factor(f >> 4) * factor(f & 15) * 128, mcus));
        }
        s.progressive_estimate = std::max(s.progressive_estimate, sum);
      }
    }
    pos += length;
  }
  return pos;
}

std::optional<JpegFrameWorkspace> jpeg_frame_workspace(const JpegScan& s) {
  if (!s.frame_found || !(s.component_count == 1 || s.component_count == 3 || s.component_count == 4)) {
    return std::nullopt;
  }
  std::uint64_t c = s.progressive_estimate;
  if (s.failed) c = std::max(c, sat_mul(8192, ceil_div(s.width, 32) * ceil_div(s.height, 32)));
  const bool partial_first_scan = (s.frame_marker == 0xC0 || s.frame_marker == 0xC1) && s.scan_count_known &&
                                  s.scan_components < s.component_count;
  if (s.precision == 8 && (s.frame_marker == 0xC2 || partial_first_scan)) {
    std::uint64_t hmax = 1, vmax = 1;
    for (unsigned i = 0; i < s.sampled_components; ++i) {
      hmax = std::max<std::uint64_t>(hmax, s.sampling[2 * i] == 0 ? 1 : s.sampling[2 * i]);
      vmax = std::max<std::uint64_t>(vmax, s.sampling[2 * i + 1] == 0 ? 1 : s.sampling[2 * i + 1]);
    }
    const std::uint64_t mcus = ceil_div(s.width, 8 * hmax) * ceil_div(s.height, 8 * vmax);
    std::uint64_t sum = 0;
    for (unsigned i = 0; i < s.sampled_components; ++i) {
      sum = sat_add(sum, sat_mul(128 * std::uint64_t{s.sampling[2 * i]} * s.sampling[2 * i + 1], mcus));
    }
    c = std::max(c, sum);
  }
  return JpegFrameWorkspace{s.width, s.height, s.component_count, c};
}

TiffJpegLayout check_tiff_jpeg_layout(PictureBytes data, const TiffPageInfo& page) {
  if (page.compression != 7) return TiffJpegLayout::Assessable;
  const auto tables = tiff_jpeg_tables(data, page);
  if (!tables) return TiffJpegLayout::Assessable;
  const PictureBytes t = *tables;
  if (t.size() < 4 || t[0] != 0xFF || t[1] != 0xD8) return TiffJpegLayout::Declined;
  std::uint64_t pos = 2;
  for (;;) {
    if (pos >= t.size() || t[pos] != 0xFF) return TiffJpegLayout::Declined;
    while (pos < t.size() && t[pos] == 0xFF) ++pos;
    if (pos >= t.size()) return TiffJpegLayout::Declined;
    const std::uint8_t m = t[pos++];
    if (m == 0xD9) {
      if (pos != t.size()) return TiffJpegLayout::Declined;
      break;
    }
    const bool allowed = m == 0xC4 || m == 0xCC || m == 0xDB || m == 0xDD || m == 0xFE || (m >= 0xE0 && m <= 0xEF);
    if (!allowed || t.size() - pos < 2) return TiffJpegLayout::Declined;
    const std::uint64_t length = (std::uint64_t{t[pos]} << 8) | t[pos + 1];
    if (length < 2 || length > t.size() - pos) return TiffJpegLayout::Declined;
    pos += length;
  }
  const auto chunks = tiff_chunk_list(data, page, kTiffChunkListLimit);
  if (chunks.size() > kTiffChunkListLimit - 1) return TiffJpegLayout::InspectionLimit;
  if (chunks.empty()) return TiffJpegLayout::Declined;
  for (const auto& chunk : chunks) {
    if (chunk.offset > data.size()) return TiffJpegLayout::Declined;
    const PictureBytes c = data.subspan(chunk.offset, std::min(chunk.byte_count, data.size() - chunk.offset));
    if (c.size() <= 2 || c[0] != 0xFF || c[1] != 0xD8) return TiffJpegLayout::Declined;
    std::uint64_t p = 2;
    bool frame = false, scan = false;
    while (!scan) {
      if (p >= c.size() || c[p] != 0xFF) return TiffJpegLayout::Declined;
      while (p < c.size() && c[p] == 0xFF) ++p;
      if (p >= c.size()) return TiffJpegLayout::Declined;
      const std::uint8_t m = c[p++];
      if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;
      if (m == 0x00 || m == 0xD9 || c.size() - p < 2) return TiffJpegLayout::Declined;
      const std::uint64_t length = (std::uint64_t{c[p]} << 8) | c[p + 1];
      if (length < 2 || length > c.size() - p) return TiffJpegLayout::Declined;
      if (frame_marker(m)) {
        if (length < 8 || c[p + 7] == 0 || length < 3 * std::uint64_t{c[p + 7]} + 8) return TiffJpegLayout::Declined;
        frame = true;
      }
      if (m == 0xDA) {
        if (!frame) return TiffJpegLayout::Declined;
        scan = true;
      }
      p += length;
    }
  }
  return TiffJpegLayout::Assessable;
}

}  // namespace penloom::validate
