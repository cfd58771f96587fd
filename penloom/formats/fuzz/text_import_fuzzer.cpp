// Any bytes read as plain text end in a document.
#include <cstddef>
#include <cstdint>
#include <span>

#include "penloom/formats/plain_text.hpp"
#include "penloom/formats/text_decoding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  (void)penloom::formats::text_import(bytes);
  (void)penloom::formats::decode_text_with_label(bytes, "shift_jis");
  return 0;
}
