// Probes arbitrary bytes: the size from the header alone, or an error.
#include <cstddef>
#include <cstdint>

#include "loom/image_codecs/picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = loom::image_codecs::image_probe_dimensions({data, size});
  if (!r) (void)r.error().message();
  return 0;
}
