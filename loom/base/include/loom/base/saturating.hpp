#pragma once
// Sums that stop at the type's largest value instead of wrapping: budgets and counts charged
// with sizes taken from outside input, where a wrapped total would let a hostile input through.

#include <concepts>
#include <limits>

namespace loom {

template <std::unsigned_integral T> constexpr T saturating_add(T a, T b) {
  return a > std::numeric_limits<T>::max() - b ? std::numeric_limits<T>::max() : static_cast<T>(a + b);
}

}  // namespace loom
