// Wiping buffers of secrets, and the display texts of the library's error.
#include <algorithm>
#include <cstring>
#include <string.h>

#include "loom/crypto/offcrypto_error.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::crypto {

void secure_zero(void* p, std::size_t n) noexcept {
  // glibc's explicit_bzero is memset behind a compiler barrier: as fast as memset (OpenSSL's
  // cleanse stores a byte at a time) and never optimised away.
  if (n != 0) explicit_bzero(p, n);
}

void wipe_and_free_bytes(std::vector<uint8_t>& bytes) noexcept {
  if (bytes.capacity() == 0) return;
  // The spare capacity may hold older contents: zero all of it, then the bytes in use.
  uint8_t* p = bytes.data();
  secure_zero(p + bytes.size(), bytes.capacity() - bytes.size());
  secure_zero(p, bytes.size());
  bytes.clear();
  std::vector<uint8_t>().swap(bytes);
}

SecretBytes::SecretBytes(std::size_t n) : p_(n ? new uint8_t[n]() : nullptr), size_(n), capacity_(n) {}

SecretBytes::SecretBytes(std::span<const uint8_t> bytes)
    : p_(bytes.empty() ? nullptr : new uint8_t[bytes.size()]), size_(bytes.size()), capacity_(bytes.size()) {
  if (!bytes.empty()) std::memcpy(p_, bytes.data(), bytes.size());
}

SecretBytes SecretBytes::uninitialized(std::size_t n) {
  SecretBytes s;
  if (n) {
    s.p_ = new uint8_t[n];
    s.size_ = s.capacity_ = n;
  }
  return s;
}

void SecretBytes::release() noexcept {
  if (p_ != nullptr) {
    secure_zero(p_, capacity_);
    delete[] p_;
  }
  p_ = nullptr;
  size_ = capacity_ = 0;
}

void SecretBytes::reserve(std::size_t n) {
  if (n <= capacity_) return;
  uint8_t* bigger = new uint8_t[n];
  if (size_) std::memcpy(bigger, p_, size_);
  const std::size_t size = size_;
  release();
  p_ = bigger;
  size_ = size;
  capacity_ = n;
}

void SecretBytes::append(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (size_ + bytes.size() > capacity_) reserve(std::max(size_ + bytes.size(), capacity_ * 2));
  std::memcpy(p_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

uint8_t* SecretBytes::grow(std::size_t n) {
  if (size_ + n > capacity_) reserve(std::max(size_ + n, capacity_ * 2));
  uint8_t* at = p_ + size_;
  if (n) std::memset(at, 0, n);
  size_ += n;
  return at;
}

bool SecretBytes::operator==(const SecretBytes& o) const noexcept {
  return size_ == o.size_ && (size_ == 0 || std::memcmp(p_, o.p_, size_) == 0);
}

SecretString SecretString::from_str(std::string_view text) {
  SecretString s;
  s.bytes_.assign(text.begin(), text.end());
  s.present_ = true;
  return s;
}

SecretString::SecretString(SecretString&& o) noexcept : bytes_(std::move(o.bytes_)), present_(o.present_) {
  o.bytes_.clear();
  o.present_ = false;
}

SecretString& SecretString::operator=(SecretString&& o) noexcept {
  if (this != &o) {
    wipe_secret();
    bytes_.swap(o.bytes_);
    present_ = o.present_;
    o.present_ = false;
  }
  return *this;
}

SecretString SecretString::clone() const {
  if (!present_) return {};
  return from_str(view());
}

void SecretString::wipe_secret() noexcept {
  if (!present_ && bytes_.capacity() == 0) return;
  wipe_and_free_bytes(bytes_);
  present_ = false;
}

std::string OffcryptoError::message() const {
  switch (kind) {
    case Kind::PasswordRequired: return "a password is required";
    case Kind::WrongPassword: return "the password is incorrect";
    case Kind::Unsupported: return text + " encryption isn't supported";
    case Kind::Damaged: return "the encrypted file is damaged (" + text + ")";
    case Kind::TooLarge: return "the encrypted file is too large (" + text + ")";
    case Kind::Message: return text;
  }
  return text;
}

}  // namespace loom::crypto
