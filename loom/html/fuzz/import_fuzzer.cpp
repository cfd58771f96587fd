// HTML import: any bytes, taken as text, end in a document; the shared-model conversion and the writer run too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/html/import.hpp"
#include "loom/html/writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const auto doc = loom::html::html_import_fragment(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)loom::html::html_export(doc);
  (void)loom::html::html_write_fragment(doc);
  return 0;
}
