// VP8 intra prediction (RFC 6386 sections 12.2 and 12.3) and block transforms (section 14.3),
// with the standard's border values: 127 above the picture, 129 left of it.
#include <algorithm>

#include "loom/image_codecs/vp8.hpp"

namespace loom::image_codecs {
namespace {

uint8_t pix(const Vp8Plane& p, int64_t x, int64_t y) {
  if (y < 0) return 127;
  if (x < 0) return 129;
  const uint64_t index = uint64_t(y) * p.stride + uint64_t(x);
  return index < p.bytes.size() ? p.bytes[index] : 127;
}
uint8_t clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }
uint8_t avg2(int a, int b) { return uint8_t((a + b + 1) >> 1); }
uint8_t avg3(int a, int b, int c) { return uint8_t((a + 2 * b + c + 2) >> 2); }

}  // namespace

void vp8_predict_block(const Vp8Plane& plane, int64_t x, int64_t y, unsigned n, uint8_t mode, std::span<uint8_t> out) {
  uint8_t above[16], left[16];
  for (unsigned j = 0; j < n; ++j) above[j] = pix(plane, x + j, y - 1), left[j] = pix(plane, x - 1, y + j);
  const int corner = pix(plane, x - 1, y - 1);
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      uint8_t v;
      switch (mode) {
        case 1: v = above[j]; break;
        case 2: v = left[i]; break;
        case 3: v = clamp255(left[i] + above[j] - corner); break;
        default: {
          const int s = n == 16 ? 4 : 3;
          int sum_above = 0, sum_left = 0;
          for (unsigned k = 0; k < n; ++k) sum_above += above[k], sum_left += left[k];
          if (x != 0 && y != 0) v = uint8_t((sum_above + sum_left + (1 << s)) >> (s + 1));
          else if (y != 0) v = uint8_t((sum_above + (1 << (s - 1))) >> s);
          else if (x != 0) v = uint8_t((sum_left + (1 << (s - 1))) >> s);
          else v = 128;
        }
      }
      out[i * n + j] = v;
    }
}

Vp8SubblockEdges vp8_subblock_edges(const Vp8Plane& p, int64_t mb_x, int64_t mb_y, unsigned subblock, unsigned mb_columns) {
  const int64_t c = subblock % 4, r = subblock / 4, gx = mb_x + 4 * c, gy = mb_y + 4 * r;
  Vp8SubblockEdges e;
  for (int k = 0; k < 4; ++k) e.above[k] = pix(p, gx + k, gy - 1), e.left[k] = pix(p, gx - 1, gy + k);
  e.top_left = pix(p, gx - 1, gy - 1);
  for (int k = 0; k < 4; ++k) {
    if (c < 3) e.above[4 + k] = pix(p, gx + 4 + k, gy - 1);
    else if (mb_x / 16 + 1 == int64_t(mb_columns)) e.above[4 + k] = pix(p, mb_x + 15, mb_y - 1);
    else e.above[4 + k] = pix(p, mb_x + 16 + k, mb_y - 1);
  }
  return e;
}

void vp8_predict_subblock(const Vp8SubblockEdges& e, uint8_t mode, std::span<uint8_t, 16> out) {
  const auto& A = e.above;
  const auto& L = e.left;
  const int P = e.top_left;
  auto B = [&](int r, int c) -> uint8_t& { return out[std::size_t(4 * r + c)]; };
  switch (mode) {
    case 1:
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) B(r, c) = clamp255(L[r] + A[c] - P);
      break;
    case 2: {
      const uint8_t row[4] = {avg3(P, A[0], A[1]), avg3(A[0], A[1], A[2]), avg3(A[1], A[2], A[3]), avg3(A[2], A[3], A[4])};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) B(r, c) = row[c];
      break;
    }
    case 3: {
      const uint8_t col[4] = {avg3(P, L[0], L[1]), avg3(L[0], L[1], L[2]), avg3(L[1], L[2], L[3]), avg3(L[2], L[3], L[3])};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) B(r, c) = col[r];
      break;
    }
    case 4:
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          B(r, c) = r + c < 6 ? avg3(A[r + c], A[r + c + 1], A[r + c + 2]) : avg3(A[6], A[7], A[7]);
      break;
    case 5:
      // Written out cell by cell: g++ 12 vectorised the loop over the edge array wrongly at -O2
      // (the bottom-left cells came out as garbage in release builds only).
      B(3, 0) = avg3(L[3], L[2], L[1]);
      B(3, 1) = B(2, 0) = avg3(L[2], L[1], L[0]);
      B(3, 2) = B(2, 1) = B(1, 0) = avg3(L[1], L[0], P);
      B(3, 3) = B(2, 2) = B(1, 1) = B(0, 0) = avg3(L[0], P, A[0]);
      B(2, 3) = B(1, 2) = B(0, 1) = avg3(P, A[0], A[1]);
      B(1, 3) = B(0, 2) = avg3(A[0], A[1], A[2]);
      B(0, 3) = avg3(A[1], A[2], A[3]);
      break;
    case 6:
      B(0, 0) = B(2, 1) = avg2(P, A[0]);
      B(0, 1) = B(2, 2) = avg2(A[0], A[1]);
      B(0, 2) = B(2, 3) = avg2(A[1], A[2]);
      B(0, 3) = avg2(A[2], A[3]);
      B(1, 0) = B(3, 1) = avg3(L[0], P, A[0]);
      B(1, 1) = B(3, 2) = avg3(P, A[0], A[1]);
      B(1, 2) = B(3, 3) = avg3(A[0], A[1], A[2]);
      B(1, 3) = avg3(A[1], A[2], A[3]);
      B(2, 0) = avg3(L[1], L[0], P);
      B(3, 0) = avg3(L[2], L[1], L[0]);
      break;
    case 7:
      B(0, 0) = avg2(A[0], A[1]);
      B(1, 0) = avg3(A[0], A[1], A[2]);
      B(0, 1) = B(2, 0) = avg2(A[1], A[2]);
      B(1, 1) = B(3, 0) = avg3(A[1], A[2], A[3]);
      B(0, 2) = B(2, 1) = avg2(A[2], A[3]);
      B(1, 2) = B(3, 1) = avg3(A[2], A[3], A[4]);
      B(0, 3) = B(2, 2) = avg2(A[3], A[4]);
      B(1, 3) = B(3, 2) = avg3(A[3], A[4], A[5]);
      B(2, 3) = avg3(A[4], A[5], A[6]);
      B(3, 3) = avg3(A[5], A[6], A[7]);
      break;
    case 8:
      B(0, 0) = B(1, 2) = avg2(L[0], P);
      B(0, 1) = B(1, 3) = avg3(L[0], P, A[0]);
      B(0, 2) = avg3(P, A[0], A[1]);
      B(0, 3) = avg3(A[0], A[1], A[2]);
      B(1, 0) = B(2, 2) = avg2(L[1], L[0]);
      B(1, 1) = B(2, 3) = avg3(L[1], L[0], P);
      B(2, 0) = B(3, 2) = avg2(L[2], L[1]);
      B(2, 1) = B(3, 3) = avg3(L[2], L[1], L[0]);
      B(3, 0) = avg2(L[3], L[2]);
      B(3, 1) = avg3(L[3], L[2], L[1]);
      break;
    case 9:
      B(0, 0) = avg2(L[0], L[1]);
      B(0, 1) = avg3(L[0], L[1], L[2]);
      B(0, 2) = B(1, 0) = avg2(L[1], L[2]);
      B(0, 3) = B(1, 1) = avg3(L[1], L[2], L[3]);
      B(1, 2) = B(2, 0) = avg2(L[2], L[3]);
      B(1, 3) = B(2, 1) = avg3(L[2], L[3], L[3]);
      B(2, 2) = B(2, 3) = B(3, 0) = B(3, 1) = B(3, 2) = B(3, 3) = L[3];
      break;
    default: {
      int sum = 4;
      for (int k = 0; k < 4; ++k) sum += A[k] + L[k];
      std::fill(out.begin(), out.end(), uint8_t(sum >> 3));
    }
  }
}

