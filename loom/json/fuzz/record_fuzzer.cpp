// Hostile text for the record engine: every input is read as several described records in every
// flavour; whatever reads must write and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/probe_records.hpp"
#include "../tests/test_records.hpp"
#include "loom/base/panic.hpp"

using namespace loom::json;
using namespace loom::json::testing;

namespace {

template <class T> void check(std::string_view text) {
  auto r = from_text<T>(text);
  if (r) {
    std::string once = to_compact(*r);
    if (json_length(*r) != once.size()) loom::panic("counter disagrees with compact text");
    auto back = from_text<T>(once);
    if (!back) loom::panic("written record does not read back: " + back.error().message());
    if (to_compact(*back) != once) loom::panic("record round trip changed the text");
  }
  auto v = parse_value(text);
  if (v) {
    auto b = from_value<T>(*v);
    if (b) (void)to_compact(*b);
    auto t = to_tree(*v);
    auto c = from_tree<T>(t);
    if (c) (void)to_tree(*c);
    auto s = from_tree<T>(t, TreeOptions{true, "root"});
    if (s) (void)to_pretty(*s);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check<doc::CharProps>(text);
  check<wordmodel::CharProps>(text);
  check<LineSpacing>(text);
  check<std::vector<TabStop>>(text);
  check<Block>(text);
  check<Zoom>(text);
  check<Dash>(text);
  check<Either>(text);
  check<Two>(text);
  check<Holder<std::map<uint32_t, std::string>>>(text);
  check<Holder<std::pair<std::string, std::array<float, 4>>>>(text);
  return 0;
}
