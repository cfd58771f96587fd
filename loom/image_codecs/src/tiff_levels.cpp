// Pyramid levels of the TIFF writer, and the sample byte writers. Levels are computed row by
// row; each row reads two source rows and writes only its own output, so rows split freely
// over threads and the result does not depend on their number.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "loom/image_codecs/sample_conversions.hpp"
#include "loom/image_codecs/tiff_write.hpp"

namespace loom::image_codecs {
namespace {

// Levels smaller than this are reduced on the calling thread alone.
constexpr uint64_t kParallelLevelBytes = 1 << 20;

struct Source {
  std::span<const uint8_t> bytes;
  uint32_t width, height;
  unsigned channels;
  uint64_t row_bytes;
  SampleType type;
  bool alpha;
};

double sample_at(const uint8_t* p, SampleType t) {
  switch (t) {
    case SampleType::U8: return p[0];
    case SampleType::U16: return uint16_t(p[0] | (p[1] << 8));
    case SampleType::F16: return f16_to_f32(uint16_t(p[0] | (p[1] << 8)));
    case SampleType::F32: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
  }
  return 0;
}

void store(uint8_t* p, SampleType t, double v) {
  switch (t) {
    case SampleType::U8: p[0] = uint8_t(std::clamp(std::round(v), 0.0, 255.0)); break;
    case SampleType::U16: {
      uint16_t u = uint16_t(std::clamp(std::round(v), 0.0, 65535.0));
      p[0] = uint8_t(u), p[1] = uint8_t(u >> 8);
      break;
    }
    case SampleType::F16: {
      uint16_t h = f32_to_f16(float(v));
      p[0] = uint8_t(h), p[1] = uint8_t(h >> 8);
      break;
    }
    case SampleType::F32: {
      float f = float(v);
      std::memcpy(p, &f, 4);
      break;
    }
  }
}

std::vector<double> source_row(const Source& s, uint64_t r) {
  std::vector<double> out;
  if (r >= s.height || (r + 1) * s.row_bytes > s.bytes.size()) return out;
  const unsigned bytes = sample_bytes(s.type);
  const uint64_t n = s.row_bytes / bytes;
  out.resize(n);
  const uint8_t* p = s.bytes.data() + r * s.row_bytes;
  for (uint64_t i = 0; i < n; ++i) out[i] = sample_at(p + i * bytes, s.type);
  return out;
}

void reduce_row(const Source& s, uint64_t y, uint32_t out_width, uint8_t* out) {
  const std::vector<double> rows[2] = {source_row(s, 2 * y), source_row(s, 2 * y + 1)};
  const unsigned c = s.channels, bytes = sample_bytes(s.type);
  std::vector<double> acc(c);
  for (uint64_t x = 0; x < out_width; ++x) {
    std::fill(acc.begin(), acc.end(), 0.0);
    double count = 0, weight = 0;
    for (const auto& row : rows)
      for (uint64_t sx = 2 * x; sx <= 2 * x + 1; ++sx) {
        if (sx >= s.width || (sx + 1) * c > row.size()) continue;
        const double* px = row.data() + sx * c;
        if (s.alpha) {
          const double a = px[c - 1];
          for (unsigned k = 0; k + 1 < c; ++k) acc[k] += px[k] * a;
          acc[c - 1] += a;
          weight += a;
        } else {
          for (unsigned k = 0; k < c; ++k) acc[k] += px[k];
          weight += 1;
        }
        count += 1;
      }
    for (unsigned k = 0; k < c; ++k) {
      double v;
      if (s.alpha && k == c - 1) v = acc[k] / std::max(count, 1.0);
      else v = weight > 0 ? acc[k] / weight : 0.0;
      store(out + (x * c + k) * bytes, s.type, v);
    }
  }
}

}  // namespace

CodecResult<ImageBuffer> tiff_reduce_level(const ImageBuffer& image) {
  const uint32_t w = std::max<uint32_t>((image.width + 1) / 2, 1), h = std::max<uint32_t>((image.height + 1) / 2, 1);
  const unsigned c = channel_count(image.color_model), bytes = sample_bytes(image.sample_type);
  const uint64_t row = uint64_t(w) * c * bytes;
  if (row != 0 && h > UINT64_MAX / row)
    return fail(CodecError::encode_failed(ImageFormat::Tiff, "pyramid level size overflows"));
  const unsigned __int128 need = (unsigned __int128)image.height * image.width * c * bytes;
  if (need > image.pixels.size())
    return fail(CodecError::encode_failed(ImageFormat::Tiff, "image buffer is shorter than its dimensions"));
  auto out = image_alloc_zeroed(row * h);
  if (!out) return fail(out.error());
  const Source s{image.pixels, image.width, image.height, c, uint64_t(image.width) * c * bytes, image.sample_type,
                 has_alpha(image.color_model)};
  uint8_t* base = out->data();
  const unsigned threads = row * h < kParallelLevelBytes ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  if (threads == 1) {
    for (uint64_t y = 0; y < h; ++y) reduce_row(s, y, w, base + y * row);
  } else {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        for (uint64_t y = t; y < h; y += threads) reduce_row(s, y, w, base + y * row);
      });
    for (auto& th : pool) th.join();
  }
  auto level = image_from_raw_buffer(w, h, image.color_model, image.sample_type, std::move(*out));
  if (level && image.icc_profile) level->icc_profile = image.icc_profile;
  return level;
}

void append_f32_as_u16_le(std::span<const float> samples, std::vector<uint8_t>& out) {
  out.reserve(out.size() + samples.size() * 2);
  for (float f : samples) {
    uint16_t v = 0;
    if (!std::isnan(f)) {
      const float scaled = std::clamp(f, 0.0f, 1.0f) * 65535.0f;
      v = uint16_t(std::clamp(std::round(scaled), 0.0f, 65535.0f));
    }
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
  }
}

void append_f32_le(std::span<const float> samples, std::vector<uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + samples.size() * 4);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    uint32_t u;
    std::memcpy(&u, &samples[i], 4);
    for (int k = 0; k < 4; ++k) out[at + 4 * i + k] = uint8_t(u >> (8 * k));
  }
}

void append_u16_shifted_be(std::span<const uint16_t> samples, std::vector<uint8_t>& out) {
  out.reserve(out.size() + samples.size() * 2);
  for (uint16_t v : samples) {
    const uint16_t s = uint16_t(v * 16);
    out.push_back(uint8_t(s >> 8)), out.push_back(uint8_t(s));
  }
}

void append_u16_be(std::span<const uint16_t> samples, std::vector<uint8_t>& out) {
  out.reserve(out.size() + samples.size() * 2);
  for (uint16_t v : samples) out.push_back(uint8_t(v >> 8)), out.push_back(uint8_t(v));
}

}  // namespace loom::image_codecs
