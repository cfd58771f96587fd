// Four SHA-512 digests side by side in AVX2 registers, or eight in AVX-512 registers.
#include "sha512_lanes.hpp"

#include <immintrin.h>

#include <cstring>

namespace loom::crypto::detail {
namespace {

// The first 64 bits of the fractional parts of the cube roots of the first 80 primes.
constexpr uint64_t kRound[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,};
// The first 64 bits of the fractional parts of the square roots of the first 8 primes.
constexpr uint64_t kInitial[8] = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

#define LOOM_AVX2 __attribute__((target("avx2")))

LOOM_AVX2 inline __m256i rotr(__m256i x, int n) {
  return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}
LOOM_AVX2 inline __m256i add(__m256i a, __m256i b) { return _mm256_add_epi64(a, b); }
LOOM_AVX2 inline __m256i x3(__m256i a, __m256i b, __m256i c) { return _mm256_xor_si256(_mm256_xor_si256(a, b), c); }

uint64_t load_be(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

LOOM_AVX2 void compress_x4(const uint8_t blocks[4][128], uint8_t digests[4][64]) {
  __m256i w[80];
  for (int t = 0; t < 16; ++t) {
    w[t] = _mm256_set_epi64x(static_cast<long long>(load_be(blocks[3] + 8 * t)), static_cast<long long>(load_be(blocks[2] + 8 * t)),
                             static_cast<long long>(load_be(blocks[1] + 8 * t)), static_cast<long long>(load_be(blocks[0] + 8 * t)));
  }
  for (int t = 16; t < 80; ++t) {
    const __m256i s0 = x3(rotr(w[t - 15], 1), rotr(w[t - 15], 8), _mm256_srli_epi64(w[t - 15], 7));
    const __m256i s1 = x3(rotr(w[t - 2], 19), rotr(w[t - 2], 61), _mm256_srli_epi64(w[t - 2], 6));
    w[t] = add(add(s1, w[t - 7]), add(s0, w[t - 16]));
  }
  __m256i v[8];
  for (int i = 0; i < 8; ++i) v[i] = _mm256_set1_epi64x(static_cast<long long>(kInitial[i]));
  __m256i a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5], g = v[6], h = v[7];
  for (int t = 0; t < 80; ++t) {
    const __m256i big_s1 = x3(rotr(e, 14), rotr(e, 18), rotr(e, 41));
    const __m256i ch = _mm256_xor_si256(_mm256_and_si256(e, f), _mm256_andnot_si256(e, g));
    const __m256i t1 = add(add(add(h, big_s1), add(ch, _mm256_set1_epi64x(static_cast<long long>(kRound[t])))), w[t]);
    const __m256i big_s0 = x3(rotr(a, 28), rotr(a, 34), rotr(a, 39));
    const __m256i maj = x3(_mm256_and_si256(a, b), _mm256_and_si256(a, c), _mm256_and_si256(b, c));
    const __m256i t2 = add(big_s0, maj);
    h = g;
    g = f;
    f = e;
    e = add(d, t1);
    d = c;
    c = b;
    b = a;
    a = add(t1, t2);
  }
  const __m256i out[8] = {add(a, v[0]), add(b, v[1]), add(c, v[2]), add(d, v[3]),
                          add(e, v[4]), add(f, v[5]), add(g, v[6]), add(h, v[7])};
  for (int i = 0; i < 8; ++i) {
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), out[i]);
    for (int lane = 0; lane < 4; ++lane) {
      for (int k = 0; k < 8; ++k) digests[lane][8 * i + k] = static_cast<uint8_t>(lanes[lane] >> (56 - 8 * k));
    }
  }
}

#define LOOM_AVX512 __attribute__((target("avx512f")))

// The zero-masking forms with every lane selected: the plain forms' headers in g++ 12 start
// from an undefined register, which its uninitialised-value warning flags.
constexpr __mmask8 kAll = 0xFF;

