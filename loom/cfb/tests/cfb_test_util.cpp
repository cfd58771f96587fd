#include "cfb_test_util.hpp"

#include <span>

namespace cfbtest {

Bytes pattern(std::size_t n, uint8_t seed) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

Bytes write(const StreamList& streams, loom::cfb::CompoundFileVersion version) {
  std::vector<std::pair<std::string, std::span<const uint8_t>>> list;
  for (const auto& [p, d] : streams) list.emplace_back(p, std::span<const uint8_t>(d));
  auto r = loom::cfb::write_compound_file(version, list);
  return r ? *r : Bytes{};
}

uint32_t get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put64(Bytes& b, std::size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace cfbtest
