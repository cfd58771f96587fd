// The whole reader over arbitrary package bytes: every input ends with a document or a DocxError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "loom/docx/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  auto doc = loom::docx::read_docx_package(std::span<const uint8_t>(data, size));
  (void)doc;
  return 0;
}
