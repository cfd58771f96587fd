// Any bytes read as a web archive end in a document or an error.
#include <cstddef>
#include <cstdint>
#include <span>

#include "penloom/formats/mhtml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  (void)penloom::formats::formats_sniff_mhtml(bytes);
  (void)penloom::formats::formats_read_mhtml_default_page(bytes);
  return 0;
}
