// Number and date format codes over arbitrary text: the first eight bytes are the value, the rest
// the code; every code gives a label.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "loom/docx/number_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 8 || size > 4096) return 0;
  double value = 0;
  std::memcpy(&value, data, 8);
  const std::string_view code(reinterpret_cast<const char*>(data + 8), size - 8);
  (void)loom::docx::format_number_code(value, code, 1);
  (void)loom::docx::format_number_code(value, code, 0.25);
  if (loom::docx::format_code_is_date(code))
    if (const auto parts = loom::docx::serial_date_parts(value, size % 2 == 0))
      (void)loom::docx::format_date_code(*parts, code);
  return 0;
}
