// Field codes come from documents: any bytes must give a record, and the result writers that
// read a code (case and number keywords, date pictures, character codes) must end on any of them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "penloom/engine/field_code.hpp"
#include "penloom/engine/field_format.hpp"
#include "penloom/engine/session_utilities.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace penloom::engine;
  std::string_view code(reinterpret_cast<const char*>(data), size);
  auto f = field_code_parse(code);
  (void)f;
  (void)field_code_has_switch(code, 'h');
  (void)apply_text_format_switches(code, code);
  if (auto nf = field_number_format(code)) (void)format_number_by_numfmt(code, *nf, static_cast<uint32_t>(size));
  if (auto pic = field_date_picture(code)) (void)format_timestamp(*pic, code, static_cast<int64_t>(size) * 86'399, 0);
  (void)format_timestamp(code, std::nullopt, -static_cast<int64_t>(size) * 1'000'003, 3600);
  (void)code_before_caret(code, {0, size / 2, size});
  return 0;
}
