// Reconstruction: dequantisation and the inverse DCT into floating-point planes, then each
// component sampled at every pixel (bilinear where it is subsampled), colour conversion and
// rounding into interleaved 8- or 16-bit samples.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include "decoder.hpp"

namespace loom::jpeg::detail {
namespace {

// The scaled (AAN) floating-point inverse DCT: the same transform as the direct sum over the
// cosine basis, in about a tenth of the multiplications. The multipliers carry the
// quantisation values, the AAN scale factors and the final division by 8.
struct Multipliers {
  alignas(16) float m[64];  // by natural position
};
Multipliers multipliers(const uint16_t* q) {
  static const double kScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379};
  Multipliers out;
  for (int i = 0; i < 64; ++i) {  // q is in zig-zag order
    int n = kZigZag[i];
    out.m[n] = float(double(q[i]) * kScale[n / 8] * kScale[n % 8] * 0.125);
  }
  return out;
}

// The 1-D AAN butterfly on eight values (in place).
[[maybe_unused]] inline void aan_scalar(float v[8]) {
  float t10 = v[0] + v[4], t11 = v[0] - v[4], t13 = v[2] + v[6], t12 = (v[2] - v[6]) * 1.414213562f - t13;
  float t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
  float z13 = v[5] + v[3], z10 = v[5] - v[3], z11 = v[1] + v[7], z12 = v[1] - v[7];
  float t7 = z11 + z13, u11 = (z11 - z13) * 1.414213562f, z5 = (z10 + z12) * 1.847759065f;
  float u10 = z5 - z12 * 1.082392200f, u12 = z5 - z10 * 2.613125930f;
  float t6 = u12 - t7, t5 = u11 - t6, t4 = u10 - t5;
  v[0] = t0 + t7, v[7] = t0 - t7, v[1] = t1 + t6, v[6] = t1 - t6;
  v[2] = t2 + t5, v[5] = t2 - t5, v[3] = t3 + t4, v[4] = t3 - t4;
}

#if defined(__SSE2__)
// Eight 4-lane vectors through the 1-D AAN butterfly (in place): lane k carries column k.
inline void aan_1d(__m128 v[8]) {
  const __m128 r2 = _mm_set1_ps(1.414213562f), c1 = _mm_set1_ps(1.847759065f), c2 = _mm_set1_ps(1.082392200f),
               c3 = _mm_set1_ps(2.613125930f);
  __m128 t10 = _mm_add_ps(v[0], v[4]), t11 = _mm_sub_ps(v[0], v[4]);
  __m128 t13 = _mm_add_ps(v[2], v[6]);
  __m128 t12 = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(v[2], v[6]), r2), t13);
  __m128 t0 = _mm_add_ps(t10, t13), t3 = _mm_sub_ps(t10, t13), t1 = _mm_add_ps(t11, t12), t2 = _mm_sub_ps(t11, t12);
  __m128 z13 = _mm_add_ps(v[5], v[3]), z10 = _mm_sub_ps(v[5], v[3]);
  __m128 z11 = _mm_add_ps(v[1], v[7]), z12 = _mm_sub_ps(v[1], v[7]);
  __m128 t7 = _mm_add_ps(z11, z13);
  __m128 u11 = _mm_mul_ps(_mm_sub_ps(z11, z13), r2);
  __m128 z5 = _mm_mul_ps(_mm_add_ps(z10, z12), c1);
  __m128 u10 = _mm_sub_ps(z5, _mm_mul_ps(z12, c2));
  __m128 u12 = _mm_sub_ps(z5, _mm_mul_ps(z10, c3));
  __m128 t6 = _mm_sub_ps(u12, t7), t5 = _mm_sub_ps(u11, t6), t4 = _mm_sub_ps(u10, t5);
  v[0] = _mm_add_ps(t0, t7), v[7] = _mm_sub_ps(t0, t7), v[1] = _mm_add_ps(t1, t6), v[6] = _mm_sub_ps(t1, t6);
  v[2] = _mm_add_ps(t2, t5), v[5] = _mm_sub_ps(t2, t5), v[3] = _mm_add_ps(t3, t4), v[4] = _mm_sub_ps(t3, t4);
}
#endif

