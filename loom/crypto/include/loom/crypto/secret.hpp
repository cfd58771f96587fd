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
#include <utility>
#include <vector>

namespace loom::crypto {

// Zeros that survive optimisation.
void secure_zero(void* p, std::size_t n) noexcept;

// Overwrites the whole capacity of the vector with zeros, then frees it; the vector is left empty.
void wipe_and_free_bytes(std::vector<uint8_t>& bytes) noexcept;

// Owned bytes wiped when released (dropped, replaced, moved from). Growing moves the bytes to a
// larger buffer and wipes the old one, so no copy is left behind.
class SecretBytes {
 public:
  SecretBytes() = default;
  // n zero bytes.
  explicit SecretBytes(std::size_t n);
  explicit SecretBytes(std::span<const uint8_t> bytes);
  // n bytes left unset, for a caller that writes every one of them (a decryption's output).
  static SecretBytes uninitialized(std::size_t n);
  SecretBytes(SecretBytes&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), size_(std::exchange(o.size_, 0)), capacity_(std::exchange(o.capacity_, 0)) {}
  SecretBytes& operator=(SecretBytes&& o) noexcept {
    if (this != &o) {
      release();
      p_ = std::exchange(o.p_, nullptr);
      size_ = std::exchange(o.size_, 0);
      capacity_ = std::exchange(o.capacity_, 0);
    }
    return *this;
  }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { release(); }

  SecretBytes clone() const { return SecretBytes(span()); }
  uint8_t* data() noexcept { return p_; }
  const uint8_t* data() const noexcept { return p_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  uint8_t& operator[](std::size_t i) noexcept { return p_[i]; }
  uint8_t operator[](std::size_t i) const noexcept { return p_[i]; }
  std::span<const uint8_t> span() const noexcept { return {p_, size_}; }
  std::span<uint8_t> span() noexcept { return {p_, size_}; }
  std::vector<uint8_t> to_vector() const { return {p_, p_ + size_}; }
  // Drops bytes from the end; they are zeroed at once.
  void truncate(std::size_t n) noexcept {
    if (n < size_) {
      secure_zero(p_ + n, size_ - n);
      size_ = n;
    }
  }
  // Reserves room; a larger reservation moves the bytes and wipes the old buffer.
  void reserve(std::size_t n);
  void append(std::span<const uint8_t> bytes);
  // Grows by n zero bytes and returns a pointer to them.
  uint8_t* grow(std::size_t n);
  // Zeroes the whole capacity and frees it.
  void release() noexcept;

  bool operator==(const SecretBytes& o) const noexcept;

 private:
  uint8_t* p_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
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
