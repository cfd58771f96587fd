// BC1 to BC5 block compression. Colour endpoints come from the principal axis of the block's
// colours, refined by least squares; every candidate is scored against the palette the decoder
// rebuilds, so what is kept is what will be seen.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "loom/dds/dds.hpp"

namespace loom::dds {
namespace {

struct Vec3 {
  float r = 0, g = 0, b = 0;
};

uint16_t quantise(Vec3 c) {
  auto q = [](float v, float levels) {
    if (std::isnan(v)) v = 0;
    v = std::clamp(v, 0.0f, 255.0f);
    return uint32_t(std::round(v * levels / 255.0f));
  };
  return uint16_t((q(c.r, 31) << 11) | (q(c.g, 63) << 5) | q(c.b, 31));
}

struct Candidate {
  std::array<uint8_t, 8> bytes{};
  uint64_t error = UINT64_MAX;
};

// Evaluates endpoint codes in one mode (four colours, or three and transparent).
Candidate evaluate(const RgbaBlock& block, uint16_t fit, uint16_t transparent, uint16_t a, uint16_t b, bool three) {
  uint16_t c0 = three ? std::min(a, b) : std::max(a, b), c1 = three ? std::max(a, b) : std::min(a, b);
  std::array<uint8_t, 8> raw{uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), 0, 0, 0, 0};
  // The palette exactly as the decoder builds it.
  auto expand = [](uint16_t c) {
    return std::array<int, 3>{int(((c >> 11) * 255u + 15) / 31), int((((c >> 5) & 63) * 255u + 31) / 63),
                              int(((c & 31) * 255u + 15) / 31)};
  };
  const auto p0 = expand(c0), p1 = expand(c1);
  std::array<std::array<int, 3>, 4> pal{p0, p1, {}, {}};
  const bool four = c0 > c1;
  const int entries = four ? 4 : 3;
  for (int k = 0; k < 3; ++k) {
    if (four) {
      pal[2][k] = (2 * p0[k] + p1[k] + 1) / 3;
      pal[3][k] = (p0[k] + 2 * p1[k] + 1) / 3;
    } else {
      pal[2][k] = (p0[k] + p1[k] + 1) >> 1;
    }
  }
  Candidate out;
  out.bytes = raw;
  out.error = 0;
  for (int i = 0; i < 16; ++i) {
    unsigned index = 0;
    if (transparent >> i & 1) {
      index = 3;
    } else if (fit >> i & 1) {
      int best = INT32_MAX;
      for (int e = 0; e < entries; ++e) {
        int d = 0;
        for (int k = 0; k < 3; ++k) {
          const int t = int(block[i][k]) - pal[e][k];
          d += t * t;
        }
        if (d < best) best = d, index = unsigned(e);
      }
      out.error += uint64_t(best);
    }
    out.bytes[4 + i / 4] |= uint8_t(index << (2 * (i % 4)));
  }
  return out;
}

std::array<uint8_t, 8> encode_colour(const RgbaBlock& block, uint16_t fit, uint16_t transparent, bool allow_three) {
  Vec3 points[16];
  int n = 0;
  for (int i = 0; i < 16; ++i)
    if (fit >> i & 1) points[n++] = {float(block[i][0]), float(block[i][1]), float(block[i][2])};
  if (n == 0) {
    std::array<uint8_t, 8> out{};
    if (transparent) std::fill(out.begin() + 4, out.end(), 0xFF);
    return out;
  }
  Vec3 e0 = points[0], e1 = points[0];
  bool all_equal = true;
  for (int i = 1; i < n; ++i)
    if (points[i].r != points[0].r || points[i].g != points[0].g || points[i].b != points[0].b) all_equal = false;
  if (!all_equal) {
    Vec3 m;
    for (int i = 0; i < n; ++i) m.r += points[i].r, m.g += points[i].g, m.b += points[i].b;
    m.r /= float(n), m.g /= float(n), m.b /= float(n);
    float c[3][3] = {};
    for (int i = 0; i < n; ++i) {
      const float d[3] = {points[i].r - m.r, points[i].g - m.g, points[i].b - m.b};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) c[a][b] += d[a] * d[b];
    }
    auto mul = [&](const float v[3], float out[3]) {
      for (int a = 0; a < 3; ++a) out[a] = c[a][0] * v[0] + c[a][1] * v[1] + c[a][2] * v[2];
    };
    float best[3] = {1, 0, 0};
    float best_score = -INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
      float v[3] = {0, 0, 0};
      v[axis] = 1;
      for (int it = 0; it < 8; ++it) {
        float w[3];
        mul(v, w);
        const float len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        if (len == 0 || !std::isnormal(len)) break;
        const float nv[3] = {w[0] / len, w[1] / len, w[2] / len};
        const bool same = nv[0] == v[0] && nv[1] == v[1] && nv[2] == v[2];
        std::memcpy(v, nv, sizeof v);
        if (same) break;
      }
      float cv[3];
      mul(v, cv);
      const float score = v[0] * cv[0] + v[1] * cv[1] + v[2] * cv[2];
      if (!(score < best_score)) best_score = score, std::memcpy(best, v, sizeof best);
    }
    float tmin = INFINITY, tmax = -INFINITY;
    for (int i = 0; i < n; ++i) {
      const float t = (points[i].r - m.r) * best[0] + (points[i].g - m.g) * best[1] + (points[i].b - m.b) * best[2];
      tmin = std::min(tmin, t), tmax = std::max(tmax, t);
    }
    auto at = [&](float t) {
      return Vec3{std::clamp(m.r + best[0] * t, 0.0f, 255.0f), std::clamp(m.g + best[1] * t, 0.0f, 255.0f),
                  std::clamp(m.b + best[2] * t, 0.0f, 255.0f)};
    };
    e0 = at(tmin), e1 = at(tmax);
  }
  uint16_t a = quantise(e0), b = quantise(e1);
  auto try_pair = [&](uint16_t x, uint16_t y, Candidate& best) {
    auto consider = [&](bool three) {
      Candidate c = evaluate(block, fit, transparent, x, y, three);
      if (c.error < best.error) best = c;
    };
    if (transparent) {
      consider(true);
    } else {
      consider(false);
      if (allow_three) consider(true);
    }
  };
  Candidate best;
  try_pair(a, b, best);
  std::pair<uint16_t, uint16_t> tried[3] = {{a, b}};
  int tried_count = 1;
  for (int round = 0; round < 2 && best.error != 0; ++round) {
    const uint16_t c0 = uint16_t(best.bytes[0] | (best.bytes[1] << 8)), c1 = uint16_t(best.bytes[2] | (best.bytes[3] << 8));
    double A = 0, B = 0, X = 0, P0[3] = {}, P1[3] = {};
    for (int i = 0; i < 16; ++i) {
      if (!(fit >> i & 1)) continue;
      const unsigned index = (best.bytes[4 + i / 4] >> (2 * (i % 4))) & 3;
      double w;
      if (c0 > c1) {
        static constexpr double kW[4] = {1, 0, 2.0 / 3, 1.0 / 3};
        w = kW[index];
      } else {
        if (index == 3) continue;
        static constexpr double kW[3] = {1, 0, 0.5};
        w = kW[index];
      }
      A += w * w, B += (1 - w) * (1 - w), X += w * (1 - w);
      for (int k = 0; k < 3; ++k) P0[k] += w * block[i][k], P1[k] += (1 - w) * block[i][k];
    }
    const double det = A * B - X * X;
    if (std::abs(det) < 0.001) break;
    Vec3 n0{float((B * P0[0] - X * P1[0]) / det), float((B * P0[1] - X * P1[1]) / det), float((B * P0[2] - X * P1[2]) / det)};
    Vec3 n1{float((A * P1[0] - X * P0[0]) / det), float((A * P1[1] - X * P0[1]) / det), float((A * P1[2] - X * P0[2]) / det)};
    const uint16_t q0 = quantise(n0), q1 = quantise(n1);
    bool seen = false;
    for (int t = 0; t < tried_count; ++t)
      if ((tried[t].first == q0 && tried[t].second == q1) || (tried[t].first == q1 && tried[t].second == q0)) seen = true;
    if (seen) break;
    tried[tried_count++] = {q0, q1};
    try_pair(q0, q1, best);
  }
  return best.bytes;
}

