// Reconstruction: dequantisation and the inverse DCT into floating-point planes, then each
// component sampled at every pixel (bilinear where it is subsampled), colour conversion and
// rounding into interleaved 8- or 16-bit samples.
#include <algorithm>
#include <cmath>

#include "decoder.hpp"

namespace loom::jpeg::detail {
namespace {

// The scaled (AAN) floating-point inverse DCT: the same transform as the direct sum over the
// cosine basis, in about a tenth of the multiplications. The multipliers carry the
// quantisation values, the AAN scale factors and the final division by 8.
struct Multipliers {
  float m[64];  // by zig-zag index
};
Multipliers multipliers(const uint16_t* q) {
  static const double kScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379};
  Multipliers out;
  for (int i = 0; i < 64; ++i) {
    int n = kZigZag[i];
    out.m[i] = float(double(q[i]) * kScale[n / 8] * kScale[n % 8] * 0.125);
  }
  return out;
}

void idct_block(const int32_t* coef, const Multipliers& q, float* out, std::size_t stride, float centre, float top) {
  // Branch-free: most blocks have a few dozen non-zero coefficients in unpredictable places.
  float in[64];
  int32_t any_ac = 0;
  for (int i = 0; i < 64; ++i) {
    in[kZigZag[i]] = float(coef[i]) * q.m[i];
    any_ac |= i > 0 ? coef[i] : 0;
  }
  const bool ac = any_ac != 0;
  if (!ac) {
    const float v = std::clamp(centre + in[0], 0.0f, top);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[y * stride + x] = v;
    return;
  }
  float ws[64];
  for (int c = 0; c < 8; ++c) {
    const float* col = in + c;
    float* w = ws + c;
    if (col[8] == 0 && col[16] == 0 && col[24] == 0 && col[32] == 0 && col[40] == 0 && col[48] == 0 && col[56] == 0) {
      for (int r = 0; r < 8; ++r) w[8 * r] = col[0];
      continue;
    }
    float t0 = col[0], t1 = col[16], t2 = col[32], t3 = col[48];
    float t10 = t0 + t2, t11 = t0 - t2, t13 = t1 + t3, t12 = (t1 - t3) * 1.414213562f - t13;
    t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
    float t4 = col[8], t5 = col[24], t6 = col[40], t7 = col[56];
    float z13 = t6 + t5, z10 = t6 - t5, z11 = t4 + t7, z12 = t4 - t7;
    t7 = z11 + z13;
    t11 = (z11 - z13) * 1.414213562f;
    float z5 = (z10 + z12) * 1.847759065f;
    t10 = z5 - z12 * 1.082392200f;
    t12 = z5 - z10 * 2.613125930f;
    t6 = t12 - t7, t5 = t11 - t6, t4 = t10 - t5;
    w[0] = t0 + t7, w[56] = t0 - t7, w[8] = t1 + t6, w[48] = t1 - t6;
    w[16] = t2 + t5, w[40] = t2 - t5, w[24] = t3 + t4, w[32] = t3 - t4;
  }
  for (int r = 0; r < 8; ++r) {
    const float* w = ws + 8 * r;
    float* o = out + r * stride;
    float t0 = w[0] + centre, t1 = w[2], t2 = w[4], t3 = w[6];
    float t10 = t0 + t2, t11 = t0 - t2, t13 = t1 + t3, t12 = (t1 - t3) * 1.414213562f - t13;
    t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
    float z13 = w[5] + w[3], z10 = w[5] - w[3], z11 = w[1] + w[7], z12 = w[1] - w[7];
    float t7 = z11 + z13;
    t11 = (z11 - z13) * 1.414213562f;
    float z5 = (z10 + z12) * 1.847759065f;
    t10 = z5 - z12 * 1.082392200f;
    t12 = z5 - z10 * 2.613125930f;
    float t6 = t12 - t7, t5 = t11 - t6, t4 = t10 - t5;
    const float v[8] = {t0 + t7, t1 + t6, t2 + t5, t3 + t4, t3 - t4, t2 - t5, t1 - t6, t0 - t7};
    for (int x = 0; x < 8; ++x) o[x] = std::min(std::max(v[x], 0.0f), top);
  }
}

struct Map {
  std::vector<uint32_t> i0, i1;
  std::vector<float> w;
  bool identity = true;
};
Map make_map(uint32_t frame_size, unsigned factor, unsigned factor_max, uint32_t own_size) {
  Map m;
  m.i0.resize(frame_size), m.i1.resize(frame_size), m.w.resize(frame_size);
  const uint32_t last = own_size ? own_size - 1 : 0;
  for (uint32_t x = 0; x < frame_size; ++x) {
    float z = std::max(0.0f, ((float(x) + 0.5f) * float(factor)) / float(factor_max) - 0.5f);
    uint32_t i0 = uint32_t(z);
    if (i0 >= last) {
      m.i0[x] = m.i1[x] = last;
    } else {
      m.i0[x] = i0;
      m.i1[x] = std::min(i0 + 1, last);
    }
    m.w[x] = std::clamp(z - float(i0), 0.0f, 1.0f);
    if (m.i0[x] != x || m.w[x] != 0) m.identity = false;
  }
  return m;
}

}  // namespace

