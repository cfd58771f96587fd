#pragma once
// Single-sample conversions the codecs share: IEEE half to single and back (round to nearest,
// ties to even, exactly as IEEE 754 prescribes), and 16-bit containers narrowed to bytes.

#include <cstdint>
#include <span>
#include <vector>

namespace loom::image_codecs {

float f16_to_f32(uint16_t half);
uint16_t f32_to_f16(float value);

// Halves stored low byte first, appended to `out` as singles.
void f16_to_f32_samples(std::span<const uint8_t> halves, std::vector<float>& out);
// Singles appended to `out` as halves, low byte first.
void f32_to_f16_samples(std::span<const float> singles, std::vector<uint8_t>& out);
// The low 8 bits of every sample, without scaling.
std::vector<uint8_t> narrow_u16_low_bytes(std::span<const uint16_t> samples);

}  // namespace loom::image_codecs
