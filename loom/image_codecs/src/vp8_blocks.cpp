// VP8 colour conversion and luma scan records.
#include "loom/image_codecs/vp8.hpp"

namespace loom::image_codecs {

Yuv420Image rgb_to_yuv420(std::span<const uint8_t> px, uint32_t w, uint32_t h, unsigned bpp) {
  Yuv420Image out;
  out.width = w, out.height = h;
  const uint64_t cw = (uint64_t(w) + 1) / 2, ch = (uint64_t(h) + 1) / 2;
  out.y.resize(uint64_t(w) * h);
  out.u.resize(cw * ch);
  out.v.resize(cw * ch);
  auto at = [&](uint64_t x, uint64_t y) { return px.data() + (y * w + x) * bpp; };
  for (uint64_t y = 0; y < h; ++y)
    for (uint64_t x = 0; x < w; ++x) {
      const uint8_t* p = at(x, y);
      out.y[y * w + x] = uint8_t(((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16);
    }
  auto floor_div = [](int32_t a) { return a >= 0 ? a / 256 : -((-a + 255) / 256); };
  for (uint64_t j = 0; j < ch; ++j)
    for (uint64_t i = 0; i < cw; ++i) {
      const uint64_t xs[2] = {2 * i, std::min<uint64_t>(2 * i + 1, w - 1)}, ys[2] = {2 * j, std::min<uint64_t>(2 * j + 1, h - 1)};
      int32_t sum[3] = {0, 0, 0};
      for (uint64_t yy : ys)
        for (uint64_t xx : xs)
          for (int c = 0; c < 3; ++c) sum[c] += at(xx, yy)[c];
      const int32_t r = (sum[0] + 2) >> 2, g = (sum[1] + 2) >> 2, b = (sum[2] + 2) >> 2;
      out.u[j * cw + i] = uint8_t(floor_div(-38 * r - 74 * g + 112 * b + 128) + 128);
      out.v[j * cw + i] = uint8_t(floor_div(112 * r - 94 * g - 18 * b + 128) + 128);
    }
  return out;
}

void vp8_luma_ac_blocks(std::span<const std::array<int32_t, 16>> blocks, std::vector<Vp8ScanBlock>& out) {
  out.reserve(out.size() + blocks.size());
  for (const auto& raster : blocks) {
    Vp8ScanBlock s;
    for (int k = 0; k < 16; ++k) s.coefficients[k] = raster[kVp8Zigzag[k]];
    s.first = 1;
    s.end = 1;
    for (int k = 15; k >= 1; --k)
      if (s.coefficients[k] != 0) {
        s.end = uint64_t(k) + 1;
        break;
      }
    out.push_back(s);
  }
}

}  // namespace loom::image_codecs