struct ChannelCandidate {
  std::array<uint8_t, 8> bytes{};
  uint64_t error = 0;
};

ChannelCandidate bc4_encode_block(const std::array<uint8_t, 16>& v, uint16_t present, uint8_t a0, uint8_t a1) {
  const auto pal = bc4_palette_u8(a0, a1);
  ChannelCandidate out;
  out.bytes[0] = a0, out.bytes[1] = a1;
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    if (!(present >> i & 1)) continue;
    int best = INT32_MAX;
    unsigned index = 0;
    for (unsigned e = 0; e < 8; ++e) {
      const int d = (int(v[i]) - pal[e]) * (int(v[i]) - pal[e]);
      if (d < best) best = d, index = e;
    }
    out.error += uint64_t(best);
    bits |= uint64_t(index) << (3 * i);
  }
  for (int k = 0; k < 6; ++k) out.bytes[2 + k] = uint8_t(bits >> (8 * k));
  return out;
}

std::array<uint8_t, 8> colour_half(const RgbaBlock& block, uint16_t present) {
  return encode_colour(block, present, 0, false);
}

}  // namespace

std::array<uint8_t, 8> bc4_encode_channel(const std::array<uint8_t, 16>& v, uint16_t present) {
  int lo = 256, hi = -1, lo2 = 256, hi2 = -1;
  for (int i = 0; i < 16; ++i) {
    if (!(present >> i & 1)) continue;
    lo = std::min(lo, int(v[i])), hi = std::max(hi, int(v[i]));
    if (v[i] != 0 && v[i] != 255) lo2 = std::min(lo2, int(v[i])), hi2 = std::max(hi2, int(v[i]));
  }
  if (hi < 0) lo = hi = 0;
  if (hi2 < 0) lo2 = hi2 = 0;
  const auto a = bc4_encode_block(v, present, uint8_t(hi), uint8_t(lo));
  const auto b = bc4_encode_block(v, present, uint8_t(lo2), uint8_t(hi2));
  return b.error < a.error ? b.bytes : a.bytes;
}

