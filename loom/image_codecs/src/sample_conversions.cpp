#include "loom/image_codecs/sample_conversions.hpp"

#include <bit>
#include <cstring>

namespace loom::image_codecs {

float f16_to_f32(uint16_t h) {
  uint32_t sign = uint32_t(h & 0x8000) << 16;
  uint32_t exp = (h >> 10) & 0x1F;
  uint32_t mant = h & 0x3FF;
  uint32_t bits;
  if (exp == 0) {
    if (mant == 0) {
      bits = sign;
    } else {
      // Subnormal: normalise into a single.
      int shift = 0;
      while ((mant & 0x400) == 0) {
        mant <<= 1;
        ++shift;
      }
      mant &= 0x3FF;
      bits = sign | (uint32_t(113 - shift) << 23) | (mant << 13);
    }
  } else if (exp == 31) {
    bits = mant == 0 ? (sign | 0x7F800000u) : (sign | 0x7FC00000u | (mant << 13));
  } else {
    bits = sign | ((exp + 112) << 23) | (mant << 13);
  }
  return std::bit_cast<float>(bits);
}

uint16_t f32_to_f16(float value) {
  uint32_t f = std::bit_cast<uint32_t>(value);
  uint16_t sign = uint16_t((f >> 16) & 0x8000);
  uint32_t exp = (f >> 23) & 0xFF;
  uint32_t mant = f & 0x7FFFFF;
  if (exp == 0xFF) return mant ? uint16_t(sign | 0x7E00 | (mant >> 13)) : uint16_t(sign | 0x7C00);
  if (exp >= 143) return uint16_t(sign | 0x7C00);
  if (exp >= 113) {
    // Normal half: round the 13 dropped bits to nearest even; a carry may reach infinity.
    uint32_t half = ((exp - 112) << 10) | (mant >> 13);
    uint32_t rest = mant & 0x1FFF;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;
    return uint16_t(sign | half);
  }
  if (exp >= 102) {
    // Subnormal half (2^-25 up to 2^-14): value = m * 2^-24 with the implicit bit restored.
    uint32_t full = mant | 0x800000;
    unsigned shift = 126 - exp;  // 14 + (113 - exp) - 1 ... bits dropped from the 24-bit significand
    uint32_t half = full >> shift;
    uint32_t rest = full & ((1u << shift) - 1);
    uint32_t midpoint = 1u << (shift - 1);
    if (rest > midpoint || (rest == midpoint && (half & 1))) ++half;
    return uint16_t(sign | half);
  }
  return sign;
}

void f16_to_f32_samples(std::span<const uint8_t> halves, std::vector<float>& out) {
  for (std::size_t i = 0; i + 1 < halves.size(); i += 2) out.push_back(f16_to_f32(uint16_t(halves[i] | (halves[i + 1] << 8))));
}

void f32_to_f16_samples(std::span<const float> singles, std::vector<uint8_t>& out) {
  for (float s : singles) {
    uint16_t h = f32_to_f16(s);
    out.push_back(uint8_t(h));
    out.push_back(uint8_t(h >> 8));
  }
}

std::vector<uint8_t> narrow_u16_low_bytes(std::span<const uint16_t> samples) {
  std::vector<uint8_t> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = uint8_t(samples[i]);
  return out;
}

}  // namespace loom::image_codecs
