#pragma once
// AES (ECB and CBC, no padding added or stripped) and the EncryptedPackage stream of both
// ECMA-376 schemes: an 8-byte little-endian StreamSize, then the encrypted package; agile
// packages in 4096-byte segments, each CBC chain starting from its own vector.
// Cost: decryption reserves the output once and decrypts segment by segment in place; the key
// is expanded once per call. The AES implementation is OpenSSL's, with the processor's AES
// instructions where they exist.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/crypto/hashes.hpp"
#include "loom/crypto/offcrypto_error.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::crypto {

inline constexpr std::size_t kAesBlock = 16;
inline constexpr std::size_t kAgileSegment = 4096;

// An expanded AES key for one call: Aes128, Aes192 or Aes256 by the key's length.
class AesCipher {
 public:
  enum class Variant : uint8_t { Aes128, Aes192, Aes256 };
  AesCipher(AesCipher&&) noexcept;
  AesCipher& operator=(AesCipher&&) noexcept;
  ~AesCipher();
  Variant variant() const noexcept { return variant_; }
  void encrypt_block(uint8_t block[16]) const;
  void decrypt_block(uint8_t block[16]) const;

 private:
  friend Result<AesCipher, OffcryptoError> aes_cipher_new(std::span<const uint8_t> key);
  struct State;
  AesCipher(Variant variant, std::unique_ptr<State> state);
  Variant variant_;
  std::unique_ptr<State> state_;
};

// Fails with "unsupported AES key length {bits} bits" unless the key is 16, 24 or 32 bytes.
Result<AesCipher, OffcryptoError> aes_cipher_new(std::span<const uint8_t> key);

Result<SecretBytes, OffcryptoError> aes_ecb_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> data);
Result<SecretBytes, OffcryptoError> aes_cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                    std::span<const uint8_t> data);
Result<std::vector<uint8_t>, OffcryptoError> aes_cbc_encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                             std::span<const uint8_t> data);

// The whole EncryptedPackage stream in, the package out.
Result<SecretBytes, OffcryptoError> decrypt_agile_package(std::span<const uint8_t> stream, std::span<const uint8_t> secret_key,
                                                          HashAlgorithm hash, std::span<const uint8_t> salt,
                                                          std::size_t block_size);
Result<std::vector<uint8_t>, OffcryptoError> encrypt_agile_package(std::span<const uint8_t> package,
                                                                   std::span<const uint8_t> secret_key,
                                                                   HashAlgorithm hash, std::span<const uint8_t> salt);
Result<SecretBytes, OffcryptoError> decrypt_standard_package(std::span<const uint8_t> stream, std::span<const uint8_t> key);

}  // namespace loom::crypto
