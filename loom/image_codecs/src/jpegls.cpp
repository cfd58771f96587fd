// JPEG-LS (ITU-T T.87): decoding of one-component scans with presets, and lossless encoding of
// gray and RGB pictures, one scan per component. The limits are checked at the frame header,
// before any plane is reserved.
#include <cstring>

#include <fmt/format.h>

#include "jpegls_coder.hpp"
#include "loom/image_codecs/image_format.hpp"
#include "loom/image_codecs/jpegls.hpp"
#include "loom/image_codecs/picture.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

using jpegls::Model;
using jpegls::Parameters;
using jpegls::kJ;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::JpegLs, std::move(m)); }
CodecError unsupported(std::string m) { return CodecError::unsupported(ImageFormat::JpegLs, std::move(m)); }

class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> b) : b_(b) {}
  CodecResult<uint32_t> bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (left_ == 0) {
        if (pos_ >= b_.size()) return fail(bad("the entropy-coded data ends early"));
        const uint8_t byte = b_[pos_++];
        if (after_ff_ && (byte & 0x80)) return fail(bad("a marker inside entropy-coded data"));
        left_ = after_ff_ ? 7 : 8;
        current_ = byte;
        after_ff_ = byte == 0xFF;
      }
      --left_;
      v = (v << 1) | ((current_ >> left_) & 1);
    }
    return v;
  }
  CodecResult<int32_t> golomb(int k, int limit, int qbpp) {
    int zeros = 0;
    for (;;) {
      auto bit = bits(1);
      if (!bit) return fail(bit.error());
      if (*bit) break;
      if (++zeros > limit - qbpp - 1) return fail(bad("a Golomb code is longer than LIMIT"));
    }
    if (zeros == limit - qbpp - 1) {
      auto v = bits(qbpp);
      if (!v) return fail(v.error());
      return int32_t(*v + 1);
    }
    const int64_t high = int64_t(zeros) << k;
    auto low = bits(k);
    if (!low) return fail(low.error());
    const int64_t value = high + *low;
    if (value > INT32_MAX) return fail(bad("mapped error out of range"));
    return int32_t(value);
  }

 private:
  std::span<const uint8_t> b_;
  std::size_t pos_ = 0;
  uint8_t current_ = 0;
  int left_ = 0;
  bool after_ff_ = false;
};

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      current_ = uint8_t((current_ << 1) | ((value >> i) & 1));
      if (++count_ == capacity_) emit();
    }
  }
  void zeros(int n) {
    for (int i = 0; i < n; ++i) put(0, 1);
  }
  void golomb(int32_t value, int k, int limit, int qbpp) {
    const int32_t high = value >> k;
    if (high < limit - qbpp - 1) {
      zeros(high);
      put(1, 1);
      if (k) put(uint32_t(value) & ((1u << k) - 1), k);
    } else {
      zeros(limit - qbpp - 1);
      put(1, 1);
      put(uint32_t(value - 1), qbpp);
    }
  }
  void finish() {
    if (count_ > 0) {
      current_ = uint8_t(current_ << (capacity_ - count_));
      emit();
    }
    if (!out_.empty() && out_.back() == 0xFF) out_.push_back(0);
  }

 private:
  void emit() {
    out_.push_back(current_);
    capacity_ = current_ == 0xFF ? 7 : 8;
    current_ = 0;
    count_ = 0;
  }
  std::vector<uint8_t>& out_;
  uint8_t current_ = 0;
  int count_ = 0, capacity_ = 8;
};

// The neighbourhood of sample i (1-based) of a line.
struct Lines {
  std::vector<int32_t> prev, cur;
  explicit Lines(uint32_t x) : prev(x + 2, 0), cur(x + 2, 0) {}
  void start(uint32_t x, bool first) {
    if (!first) prev[x + 1] = prev[x];
    cur[0] = prev[1];
  }
  void next() { std::swap(prev, cur); }
};

