// PICT opcodes after a version-2 header.
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> b{0, 0, 0, 0, 0, 0, 0, 50, 0, 100, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00,
                         0xFF, 0xFE, 0, 0, 0, 0x48, 0, 0, 0, 0x48, 0, 0, 0, 0, 0, 0, 0, 50, 0, 100, 0, 0, 0, 0};
  b.insert(b.end(), data, data + size);
  mffuzz::decode(b);
  mffuzz::decode(std::vector<uint8_t>(data, data + size));
  return 0;
}
