#pragma once
// Names of the model's enumerations: each enumeration declares its names, in value order, once,
// by specialising `EnumNames`; the JSON forms and the commands that take names use that table.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace penloom::doc {

template <class E> struct EnumNames;  // specialised with `static constexpr std::string_view names[]`

template <class E> constexpr std::span<const std::string_view> enum_names() { return EnumNames<E>::names; }

// The name of a value; the empty text for a value outside the table.
template <class E> constexpr std::string_view enum_name(E e) {
  auto names = enum_names<E>();
  auto i = static_cast<std::size_t>(e);
  return i < names.size() ? names[i] : std::string_view{};
}

// The value whose name equals the text exactly, or nothing.
template <class E> constexpr std::optional<E> enum_from_name(std::string_view s) {
  auto names = enum_names<E>();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == s) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace penloom::doc

// Declares `enum class NAME : uint8_t { ... }`'s name table; used right after the enumeration.
#define PENLOOM_DOC_ENUM_NAMES(E, ...)                                  \
  template <> struct EnumNames<E> {                                     \
    static constexpr std::string_view type_name = #E;                   \
    static constexpr std::string_view names[] = {__VA_ARGS__};          \
  }
