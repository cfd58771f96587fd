// EMF+ records: the input, cut at every 0xFF 0xFE pair, becomes the payloads of EMF+ comments.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> b = mffuzz::emf_header();
  size_t start = 0;
  auto comment = [&](size_t end) {
    size_t n = end - start, padded = (n + 3) & ~size_t(3);
    mffuzz::put32(b, 70);
    mffuzz::put32(b, uint32_t(16 + padded));
    mffuzz::put32(b, uint32_t(n + 4));
    mffuzz::put32(b, 0x2B464D45);
    b.insert(b.end(), data + start, data + end);
    b.resize(b.size() + (padded - n), 0);
  };
  for (size_t i = 0; i + 1 < size; ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xFE) {
      comment(i);
      start = i + 2;
    }
  comment(size);
  mffuzz::put32(b, 43);  // a GDI rectangle after the comments exercises the dual rule
  mffuzz::put32(b, 24);
  for (uint32_t v : {0u, 0u, 10u, 10u}) mffuzz::put32(b, v);
  mffuzz::decode(b);
  return 0;
}
