// Reading the first deep part of an OpenEXR file: the offset table, each chunk's cumulative
// sample-count table (first pass: geometry, counts, declared sizes) and its sample data (second
// pass: every sample of every channel as a 32-bit float at its pixel's place).
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/exr_deep.hpp"
#include "loom/image_codecs/sample_conversions.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint64_t kMaxReservedOffsets = 1'048'576;
constexpr uint64_t kMaxDisplaySide = 32'768;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::OpenExr, std::move(m)); }

class ChunkCursor {
 public:
  explicit ChunkCursor(std::span<const uint8_t> b) : bytes_(b) {}
  CodecResult<void> seek(uint64_t offset) {
    if (offset > bytes_.size()) return fail(bad(fmt::format("chunk offset {} points past the end of the file", offset)));
    pos_ = offset;
    return {};
  }
  CodecResult<std::span<const uint8_t>> take(uint64_t n, std::string_view name) {
    if (bytes_.size() - pos_ < n) return fail(bad(fmt::format("truncated file while reading {}", name)));
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  CodecResult<int32_t> read_i32() {
    auto b = take(4, "an i32");
    if (!b) return fail(b.error());
    return int32_t(uint32_t((*b)[0]) | uint32_t((*b)[1]) << 8 | uint32_t((*b)[2]) << 16 | uint32_t((*b)[3]) << 24);
  }
  CodecResult<uint64_t> read_u64() {
    auto b = take(8, "a u64");
    if (!b) return fail(b.error());
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | (*b)[std::size_t(i)];
    return v;
  }
  uint64_t position() const { return pos_; }
  uint64_t length() const { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  uint64_t pos_ = 0;
};

struct DeepChunk {
  std::vector<uint64_t> pixels;
  std::vector<uint32_t> block_offsets;  // one more than pixels: samples before each pixel
  uint64_t row_width = 1;
  uint64_t file_offset = 0;
  uint64_t packed_size = 0, unpacked_size = 0;
};

uint64_t sample_size(uint8_t type) { return type == 1 ? 2 : 4; }

int32_t saturating_add32(int32_t a, uint64_t b) {
  const int64_t s = int64_t(a) + int64_t(std::min<uint64_t>(b, uint64_t(INT32_MAX) + 1));
  return int32_t(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}

// The packed sample-count table of a block decoded to its pixels' entries; an edge tile may have
// been written at its full size, so that size is tried first when memory allows.
CodecResult<std::vector<uint8_t>> decode_count_table(uint8_t compression, std::span<const uint8_t> packed, uint64_t n,
                                                     uint64_t block_w, uint64_t block_h, const DecodeLimits& limits) {
  constexpr std::string_view kName = "the sample-count table";
  const uint64_t clipped = saturating_mul(n, 4);
  const uint64_t needed = packed.size() == clipped ? clipped : saturating_mul(n, 8);
  if (needed > limits.max_alloc)
    return fail(bad(fmt::format("{} needs {} bytes including decompression scratch, exceeding max_alloc {}", kName, needed,
                                limits.max_alloc)));
  const uint64_t full = saturating_mul(block_w, block_h);
  if (saturating_mul(full, 4) <= clipped) return deep_block_decompress(compression, packed, clipped, kName);
  const uint64_t full8 = saturating_mul(full, 8);
  if (full < (uint64_t{1} << 62) && full8 <= limits.max_alloc) {
    if (auto whole = deep_block_decompress(compression, packed, full * 4, kName)) {
      whole->resize(clipped);
      return whole;
    }
    return deep_block_decompress(compression, packed, clipped, kName);
  }
  if (auto r = deep_block_decompress(compression, packed, clipped, kName)) return r;
  return fail(bad(fmt::format("{} of a {}x{} deep tile does not decode at the clipped size, and at the full tile size it "
                              "needs {} bytes with its scratch copy, exceeding max_alloc {}",
                              kName, block_w, block_h, full8, limits.max_alloc)));
}

}  // namespace

std::optional<uint64_t> exr_header_end(std::span<const uint8_t> b) {
  if (b.size() < 8) return std::nullopt;
  const uint32_t flags = uint32_t(b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24);
  const bool multipart = flags & 0x1000;
  uint64_t at = 8;
  for (;;) {
    if (at >= b.size()) return std::nullopt;
    if (b[at] == 0) {  // an empty name ends a header
      if (!multipart) return at + 1;
      if (at + 1 < b.size() && b[at + 1] == 0) return at + 2;
      ++at;
      continue;
    }
    const void* name_end = std::memchr(b.data() + at, 0, b.size() - at);
    if (!name_end) return std::nullopt;
    const uint64_t type_at = uint64_t(static_cast<const uint8_t*>(name_end) - b.data()) + 1;
    if (type_at >= b.size()) return std::nullopt;
    const void* type_end = std::memchr(b.data() + type_at, 0, b.size() - type_at);
    if (!type_end) return std::nullopt;
    const uint64_t size_at = uint64_t(static_cast<const uint8_t*>(type_end) - b.data()) + 1;
    if (size_at + 4 > b.size()) return std::nullopt;
    const int32_t size = int32_t(uint32_t(b[size_at] | b[size_at + 1] << 8 | b[size_at + 2] << 16 | uint32_t(b[size_at + 3]) << 24));
    if (size < 0 || size_at + 4 + uint64_t(size) > b.size()) return std::nullopt;
    at = size_at + 4 + uint64_t(size);
  }
}

CodecResult<std::pair<uint64_t, uint64_t>> exr_locate_offset_tables(std::span<const uint8_t> file,
                                                                    const std::vector<ExrPartHeader>& headers,
                                                                    std::size_t deep_part) {
  auto end = exr_header_end(file);
  if (!end) return fail(bad("invalid: the header does not end inside the file"));
  uint64_t at = *end, start = *end;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (i == deep_part) start = at;
    const uint64_t count = headers[i].chunk_count;
    if (count >= (uint64_t{1} << 61) || __builtin_add_overflow(at, count * 8, &at))
      return fail(bad("the offset tables are too large"));
  }
  if (at > file.size()) return fail(bad(fmt::format("the offset tables end at byte {}, past the end of the file", at)));
  return std::pair{start, at};
}

CodecResult<DeepSamples> exr_read_deep_part(std::span<const uint8_t> file, const std::vector<ExrPartHeader>& headers,
                                            uint32_t version_flags, const DecodeLimits& limits) {
  // 1-4: the part, its compression, its data window and the output estimate.
  std::size_t m = 0;
  while (m < headers.size() && !headers[m].deep) ++m;
  if (m == headers.size()) return fail(bad("the file has no deep part"));
  const ExrPartHeader& h = headers[m];
  if (h.compression >= 3)
    return fail(CodecError::unsupported(
        ImageFormat::OpenExr,
        fmt::format("deep data with {} compression (NONE, RLE and ZIPS are supported)", exr_compression_name(h.compression))));
  if (h.data_width == 0 || h.data_height == 0) return fail(bad("the data window is empty"));
  if (h.data_width > UINT32_MAX || h.data_height > UINT32_MAX) return fail(bad("the data window is too large"));
  const uint64_t width = h.data_width, height = h.data_height;
  if (auto r = image_check_dimensions(limits, uint32_t(width), uint32_t(height)); !r) return fail(r.error());
  const uint64_t channel_count = h.channels.size();
  const uint64_t estimate = saturating_mul(saturating_mul(saturating_mul(width, height), std::max<uint64_t>(channel_count, 1)), 4);
  if (estimate > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", estimate, limits.max_alloc)));

  // 5: placement on the display window.
  DeepSamples out;
  out.width = uint32_t(width), out.height = uint32_t(height);
  out.display_width = uint32_t(std::clamp<uint64_t>(h.display_width, 1, UINT32_MAX));
  out.display_height = uint32_t(std::clamp<uint64_t>(h.display_height, 1, UINT32_MAX));
  if (out.display_width <= kMaxDisplaySide && out.display_height <= kMaxDisplaySide &&
      image_check_allocation(limits, out.display_width, out.display_height, 4)) {
    out.placed = h.data_x >= h.display_x && h.data_y >= h.display_y &&
                 saturating_add32(h.display_x, out.display_width) >= saturating_add32(h.data_x, width) &&
                 saturating_add32(h.display_y, out.display_height) >= saturating_add32(h.data_y, height);
    if (out.placed) out.offset_x = h.data_x - h.display_x, out.offset_y = h.data_y - h.display_y;
  }

  // 6-8: sample sizes and the offset table.
  uint64_t row_bytes_per_sample = 0;
  for (const auto& c : h.channels) row_bytes_per_sample += sample_size(c.type);
  auto tables = exr_locate_offset_tables(file, headers, m);
  if (!tables) return fail(tables.error());
  const auto [table_start, chunk_area] = *tables;
  ChunkCursor cur(file);
  if (auto r = cur.seek(table_start); !r) return fail(r.error());
  std::vector<uint64_t> offsets;
  offsets.reserve(std::min(h.chunk_count, kMaxReservedOffsets));
  for (uint64_t i = 0; i < h.chunk_count; ++i) {
    auto o = cur.read_u64();
    if (!o) return fail(o.error());
    offsets.push_back(*o);
  }

  // 9: blocks.
  uint64_t block_w = width, block_h = 1, blocks = height, tiles_across = 1;
  if (h.tiled) {
    if (h.level_mode != 0) return fail(CodecError::unsupported(ImageFormat::OpenExr, "deep mip-map or rip-map tiles (single-level tiles are supported)"));
    block_w = std::max<uint32_t>(h.tile_width, 1), block_h = std::max<uint32_t>(h.tile_height, 1);
    tiles_across = saturating_add(width, block_w - 1) / block_w;
    const uint64_t tiles_down = saturating_add(height, block_h - 1) / block_h;
    if (__builtin_mul_overflow(tiles_across, tiles_down, &blocks)) return fail(bad("tile count overflows"));
  }

  // 10-11: the first pass.
  const uint64_t pixel_count = width * height;
  std::vector<uint32_t> counts(pixel_count, 0);
  std::vector<bool> seen(blocks, false);
  std::vector<DeepChunk> chunks;
  chunks.reserve(offsets.size());
  const bool multipart = version_flags & 0x1000;
  for (uint64_t offset : offsets) {
    if (offset < chunk_area || offset >= file.size())
      return fail(bad(fmt::format("chunk offset {} is outside the chunk area of the file", offset)));
    if (auto r = cur.seek(offset); !r) return fail(r.error());
    if (multipart) {
      auto part = cur.read_i32();
      if (!part) return fail(part.error());
      if (*part < 0 || uint64_t(*part) != m) return fail(bad(fmt::format("chunk declares part {}, expected {}", *part, m)));
    }
    uint64_t row0, row1, col0, col1, block;
    if (!h.tiled) {
      auto y = cur.read_i32();
      if (!y) return fail(y.error());
      const int64_t row = int64_t(*y) - h.data_y;
      if (row < 0 || uint64_t(row) >= height) return fail(bad(fmt::format("scan line block y={} is outside the data window", *y)));
      row0 = uint64_t(row), row1 = row0 + 1, col0 = 0, col1 = width, block = row0;
    } else {
      int32_t v[4];
      for (auto& x : v) {
        auto r = cur.read_i32();
        if (!r) return fail(r.error());
        x = *r;
      }
      const auto [tx, ty, lx, ly] = v;
      if (lx != 0 || ly != 0)
        return fail(bad(fmt::format("deep tile at level ({},{}); only level 0 exists in a single-level file", lx, ly)));
      if (tx < 0 || ty < 0 || uint64_t(tx) >= tiles_across || saturating_mul(uint64_t(ty), block_h) >= height)
        return fail(bad(fmt::format("tile ({},{}) is outside the data window", tx, ty)));
      row0 = uint64_t(ty) * block_h, row1 = std::min(row0 + block_h, height);
      col0 = uint64_t(tx) * block_w, col1 = std::min(col0 + block_w, width);
      block = saturating_add(saturating_mul(uint64_t(ty), tiles_across), uint64_t(tx));
    }
    if (block >= blocks || seen[block]) return fail(bad(fmt::format("two chunks cover block {}", block)));
    seen[block] = true;
    uint64_t sizes[3];
    for (auto& s : sizes) {
      auto r = cur.read_u64();
      if (!r) return fail(r.error());
      s = *r;
    }
    const uint64_t remaining = cur.length() - cur.position();
    if (remaining < sizes[0] || remaining - sizes[0] < sizes[1]) return fail(bad("deep chunk sizes point past the end of the file"));
    DeepChunk chunk;
    chunk.row_width = col1 - col0;
    for (uint64_t r = row0; r < row1; ++r) {
      auto row = exr_row_pixel_indices(col0, col1, r, width);
      chunk.pixels.insert(chunk.pixels.end(), row.begin(), row.end());
    }
    auto packed = cur.take(sizes[0], "the sample-count table");
    if (!packed) return fail(packed.error());
    auto table = decode_count_table(h.compression, *packed, chunk.pixels.size(), block_w, block_h, limits);
    if (!table) return fail(table.error());
    chunk.block_offsets.reserve(chunk.pixels.size() + 1);
    chunk.block_offsets.push_back(0);
    uint32_t base = 0, previous = 0;
    for (std::size_t i = 0; i < chunk.pixels.size(); ++i) {
      if (table->size() - std::min<uint64_t>(table->size(), i * 4) < 4) return fail(bad("the count table is short"));
      uint32_t entry;
      std::memcpy(&entry, table->data() + i * 4, 4);
      if (i % chunk.row_width == 0) {
        if (__builtin_add_overflow(base, previous, &base)) return fail(bad("the block's sample count overflows"));
        previous = 0;
      } else if (entry < previous) {
        return fail(bad("the sample-count table decreases (malformed cumulative counts)"));
      }
      if (chunk.pixels[i] < pixel_count) counts[chunk.pixels[i]] = entry - previous;
      uint32_t offset_after;
      if (__builtin_add_overflow(base, entry, &offset_after)) return fail(bad("the block's sample count overflows"));
      chunk.block_offsets.push_back(offset_after);
      previous = entry;
    }
    uint64_t implied;
    if (__builtin_mul_overflow(uint64_t(chunk.block_offsets.back()), row_bytes_per_sample, &implied))
      return fail(bad("the sample data size overflows"));
    if (implied != sizes[2])
      return fail(bad(fmt::format("the chunk declares {} bytes of sample data, the count table implies {}", sizes[2], implied)));
    chunk.file_offset = offset, chunk.packed_size = sizes[1], chunk.unpacked_size = sizes[2];
    chunks.push_back(std::move(chunk));
  }
  const uint64_t unseen = uint64_t(std::count(seen.begin(), seen.end(), false));
  if (unseen) return fail(bad(fmt::format("{} of {} chunks are missing from the offset table", unseen, blocks)));

  // 13-14: pixel offsets and sample storage.
  out.pixel_offsets.resize(pixel_count + 1);
  out.pixel_offsets[0] = 0;
  for (uint64_t p = 0; p < pixel_count; ++p)
    if (__builtin_add_overflow(out.pixel_offsets[p], uint64_t(counts[p]), &out.pixel_offsets[p + 1]))
      return fail(bad("the total sample count overflows"));
  const uint64_t total = out.pixel_offsets.back();
  uint64_t storage;
  if (__builtin_mul_overflow(total, channel_count, &storage) || __builtin_mul_overflow(storage, uint64_t(4), &storage))
    return fail(bad("the sample buffer size overflows"));
  if (storage > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("deep samples need {} bytes, exceeding max_alloc {}", storage, limits.max_alloc)));
  for (const auto& kind : exr_deep_channel_kinds(h.channels)) {
    DeepChannel c;
    c.name = kind.name;
    c.samples.assign(total, 0.0f);
    out.channels.push_back(std::move(c));
  }
  for (std::size_t k = 0; k < out.channels.size(); ++k) out.channels[k].type = h.channels[k].type;

  // 15: the second pass.
  constexpr std::string_view kData = "the deep sample data";
  auto short_data = [] { return bad("the sample data is short"); };
  for (const DeepChunk& chunk : chunks) {
    if (auto r = cur.seek(chunk.file_offset); !r) return fail(r.error());
    const uint64_t skip = (multipart ? 4 : 0) + (h.tiled ? 16 : 4);
    if (auto r = cur.take(skip, "an i32"); !r) return fail(r.error());
    uint64_t sizes[3];
    for (auto& s : sizes) {
      auto r = cur.read_u64();
      if (!r) return fail(r.error());
      s = *r;
    }
    if (auto r = cur.take(sizes[0], "the sample-count table"); !r) return fail(r.error());
    auto packed = cur.take(chunk.packed_size, kData);
    if (!packed) return fail(packed.error());
    auto data = deep_block_decompress(h.compression, *packed, chunk.unpacked_size, kData);
    if (!data) return fail(data.error());
    const uint64_t row_width = std::max<uint64_t>(chunk.row_width, 1);
    const auto offset_at = [&](uint64_t i) -> uint64_t { return i < chunk.block_offsets.size() ? chunk.block_offsets[i] : 0; };
    uint64_t pos = 0;
    for (uint64_t first = 0; first < chunk.pixels.size(); first += row_width) {
      const uint64_t k = std::min(row_width, chunk.pixels.size() - first);
      const uint64_t row_start = offset_at(first);
      const uint64_t row_samples = offset_at(first + k) >= row_start ? offset_at(first + k) - row_start : 0;
      for (std::size_t ch = 0; ch < h.channels.size(); ++ch) {
        const uint64_t size = sample_size(h.channels[ch].type);
        const uint64_t channel_bytes = row_samples * size;
        uint64_t end;
        if (__builtin_add_overflow(pos, channel_bytes, &end)) return fail(bad("channel size overflows"));
        if (end > data->size()) return fail(short_data());
        if (ch >= out.channels.size()) return fail(bad("channel index out of range"));
        const uint8_t* bytes = data->data() + pos;
        std::vector<float>& samples = out.channels[ch].samples;
        for (uint64_t i = first; i < first + k; ++i) {
          const uint64_t start = offset_at(i) - row_start;
          const uint64_t count = offset_at(i + 1) >= offset_at(i) ? offset_at(i + 1) - offset_at(i) : 0;
          const uint64_t dest = chunk.pixels[i] < pixel_count ? out.pixel_offsets[chunk.pixels[i]] : 0;
          for (uint64_t l = 0; l < count; ++l) {
            const uint64_t at = (start + l) * size;
            if (at + size > channel_bytes || dest + l >= samples.size()) return fail(short_data());
            float value;
            if (h.channels[ch].type == 1) {
              value = f16_to_f32(uint16_t(bytes[at] | bytes[at + 1] << 8));
            } else if (h.channels[ch].type == 0) {
              uint32_t u;
              std::memcpy(&u, bytes + at, 4);
              value = float(u);
            } else {
              std::memcpy(&value, bytes + at, 4);
            }
            samples[dest + l] = value;
          }
        }
        pos = end;
      }
    }
  }
  return out;
}

}  // namespace loom::image_codecs
