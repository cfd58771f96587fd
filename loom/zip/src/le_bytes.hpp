#pragma once
// Little-endian field access over archive bytes; callers check bounds first.

#include <cstdint>
#include <span>
#include <vector>

namespace loom::zip::le {

inline uint16_t u16(std::span<const uint8_t> b, uint64_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t u32(std::span<const uint8_t> b, uint64_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint64_t u64(std::span<const uint8_t> b, uint64_t at) {
  return static_cast<uint64_t>(u32(b, at)) | (static_cast<uint64_t>(u32(b, at + 4)) << 32);
}
// True when the four bytes at `at` exist and are the signature "PK" b2 b3.
inline bool sig(std::span<const uint8_t> b, uint64_t at, uint8_t b2, uint8_t b3) {
  return at <= b.size() && b.size() - at >= 4 && b[at] == 0x50 && b[at + 1] == 0x4B && b[at + 2] == b2 && b[at + 3] == b3;
}

inline void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}
inline void put64(std::vector<uint8_t>& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}
inline void set32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Signatures, as their last two bytes after "PK".
inline constexpr uint8_t kLocal[2] = {3, 4};
inline constexpr uint8_t kCentral[2] = {1, 2};
inline constexpr uint8_t kEnd[2] = {5, 6};
inline constexpr uint8_t kEnd64[2] = {6, 6};
inline constexpr uint8_t kLocator64[2] = {6, 7};

}  // namespace loom::zip::le
