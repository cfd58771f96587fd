#pragma once
// The context model of JPEG-LS (ITU-T T.87 Annex A) shared by the decoder and the encoder:
// coding parameters, gradient quantisation, the regular and run-interruption contexts and
// their updates, so that both sides evolve identically.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace loom::image_codecs::jpegls {

struct Parameters {
  int32_t maxval = 255, near = 0, range = 256, qbpp = 8, limit = 32, t1 = 3, t2 = 7, t3 = 21, reset = 64;
};

inline constexpr std::array<int, 32> kJ = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                           4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};

struct Context {
  int32_t a = 0, b = 0, c = 0, n = 1;
};
struct RunContext {
  int32_t a = 0, n = 1, nn = 0;
};

struct Model {
  Parameters p;
  std::array<Context, 365> regular{};
  std::array<RunContext, 2> run{};
  int run_index = 0;

  explicit Model(const Parameters& params) : p(params) {
    const int32_t a = std::max(2, (p.range + 32) / 64);
    for (auto& c : regular) c = {a, 0, 0, 1};
    for (auto& c : run) c = {a, 1, 0};
  }

  int quantise(int32_t d) const {
    if (d <= -p.t3) return -4;
    if (d <= -p.t2) return -3;
    if (d <= -p.t1) return -2;
    if (d < -p.near) return -1;
    if (d <= p.near) return 0;
    if (d < p.t1) return 1;
    if (d < p.t2) return 2;
    if (d < p.t3) return 3;
    return 4;
  }

  static int32_t median(int32_t ra, int32_t rb, int32_t rc) {
    if (rc >= std::max(ra, rb)) return std::min(ra, rb);
    if (rc <= std::min(ra, rb)) return std::max(ra, rb);
    return ra + rb - rc;
  }

  static int golomb_k(int32_t n, int32_t a) {
    int k = 0;
    while ((int64_t(n) << k) < a && k < 31) ++k;
    return k;
  }

  void update(Context& c, int32_t err) {
    c.a += std::abs(err);
    c.b += err * (2 * p.near + 1);
    if (c.n == p.reset) {
      c.a >>= 1;
      c.b >>= 1;  // arithmetic: towards minus infinity
      c.n >>= 1;
    }
    c.n += 1;
    if (c.b + c.n <= 0) {
      c.b += c.n;
      if (c.b <= -c.n) c.b = -c.n + 1;
      if (c.c > -128) --c.c;
    } else if (c.b > 0) {
      c.b -= c.n;
      if (c.b > 0) c.b = 0;
      if (c.c < 127) ++c.c;
    }
  }

  int run_k(int ri) const {
    const RunContext& c = run[ri];
    const int32_t temp = c.a + (c.n >> 1) * ri;
    return golomb_k(c.n, temp);
  }
  bool run_map(int ri, int32_t err, int k) const {
    const RunContext& c = run[ri];
    return (k == 0 && err > 0 && 2 * c.nn < c.n) || (err < 0 && 2 * c.nn >= c.n) || (err < 0 && k != 0);
  }
  void run_update(int ri, int32_t err, int32_t mapped) {
    RunContext& c = run[ri];
    if (err < 0) ++c.nn;
    c.a += (mapped + 1 - ri) >> 1;
    if (c.n == p.reset) {
      c.a >>= 1;
      c.n >>= 1;
      c.nn >>= 1;
    }
    c.n += 1;
  }

  int32_t fix(int32_t v) const {
    const int32_t span = p.range * (2 * p.near + 1);
    if (v < -p.near) v += span;
    else if (v > p.maxval + p.near) v -= span;
    return std::clamp(v, 0, p.maxval);
  }
  int32_t reduce(int32_t err) const {
    if (err < 0) err += p.range;
    if (err >= (p.range + 1) / 2) err -= p.range;
    return err;
  }
};

}  // namespace loom::image_codecs::jpegls
