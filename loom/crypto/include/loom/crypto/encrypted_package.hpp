#pragma once
// Password-protected Office packages (ECMA-376 standard and agile encryption): recognising
// them, verifying a password, checking an agile package's integrity before any decryption, and
// decrypting; and writing a package with agile encryption (AES-256, SHA-512).
//
// The order inside decrypt_package is fixed: compound file, the two streams, the description
// (parsed in full before any password is looked at, so PasswordRequired means the file itself
// is readable), the password, the key, the integrity check (agile), the package. Every key is
// wiped once used; the returned package wipes itself when released. Nothing is logged.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/cfb/compound_file.hpp"
#include "loom/crypto/encryption_info.hpp"
#include "loom/crypto/offcrypto_error.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::crypto {

// The EncryptionInfo stream is a small description: anything larger is not one.
inline constexpr uint64_t kEncryptionInfoMaxBytes = 1'048'576;

bool is_encrypted_package(std::span<const uint8_t> file);
// Absent and empty passwords differ: absent gives PasswordRequired, empty is verified.
Result<SecretBytes, OffcryptoError> decrypt_package(std::span<const uint8_t> file, std::optional<std::string_view> password);
Result<std::vector<uint8_t>, OffcryptoError> read_package_stream(const cfb::CompoundFile& file, uint32_t id,
                                                                 std::string_view name, uint64_t limit);

// Password verification and integrity.
Result<SecretBytes, OffcryptoError> unlock_agile_secret_key(std::string_view password, const AgileEncryptionInfo& info);
Result<void, OffcryptoError> check_agile_integrity(std::span<const uint8_t> secret_key, const CipherParams& key_data,
                                                   std::span<const uint8_t> encrypted_hmac_key,
                                                   std::span<const uint8_t> encrypted_hmac_value,
                                                   std::span<const uint8_t> stream);
Result<SecretBytes, OffcryptoError> unlock_standard_key(std::string_view password, const StandardEncryptionInfo& info);

// The agile writer: a version 3 compound file with the DataSpaces storage, EncryptionInfo and
// EncryptedPackage. Five values are random per call; the rest follows from the inputs.
Result<std::vector<uint8_t>, OffcryptoError> agile_encryption_writer(std::span<const uint8_t> package,
                                                                     std::string_view password, uint32_t spin_count);
// The same with the five random values given (package salt 16, password salt 16, secret key 32,
// verifier input 16, integrity key 64 bytes), so that a test can pin the output.
struct AgileRandomValues {
  std::array<uint8_t, 16> package_salt{};
  std::array<uint8_t, 16> password_salt{};
  std::array<uint8_t, 32> secret_key{};
  std::array<uint8_t, 16> verifier_input{};
  std::array<uint8_t, 64> integrity_key{};
  ~AgileRandomValues();
};
Result<std::vector<uint8_t>, OffcryptoError> agile_encryption_writer_with(std::span<const uint8_t> package,
                                                                          std::string_view password, uint32_t spin_count,
                                                                          const AgileRandomValues& random);

std::vector<uint8_t> dataspace_version_stream();
std::vector<uint8_t> dataspace_map_stream();
std::vector<uint8_t> dataspace_definition_stream();
std::vector<uint8_t> encryption_transform_stream();
void write_unicode_lp_p4(std::vector<uint8_t>& buffer, std::string_view text);
SecretBytes zero_pad_to_block(std::span<const uint8_t> bytes);

}  // namespace loom::crypto
