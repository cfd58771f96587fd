// Reconstruction: dequantisation and the inverse DCT into floating-point planes, then each
// component sampled at every pixel (bilinear where it is subsampled), colour conversion and
// rounding into interleaved 8- or 16-bit samples.
#include <algorithm>
#include <cmath>

#include "decoder.hpp"

namespace loom::jpeg::detail {
namespace {

struct Basis {
  float b[8][8];  // b[x][u] = C(u) / 2 * cos((2x + 1) u pi / 16)
  Basis() {
    for (int x = 0; x < 8; ++x)
      for (int u = 0; u < 8; ++u)
        b[x][u] = float((u == 0 ? std::sqrt(0.5) : 1.0) / 2 * std::cos((2 * x + 1) * u * M_PI / 16));
  }
};
const Basis& basis() {
  static const Basis instance;
  return instance;
}

void idct_block(const int32_t* coef, const uint16_t* q, float* out, std::size_t stride, float centre, float top) {
  const Basis& B = basis();
  float F[8][8] = {};
  bool row_used[8] = {};
  bool ac = false;
  for (int i = 0; i < 64; ++i) {
    if (coef[i] == 0) continue;
    int n = kZigZag[i];
    F[n / 8][n % 8] = float(q[i]) * float(coef[i]);
    row_used[n / 8] = true;
    ac |= i > 0;
  }
  if (!ac) {
    // c(0) / 2 on each axis: a DC-only block is F / 8 around the centre.
    const float v = std::clamp(centre + F[0][0] * B.b[0][0] * B.b[0][0], 0.0f, top);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[y * stride + x] = v;
    return;
  }
  float T[8][8] = {};
  for (int v = 0; v < 8; ++v) {
    if (!row_used[v]) continue;
    for (int x = 0; x < 8; ++x) {
      float s = 0;
      for (int u = 0; u < 8; ++u) s += F[v][u] * B.b[x][u];
      T[v][x] = s;
    }
  }
  for (int y = 0; y < 8; ++y) {
    float row[8] = {};
    for (int v = 0; v < 8; ++v) {
      if (!row_used[v]) continue;
      const float w = B.b[y][v];
      for (int x = 0; x < 8; ++x) row[x] += w * T[v][x];
    }
    for (int x = 0; x < 8; ++x) out[y * stride + x] = std::clamp(row[x] + centre, 0.0f, top);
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
    strides[i] = c.blocks_per_line * 8;
    planes[i].assign(c.blocks_per_line * c.block_rows * 64, 0.0f);
    const uint64_t blocks = c.blocks_per_line * c.block_rows;
    for (uint64_t b = 0; b < blocks; ++b) {
      float* at = planes[i].data() + (b / c.blocks_per_line) * 8 * strides[i] + (b % c.blocks_per_line) * 8;
      idct_block(c.coefficients.data() + b * 64, q, at, strides[i], centre, top);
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
  std::vector<float> line(std::size_t(f.width) * n);
  for (uint32_t y = 0; y < f.height; ++y) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto& plane = planes[i];
      const std::size_t stride = strides[i];
      const uint32_t y0 = rows[i].i0[y], y1 = rows[i].i1[y];
      const float wy = rows[i].w[y];
      auto s = [&](uint32_t r, uint32_t c) {
        std::size_t at = std::size_t(r) * stride + c;
        return at < plane.size() ? plane[at] : 0.0f;
      };
      if (cols[i].identity && rows[i].identity) {
        const float* src = plane.data() + std::size_t(y) * stride;
        for (uint32_t x = 0; x < f.width; ++x) line[x * n + i] = src[x];
        continue;
      }
      for (uint32_t x = 0; x < f.width; ++x) {
        const uint32_t x0 = cols[i].i0[x], x1 = cols[i].i1[x];
        const float wx = cols[i].w[x];
        float a = s(y0, x0), b = s(y0, x1), c = s(y1, x0), d = s(y1, x1);
        float upper = a + (b - a) * wx, lower = c + (d - c) * wx;
        line[x * n + i] = upper + (lower - upper) * wy;
      }
    }
    for (uint32_t x = 0; x < f.width; ++x) {
      float* v = line.data() + x * n;
      if (colour == Colour::YCbCr || colour == Colour::Ycck) {
        float Y = v[0], cb = v[1] - centre, cr = v[2] - centre;
        v[0] = Y + 1.402f * cr;
        v[1] = Y - 0.344136f * cb - 0.714136f * cr;
        v[2] = Y + 1.772f * cb;
        if (colour == Colour::Ycck) v[3] = top - v[3];
      } else if (colour == Colour::Invert) {
        for (int k = 0; k < 4; ++k) v[k] = top - v[k];
      }
    }
    const uint64_t base = uint64_t(y) * f.width * n;
    if (f.precision == 8) {
      uint8_t* o = out.samples8.data() + base;
      for (std::size_t k = 0; k < line.size(); ++k) o[k] = uint8_t(std::clamp(line[k], 0.0f, 255.0f) + 0.5f);
    } else {
      uint16_t* o = out.samples16.data() + base;
      for (std::size_t k = 0; k < line.size(); ++k)
        o[k] = uint16_t(std::clamp(std::round(std::clamp(line[k], 0.0f, 4095.0f) * 65535.0f / 4095.0f), 0.0f, 65535.0f));
    }
  }
  out.width = f.width;
  out.height = f.height;
  out.components = uint8_t(n);
  out.precision = uint8_t(f.precision);
  return {};
}

}  // namespace loom::jpeg::detail
