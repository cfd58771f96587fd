// Colour texts from style attributes and style sheets: any bytes end in a colour or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/flow/color.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  (void)loom::flow::css_color_parse(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
