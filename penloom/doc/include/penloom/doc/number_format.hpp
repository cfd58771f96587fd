#pragma once
// Number styles of list levels, page numbers, note numbers and number fields, and the text of a
// number in each style. All functions are pure.

#include <cstdint>
#include <string>
#include <string_view>

#include "loom/base/enum_names.hpp"
#include "loom/wordmodel/enums.hpp"

namespace penloom::doc {

using loom::enum_from_name;
using loom::enum_name;

// The shared model's number styles, with the same names.
using loom::wordmodel::NumFormat;

// The style's name (its JSON form and its text for commands).
inline std::string_view num_format_name(NumFormat f) { return enum_name(f); }
// The style with exactly this name (case-sensitive); `decimal` when none has it.
inline NumFormat num_format_from_name(std::string_view s) {
  return enum_from_name<NumFormat>(s).value_or(NumFormat::Decimal);
}

// The text of `n` in style `f`; never fails.
std::string format_list_number(NumFormat f, uint32_t n);


}  // namespace penloom::doc