void idct_block(const int32_t* coef, const Multipliers& q, float* out, std::size_t stride, float centre, float top) {
  // Branch-free: most blocks have a few dozen non-zero coefficients in unpredictable places.
  alignas(16) float in[64];
  int32_t any_ac = 0;
  for (int i = 1; i < 64; ++i) any_ac |= coef[i];
  for (int i = 0; i < 64; ++i) in[i] = float(coef[i]) * q.m[i];
  if (any_ac == 0) {
    const float v = std::min(std::max(centre + in[0], 0.0f), top);
#if defined(__SSE2__)
    const __m128 flat = _mm_set1_ps(v);
    for (int y = 0; y < 8; ++y) _mm_storeu_ps(out + y * stride, flat), _mm_storeu_ps(out + y * stride + 4, flat);
#else
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[y * stride + x] = v;
#endif
    return;
  }
#if defined(__SSE2__)
  // Columns four at a time, transpose, rows four at a time, transpose back.
  __m128 a[8], b[8];
  for (int r = 0; r < 8; ++r) a[r] = _mm_load_ps(in + 8 * r), b[r] = _mm_load_ps(in + 8 * r + 4);
  aan_1d(a);
  aan_1d(b);
  // a[r] holds W[r][0..3], b[r] W[r][4..7]; gather per column u the rows 0..3 and 4..7.
  __m128 lo[8], hi[8];
  for (int half = 0; half < 2; ++half) {
    __m128* src = half ? b : a;
    __m128 r0 = src[0], r1 = src[1], r2 = src[2], r3 = src[3];
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    lo[4 * half] = r0, lo[4 * half + 1] = r1, lo[4 * half + 2] = r2, lo[4 * half + 3] = r3;
    __m128 s0 = src[4], s1 = src[5], s2 = src[6], s3 = src[7];
    _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
    hi[4 * half] = s0, hi[4 * half + 1] = s1, hi[4 * half + 2] = s2, hi[4 * half + 3] = s3;
  }
  // lo[u] = W[0..3][u], hi[u] = W[4..7][u]: the row transform with lanes over rows.
  const __m128 c = _mm_set1_ps(centre);
  lo[0] = _mm_add_ps(lo[0], c), hi[0] = _mm_add_ps(hi[0], c);
  aan_1d(lo);
  aan_1d(hi);
  const __m128 zero = _mm_setzero_ps(), limit = _mm_set1_ps(top);
  for (int half = 0; half < 2; ++half) {
    __m128* src = half ? hi : lo;  // src[x] = out[rows of this half][x]
    for (int group = 0; group < 2; ++group) {
      __m128 x0 = src[4 * group], x1 = src[4 * group + 1], x2 = src[4 * group + 2], x3 = src[4 * group + 3];
      _MM_TRANSPOSE4_PS(x0, x1, x2, x3);
      __m128 rows[4] = {x0, x1, x2, x3};
      for (int r = 0; r < 4; ++r)
        _mm_storeu_ps(out + (4 * half + r) * stride + 4 * group, _mm_min_ps(_mm_max_ps(rows[r], zero), limit));
    }
  }
#else
  float ws[64];
  for (int col = 0; col < 8; ++col) {
    float v[8];
    for (int r = 0; r < 8; ++r) v[r] = in[8 * r + col];
    aan_scalar(v);
    for (int r = 0; r < 8; ++r) ws[8 * r + col] = v[r];
  }
  for (int r = 0; r < 8; ++r) {
    float v[8];
    for (int x = 0; x < 8; ++x) v[x] = ws[8 * r + x];
    v[0] += centre;
    aan_scalar(v);
    for (int x = 0; x < 8; ++x) out[r * stride + x] = std::min(std::max(v[x], 0.0f), top);
  }
#endif
}