CodecResult<void> decode_scan(std::span<const uint8_t> data, uint32_t x, uint32_t y, const Parameters& p,
                              std::vector<uint16_t>& plane) {
  Model m(p);
  BitReader r(data);
  Lines l(x);
  const int32_t step = 2 * p.near + 1;
  for (uint32_t row = 0; row < y; ++row) {
    l.start(x, row == 0);
    uint32_t i = 1;
    while (i <= x) {
      const int32_t ra = l.cur[i - 1], rb = l.prev[i], rc = l.prev[i - 1], rd = l.prev[i + 1];
      int q1 = m.quantise(rd - rb), q2 = m.quantise(rb - rc), q3 = m.quantise(rc - ra);
      if (q1 == 0 && q2 == 0 && q3 == 0) {
        const uint32_t remaining = x - i + 1;
        uint32_t count = 0;
        bool end = false;
        for (;;) {
          auto bit = r.bits(1);
          if (!bit) return fail(bit.error());
          if (!*bit) break;
          const uint32_t segment = 1u << kJ[m.run_index];
          const uint32_t take = std::min(segment, remaining - count);
          count += take;
          if (take == segment) m.run_index = std::min(31, m.run_index + 1);
          if (count == remaining) {
            end = true;
            break;
          }
        }
        if (!end) {
          if (kJ[m.run_index] > 0) {
            auto extra = r.bits(kJ[m.run_index]);
            if (!extra) return fail(extra.error());
            count += *extra;
          }
          if (count > remaining) return fail(bad("a run passes the end of the line"));
        }
        for (uint32_t k = 0; k < count; ++k) l.cur[i + k] = ra;
        i += count;
        if (end || count == remaining) continue;
        // Run interruption.
        const int32_t ra2 = l.cur[i - 1], rb2 = l.prev[i];
        const int ri = std::abs(ra2 - rb2) <= p.near ? 1 : 0;
        const int k = m.run_k(ri);
        auto mapped = r.golomb(k, p.limit - kJ[m.run_index] - 1, p.qbpp);
        if (!mapped) return fail(mapped.error());
        const int32_t temp = *mapped + ri;
        const bool map = temp & 1;
        const int32_t abs_err = (temp + (map ? 1 : 0)) / 2;
        const int32_t err = ((k != 0 || 2 * m.run[ri].nn >= m.run[ri].n) == map) ? -abs_err : abs_err;
        m.run_update(ri, err, *mapped);
        const int32_t sign = ri ? 1 : (rb2 - ra2 < 0 ? -1 : 1);
        l.cur[i] = m.fix((ri ? ra2 : rb2) + err * sign * step);
        if (m.run_index > 0) --m.run_index;
        ++i;
        continue;
      }
      int sign = 1;
      if (q1 < 0 || (q1 == 0 && (q2 < 0 || (q2 == 0 && q3 < 0)))) sign = -1, q1 = -q1, q2 = -q2, q3 = -q3;
      auto& c = m.regular[std::size_t((q1 * 9 + q2) * 9 + q3)];
      const int32_t px = std::clamp(Model::median(ra, rb, rc) + sign * c.c, 0, p.maxval);
      const int k = Model::golomb_k(c.n, c.a);
      auto mapped = r.golomb(k, p.limit, p.qbpp);
      if (!mapped) return fail(mapped.error());
      int32_t err = (*mapped & 1) ? -((*mapped + 1) >> 1) : (*mapped >> 1);
      if (p.near == 0 && k == 0 && 2 * c.b <= -c.n) err = -err - 1;
      m.update(c, err);
      l.cur[i] = m.fix(px + sign * err * step);
      ++i;
    }
    for (uint32_t k = 0; k < x; ++k) plane[uint64_t(row) * x + k] = uint16_t(l.cur[k + 1]);
    l.next();
  }
  return {};
}

