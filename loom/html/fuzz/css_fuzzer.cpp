// Style declarations: any text applies onto a run style and block flags without failing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/html/css.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  loom::flow::FlowRunStyle style;
  loom::html::CssBlockTarget block;
  loom::html::css_apply_declarations(std::string_view(reinterpret_cast<const char*>(data), size), style, block,
                                     std::nullopt);
  return 0;
}
