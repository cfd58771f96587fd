#pragma once
// Name tables of the model's enumerations.
//
// Every enumeration without data is written and read by its JSON name, a camel-case word that
// is part of the interchange form between components. Each enumeration specialises
// `EnumNames<E>` with its names in declaration order; the generic helpers below look names up
// exactly (byte for byte: no other letter case, no alias, no trimming).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace loom::wordmodel {

template <class E> struct EnumNames;  // static constexpr std::string_view type; std::array names

template <class E> constexpr std::size_t enum_count() { return EnumNames<E>::names.size(); }

// The JSON name of a value; an out-of-range value (never made by this model) gives "".
template <class E> constexpr std::string_view enum_name(E e) {
  auto i = static_cast<std::size_t>(e);
  return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : std::string_view{};
}

template <class E> constexpr std::optional<E> enum_from_name(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

// The diagnostic name: the JSON name with its first letter in upper case.
template <class E> std::string enum_debug_name(E e) {
  std::string s(enum_name(e));
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

}  // namespace loom::wordmodel

// Declares `enum class Name : uint8_t { ... }` elsewhere; this macro adds the name table.
#define LOOM_WORDMODEL_ENUM_NAMES(Type, TypeName, ...)                                  \
  template <> struct EnumNames<Type> {                                                  \
    static constexpr std::string_view type = TypeName;                                  \
    static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__});       \
  };
