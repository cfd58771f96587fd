#pragma once
// Sums and products that stop at the type's largest value instead of wrapping: budgets and counts
// charged with sizes taken from outside input, where a wrapped total would let hostile input through.
// The first operand sets the type; the second converts to it.

#include <concepts>
#include <limits>
#include <type_traits>

namespace loom {

template <std::unsigned_integral T> constexpr T saturating_add(T a, std::type_identity_t<T> b) {
  return a > std::numeric_limits<T>::max() - b ? std::numeric_limits<T>::max() : static_cast<T>(a + b);
}

template <std::unsigned_integral T> constexpr T saturating_mul(T a, std::type_identity_t<T> b) {
  T r;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<T>::max() : r;
}

}  // namespace loom