std::array<uint8_t, 8> bc1_encode_block(const RgbaBlock& block, uint16_t present) {
  uint16_t transparent = 0;
  for (int i = 0; i < 16; ++i)
    if ((present >> i & 1) && block[i][3] < 128) transparent |= uint16_t(1 << i);
  return encode_colour(block, uint16_t(present & ~transparent), transparent, true);
}

std::array<uint8_t, 16> bc2_encode_block(const RgbaBlock& block, uint16_t present) {
  std::array<uint8_t, 16> out{};
  for (int i = 0; i < 16; ++i) {
    const unsigned a = (present >> i & 1) ? block[i][3] : 0;
    out[i / 2] |= uint8_t(((a * 15 + 127) / 255) << (4 * (i % 2)));
  }
  const auto colour = colour_half(block, present);
  std::memcpy(out.data() + 8, colour.data(), 8);
  return out;
}

std::array<uint8_t, 16> bc3_encode_block(const RgbaBlock& block, uint16_t present) {
  std::array<uint8_t, 16> v{};
  for (int i = 0; i < 16; ++i) v[i] = block[i][3];
  std::array<uint8_t, 16> out{};
  const auto alpha = bc4_encode_channel(v, present);
  const auto colour = colour_half(block, present);
  std::memcpy(out.data(), alpha.data(), 8);
  std::memcpy(out.data() + 8, colour.data(), 8);
  return out;
}

}  // namespace loom::dds
