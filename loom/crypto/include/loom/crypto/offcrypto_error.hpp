#pragma once
// The one error type of Office document encryption. Callers tell PasswordRequired,
// WrongPassword and TooLarge apart and show every other kind by its display text.

#include <cstdint>
#include <string>

namespace loom::crypto {

struct OffcryptoError {
  enum class Kind : uint8_t { PasswordRequired = 0, WrongPassword = 1, Unsupported = 2, Damaged = 3, TooLarge = 4, Message = 5 };
  Kind kind = Kind::Damaged;
  std::string text;

  static OffcryptoError password_required() { return {Kind::PasswordRequired, {}}; }
  static OffcryptoError wrong_password() { return {Kind::WrongPassword, {}}; }
  static OffcryptoError unsupported(std::string t) { return {Kind::Unsupported, std::move(t)}; }
  static OffcryptoError damaged(std::string t) { return {Kind::Damaged, std::move(t)}; }
  static OffcryptoError too_large(std::string t) { return {Kind::TooLarge, std::move(t)}; }
  static OffcryptoError message_only(std::string t) { return {Kind::Message, std::move(t)}; }

  // "a password is required", "the password is incorrect", "{text} encryption isn't supported",
  // "the encrypted file is damaged ({text})", "the encrypted file is too large ({text})", or the text.
  std::string message() const;
  bool operator==(const OffcryptoError&) const = default;
};

}  // namespace loom::crypto
