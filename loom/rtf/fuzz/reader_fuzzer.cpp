// Any bytes through the RTF reader and the import into the shared model: an error or a
// document, never a crash or a hang.
#include <cstddef>
#include <cstdint>

#include "loom/rtf/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  (void)loom::rtf::rtf_read_document(std::span<const uint8_t>(data, size));
  return 0;
}
