#pragma once
// Operations return their result or an error value; nothing throws across a component boundary.

#include <expected>
#include <utility>

namespace loom {

template <class T, class E> using Result = std::expected<T, E>;

// `return loom::fail(SomeError{...});` reads better than spelling out std::unexpected.
template <class E> constexpr std::unexpected<std::decay_t<E>> fail(E&& error) {
  return std::unexpected<std::decay_t<E>>(std::forward<E>(error));
}

}  // namespace loom
