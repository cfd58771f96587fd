// The story reader over an arbitrary main-document part: every input ends with a document or a
// DocxError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/docx/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  auto doc = loom::docx::docx_read_document_xml(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)doc;
  return 0;
}
