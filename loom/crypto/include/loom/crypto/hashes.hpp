#pragma once
// Hashes, HMAC and the password keys of Office document encryption: the password rule, the
// password's UTF-16 bytes, the spun password hash and the keys and vectors derived from it.
// Pure functions; no state. The spin count is capped at 10,000,000 whatever the caller asks,
// which bounds the work a hostile header can demand. Password bytes, spun hashes and keys are
// wiped when released.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "loom/base/result.hpp"
#include "loom/crypto/offcrypto_error.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::crypto {

enum class HashAlgorithm : uint8_t { Sha1 = 0, Sha256 = 1, Sha384 = 2, Sha512 = 3 };

// 20, 32, 48 or 64.
std::size_t digest_size(HashAlgorithm algorithm) noexcept;

// The most spin rounds any hash of this library runs.
inline constexpr uint32_t kMaxSpinCount = 10'000'000;
// Longest password, in characters.
inline constexpr std::size_t kMaxPasswordChars = 255;

using BlockKey = std::array<uint8_t, 8>;
inline constexpr BlockKey kVerifierInputBlockKey = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
inline constexpr BlockKey kVerifierHashBlockKey = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
inline constexpr BlockKey kKeyValueBlockKey = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
inline constexpr BlockKey kIntegrityKeyBlock = {0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6};
inline constexpr BlockKey kIntegrityValueBlock = {0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33};

// SHA1, SHA256, SHA384, SHA512 in any ASCII case, hyphens ignored.
std::optional<HashAlgorithm> parse_hash_algorithm(std::string_view name);

// The digest of the parts taken together, in order.
SecretBytes hash_parts(HashAlgorithm algorithm, std::initializer_list<std::span<const uint8_t>> parts);
// HMAC of the data under the key (any length).
SecretBytes hmac_by_algorithm(HashAlgorithm algorithm, std::span<const uint8_t> key, std::span<const uint8_t> data);

// Not empty, at most 255 characters.
Result<void, OffcryptoError> check_password_text(std::string_view password);
// UTF-16 code units, low byte first; no mark, no terminator.
SecretBytes password_utf16le(std::string_view text);

// H0 = hash(salt, password); H(i+1) = hash(i, H(i)) for min(spin count, 10,000,000) rounds.
SecretBytes iterated_password_hash(HashAlgorithm algorithm, std::span<const uint8_t> salt, std::string_view password,
                                   uint32_t spin_count);
// hash(hash, block key), cut or padded with 0x36 to the key length.
SecretBytes derive_agile_key(HashAlgorithm algorithm, std::span<const uint8_t> hash, std::span<const uint8_t> block_key,
                             std::size_t key_length);
// hash(salt, block key), or the salt itself without a block key, cut or padded with 0x36.
SecretBytes derive_agile_iv(HashAlgorithm algorithm, std::span<const uint8_t> salt,
                            std::optional<std::span<const uint8_t>> block_key, std::size_t length);
// The standard scheme's key (SHA-1, 50,000 rounds, CryptoAPI derivation): min(key length, 40) bytes.
SecretBytes derive_standard_key(std::span<const uint8_t> salt, std::string_view password, std::size_t key_length);

// MD5 (RFC 1321), for the legacy RC4 scheme.
SecretBytes md5(std::span<const uint8_t> data);

// Cryptographically strong random bytes.
void random_bytes(std::span<uint8_t> out);

// Compares over the whole length without stopping at the first difference.
bool equal_constant_time(std::span<const uint8_t> a, std::span<const uint8_t> b) noexcept;

}  // namespace loom::crypto