// The same rounds eight lanes wide, with the rotate and three-input logic instructions.
LOOM_AVX512 void compress_x8(const uint8_t blocks[8][128], uint8_t digests[8][64]) {
  __m512i w[80];
  for (int t = 0; t < 16; ++t) {
    alignas(64) uint64_t lanes[8];
    for (int lane = 0; lane < 8; ++lane) lanes[lane] = load_be(blocks[lane] + 8 * t);
    w[t] = _mm512_load_si512(lanes);
  }
  for (int t = 16; t < 80; ++t) {
    const __m512i s0 = _mm512_ternarylogic_epi64(_mm512_maskz_ror_epi64(kAll, w[t - 15], 1), _mm512_maskz_ror_epi64(kAll, w[t - 15], 8),
                                                 _mm512_maskz_srli_epi64(kAll, w[t - 15], 7), 0x96);
    const __m512i s1 = _mm512_ternarylogic_epi64(_mm512_maskz_ror_epi64(kAll, w[t - 2], 19), _mm512_maskz_ror_epi64(kAll, w[t - 2], 61),
                                                 _mm512_maskz_srli_epi64(kAll, w[t - 2], 6), 0x96);
    w[t] = _mm512_add_epi64(_mm512_add_epi64(s1, w[t - 7]), _mm512_add_epi64(s0, w[t - 16]));
  }
  __m512i v[8];
  for (int i = 0; i < 8; ++i) v[i] = _mm512_set1_epi64(static_cast<long long>(kInitial[i]));
  __m512i a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5], g = v[6], h = v[7];
  for (int t = 0; t < 80; ++t) {
    const __m512i big_s1 = _mm512_ternarylogic_epi64(_mm512_maskz_ror_epi64(kAll, e, 14), _mm512_maskz_ror_epi64(kAll, e, 18), _mm512_maskz_ror_epi64(kAll, e, 41), 0x96);
    const __m512i ch = _mm512_ternarylogic_epi64(e, f, g, 0xCA);  // e ? f : g
    const __m512i t1 = _mm512_add_epi64(_mm512_add_epi64(_mm512_add_epi64(h, big_s1), _mm512_add_epi64(ch, _mm512_set1_epi64(static_cast<long long>(kRound[t])))), w[t]);
    const __m512i big_s0 = _mm512_ternarylogic_epi64(_mm512_maskz_ror_epi64(kAll, a, 28), _mm512_maskz_ror_epi64(kAll, a, 34), _mm512_maskz_ror_epi64(kAll, a, 39), 0x96);
    const __m512i maj = _mm512_ternarylogic_epi64(a, b, c, 0xE8);  // majority
    const __m512i t2 = _mm512_add_epi64(big_s0, maj);
    h = g;
    g = f;
    f = e;
    e = _mm512_add_epi64(d, t1);
    d = c;
    c = b;
    b = a;
    a = _mm512_add_epi64(t1, t2);
  }
  const __m512i out[8] = {_mm512_add_epi64(a, v[0]), _mm512_add_epi64(b, v[1]), _mm512_add_epi64(c, v[2]), _mm512_add_epi64(d, v[3]),
                          _mm512_add_epi64(e, v[4]), _mm512_add_epi64(f, v[5]), _mm512_add_epi64(g, v[6]), _mm512_add_epi64(h, v[7])};
  for (int i = 0; i < 8; ++i) {
    alignas(64) uint64_t lanes[8];
    _mm512_store_si512(lanes, out[i]);
    for (int lane = 0; lane < 8; ++lane) {
      for (int k = 0; k < 8; ++k) digests[lane][8 * i + k] = static_cast<uint8_t>(lanes[lane] >> (56 - 8 * k));
    }
  }
}

template <int N> void pad_blocks(const uint8_t* const messages[N], std::size_t length, uint8_t blocks[N][128]) {
  const uint64_t bits = static_cast<uint64_t>(length) * 8;
  for (int lane = 0; lane < N; ++lane) {
    std::memset(blocks[lane], 0, 128);
    std::memcpy(blocks[lane], messages[lane], length);
    blocks[lane][length] = 0x80;
    for (int k = 0; k < 8; ++k) blocks[lane][127 - k] = static_cast<uint8_t>(bits >> (8 * k));
  }
}

}  // namespace

bool sha512_lanes_wide() noexcept {
  static const bool available = __builtin_cpu_supports("avx512f");
  return available;
}

void sha512_short_x8(const uint8_t* const messages[8], std::size_t length, uint8_t digests[8][64]) noexcept {
  alignas(64) uint8_t blocks[8][128];
  pad_blocks<8>(messages, length, blocks);
  compress_x8(blocks, digests);
}

bool sha512_lanes_available() noexcept {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

void sha512_short_x4(const uint8_t* const messages[4], std::size_t length, uint8_t digests[4][64]) noexcept {
  alignas(32) uint8_t blocks[4][128];
  pad_blocks<4>(messages, length, blocks);
  compress_x4(blocks, digests);
}

}  // namespace loom::crypto::detail
