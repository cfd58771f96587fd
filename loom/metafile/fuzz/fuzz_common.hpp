#pragma once
// Wraps fuzz input behind a valid header of one picture kind, so that the fuzzer spends its time
// in the records, and decodes it the way callers do.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/metafile.hpp"

namespace mffuzz {

inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

inline std::vector<uint8_t> emf_header() {
  std::vector<uint8_t> b;
  for (uint32_t v : {1u, 88u, 0u, 0u, 253u, 253u, 0u, 0u, 2540u, 2540u, 0x464D4520u, 0x10000u, 0u, 0u, 0u, 0u, 0u,
                     0u, 1000u, 1000u, 100u, 100u})
    put32(b, v);
  return b;
}

inline void decode(const std::vector<uint8_t>& bytes) {
  using namespace loom::metafile;
  metafile_pixel_budget() = kPixelBudgetPerPicture;
  auto d = metafile_decode(bytes);
  if (d) (void)d->usable();
  (void)metafile_natural_size(bytes);
}

}  // namespace mffuzz
