#pragma once
// Name tables of enumerations without data.
//
// An enumeration is written and read by its names (its JSON names, which are part of the
// interchange form between components). Right after the enumeration, in its own namespace,
// `LOOM_ENUM_NAMES(Type, "TypeName", "first", "second", ...);` gives its names in declaration
// order; `loom::EnumNames<E>` then holds `type` (the name used in messages) and `names`, and
// the helpers below look names up exactly (byte for byte: no other letter case, no alias, no
// trimming). The macro declares a function found through the enumeration's namespace, so a
// table can sit in any namespace next to the type it names.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace loom {

template <std::size_t N> struct EnumTable {
  std::string_view type;
  std::array<std::string_view, N> names;
};

template <std::size_t N>
constexpr EnumTable<N> make_enum_table(std::string_view type, const std::array<std::string_view, N>& names) {
  return EnumTable<N>{type, names};
}

// An enumeration that has a name table.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(const E* p) { loom_enum_table(p); };

// Empty for a type without a table, so `EnumNames<E>::names` can be tested for in a constraint.
template <class E> struct EnumNames {};
template <NamedEnum E> struct EnumNames<E> {
  static constexpr auto table = loom_enum_table(static_cast<const E*>(nullptr));
  static constexpr std::string_view type = table.type;
  static constexpr auto names = table.names;
};

template <NamedEnum E> constexpr std::size_t enum_count() { return EnumNames<E>::names.size(); }

template <NamedEnum E> constexpr std::span<const std::string_view> enum_names() { return EnumNames<E>::names; }

// The name of a value; the empty text for a value outside the table (never made by the models).
template <NamedEnum E> constexpr std::string_view enum_name(E e) {
  auto i = static_cast<std::size_t>(e);
  return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : std::string_view{};
}

// The value whose name equals the text exactly, or nothing.
template <NamedEnum E> constexpr std::optional<E> enum_from_name(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

// The diagnostic name: the name with its first letter in upper case.
template <NamedEnum E> std::string enum_debug_name(E e) {
  std::string s(enum_name(e));
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

}  // namespace loom

// Used in the enumeration's namespace, right after it, and followed by a semicolon.
#define LOOM_ENUM_NAMES(Type, TypeName, ...)                                                   \
  constexpr auto loom_enum_table(const Type*) {                                                \
    return ::loom::make_enum_table(TypeName, std::to_array<std::string_view>({__VA_ARGS__})); \
  }                                                                                            \
  static_assert(true)