void encode_scan(const std::vector<uint16_t>& plane, uint32_t x, uint32_t y, const Parameters& p, std::vector<uint8_t>& out) {
  Model m(p);
  BitWriter w(out);
  Lines l(x);
  for (uint32_t row = 0; row < y; ++row) {
    l.start(x, row == 0);
    for (uint32_t k = 0; k < x; ++k) l.cur[k + 1] = plane[uint64_t(row) * x + k];
    uint32_t i = 1;
    while (i <= x) {
      const int32_t ra = l.cur[i - 1], rb = l.prev[i], rc = l.prev[i - 1], rd = l.prev[i + 1];
      int q1 = m.quantise(rd - rb), q2 = m.quantise(rb - rc), q3 = m.quantise(rc - ra);
      if (q1 == 0 && q2 == 0 && q3 == 0) {
        uint32_t run = 0;
        while (i + run <= x && l.cur[i + run] == ra) ++run;
        const bool end = i + run > x;
        uint32_t left = run;
        while (left >= (1u << kJ[m.run_index])) {
          w.put(1, 1);
          left -= 1u << kJ[m.run_index];
          m.run_index = std::min(31, m.run_index + 1);
        }
        i += run;
        if (end) {
          if (left) w.put(1, 1);
          continue;
        }
        w.put(left, kJ[m.run_index] + 1);  // a 0 bit, then the rest in J bits
        const int32_t ra2 = l.cur[i - 1], rb2 = l.prev[i], ix = l.cur[i];
        const int ri = std::abs(ra2 - rb2) <= p.near ? 1 : 0;
        const int32_t err = m.reduce(ri ? ix - ra2 : (ix - rb2) * (rb2 - ra2 < 0 ? -1 : 1));
        const int k = m.run_k(ri);
        const int32_t mapped = 2 * std::abs(err) - ri - (m.run_map(ri, err, k) ? 1 : 0);
        w.golomb(mapped, k, p.limit - kJ[m.run_index] - 1, p.qbpp);
        m.run_update(ri, err, mapped);
        if (m.run_index > 0) --m.run_index;
        ++i;
        continue;
      }
      int sign = 1;
      if (q1 < 0 || (q1 == 0 && (q2 < 0 || (q2 == 0 && q3 < 0)))) sign = -1, q1 = -q1, q2 = -q2, q3 = -q3;
      auto& c = m.regular[std::size_t((q1 * 9 + q2) * 9 + q3)];
      const int32_t px = std::clamp(Model::median(ra, rb, rc) + sign * c.c, 0, p.maxval);
      const int32_t err = m.reduce(sign * (l.cur[i] - px));
      const int k = Model::golomb_k(c.n, c.a);
      int32_t mapped;
      if (k == 0 && 2 * c.b <= -c.n) mapped = err >= 0 ? 2 * err + 1 : -2 * (err + 1);
      else mapped = err >= 0 ? 2 * err : -2 * err - 1;
      w.golomb(mapped, k, p.limit, p.qbpp);
      m.update(c, err);
      ++i;
    }
    l.next();
  }
  w.finish();
}

}  // namespace

CodecResult<Parameters> jpeg_ls_coding_parameters(int p_bits, int near, const JpegLsPresets& presets) {
  const int32_t full = (1 << p_bits) - 1;
  const int32_t maxval = presets.maxval ? presets.maxval : full;
  if (near > maxval / 2 || maxval > full) return fail(bad("invalid MAXVAL or NEAR"));
  int32_t t1, t2, t3;
  if (maxval >= 128) {
    const int32_t factor = (std::min(maxval, 4095) + 128) / 256;
    t1 = factor + 2 + 3 * near, t2 = 4 * factor + 3 + 5 * near, t3 = 17 * factor + 4 + 7 * near;
  } else {
    const int32_t factor = 256 / (maxval + 1);
    t1 = std::max(2, 3 / factor + 3 * near), t2 = std::max(3, 7 / factor + 5 * near), t3 = std::max(4, 21 / factor + 7 * near);
  }
  if (t1 > maxval || t1 <= near) t1 = near + 1;
  if (t2 > maxval || t2 < t1) t2 = t1;
  if (t3 > maxval || t3 < t2) t3 = t2;
  if (presets.t1) t1 = presets.t1;
  if (presets.t2) t2 = presets.t2;
  if (presets.t3) t3 = presets.t3;
  const int32_t reset = presets.reset ? presets.reset : 64;
  if (!(near < t1 && t1 <= t2 && t2 <= t3 && t3 <= maxval) || reset < 3 || reset > 255)
    return fail(bad("invalid threshold or RESET preset"));
  Parameters p;
  p.maxval = maxval, p.near = near, p.t1 = t1, p.t2 = t2, p.t3 = t3, p.reset = reset;
  p.range = (maxval + 2 * near) / (2 * near + 1) + 1;
  p.qbpp = 0;
  while ((1 << p.qbpp) < p.range) ++p.qbpp;
  int bpp = 0;
  while ((1 << bpp) < maxval + 1) ++bpp;
  bpp = std::max(2, bpp);
  p.limit = 2 * (bpp + std::max(8, bpp));
  return p;
}

