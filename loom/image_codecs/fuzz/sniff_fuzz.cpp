// Sniffs arbitrary bytes and walks them as JPEG-LS markers.
#include <cstddef>
#include <cstdint>

#include "loom/image_codecs/image_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace loom::image_codecs;
  std::span<const uint8_t> bytes(data, size);
  (void)image_format_sniff(bytes);
  uint64_t position = 0;
  (void)jpeg_ls_marker_walk(bytes, position);
  return 0;
}
