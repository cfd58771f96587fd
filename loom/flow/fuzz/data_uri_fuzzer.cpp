// Data URIs from Markdown and HTML pictures: any bytes end in bytes or none, within the limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/flow/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  auto r = loom::flow::flow_decode_data_uri(std::string_view(reinterpret_cast<const char*>(data), size), 4096);
  if (r && r->size() > 4096) __builtin_trap();
  return 0;
}
