// Documents read from a buffered value (the form in which tagged values and command parameters
// reach the readers): any input ends in an error or a document that writes back to text which
// reads to the same document.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/base/panic.hpp"
#include "loom/json/record.hpp"
#include "loom/json/value.hpp"
#include "penloom/doc/document_json.hpp"

using namespace penloom::doc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = loom::json::parse_value(text);
  if (!value) return 0;
  auto d = loom::json::from_value<Document>(*value);
  if (!d) return 0;
  std::string once = loom::json::to_compact(*d);
  if (loom::json::json_length(*d) != once.size()) loom::panic("length counter differs from the compact text");
  auto again = loom::json::from_text<Document>(once);
  if (!again) loom::panic("written document does not read back");
  if (loom::json::to_compact(*again) != once) loom::panic("written document reads back differently");
  return 0;
}