#if defined(__SSE2__)
// r0..r3 g0..g3 b0..b3 (low 12 bytes) stored as r g b r g b ...; writes 16 bytes.
__attribute__((target("ssse3"))) void store_interleaved_ssse3(uint8_t* o, __m128i bytes) {
  const __m128i order = _mm_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(bytes, order));
}
#endif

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
#if defined(__SSE2__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
#endif
  // Each component is transformed one block row band at a time (the 8 x v sample rows of an MCU
  // row) into a window of two bands, just ahead of the output rows that read it: the float
  // samples stay in cache instead of making a whole-picture plane. Every sample of a band is
  // written by its block's transform before it is read.
  struct Window {
    std::unique_ptr<float[]> samples;
    std::size_t stride = 0, band_rows = 0;
    uint64_t next_band = 0, bands = 0;
    Multipliers m;
  };
  std::vector<Window> windows(n);
  std::vector<Map> cols(n), rows(n);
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
    Window& w = windows[i];
    w.m = multipliers(q);
    w.stride = c.blocks_per_line * 8;
    w.band_rows = 8u * c.v;
    w.bands = f.mcus_y;
    w.samples.reset(new float[2 * w.band_rows * w.stride]);
    cols[i] = make_map(f.width, c.h, f.h_max, c.width);
    rows[i] = make_map(f.height, c.v, f.v_max, c.height);
  }
  // The row pointer of sample row r of component i, transforming bands up to r's.
  auto sample_row = [&](std::size_t i, uint32_t r) -> const float* {
    Window& w = windows[i];
    auto& c = f.components[i];
    const uint64_t band = std::min<uint64_t>(r / w.band_rows, w.bands ? w.bands - 1 : 0);
    while (w.next_band <= band) {
      float* base = w.samples.get() + (w.next_band % 2) * w.band_rows * w.stride;
      for (uint64_t by = 0; by < c.v; ++by) {
        const uint64_t block_row = w.next_band * c.v + by;
        for (uint64_t bx = 0; bx < c.blocks_per_line; ++bx)
          idct_block(c.coefficients.data() + (block_row * c.blocks_per_line + bx) * 64, w.m,
                     base + by * 8 * w.stride + bx * 8, w.stride, centre, top);
      }
      ++w.next_band;
    }
    return w.samples.get() + (band % 2) * w.band_rows * w.stride + (r - band * w.band_rows) * w.stride;
  };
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
    const float* src_row[4] = {};
    for (std::size_t i = 0; i < n; ++i) {
      float* dst = row[i].data();
      const float* r0 = sample_row(i, rows[i].i0[y]);
      if (cols[i].identity && rows[i].identity) {
        src_row[i] = r0;  // read in place
        continue;
      }
      src_row[i] = dst;
      // The maps stay inside the component's own samples, which lie inside its block grid.
      // Blend the two source rows first (at the component's own width), then widen.
      const float* r1 = sample_row(i, rows[i].i1[y]);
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
        uint32_t k0 = 1;
#if defined(__SSE2__)
        const __m128 three = _mm_set1_ps(0.75f), one = _mm_set1_ps(0.25f);
        for (; k0 + 4 < pairs; k0 += 4) {
          const __m128 cur = _mm_loadu_ps(blended + k0), prev = _mm_loadu_ps(blended + k0 - 1),
                       next = _mm_loadu_ps(blended + k0 + 1);
          const __m128 even = _mm_add_ps(_mm_mul_ps(three, cur), _mm_mul_ps(one, prev));
          const __m128 odd = _mm_add_ps(_mm_mul_ps(three, cur), _mm_mul_ps(one, next));
          _mm_storeu_ps(dst + 2 * k0, _mm_unpacklo_ps(even, odd));
          _mm_storeu_ps(dst + 2 * k0 + 4, _mm_unpackhi_ps(even, odd));
        }
#endif
        for (uint32_t k = k0; k < pairs; ++k) dst[2 * k] = 0.75f * blended[k] + 0.25f * blended[k - 1];
        for (uint32_t k = k0; k + 1 < pairs; ++k) dst[2 * k + 1] = 0.75f * blended[k] + 0.25f * blended[k + 1];
        dst[1] = pairs > 1 ? 0.75f * blended[0] + 0.25f * blended[1] : dst[1];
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
#if defined(__SSE2__)
    if (colour == Colour::YCbCr && n == 3 && f.precision == 8) {
      // Colour conversion, rounding, clamping (by saturation) and interleaving, four pixels
      // at a time.
      const float *Y = src_row[0], *Cb = src_row[1], *Cr = src_row[2];
      uint8_t* o = out.samples8.data() + uint64_t(y) * width * 3;
      // Bytes from this row's start to the end of the output: a 16-byte store may run into the
      // next row (rewritten later) but never past the end.
      const uint64_t out_left = out.samples8.size() - uint64_t(y) * width * 3;
      const __m128 c128 = _mm_set1_ps(centre), half = _mm_set1_ps(0.5f), k1 = _mm_set1_ps(1.402f),
                   k2 = _mm_set1_ps(0.344136f), k3 = _mm_set1_ps(0.714136f), k4 = _mm_set1_ps(1.772f);
      uint32_t x = 0;
      for (; x + 4 <= width; x += 4) {
        __m128 yv = _mm_loadu_ps(Y + x), cb = _mm_sub_ps(_mm_loadu_ps(Cb + x), c128),
               cr = _mm_sub_ps(_mm_loadu_ps(Cr + x), c128);
        __m128 r = _mm_add_ps(_mm_add_ps(yv, _mm_mul_ps(k1, cr)), half);
        __m128 g = _mm_add_ps(_mm_sub_ps(_mm_sub_ps(yv, _mm_mul_ps(k2, cb)), _mm_mul_ps(k3, cr)), half);
        __m128 b = _mm_add_ps(_mm_add_ps(yv, _mm_mul_ps(k4, cb)), half);
        __m128i ri = _mm_cvttps_epi32(r), gi = _mm_cvttps_epi32(g), bi = _mm_cvttps_epi32(b);
        __m128i rg = _mm_packs_epi32(ri, gi), bb = _mm_packs_epi32(bi, bi);
        __m128i bytes = _mm_packus_epi16(rg, bb);  // r0..r3 g0..g3 b0..b3 b0..b3
        if (ssse3 && 3 * uint64_t(x) + 16 <= out_left) {
          store_interleaved_ssse3(o + 3 * x, bytes);
          continue;
        }
        // r0..r3 | g0..g3 | b0..b3 as three 32-bit words, re-laid as r g b r | g b r g | b r g b.
        const uint32_t R = uint32_t(_mm_cvtsi128_si32(bytes)), G = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4))),
                       B = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
        const uint32_t w0 = (R & 0xFF) | (G & 0xFF) << 8 | (B & 0xFF) << 16 | (R >> 8 & 0xFF) << 24;
        const uint32_t w1 = (G >> 8 & 0xFF) | (B >> 8 & 0xFF) << 8 | (R >> 16 & 0xFF) << 16 | (G >> 16 & 0xFF) << 24;
        const uint32_t w2 = (B >> 16 & 0xFF) | (R >> 24) << 8 | (G >> 24) << 16 | (B >> 24) << 24;
        std::memcpy(o + 3 * x, &w0, 4);
        std::memcpy(o + 3 * x + 4, &w1, 4);
        std::memcpy(o + 3 * x + 8, &w2, 4);
      }
      for (; x < width; ++x) {
        const float yv = Y[x], cb = Cb[x] - centre, cr = Cr[x] - centre;
        auto byte = [](float v) {
          int r = int(v + 0.5f);
          return uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
        };
        o[3 * x] = byte(yv + 1.402f * cr);
        o[3 * x + 1] = byte(yv - 0.344136f * cb - 0.714136f * cr);
        o[3 * x + 2] = byte(yv + 1.772f * cb);
      }
      continue;
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
      if (src_row[i] != row[i].data()) std::copy(src_row[i], src_row[i] + width, row[i].data());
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
