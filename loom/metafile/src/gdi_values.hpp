#pragma once
// Values the EMF and WMF records share: COLORREF colours and ternary raster operations.

#include <cstdint>
#include <span>

#include "bytes.hpp"
#include "loom/metafile/drawing.hpp"

namespace loom::metafile::detail {

// A COLORREF (red, green, blue, reserved) as an opaque colour.
inline Rgba colorref(std::span<const uint8_t> r, std::size_t off) noexcept {
  uint32_t v = le32(r, off);
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
}

// Whether a ternary raster operation reads the source bitmap at all.
inline bool rop_uses_source(uint32_t rop) noexcept {
  uint32_t r = (rop >> 16) & 0xFF;
  return ((r ^ (r >> 2)) & 0x33) != 0;
}

}  // namespace loom::metafile::detail
