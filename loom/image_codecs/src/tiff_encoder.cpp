// The TIFF container writer behind the TIFF encode: header, directories with sorted entries,
// out-of-line values on word boundaries, strips and their compression.
#include "tiff_encoder.hpp"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace loom::image_codecs {
namespace {

constexpr uint64_t kStripTargetBytes = 1'000'000;

void put(std::vector<uint8_t>& out, uint64_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
void append(std::vector<uint8_t>& out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

TiffEncodeError too_big() { return {TiffEncodeError::Kind::Size, "the file exceeds the 4 GiB of classic TIFF"}; }

// TIFF LZW: codes of 9 to 12 bits written most significant bit first, a clear code first, the
// code width growing one code early as TIFF decoders expect, and a reset when the table fills.
class LzwWriter {
 public:
  explicit LzwWriter(std::vector<uint8_t>& out) : out_(out) {}
  void put(unsigned code) {
    acc_ = (acc_ << bits_) | code;
    pending_ += bits_;
    while (pending_ >= 8) {
      pending_ -= 8;
      out_.push_back(uint8_t(acc_ >> pending_));
    }
  }
  void flush() {
    if (pending_ > 0) out_.push_back(uint8_t(acc_ << (8 - pending_)));
    pending_ = 0;
  }
  unsigned bits_ = 9;

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  unsigned pending_ = 0;
};

}  // namespace

std::vector<uint8_t> tiff_lzw_compress(std::span<const uint8_t> data) {
  constexpr unsigned kClear = 256, kEnd = 257, kFirst = 258, kMaxCode = 4095;
  constexpr unsigned kHashSize = 1 << 13;
  std::vector<uint8_t> out;
  out.reserve(data.size() / 2 + 16);
  LzwWriter w(out);
  // Open-addressed table of (prefix code << 8 | byte) + 1 -> code.
  std::vector<uint32_t> keys(kHashSize, 0);
  std::vector<uint16_t> codes(kHashSize, 0);
  unsigned next = kFirst;
  auto reset = [&] {
    std::fill(keys.begin(), keys.end(), 0);
    next = kFirst;
    w.bits_ = 9;
  };
  auto grow = [&] {
    ++next;
    if (next == kMaxCode - 1) {
      w.put(kClear);
      reset();
    } else if (next > (1u << w.bits_) - 1) {
      ++w.bits_;
    }
  };
  w.put(kClear);
  if (data.empty()) {
    w.put(kEnd);
    w.flush();
    return out;
  }
  unsigned prefix = data[0];
  for (std::size_t i = 1; i < data.size(); ++i) {
    const uint8_t c = data[i];
    const uint32_t key = ((uint32_t(prefix) << 8) | c) + 1;
    uint32_t h = (key * 2654435761u) >> 19;
    bool found = false;
    while (keys[h]) {
      if (keys[h] == key) {
        prefix = codes[h];
        found = true;
        break;
      }
      h = (h + 1) & (kHashSize - 1);
    }
    if (found) continue;
    w.put(prefix);
    keys[h] = key;
    codes[h] = uint16_t(next);
    grow();
    prefix = c;
  }
  w.put(prefix);
  grow();
  w.put(kEnd);
  w.flush();
  return out;
}

std::vector<uint8_t> tiff_packbits_compress(std::span<const uint8_t> d) {
  std::vector<uint8_t> out;
  out.reserve(d.size() + d.size() / 128 + 2);
  std::size_t i = 0;
  while (i < d.size()) {
    std::size_t run = 1;
    while (i + run < d.size() && run < 128 && d[i + run] == d[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(257 - run));
      out.push_back(d[i]);
      i += run;
      continue;
    }
    std::size_t n = 1;
    while (i + n < d.size() && n < 128 && !(i + n + 1 < d.size() && d[i + n] == d[i + n + 1])) ++n;
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), d.begin() + i, d.begin() + i + n);
    i += n;
  }
  return out;
}

unsigned tiff_type_size(uint16_t type) {
  switch (type) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 1;
  }
}

TiffFileWriter::TiffFileWriter(bool big, std::vector<uint8_t> buffer) : out_(std::move(buffer)), big_(big) {
  out_.clear();
  out_.push_back('I');
  out_.push_back('I');
  if (big) {
    append(out_, 43, 2), append(out_, 8, 2), append(out_, 0, 2), append(out_, 0, 8);
    link_at_ = 8;
  } else {
    append(out_, 42, 2), append(out_, 0, 4);
    link_at_ = 4;
  }
}