std::array<int32_t, 16> vp8_forward_dct(const std::array<int32_t, 16>& in) {
  std::array<int32_t, 16> mid{}, out{};
  for (int c = 0; c < 4; ++c) {
    const int64_t x0 = in[c], x1 = in[4 + c], x2 = in[8 + c], x3 = in[12 + c];
    mid[c] = int32_t(x0 + x1 + x2 + x3);
    mid[4 + c] = int32_t((85627 * (x0 - x3) + 35468 * (x1 - x2) + 32768) >> 16);
    mid[8 + c] = int32_t(x0 - x1 - x2 + x3);
    mid[12 + c] = int32_t((35468 * (x0 - x3) - 85627 * (x1 - x2) + 32768) >> 16);
  }
  for (int r = 0; r < 4; ++r) {
    const int64_t y0 = mid[4 * r], y1 = mid[4 * r + 1], y2 = mid[4 * r + 2], y3 = mid[4 * r + 3];
    out[4 * r] = int32_t((y0 + y1 + y2 + y3 + 1) >> 1);
    out[4 * r + 1] = int32_t((85627 * (y0 - y3) + 35468 * (y1 - y2) + 65536) >> 17);
    out[4 * r + 2] = int32_t((y0 - y1 - y2 + y3 + 1) >> 1);
    out[4 * r + 3] = int32_t((35468 * (y0 - y3) - 85627 * (y1 - y2) + 65536) >> 17);
  }
  return out;
}

std::array<int32_t, 16> vp8_forward_wht(const std::array<int32_t, 16>& in) {
  static constexpr int kH[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  std::array<int32_t, 16> out{};
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) {
      int64_t s = 0;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) s += int64_t(in[4 * i + j]) * kH[v][i] * kH[u][j];
      out[4 * v + u] = int32_t(s > 0 ? (s + 1) / 2 : s < 0 ? (s - 1) / 2 : 0);
    }
  return out;
}

std::array<int32_t, 16> vp8_inverse_dct(const std::array<int32_t, 16>& in) {
  std::array<int32_t, 16> mid{}, out{};
  auto pass = [](int32_t i0, int32_t i1, int32_t i2, int32_t i3, int32_t* o, int stride, bool last) {
    const int32_t a = i0 + i2, b = i0 - i2;
    const int32_t c1 = ((i1 * 35468) >> 16) - (i3 + ((i3 * 20091) >> 16));
    const int32_t d1 = (i1 + ((i1 * 20091) >> 16)) + ((i3 * 35468) >> 16);
    const int32_t v[4] = {a + d1, b + c1, b - c1, a - d1};
    for (int k = 0; k < 4; ++k) o[k * stride] = last ? (v[k] + 4) >> 3 : v[k];
  };
  for (int c = 0; c < 4; ++c) pass(in[c], in[4 + c], in[8 + c], in[12 + c], mid.data() + c, 4, false);
  for (int r = 0; r < 4; ++r) pass(mid[4 * r], mid[4 * r + 1], mid[4 * r + 2], mid[4 * r + 3], out.data() + 4 * r, 1, true);
  return out;
}

}  // namespace loom::image_codecs
