// Any bytes as content.xml of a well-formed package: exercises the body reader past the open.
#include <cstddef>
#include <cstdint>
#include <span>

#include "loom/odf/odt_reader.hpp"
#include "loom/zip/zip_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto w = loom::zip::zip_writer_new();
  if (!loom::zip::zip_add_entry(w, "content.xml", std::span<const uint8_t>(data, size), loom::zip::EntryCompression::Stored, false)) return 0;
  auto bytes = loom::zip::zip_finish(std::move(w));
  if (!bytes) return 0;
  (void)loom::odf::odt_read_document_with_defaults(*bytes);
  return 0;
}
