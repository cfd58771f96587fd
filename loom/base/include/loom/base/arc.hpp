#pragma once
// Shared references with copy-on-write.
//
// `Arc<T>` is an atomically reference-counted, shared, immutable-by-default value; `Weak<T>`
// observes one without keeping it alive. Documents share their blocks, style sheets and media
// through `Arc`, so cloning a document copies pointers, not contents. `make_mut` is the only
// way to change a shared value, and it guarantees that no other holder sees the change:
//   - sole strong holder and no weak holder: the value is changed in place;
//   - other strong holders: the value is cloned into a new allocation for this holder;
//   - sole strong holder with weak holders: the value is moved into a new allocation, and the
//     weak holders are left with nothing (their upgrade fails).
// Cost: one allocation per `Arc::make`, an atomic increment per copy, an atomic decrement per
// release. A moved-from `Arc` is empty and may only be assigned to or destroyed.

#include <atomic>
#include <cstddef>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace loom {

template <class T> class Weak;
template <class T> class Shared;

namespace detail {

template <class T> struct ArcInner {
  // `weak` counts the weak holders plus one for all strong holders together, so the
  // allocation lives until both kinds are gone.
  std::atomic<std::size_t> strong{1};
  std::atomic<std::size_t> weak{1};
  union {
    T value;
  };

  template <class... Args> explicit ArcInner(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}
  ~ArcInner() {}  // the value is destroyed by the last strong holder, not here
  ArcInner(const ArcInner&) = delete;
  ArcInner& operator=(const ArcInner&) = delete;
};

template <class T> void release_weak(ArcInner<T>* inner) noexcept {
  if (inner->weak.fetch_sub(1, std::memory_order_release) == 1) {
    std::atomic_thread_fence(std::memory_order_acquire);
    delete inner;
  }
}

template <class T> void release_strong(ArcInner<T>* inner) noexcept {
  if (inner->strong.fetch_sub(1, std::memory_order_release) == 1) {
    std::atomic_thread_fence(std::memory_order_acquire);
    inner->value.~T();
    release_weak(inner);
  }
}

}  // namespace detail

template <class T> class Arc {
 public:
  using element_type = T;

  // A new shared value built from the arguments.
  template <class... Args> static Arc make(Args&&... args) {
    return Arc(new detail::ArcInner<T>(std::in_place, std::forward<Args>(args)...));
  }

  explicit Arc(const T& value) : Arc(new detail::ArcInner<T>(std::in_place, value)) {}
  explicit Arc(T&& value) : Arc(new detail::ArcInner<T>(std::in_place, std::move(value))) {}
  Arc(const Arc& other) noexcept : inner_(other.inner_) {
    if (inner_) inner_->strong.fetch_add(1, std::memory_order_relaxed);
  }
  Arc(Arc&& other) noexcept : inner_(std::exchange(other.inner_, nullptr)) {}
  Arc& operator=(const Arc& other) noexcept {
    Arc(other).swap(*this);
    return *this;
  }
  Arc& operator=(Arc&& other) noexcept {
    Arc(std::move(other)).swap(*this);
    return *this;
  }
  ~Arc() {
    if (inner_) detail::release_strong(inner_);
  }

  void swap(Arc& other) noexcept { std::swap(inner_, other.inner_); }

  const T& operator*() const noexcept { return inner_->value; }
  const T* operator->() const noexcept { return &inner_->value; }
  const T* get() const noexcept { return inner_ ? &inner_->value : nullptr; }

  // The value for change, by copy-on-write (see the header comment).
  T& make_mut() {
    if (inner_->strong.load(std::memory_order_acquire) != 1) {
      *this = Arc::make(std::as_const(inner_->value));
      return inner_->value;
    }
    // Sole strong holder: lock out upgrades while we look at the weak count.
    std::size_t expected = 1;
    if (!inner_->strong.compare_exchange_strong(expected, 0, std::memory_order_acquire)) {
      *this = Arc::make(std::as_const(inner_->value));  // another holder appeared meanwhile
      return inner_->value;
    }
    if (inner_->weak.load(std::memory_order_relaxed) != 1) {
      // Weak holders exist: move the value away; they will find the old allocation dead.
      auto* moved = new detail::ArcInner<T>(std::in_place, std::move(inner_->value));
      inner_->value.~T();
      detail::release_weak(std::exchange(inner_, moved));
      return inner_->value;
    }
    inner_->strong.store(1, std::memory_order_release);
    return inner_->value;
  }

  // True when both refer to the same allocation.
  friend bool ptr_eq(const Arc& a, const Arc& b) noexcept { return a.inner_ == b.inner_; }

  std::size_t strong_count() const noexcept { return inner_->strong.load(std::memory_order_acquire); }
  std::size_t weak_count() const noexcept {
    std::size_t weak = inner_->weak.load(std::memory_order_acquire);
    return strong_count() > 0 ? weak - 1 : weak;
  }

  Weak<T> downgrade() const noexcept;

 private:
  friend class Weak<T>;
  friend class Shared<T>;
  Arc() noexcept : inner_(nullptr) {}  // empty: only `Shared` holds one, as its default value
  explicit Arc(detail::ArcInner<T>* inner) noexcept : inner_(inner) {}

  detail::ArcInner<T>* inner_;
};

template <class T> class Weak {
 public:
  Weak() noexcept = default;
  Weak(const Weak& other) noexcept : inner_(other.inner_) {
    if (inner_) inner_->weak.fetch_add(1, std::memory_order_relaxed);
  }
  Weak(Weak&& other) noexcept : inner_(std::exchange(other.inner_, nullptr)) {}
  Weak& operator=(Weak other) noexcept {
    std::swap(inner_, other.inner_);
    return *this;
  }
  ~Weak() {
    if (inner_) detail::release_weak(inner_);
  }

  // A strong reference while the value is alive; nothing once it is gone or moved away.
  std::optional<Arc<T>> upgrade() const noexcept {
    if (!inner_) return std::nullopt;
    std::size_t n = inner_->strong.load(std::memory_order_relaxed);
    while (n != 0) {
      if (inner_->strong.compare_exchange_weak(n, n + 1, std::memory_order_acquire, std::memory_order_relaxed))
        return Arc<T>(inner_);
    }
    return std::nullopt;
  }

  bool expired() const noexcept { return !inner_ || inner_->strong.load(std::memory_order_acquire) == 0; }

 private:
  friend class Arc<T>;
  explicit Weak(detail::ArcInner<T>* inner) noexcept : inner_(inner) {
    if (inner_) inner_->weak.fetch_add(1, std::memory_order_relaxed);
  }

  detail::ArcInner<T>* inner_ = nullptr;
};

template <class T> Weak<T> Arc<T>::downgrade() const noexcept { return Weak<T>(inner_); }

}  // namespace loom
