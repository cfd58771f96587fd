#pragma once
// `Owned<T>`: an optional value kept in an allocation of its own and copied deeply.
//
// Records that nest themselves (a property record whose change record holds the former record)
// or that are large and usually absent (a section break, a content control inside an inline
// object) keep such members out of line, so that the holder stays small and finite. Copying
// copies the pointee; equality compares pointees, and two empty ones are equal. An empty
// `Owned` means "absent".

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace loom {

template <class T> class Owned {
 public:
  Owned() noexcept = default;
  Owned(std::nullptr_t) noexcept {}
  Owned(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
  Owned(const Owned& o) : ptr_(o.ptr_ ? std::make_unique<T>(*o.ptr_) : nullptr) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& o) {
    if (this != &o) ptr_ = o.ptr_ ? std::make_unique<T>(*o.ptr_) : nullptr;
    return *this;
  }
  Owned& operator=(Owned&&) noexcept = default;
  Owned& operator=(T value) {
    ptr_ = std::make_unique<T>(std::move(value));
    return *this;
  }
  Owned& operator=(std::nullptr_t) noexcept {
    ptr_.reset();
    return *this;
  }
  ~Owned() = default;

  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  bool has_value() const noexcept { return ptr_ != nullptr; }
  T& operator*() noexcept { return *ptr_; }
  const T& operator*() const noexcept { return *ptr_; }
  T* operator->() noexcept { return ptr_.get(); }
  const T* operator->() const noexcept { return ptr_.get(); }
  T* get() noexcept { return ptr_.get(); }
  const T* get() const noexcept { return ptr_.get(); }
  void reset() noexcept { ptr_.reset(); }
  template <class U> T value_or(U&& fallback) const {
    return ptr_ ? *ptr_ : static_cast<T>(std::forward<U>(fallback));
  }
  // A copy of the value as a std::optional (for records that hold it inline).
  std::optional<T> to_optional() const { return ptr_ ? std::optional<T>(*ptr_) : std::nullopt; }
  template <class... A> T& emplace(A&&... args) {
    ptr_ = std::make_unique<T>(std::forward<A>(args)...);
    return *ptr_;
  }

  friend bool operator==(const Owned& a, const Owned& b) {
    if (!a.ptr_ || !b.ptr_) return !a.ptr_ && !b.ptr_;
    return *a.ptr_ == *b.ptr_;
  }
  // As with std::optional: equal to a value when set to an equal value.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Owned> && !std::is_null_pointer_v<U> &&
             requires(const T& t, const U& u) { t == u; })
  friend bool operator==(const Owned& a, const U& b) {
    return a.ptr_ && *a.ptr_ == b;
  }
  // Against an optional, "both unset" would compare unequal as a value; compare to_optional().
  template <class U> friend bool operator==(const Owned&, const std::optional<U>&) = delete;

 private:
  std::unique_ptr<T> ptr_;
};

}  // namespace loom
