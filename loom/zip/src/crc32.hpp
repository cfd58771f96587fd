#pragma once
// CRC-32 of ZIP entries, with zlib's conventions (pass 0 to start, chain results).

#include <cstddef>
#include <cstdint>

namespace loom::zip {

uint32_t crc32_update(uint32_t crc, const uint8_t* data, std::size_t size) noexcept;

}  // namespace loom::zip
