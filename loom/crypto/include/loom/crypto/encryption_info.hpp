#pragma once
// The EncryptionInfo stream of an encrypted Office package: standard encryption (a fixed
// little-endian header, AES) or agile encryption (an XML description). Every variant that the
// key and cipher code cannot handle is refused here with its own message, before any password
// plays a part. Nothing cryptographic happens here. The XML is read within fixed limits.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/crypto/hashes.hpp"
#include "loom/crypto/offcrypto_error.hpp"
#include "loom/xml/tree.hpp"

namespace loom::crypto {

struct StandardEncryptionInfo {
  uint32_t key_bits = 128;  // 128, 192 or 256
  std::array<uint8_t, 16> salt{};
  std::array<uint8_t, 16> encrypted_verifier{};
  std::array<uint8_t, 32> encrypted_verifier_hash{};
};

// The cipher attributes of keyData or of the password's encryptedKey; the cipher is always
// AES in CBC mode.
struct CipherParams {
  std::vector<uint8_t> salt;  // at least one byte
  std::size_t block_size = 16;
  std::size_t key_bytes = 16;  // 16, 24 or 32
  HashAlgorithm hash = HashAlgorithm::Sha1;
};

struct AgileEncryptionInfo {
  CipherParams keyData;
  std::vector<uint8_t> encryptedHmacKey;
  std::vector<uint8_t> encryptedHmacValue;
  CipherParams encryptedKey;
  uint32_t spinCount = 0;  // at most 10,000,000
  std::vector<uint8_t> encryptedVerifierHashInput;
  std::vector<uint8_t> encryptedVerifierHashValue;
  std::vector<uint8_t> encryptedKeyValue;
};

using EncryptionInfo = std::variant<StandardEncryptionInfo, AgileEncryptionInfo>;

// The XML limits of the agile description.
inline constexpr uint64_t kAgileXmlMaxBytes = 1'048'576;

Result<EncryptionInfo, OffcryptoError> parse_encryption_info(std::span<const uint8_t> stream);
Result<StandardEncryptionInfo, OffcryptoError> parse_standard_encryption_info(std::span<const uint8_t> stream);
Result<AgileEncryptionInfo, OffcryptoError> parse_agile_encryption_info(std::span<const uint8_t> stream);

Result<CipherParams, OffcryptoError> read_cipher_params(const xml::XmlElement& element);
Result<std::vector<uint8_t>, OffcryptoError> read_base64_attr(const xml::XmlElement& element, std::string_view name);
Result<uint64_t, OffcryptoError> read_u64_attr(const xml::XmlElement& element, std::string_view name);
xml::XmlElement child_by_local_name(xml::XmlElement element, std::string_view local);
xml::XmlElement find_password_encrypted_key(xml::XmlElement key_encryptors);
std::string_view local_name(std::string_view qualified);

// RFC 4648 base64, standard alphabet: decoding is strict (padding present, unused bits zero).
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);
std::string base64_encode(std::span<const uint8_t> bytes);

}  // namespace loom::crypto
