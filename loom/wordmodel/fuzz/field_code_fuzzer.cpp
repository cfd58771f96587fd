// Reads arbitrary text as field instructions: HYPERLINK targets and enclosed-character EQ codes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/base/utf8.hpp"
#include "loom/wordmodel/enclosed.hpp"
#include "loom/wordmodel/links.hpp"

namespace wm = loom::wordmodel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)wm::wordmodel_hyperlink_field_target(text);
  (void)wm::wordmodel_link_target_allowed(text);
  if (auto enclosed = wm::wordmodel_parse_enclosed_field(text)) {
    // A record read from a code writes a code that reads back to the same record.
    if (loom::utf8::is_valid(enclosed->text)) {
      auto again = wm::wordmodel_parse_enclosed_field(wm::wordmodel_enclosed_field_code(*enclosed));
      if (!again || *again != *enclosed) __builtin_trap();
    }
  }
  return 0;
}
