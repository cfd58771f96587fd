// HTML import: any bytes, taken as text, end in a document; the shared-model conversion runs too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/html/import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  (void)loom::html::html_import_fragment(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
