#pragma once
// Bounds-checked little- and big-endian field readers over record bytes.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace loom::metafile::detail {

inline bool has(std::span<const uint8_t> b, uint64_t off, uint64_t n) noexcept {
  return off <= b.size() && n <= b.size() - off;
}
inline uint16_t le16(std::span<const uint8_t> b, std::size_t off) noexcept {
  return has(b, off, 2) ? uint16_t(b[off] | (b[off + 1] << 8)) : 0;
}
inline uint32_t le32(std::span<const uint8_t> b, std::size_t off) noexcept {
  return has(b, off, 4) ? uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 |
                              uint32_t(b[off + 3]) << 24
                        : 0;
}
inline int16_t les16(std::span<const uint8_t> b, std::size_t off) noexcept { return int16_t(le16(b, off)); }
inline int32_t les32(std::span<const uint8_t> b, std::size_t off) noexcept { return int32_t(le32(b, off)); }
inline float lef32(std::span<const uint8_t> b, std::size_t off) noexcept {
  uint32_t v = le32(b, off);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
inline uint16_t be16(std::span<const uint8_t> b, std::size_t off) noexcept {
  return has(b, off, 2) ? uint16_t(b[off] << 8 | b[off + 1]) : 0;
}
inline uint32_t be32(std::span<const uint8_t> b, std::size_t off) noexcept {
  return has(b, off, 4) ? uint32_t(b[off]) << 24 | uint32_t(b[off + 1]) << 16 | uint32_t(b[off + 2]) << 8 |
                              uint32_t(b[off + 3])
                        : 0;
}

}  // namespace loom::metafile::detail