CodecResult<ImageBuffer> jpeg_ls_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  uint64_t walk = 0;
  if (jpeg_ls_marker_walk(b, walk) != JpegLsWalk::Found) return fail(bad("not a JPEG-LS file"));
  struct Frame {
    int p;
    uint32_t y, x;
    unsigned nf;
    std::vector<uint8_t> ids;
  };
  std::optional<Frame> frame;
  JpegLsPresets presets;
  uint32_t restart = 0;
  std::vector<std::vector<uint16_t>> planes;
  unsigned coded = 0;
  std::size_t pos = 2;
  for (;;) {
    while (pos < b.size() && b[pos] != 0xFF) ++pos;
    while (pos < b.size() && b[pos] == 0xFF) ++pos;
    if (pos >= b.size()) break;
    const uint8_t marker = b[pos];
    const std::size_t marker_at = pos - 1;
    ++pos;
    if (marker == 0xD9) break;
    if (marker >= 0xD0 && marker <= 0xD7) {
      if (restart) return fail(bad("a restart marker outside a scan's restart intervals"));
      continue;
    }
    if (marker == 0x00 || marker == 0x01) continue;
    if (b.size() - marker_at < 4) return fail(bad("truncated header"));
    const uint32_t length = uint32_t(b[pos] << 8 | b[pos + 1]);
    if (length < 2 || pos + length > b.size()) return fail(bad("truncated marker segment"));
    std::span<const uint8_t> payload = b.subspan(pos + 2, length - 2);
    pos += length;
    if (marker == 0xF7) {
      if (payload.size() <= 5 || frame) return fail(bad("bad or repeated frame header"));
      Frame f{payload[0], uint32_t(payload[1] << 8 | payload[2]), uint32_t(payload[3] << 8 | payload[4]), payload[5], {}};
      if (f.y == 0 || f.x == 0 || f.p < 2 || f.p > 16 || (f.nf != 1 && f.nf != 3) || payload.size() < 3 * f.nf + 6)
        return fail(bad("unsupported frame header"));
      const ColorModel model = f.nf == 1 ? ColorModel::Gray : ColorModel::Rgb;
      if (auto c = image_check_raw_size(limits, f.x, f.y, model, f.p <= 8 ? SampleType::U8 : SampleType::U16); !c) return fail(c.error());
      if (auto c = image_check_allocation(limits, f.x, f.y, 2); !c) return fail(c.error());
      for (unsigned i = 0; i < f.nf; ++i) f.ids.push_back(payload[6 + 3 * i]);
      planes.assign(f.nf, {});
      frame = std::move(f);
    } else if (marker == 0xDD) {
      if (payload.size() < 2 || payload.size() > 4) return fail(bad("bad restart interval segment"));
      restart = 0;
      for (uint8_t byte : payload) restart = (restart << 8) | byte;
    } else if (marker == 0xF8) {
      if (payload.empty() || payload[0] != 1) return fail(unsupported("mapping tables and colour transforms (LSE)"));
      if (payload.size() > 10) {
        auto v = [&](int i) { return uint16_t(payload[1 + 2 * i] << 8 | payload[2 + 2 * i]); };
        presets = {v(0), v(1), v(2), v(3), v(4)};
      }
    } else if (marker == 0xDA) {
      if (!frame) return fail(bad("a scan before the frame header"));
      if (restart != 0 && restart < frame->y) return fail(unsupported("a restart interval"));
      if (payload.empty()) return fail(bad("empty scan header"));
      const unsigned ns = payload[0];
      if (ns != 1 || payload.size() < 2 * ns + 4) return fail(unsupported("interleaved scans (ILV 1 and 2)"));
      if (payload[2] != 0) return fail(unsupported("mapping tables"));
      const int near = payload[3], ilv = payload[4];
      if (ilv != 0 && frame->nf > 1) return fail(unsupported("interleaved scans (ILV 1 and 2)"));
      if ((payload[5] & 0x0F) != 0) return fail(unsupported("a point transform"));
      auto it = std::find(frame->ids.begin(), frame->ids.end(), payload[1]);
      if (it == frame->ids.end()) return fail(bad("a scan names an unknown component"));
      auto& plane = planes[std::size_t(it - frame->ids.begin())];
      if (!plane.empty()) return fail(bad("a component is coded twice"));
      auto params = jpeg_ls_coding_parameters(frame->p, near, presets);
      if (!params) return fail(params.error());
      std::size_t end = pos;
      while (end < b.size() && !(b[end] == 0xFF && end + 1 < b.size() && b[end + 1] >= 0x80)) ++end;
      try {
        plane.assign(uint64_t(frame->x) * frame->y, 0);
      } catch (const std::bad_alloc&) {
        return fail(bad("pixel buffer is too large"));
      }
      if (auto r = decode_scan(b.subspan(pos, end - pos), frame->x, frame->y, *params, plane); !r) return fail(r.error());
      ++coded;
      pos = end;
    }
  }
  if (!frame) return fail(bad("no frame header"));
  if (coded != frame->nf || std::any_of(planes.begin(), planes.end(), [](const auto& p) { return p.empty(); }))
    return fail(bad("the file ends before every component is coded"));
  const ColorModel model = frame->nf == 1 ? ColorModel::Gray : ColorModel::Rgb;
  const uint64_t count = uint64_t(frame->x) * frame->y;
  std::vector<uint8_t> out;
  const int p = frame->p;
  if (p > 8) {
    out.resize(count * frame->nf * 2);
    for (uint64_t i = 0; i < count; ++i)
      for (unsigned c = 0; c < frame->nf; ++c) {
        const uint32_t v = planes[c][i];
        const uint32_t s = p == 16 ? v : (v << (16 - p)) | (v >> (2 * p - 16));
        out[2 * (i * frame->nf + c)] = uint8_t(s), out[2 * (i * frame->nf + c) + 1] = uint8_t(s >> 8);
      }
    return image_from_raw_buffer(frame->x, frame->y, model, SampleType::U16, std::move(out));
  }
  out.resize(count * frame->nf);
  for (uint64_t i = 0; i < count; ++i)
    for (unsigned c = 0; c < frame->nf; ++c) {
      const uint32_t v = planes[c][i];
      out[i * frame->nf + c] = uint8_t(p == 8 ? v : v * 255 / ((1u << p) - 1));
    }
  return image_from_raw_buffer(frame->x, frame->y, model, SampleType::U8, std::move(out));
}

