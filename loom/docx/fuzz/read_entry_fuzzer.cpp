// The read entry over arbitrary file bytes, plain or encrypted, with the password the encrypted
// seed was made with: every input ends with a document or a DocxError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "loom/docx/read_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  auto doc = loom::docx::read_docx_bytes(std::span<const uint8_t>(data, size), loom::docx::DocxReadOptions{"password", nullptr});
  (void)doc;
  return 0;
}
