#pragma once
// `Owned<T>`: an optional value held through an owning pointer and copied deeply.
//
// Records that may nest themselves (a property record whose change record holds the former
// record) or that are large and rare (a content control inside an inline object) keep such
// members behind a pointer so that the holder stays small and finite. Copies are deep, equality
// compares the values, and an empty `Owned` is "absent".

#include <memory>
#include <utility>

namespace loom::wordmodel {

template <class T> class Owned {
 public:
  Owned() noexcept = default;
  Owned(std::nullptr_t) noexcept {}
  Owned(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Owned(const Owned& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Owned& operator=(Owned&&) noexcept = default;
  Owned& operator=(T value) {
    p_ = std::make_unique<T>(std::move(value));
    return *this;
  }
  ~Owned() = default;

  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool has_value() const noexcept { return p_ != nullptr; }
  T& operator*() noexcept { return *p_; }
  const T& operator*() const noexcept { return *p_; }
  T* operator->() noexcept { return p_.get(); }
  const T* operator->() const noexcept { return p_.get(); }
  T* get() noexcept { return p_.get(); }
  const T* get() const noexcept { return p_.get(); }
  void reset() noexcept { p_.reset(); }
  template <class... A> T& emplace(A&&... a) {
    p_ = std::make_unique<T>(std::forward<A>(a)...);
    return *p_;
  }

  friend bool operator==(const Owned& a, const Owned& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace loom::wordmodel
