// Texts taken from documents' cells and fields: kept form-field XML and formula cell texts.
// Any input ends with a result; a selected drop-down entry always exists.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/base/panic.hpp"
#include "penloom/doc/form_fields.hpp"
#include "penloom/doc/formula_numbers.hpp"

using namespace penloom::doc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto f = parse_legacy_form_field(text))
    if (auto* d = std::get_if<form::DropDown>(&*f); d && !d->entries.empty() && d->selected >= d->entries.size())
      loom::panic("selected entry out of range");
  for (std::string_view lang : {"de", "en", "fr-CH"}) {
    auto n = parse_formula_number(text, lang);
    if (n) (void)format_formula_number(*n, lang);
  }
  return 0;
}