void TiffFileWriter::align(unsigned n) {
  while (out_.size() % n) out_.push_back(0);
}

void TiffFileWriter::set_tag(TiffRawEntry e) { tags_[e.tag] = std::move(e); }
void TiffFileWriter::set_short(uint16_t tag, uint16_t v) { set_shorts(tag, std::span<const uint16_t>(&v, 1)); }
void TiffFileWriter::set_shorts(uint16_t tag, std::span<const uint16_t> v) {
  TiffRawEntry e{tag, kTiffShort, v.size(), {}};
  for (uint16_t x : v) append(e.value, x, 2);
  set_tag(std::move(e));
}
void TiffFileWriter::set_long(uint16_t tag, uint32_t v) {
  TiffRawEntry e{tag, kTiffLong, 1, {}};
  append(e.value, v, 4);
  set_tag(std::move(e));
}
void TiffFileWriter::set_offset(uint16_t tag, uint64_t v) {
  TiffRawEntry e{tag, big_ ? kTiffLong8 : kTiffLong, 1, {}};
  append(e.value, v, big_ ? 8 : 4);
  set_tag(std::move(e));
}
void TiffFileWriter::set_rational(uint16_t tag, uint32_t n, uint32_t d) {
  TiffRawEntry e{tag, kTiffRational, 1, {}};
  append(e.value, n, 4), append(e.value, d, 4);
  set_tag(std::move(e));
}
void TiffFileWriter::set_ascii(uint16_t tag, std::string_view text) {
  TiffRawEntry e{tag, kTiffAscii, text.size() + 1, std::vector<uint8_t>(text.begin(), text.end())};
  e.value.push_back(0);
  set_tag(std::move(e));
}
void TiffFileWriter::set_bytes(uint16_t tag, uint16_t type, std::span<const uint8_t> bytes) {
  set_tag({tag, type, bytes.size(), std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

void TiffFileWriter::begin_image(uint32_t width, uint32_t height, const TiffSampleLayout& layout, uint16_t compression,
                                 uint16_t predictor) {
  tags_.clear();
  width_ = width, height_ = height, layout_ = layout, compression_ = compression;
  predictor_ = layout.format == 3 ? 1 : predictor;
  set_long(256, width);
  set_long(257, height);
  set_short(259, compression);
  set_short(262, layout.photometric);
  set_short(277, layout.samples);
  const uint64_t row = uint64_t(width) * layout.samples * (layout.bits / 8);
  const uint64_t rows = compression == 32773 ? 1 : std::max<uint64_t>(1, (kStripTargetBytes + row - 1) / std::max<uint64_t>(row, 1));
  set_long(278, uint32_t(std::min<uint64_t>(rows, UINT32_MAX)));
  set_rational(282, 1, 1);
  set_rational(283, 1, 1);
  set_short(296, 1);
  if (compression == 5 || compression == 8) set_short(317, predictor_);  // libtiff knows it only for these
}

TiffEncodeResult<uint64_t> TiffFileWriter::write_directory(const std::map<uint16_t, TiffRawEntry>& entries, bool link) {
  const unsigned entry_size = big_ ? 20 : 12, inline_size = big_ ? 8 : 4;
  // Out-of-line values first, each on a word boundary; then the directory.
  std::vector<uint64_t> value_at;
  for (const auto& [tag, e] : entries) {
    if (e.value.size() <= inline_size) {
      value_at.push_back(0);
      continue;
    }
    align(2);
    value_at.push_back(out_.size());
    out_.insert(out_.end(), e.value.begin(), e.value.end());
  }
  align(4);
  const uint64_t at = out_.size();
  if (!big_ && (at > UINT32_MAX || entries.size() > 0xFFFF)) return fail(too_big());
  append(out_, entries.size(), big_ ? 8 : 2);
  std::size_t i = 0;
  for (const auto& [tag, e] : entries) {
    if (!big_ && (e.count > UINT32_MAX || value_at[i] > UINT32_MAX)) return fail(too_big());
    append(out_, tag, 2), append(out_, e.type, 2), append(out_, e.count, big_ ? 8 : 4);
    if (e.value.size() <= inline_size) {
      std::size_t start = out_.size();
      out_.insert(out_.end(), e.value.begin(), e.value.end());
      out_.resize(start + inline_size, 0);
    } else {
      append(out_, value_at[i], inline_size);
    }
    ++i;
  }
  const uint64_t next_at = out_.size();
  append(out_, 0, inline_size);
  (void)entry_size;
  if (link) {
    put(out_, link_at_, at, inline_size);
    link_at_ = next_at;
  }
  if (!big_ && out_.size() > UINT32_MAX) return fail(too_big());
  return at;
}

TiffEncodeResult<uint64_t> TiffFileWriter::write_raw_directory(std::span<const TiffRawEntry> entries) {
  std::map<uint16_t, TiffRawEntry> sorted;
  for (const auto& e : entries) sorted[e.tag] = e;
  return write_directory(sorted, false);
}

TiffEncodeResult<void> TiffFileWriter::finish_image(std::span<const uint8_t> samples) {
  const unsigned sample_bytes = layout_.bits / 8;
  const uint64_t row = uint64_t(width_) * layout_.samples * sample_bytes;
  if (samples.size() < row * height_)
    return fail(TiffEncodeError{TiffEncodeError::Kind::Io, "the sample buffer is shorter than the image"});
  std::vector<uint16_t> bits(layout_.samples, layout_.bits), formats(layout_.samples, layout_.format);
  set_shorts(258, bits);
  set_shorts(339, formats);
  const uint64_t rows_per_strip = compression_ == 32773 ? 1
                                  : std::max<uint64_t>(1, (kStripTargetBytes + row - 1) / std::max<uint64_t>(row, 1));
  const uint64_t strips = height_ == 0 ? 0 : (uint64_t(height_) + rows_per_strip - 1) / rows_per_strip;
  std::vector<uint64_t> offsets, counts;
  offsets.reserve(strips), counts.reserve(strips);
  std::vector<uint8_t> work;
  for (uint64_t s = 0; s < strips; ++s) {
    const uint64_t first = s * rows_per_strip, n = std::min<uint64_t>(rows_per_strip, height_ - first);
    std::span<const uint8_t> raw = samples.subspan(first * row, n * row);
    if (predictor_ == 2) {
      work.assign(raw.begin(), raw.end());
      const unsigned spp = layout_.samples;
      for (uint64_t y = 0; y < n; ++y) {
        uint8_t* r = work.data() + y * row;
        if (sample_bytes == 1) {
          for (uint64_t i = row; i-- > spp;) r[i] = uint8_t(r[i] - r[i - spp]);
        } else {
          const uint64_t step = uint64_t(spp) * 2;
          for (uint64_t i = row; i >= step + 2; i -= 2) {
            uint16_t a = uint16_t(r[i - 2] | (r[i - 1] << 8)), b = uint16_t(r[i - 2 - step] | (r[i - 1 - step] << 8));
            uint16_t d = uint16_t(a - b);
            r[i - 2] = uint8_t(d), r[i - 1] = uint8_t(d >> 8);
          }
        }
      }
      raw = work;
    }
    std::vector<uint8_t> packed;
    std::span<const uint8_t> strip = raw;
    if (compression_ == 5) {
      packed = tiff_lzw_compress(raw);
      strip = packed;
    } else if (compression_ == 8) {
      uLongf size = compressBound(uLong(raw.size()));
      packed.resize(size);
      if (compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return fail(TiffEncodeError{TiffEncodeError::Kind::Io, "deflate failed"});
      packed.resize(size);
      strip = packed;
    } else if (compression_ == 32773) {
      packed = tiff_packbits_compress(raw);
      strip = packed;
    }
    align(2);
    offsets.push_back(out_.size());
    counts.push_back(strip.size());
    out_.insert(out_.end(), strip.begin(), strip.end());
    if (!big_ && out_.size() > UINT32_MAX) return fail(too_big());
  }
  const uint16_t type = big_ ? kTiffLong8 : kTiffLong;
  const int width = big_ ? 8 : 4;
  TiffRawEntry off{273, type, strips, {}}, cnt{279, type, strips, {}};
  for (uint64_t s = 0; s < strips; ++s) append(off.value, offsets[s], width), append(cnt.value, counts[s], width);
  set_tag(std::move(off));
  set_tag(std::move(cnt));
  auto at = write_directory(tags_, true);
  tags_.clear();
  if (!at) return fail(at.error());
  return {};
}

}  // namespace loom::image_codecs
