// Single-file Word XML into the product document: a document or an error, never a crash.
#include <cstddef>
#include <cstdint>

#include "penloom/docx/bridge.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto doc = penloom::docx::docx_read_xml_file({data, size});
  if (doc) (void)penloom::docx::docx_bridge_to_wordmodel(*doc);
  return 0;
}
