#pragma once
// The JSON form of the model's enumerations: each reads and writes by the names of its table.
// Light on purpose, so that a component naming these enumerations in its own records can read
// and write them without the rest of the model's codecs.

#include "loom/base/enum_names.hpp"
#include "loom/json/descriptor.hpp"

namespace loom::wordmodel {

// Every enumeration with a name table reads and writes by its names.
template <class E>
  requires requires { loom::EnumNames<E>::names; }
constexpr loom::json::EnumDesc json_enum(const E*) {
  using N = loom::EnumNames<E>;
  return loom::json::EnumDesc{N::type, N::names.data(), N::names.size(), nullptr, 0};
}

}  // namespace loom::wordmodel
