// EMF records after a sound header.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> b = mffuzz::emf_header();
  b.insert(b.end(), data, data + size);
  mffuzz::decode(b);
  mffuzz::decode(std::vector<uint8_t>(data, data + size));
  return 0;
}
