#pragma once
// Buffers for key material, passwords and decrypted documents: every byte a buffer ever owned
// is overwritten with zeros (by a store the optimiser cannot drop) before the memory goes back
// to the allocator. Growing never leaves an unwiped copy behind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loom::crypto {

// Zeros that survive optimisation.
void secure_zero(void* p, std::size_t n) noexcept;

// Overwrites the whole capacity of the vector with zeros, then frees it; the vector is left empty.
void wipe_and_free_bytes(std::vector<uint8_t>& bytes) noexcept;

// Owned bytes wiped when released (dropped, replaced, moved from).
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t n) : v_(n, 0) {}
  explicit SecretBytes(std::span<const uint8_t> bytes) : v_(bytes.begin(), bytes.end()) {}
  // Takes the vector over; the caller's copy is gone.
  static SecretBytes adopt(std::vector<uint8_t>&& bytes) {
    SecretBytes s;
    s.v_.swap(bytes);
    return s;
  }
  SecretBytes(SecretBytes&& o) noexcept : v_(std::move(o.v_)) { o.v_.clear(); }
  SecretBytes& operator=(SecretBytes&& o) noexcept {
    if (this != &o) {
      wipe_and_free_bytes(v_);
      v_.swap(o.v_);
    }
    return *this;
  }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { wipe_and_free_bytes(v_); }

  SecretBytes clone() const { return SecretBytes(span()); }
  uint8_t* data() noexcept { return v_.data(); }
  const uint8_t* data() const noexcept { return v_.data(); }
  std::size_t size() const noexcept { return v_.size(); }
  bool empty() const noexcept { return v_.empty(); }
  uint8_t& operator[](std::size_t i) noexcept { return v_[i]; }
  uint8_t operator[](std::size_t i) const noexcept { return v_[i]; }
  std::span<const uint8_t> span() const noexcept { return v_; }
  std::span<uint8_t> span() noexcept { return v_; }
  std::vector<uint8_t> to_vector() const { return v_; }
  // Drops bytes from the end (the memory keeps them until the buffer is wiped).
  void truncate(std::size_t n) noexcept {
    if (n < v_.size()) {
      secure_zero(v_.data() + n, v_.size() - n);
      v_.resize(n);
    }
  }
  // Reserves room once; a larger reservation moves the bytes and wipes the old buffer.
  void reserve(std::size_t n);
  void append(std::span<const uint8_t> bytes);
  // Grows by n zero bytes and returns a pointer to them.
  uint8_t* grow(std::size_t n);

  bool operator==(const SecretBytes& o) const noexcept { return v_ == o.v_; }

 private:
  std::vector<uint8_t> v_;
};

// A password (UTF-8 text) or other secret text, absent or present; its buffer is zero-filled
// over its whole capacity whenever it is released (dropped, replaced or taken apart).
class SecretString {
 public:
  SecretString() = default;  // absent
  static SecretString from_str(std::string_view text);
  SecretString(SecretString&& o) noexcept;
  SecretString& operator=(SecretString&& o) noexcept;
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  ~SecretString() { wipe_secret(); }

  bool present() const noexcept { return present_; }
  std::string_view view() const noexcept {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }
  // The text when present.
  std::optional<std::string_view> get() const noexcept {
    return present_ ? std::optional<std::string_view>(view()) : std::nullopt;
  }
  SecretString clone() const;
  std::size_t capacity() const noexcept { return bytes_.capacity(); }
  // Zero-fills the spare capacity, then the bytes in use, releases the buffer and leaves the
  // secret absent.
  void wipe_secret() noexcept;

 private:
  std::vector<uint8_t> bytes_;
  bool present_ = false;
};

inline SecretString secret_string_from_str(std::string_view text) { return SecretString::from_str(text); }

}  // namespace loom::crypto
