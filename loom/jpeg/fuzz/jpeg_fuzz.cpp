// Our own JPEG decoder over arbitrary bytes, under small limits.
#include <cstddef>
#include <cstdint>

#include "loom/jpeg/jpeg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = loom::jpeg::jpeg_decode({data, size}, 1 << 22, 1 << 26, false, 0);
  if (!r) (void)r.error().message();
  return 0;
}
