// Wiping buffers of secrets, and the display texts of the library's error.
#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "loom/crypto/offcrypto_error.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::crypto {

void secure_zero(void* p, std::size_t n) noexcept {
  if (n != 0) OPENSSL_cleanse(p, n);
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

void SecretBytes::reserve(std::size_t n) {
  if (n <= v_.capacity()) return;
  std::vector<uint8_t> bigger;
  bigger.reserve(n);
  bigger.assign(v_.begin(), v_.end());
  wipe_and_free_bytes(v_);
  v_.swap(bigger);
}

void SecretBytes::append(std::span<const uint8_t> bytes) {
  if (v_.size() + bytes.size() > v_.capacity()) reserve(std::max(v_.size() + bytes.size(), v_.capacity() * 2));
  v_.insert(v_.end(), bytes.begin(), bytes.end());
}

uint8_t* SecretBytes::grow(std::size_t n) {
  if (v_.size() + n > v_.capacity()) reserve(std::max(v_.size() + n, v_.capacity() * 2));
  std::size_t at = v_.size();
  v_.resize(at + n, 0);
  return v_.data() + at;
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
