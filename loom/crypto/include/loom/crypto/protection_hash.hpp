#pragma once
// The password hashes of WordprocessingML document protection: the current form (SHA-512,
// salt, spin count) is made and checked; the legacy Word 2007 form, which hashes an
// eight-digit text made from the binary formats' 32-bit password hash, is checked.
// Verification never fails: malformed stored values answer Unverifiable.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "loom/base/result.hpp"
#include "loom/crypto/hashes.hpp"
#include "loom/crypto/offcrypto_error.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::crypto {

struct ProtectionHash {
  std::string hash_value;  // base64 of the digest
  std::string salt_value;  // base64 of the 16-byte salt
  std::string algorithm_name = "SHA-512";
  uint32_t spin_count = 0;
};

enum class ProtectionCheck : uint8_t { Match = 0, Mismatch = 1, Unverifiable = 2 };

// A stored salt longer than this is not a real one.
inline constexpr std::size_t kMaxProtectionSaltBytes = 1024;

Result<ProtectionHash, OffcryptoError> protection_hash_create(std::string_view password, uint32_t spin_count);
// H0 = hash(salt, password); H(i+1) = hash(H(i), i): the counter second, unlike the packages' hash.
SecretBytes protection_hash(HashAlgorithm algorithm, std::span<const uint8_t> salt, std::string_view password,
                            uint32_t iterations);
ProtectionCheck protection_hash_verify(HashAlgorithm algorithm, std::string_view hash_value,
                                       std::optional<std::string_view> salt_value,
                                       std::optional<std::string_view> spin_count, std::string_view password);
ProtectionCheck legacy_protection_hash_verify(uint32_t algorithm_id, std::string_view hash,
                                              std::optional<std::string_view> salt,
                                              std::optional<std::string_view> spin_count, std::string_view password);
uint32_t legacy_password_hash(std::string_view password);
// The same over password bytes already made (at most 15 are used): the XOR obfuscation key in
// the high 16 bits, the password verifier in the low 16 bits.
uint32_t legacy_xor_key_and_verifier(std::span<const uint8_t> bytes);
SecretBytes legacy_password_bytes(std::string_view password);

}  // namespace loom::crypto
