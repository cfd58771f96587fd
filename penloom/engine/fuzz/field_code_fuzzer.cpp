// Field codes come from documents: any bytes must give a record.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "penloom/engine/field_code.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view code(reinterpret_cast<const char*>(data), size);
  auto f = penloom::engine::field_code_parse(code);
  (void)f;
  (void)penloom::engine::field_code_has_switch(code, 'h');
  return 0;
}