Result<void, JpegError> reconstruct(Frame& f, const Tables& t, bool adobe_present, uint8_t adobe_transform,
                                    DecodedJpeg& out) {
  const float centre = f.precision == 8 ? 128.0f : 2048.0f;
  const float top = f.precision == 8 ? 255.0f : 4095.0f;
  const std::size_t n = f.components.size();
  std::vector<std::vector<float>> planes(n);
  std::vector<Map> cols(n), rows(n);
  std::vector<std::size_t> strides(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto& c = f.components[i];
    const uint16_t* q;
    if (c.quant_captured) {
      q = c.quant.data();
    } else {
      if (c.quant_index > 3 || !t.quant[c.quant_index].defined)
        return fail(format_error("component uses an undefined quantization table"));
      q = t.quant[c.quant_index].values.data();
    }
    const Multipliers m = multipliers(q);
    strides[i] = c.blocks_per_line * 8;
    planes[i].resize(c.blocks_per_line * c.block_rows * 64);
    const uint64_t blocks = c.blocks_per_line * c.block_rows;
    for (uint64_t b = 0; b < blocks; ++b) {
      float* at = planes[i].data() + (b / c.blocks_per_line) * 8 * strides[i] + (b % c.blocks_per_line) * 8;
      idct_block(c.coefficients.data() + b * 64, m, at, strides[i], centre, top);
    }
    c.coefficients = {};
    cols[i] = make_map(f.width, c.h, f.h_max, c.width);
    rows[i] = make_map(f.height, c.v, f.v_max, c.height);
  }
  enum class Colour { None, YCbCr, Ycck, Invert } colour = Colour::None;
  if (n == 3) {
    bool rgb_ids = f.components[0].id == 'R' && f.components[1].id == 'G' && f.components[2].id == 'B';
    colour = (adobe_present && adobe_transform == 0) || rgb_ids ? Colour::None : Colour::YCbCr;
  } else if (n == 4) {
    colour = adobe_present && adobe_transform == 2 ? Colour::Ycck : Colour::Invert;
  }
  const uint64_t total = uint64_t(f.width) * f.height * n;
  if (f.precision == 8) out.samples8.resize(total);
  else out.samples16.resize(total);
  // One row of every component at full resolution, then colour and rounding over the row.
  // Sizes are copied into locals: byte stores could otherwise alias them and force reloads.
  const uint32_t width = f.width, height = f.height;
  std::vector<std::vector<float>> row(n, std::vector<float>(width));
  std::vector<std::vector<float>> scratch(n);
  for (std::size_t i = 0; i < n; ++i) scratch[i].resize(std::max<std::size_t>(f.components[i].width, width));
  for (uint32_t y = 0; y < height; ++y) {
    for (std::size_t i = 0; i < n; ++i) {
      float* dst = row[i].data();
      const std::size_t stride = strides[i];
      const float* r0 = planes[i].data() + std::size_t(rows[i].i0[y]) * stride;
      if (cols[i].identity && rows[i].identity) {
        std::copy(r0, r0 + width, dst);
        continue;
      }
      // The maps stay inside the component's own samples, which lie inside its block grid.
      // Blend the two source rows first (at the component's own width), then widen.
      const float* r1 = planes[i].data() + std::size_t(rows[i].i1[y]) * stride;
      const float wy = rows[i].w[y];
      const uint32_t own = f.components[i].width;
      float* blended = scratch[i].data();
      for (uint32_t c = 0; c < own; ++c) blended[c] = r0[c] + (r1[c] - r0[c]) * wy;
      if (cols[i].identity) {
        std::copy(blended, blended + width, dst);
      } else if (f.h_max == 2 * f.components[i].h && own >= 2 && width >= 2 && (width + 1) / 2 <= own) {
        // Twice as wide: each output sample is 3/4 of its own source and 1/4 of the neighbour
        // on its side, which is what the general map gives for this ratio.
        const uint32_t pairs = width / 2;
        dst[0] = blended[0];
        for (uint32_t k = 1; k < pairs; ++k) dst[2 * k] = 0.75f * blended[k] + 0.25f * blended[k - 1];
        for (uint32_t k = 0; k + 1 < pairs; ++k) dst[2 * k + 1] = 0.75f * blended[k] + 0.25f * blended[k + 1];
        // The last odd sample leans on the next source sample when there is one.
        const uint32_t k = pairs - 1;
        const uint32_t next = std::min(k + 1, own - 1);
        dst[2 * k + 1] = next == k ? blended[k] : 0.75f * blended[k] + 0.25f * blended[next];
        if (width % 2) {
          const uint32_t m = pairs;
          dst[2 * m] = m >= own - 1 ? blended[own - 1] : 0.75f * blended[m] + 0.25f * blended[m - 1];
        }
      } else {
        const uint32_t* x0 = cols[i].i0.data();
        const uint32_t* x1 = cols[i].i1.data();
        const float* wx = cols[i].w.data();
        for (uint32_t x = 0; x < width; ++x) dst[x] = blended[x0[x]] + (blended[x1[x]] - blended[x0[x]]) * wx[x];
      }
    }
    if (colour == Colour::YCbCr || colour == Colour::Ycck) {
      float* Y = row[0].data();
      float* Cb = row[1].data();
      float* Cr = row[2].data();
      for (uint32_t x = 0; x < width; ++x) {
        const float yv = Y[x], cb = Cb[x] - centre, cr = Cr[x] - centre;
        Y[x] = yv + 1.402f * cr;
        Cb[x] = yv - 0.344136f * cb - 0.714136f * cr;
        Cr[x] = yv + 1.772f * cb;
      }
      if (colour == Colour::Ycck)
        for (uint32_t x = 0; x < width; ++x) row[3][x] = top - row[3][x];
    } else if (colour == Colour::Invert) {
      for (std::size_t i = 0; i < 4; ++i)
        for (uint32_t x = 0; x < width; ++x) row[i][x] = top - row[i][x];
    }
    const uint64_t base = uint64_t(y) * width * n;
    if (f.precision == 8) {
      // Rounded half up and clamped as integers, which the compiler keeps branch-free.
      auto byte = [](float v) {
        int r = int(v + 0.5f);
        return uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
      };
      uint8_t* o = out.samples8.data() + base;
      if (n == 3) {
        const float *a = row[0].data(), *b = row[1].data(), *c = row[2].data();
        for (uint32_t x = 0; x < width; ++x) o[3 * x] = byte(a[x]), o[3 * x + 1] = byte(b[x]), o[3 * x + 2] = byte(c[x]);
      } else {
        for (std::size_t i = 0; i < n; ++i) {
          const float* src = row[i].data();
          for (uint32_t x = 0; x < width; ++x) o[x * n + i] = byte(src[x]);
        }
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const float* src = row[i].data();
        uint16_t* o = out.samples16.data() + base + i;
        for (uint32_t x = 0; x < width; ++x)
          o[x * n] = uint16_t(std::clamp(std::round(std::clamp(src[x], 0.0f, 4095.0f) * 65535.0f / 4095.0f), 0.0f, 65535.0f));
      }
    }
  }
  out.width = f.width;
  out.height = f.height;
  out.components = uint8_t(n);
  out.precision = uint8_t(f.precision);
  return {};
}

}  // namespace loom::jpeg::detail
