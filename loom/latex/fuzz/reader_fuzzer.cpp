// Any text through the LaTeX tokenizer, parser and import: a document, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/latex/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  (void)loom::latex::latex_import_text(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
