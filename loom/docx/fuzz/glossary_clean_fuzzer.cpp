// Kept glossary cleaning over arbitrary bytes: it must end with cleaned bytes or a refusal, and
// cleaning what it cleaned changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "loom/docx/glossary_clean.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto once = loom::docx::docx_clean_kept_xml(bytes, true, true);
  if (!once) return 0;
  const auto twice = loom::docx::docx_clean_kept_xml(*once, true, true);
  if (!twice || *twice != *once) std::abort();
  return 0;
}
