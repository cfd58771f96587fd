#pragma once
// `Shared<T>`: a value whose storage is shared between its copies until one of them changes.
//
// Reading goes through `*`, `->` or the conversion to `const T&`; changing goes through
// `edit()`, which copies the value first when another holder shares it (`Arc::make_mut`), so no
// other holder ever sees the change. A default `Shared` holds the value-initialised `T` without
// allocating, and so does one given a value that says it is empty (a `T` with `is_empty()`,
// which must then mean "equal to the value-initialised T"). Equality compares values; `ptr_eq`
// tells whether two holders share storage.
// Copying costs an atomic increment, so records that repeat (the formats of a document's runs)
// can be stored once however many holders they have.

#include <utility>

#include "loom/base/arc.hpp"

namespace loom {

template <class T> class Shared {
 public:
  Shared() noexcept = default;
  Shared(T value) : arc_(hold(std::move(value))) {}  // NOLINT: a value converts

  Shared& operator=(T value) {
    arc_ = hold(std::move(value));
    return *this;
  }

  const T& get() const noexcept {
    const T* p = arc_.get();
    return p ? *p : fallback();
  }
  operator const T&() const noexcept { return get(); }  // NOLINT: reads pass as the value
  const T& operator*() const noexcept { return get(); }
  const T* operator->() const noexcept { return &get(); }

  // The value for change, unshared first (see the header comment).
  T& edit() {
    if (!arc_.get()) arc_ = Arc<T>::make();
    return arc_.make_mut();
  }

  friend bool ptr_eq(const Shared& a, const Shared& b) noexcept { return a.arc_.get() == b.arc_.get(); }
  friend bool operator==(const Shared& a, const Shared& b) { return ptr_eq(a, b) || a.get() == b.get(); }
  friend bool operator==(const Shared& a, const T& b) { return a.get() == b; }

 private:
  static Arc<T> hold(T value) {
    if constexpr (requires { value.is_empty(); }) {
      if (value.is_empty()) return Arc<T>();
    }
    return Arc<T>::make(std::move(value));
  }
  static const T& fallback() noexcept {
    static const T value{};
    return value;
  }

  Arc<T> arc_;  // empty: the default value
};

}  // namespace loom
