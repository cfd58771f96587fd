// The product's picture gate over arbitrary bytes: probe, classify, a bounded decode.
#include <cstddef>
#include <cstdint>

#include "penloom/page_setup/picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace penloom::page_setup;
  std::span<const uint8_t> bytes(data, size);
  if (auto p = picture_probe(bytes)) (void)picture_decode(*p, 1 << 24);
  (void)picture_classify(bytes, 2048);
  (void)picture_dimensions_bounded(bytes);
  return 0;
}
