// Documents and blocks read from a buffered value (as the conversion bridge and command
// parameters hand them over): any input ends in an error or a record that writes and reads
// back to the same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/base/panic.hpp"
#include "loom/json/value.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document_json.hpp"

using namespace penloom::doc;

namespace {
template <class T> void check(const loom::json::Value& v) {
  auto r = loom::json::from_value<T>(v);
  if (!r) return;
  const std::string text = loom::json::to_compact(*r);
  if (loom::json::json_length(*r) != text.size()) loom::panic("counted length differs from the text");
  auto again = loom::json::from_text<T>(text);
  if (!again) loom::panic("written text does not read back: " + again.error().message());
  if (loom::json::to_compact(*again) != text) loom::panic("written text changes on a second round");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = loom::json::parse_value(text);
  if (!v) return 0;
  check<Document>(*v);
  check<Block>(*v);
  check<InlineObject>(*v);
  return 0;
}
