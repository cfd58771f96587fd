// Hostile text for the text layer: whole-value parsing into both in-memory forms, skipping, and
// the writers' round trip. Any input must end in a value or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/base/panic.hpp"
#include "loom/json/reader.hpp"
#include "loom/json/value.hpp"
#include "loom/json/writer.hpp"

using namespace loom::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = parse_value(text);
  {
    Reader r(text);
    r.peek();
    bool skipped = r.skip() && r.finish();
    // Skipping accepts at least what the buffered reader accepts.
    if (v && !skipped) loom::panic("skip refused a value that parses");
  }
  auto t = parse_tree(text);
  if (v.has_value() != t.has_value()) loom::panic("value and tree readers disagree");
  if (!v) {
    if (v.error().message() != t.error().message()) loom::panic("value and tree messages differ");
    return 0;
  }
  std::string compact;
  Writer w = Writer::compact(compact);
  w.value(*v);
  Writer c = Writer::counter();
  c.value(*v);
  if (c.count() != compact.size()) loom::panic("counter disagrees with compact text");
  auto again = parse_value(compact);
  if (!again || !(*again == *v)) {
    // NaN cannot arise from text; every parsed value must read back identically.
    loom::panic("compact text does not read back");
  }
  std::string pretty;
  Writer p = Writer::pretty(pretty);
  p.value(*v);
  auto from_pretty = parse_value(pretty);
  if (!from_pretty || !(*from_pretty == *v)) loom::panic("pretty text does not read back");
  return 0;
}
