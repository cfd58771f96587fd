// CRC-32 by carry-less multiplication where the processor has it.
//
// Checking every entry's CRC-32 is part of reading it, and zlib's table-driven CRC cost nearly
// half as much time as inflating. Folding 64 bytes at a time with PCLMULQDQ (the method of
// Gopal et al., "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ Instruction",
// Intel, 2009) makes it a small fraction. Short inputs and tails go through zlib.

#include "crc32.hpp"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace loom::zip {

namespace {

uint32_t crc32_zlib(uint32_t crc, const uint8_t* data, std::size_t size) noexcept {
  return static_cast<uint32_t>(crc32_z(crc, data, size));
}

#if defined(__x86_64__)

// Constants for the bit-reflected polynomial 0x04C11DB7: for folding a lane forward by D bits,
// x^(D+32) and x^(D-32) mod P (reflected, shifted left by one), for D = 2048, 512 and 128; then
// x^64 mod P, and Barrett's P and mu.
constexpr uint64_t kFold256Low = 0x11542778a, kFold256High = 0x1322d1430;
constexpr uint64_t kFold4Low = 0x154442bd4, kFold4High = 0x1c6e41596;
constexpr uint64_t kFold1Low = 0x1751997d0, kFold1High = 0x0ccaa009e;
constexpr uint64_t kFold64 = 0x163cd6124;
constexpr uint64_t kPoly = 0x1db710641, kMu = 0x1f7011641;

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Folds four 16-byte lanes that stand for the 64 bytes before `p`, then the rest of `size` (a
// multiple of 16), and reduces to the CRC.
__attribute__((target("pclmul,sse4.1"))) uint32_t crc32_finish(__m128i x0, __m128i x1, __m128i x2, __m128i x3,
                                                                const uint8_t* p, std::size_t size) {
  const __m128i k1 = _mm_set_epi64x(static_cast<long long>(kFold1High), static_cast<long long>(kFold1Low));
  __m128i x = _mm_xor_si128(fold(x0, k1), x1);
  x = _mm_xor_si128(fold(x, k1), x2);
  x = _mm_xor_si128(fold(x, k1), x3);
  while (size >= 16) {
    x = _mm_xor_si128(fold(x, k1), load(p));
    p += 16;
    size -= 16;
  }
  // 128 bits to 64, then 96 to 64, then Barrett reduction to 32.
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, k1, 0x10));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), _mm_set_epi64x(0, static_cast<long long>(kFold64)), 0x00);
  x = _mm_xor_si128(_mm_srli_si128(x, 4), t);
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(kMu), static_cast<long long>(kPoly));
  t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
  x = _mm_xor_si128(x, t);
  return ~static_cast<uint32_t>(_mm_extract_epi32(x, 1));
}

// `size` is at least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32_t crc32_folded(uint32_t crc, const uint8_t* p, std::size_t size) {
  const __m128i k4 = _mm_set_epi64x(static_cast<long long>(kFold4High), static_cast<long long>(kFold4Low));
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  p += 64;
  size -= 64;
  while (size >= 64) {
    x0 = _mm_xor_si128(fold(x0, k4), load(p));
    x1 = _mm_xor_si128(fold(x1, k4), load(p + 16));
    x2 = _mm_xor_si128(fold(x2, k4), load(p + 32));
    x3 = _mm_xor_si128(fold(x3, k4), load(p + 48));
    p += 64;
    size -= 64;
  }
  return crc32_finish(x0, x1, x2, x3, p, size);
}

#define LOOM_WIDE_TARGET __attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1")))

LOOM_WIDE_TARGET inline __m512i fold_wide(__m512i x, __m512i k) {
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11));
}

// The same with sixteen lanes in four 512-bit registers, 256 bytes a step, where the processor
// multiplies four lanes at once. `size` is at least 256 and a multiple of 16.
LOOM_WIDE_TARGET uint32_t crc32_folded_wide(uint32_t crc, const uint8_t* p, std::size_t size) {
  constexpr long long h256 = static_cast<long long>(kFold256High), l256 = static_cast<long long>(kFold256Low);
  constexpr long long h64 = static_cast<long long>(kFold4High), l64 = static_cast<long long>(kFold4Low);
  const __m512i k256 = _mm512_set_epi64(h256, l256, h256, l256, h256, l256, h256, l256);
  const __m512i k64 = _mm512_set_epi64(h64, l64, h64, l64, h64, l64, h64, l64);
  __m512i x0 = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(~crc))));
  __m512i x1 = _mm512_loadu_si512(p + 64), x2 = _mm512_loadu_si512(p + 128), x3 = _mm512_loadu_si512(p + 192);
  p += 256;
  size -= 256;
  while (size >= 256) {
    x0 = _mm512_xor_si512(fold_wide(x0, k256), _mm512_loadu_si512(p));
    x1 = _mm512_xor_si512(fold_wide(x1, k256), _mm512_loadu_si512(p + 64));
    x2 = _mm512_xor_si512(fold_wide(x2, k256), _mm512_loadu_si512(p + 128));
    x3 = _mm512_xor_si512(fold_wide(x3, k256), _mm512_loadu_si512(p + 192));
    p += 256;
    size -= 256;
  }
  x1 = _mm512_xor_si512(fold_wide(x0, k64), x1);
  x2 = _mm512_xor_si512(fold_wide(x1, k64), x2);
  x3 = _mm512_xor_si512(fold_wide(x2, k64), x3);
  // (The masked forms of the extraction avoid an undefined source operand in the headers.)
  return crc32_finish(_mm512_maskz_extracti32x4_epi32(0xFF, x3, 0), _mm512_maskz_extracti32x4_epi32(0xFF, x3, 1),
                      _mm512_maskz_extracti32x4_epi32(0xFF, x3, 2), _mm512_maskz_extracti32x4_epi32(0xFF, x3, 3), p,
                      size);
}

bool have_wide_clmul() {
  static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("pclmul");
  return yes;
}

bool have_clmul() {
  static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return yes;
}

#endif

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* data, std::size_t size) noexcept {
#if defined(__x86_64__)
  if (size >= 256 && have_wide_clmul()) {
    const std::size_t folded = size & ~static_cast<std::size_t>(15);
    crc = crc32_folded_wide(crc, data, folded);
    data += folded;
    size -= folded;
  } else if (size >= 64 && have_clmul()) {
    const std::size_t folded = size & ~static_cast<std::size_t>(15);
    crc = crc32_folded(crc, data, folded);
    data += folded;
    size -= folded;
  }
#endif
  return size ? crc32_zlib(crc, data, size) : crc;
}

}  // namespace loom::zip
