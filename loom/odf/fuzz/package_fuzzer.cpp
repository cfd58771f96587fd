// Any bytes as a whole package: the open and the read must end in a document or an error.
#include <cstddef>
#include <cstdint>

#include "loom/odf/odt_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)loom::odf::odt_read_document_with_defaults({data, size});
  return 0;
}