CodecResult<std::vector<uint8_t>> jpeg_ls_encode(const ImageBuffer& source, SampleType type, ColorModel model) {
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  auto failed = [](std::string m) { return CodecError::encode_failed(ImageFormat::JpegLs, std::move(m)); };
  const ColorModel m = image->color_model;
  if (m != ColorModel::Gray && m != ColorModel::Rgb) return fail(failed(fmt::format("no JPEG-LS layout for {}", color_model_name(m))));
  const SampleType t = image->sample_type;
  if (t != SampleType::U8 && t != SampleType::U16)
    return fail(failed(fmt::format("JPEG-LS stores 8 or 16 bits per sample, not {}", sample_type_name(t))));
  if (image->width > 65535 || image->height > 65535)
    return fail(failed(fmt::format("dimensions exceed 65535x65535: {}x{}", image->width, image->height)));
  const unsigned nf = m == ColorModel::Gray ? 1 : 3, bytes = t == SampleType::U8 ? 1 : 2;
  const uint64_t count = uint64_t(image->width) * image->height;
  if (image->pixels.size() != count * nf * bytes) return fail(failed("the image has the wrong number of samples"));
  const int p_bits = bytes * 8;
  auto params = jpeg_ls_coding_parameters(p_bits, 0, {});
  if (!params) return fail(failed(params.error().text));
  std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xF7, 0, uint8_t(8 + 3 * nf), uint8_t(p_bits), uint8_t(image->height >> 8),
                              uint8_t(image->height), uint8_t(image->width >> 8), uint8_t(image->width), uint8_t(nf)};
  for (unsigned i = 1; i <= nf; ++i) out.insert(out.end(), {uint8_t(i), 0x11, 0x00});
  std::vector<uint16_t> plane(count);
  for (unsigned c = 0; c < nf; ++c) {
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t at = (i * nf + c) * bytes;
      plane[i] = bytes == 1 ? image->pixels[at] : uint16_t(image->pixels[at] | (image->pixels[at + 1] << 8));
    }
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, uint8_t(c + 1), 0x00, 0x00, 0x00, 0x00});
    encode_scan(plane, image->width, image->height, *params, out);
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

}  // namespace loom::image_codecs
