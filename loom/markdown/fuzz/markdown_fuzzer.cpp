// Markdown import: any text ends in a document; the shared-model conversion and the writer run too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/markdown/reader.hpp"
#include "loom/markdown/writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const auto doc = loom::markdown::markdown_import_flow(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)loom::markdown::markdown_export(doc);
  return 0;
}
