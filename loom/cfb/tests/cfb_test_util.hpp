#pragma once
// Building compound files for tests: written by our writer, then altered in place.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "loom/cfb/compound_writer.hpp"

namespace cfbtest {

using Bytes = std::vector<uint8_t>;
using StreamList = std::vector<std::pair<std::string, Bytes>>;

Bytes pattern(std::size_t n, uint8_t seed = 1);
Bytes write(const StreamList& streams, loom::cfb::CompoundFileVersion version = loom::cfb::CompoundFileVersion::V3);

uint32_t get32(const Bytes& b, std::size_t at);
void put32(Bytes& b, std::size_t at, uint32_t v);
void put16(Bytes& b, std::size_t at, uint16_t v);
void put64(Bytes& b, std::size_t at, uint64_t v);

// Byte offset of sector s with sector size S.
inline std::size_t sector_offset(uint32_t s, std::size_t S = 512) { return (static_cast<std::size_t>(s) + 1) * S; }
// Header fields.
inline uint32_t first_dir_sector(const Bytes& b) { return get32(b, 48); }
inline uint32_t first_fat_sector(const Bytes& b) { return get32(b, 76); }
// Offset of directory entry `id` when the directory is contiguous (as our writer makes it).
inline std::size_t dir_entry_offset(const Bytes& b, uint32_t id, std::size_t S = 512) {
  return sector_offset(first_dir_sector(b), S) + 128 * id;
}
// Offset of the FAT value of sector s (first FAT sector only).
inline std::size_t fat_value_offset(const Bytes& b, uint32_t s, std::size_t S = 512) {
  return sector_offset(first_fat_sector(b), S) + 4 * s;
}

}  // namespace cfbtest
