#pragma once
// RC4 and RC4 CryptoAPI decryption of legacy binary Word documents: the encryption header at the
// start of the table stream, the password check against its verifier, and streams decrypted in
// 512-byte blocks with a fresh key per block. Decryption only.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "loom/base/result.hpp"
#include "loom/crypto/offcrypto_error.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::crypto {

inline constexpr std::size_t kRc4Block = 512;

struct Rc4Key {
  SecretBytes base;        // RC4: 5 bytes of the second MD5; CryptoAPI: SHA-1 of salt and password
  std::size_t key_length;  // bytes in a block key: 16 for RC4, 5 to 16 for CryptoAPI
  bool crypto_api;
};

struct Rc4State {
  std::array<uint8_t, 256> s{};
  uint8_t i = 0;
  uint8_t j = 0;
  ~Rc4State();
};

// The key and the header's length in bytes (52, or 72 + header size for CryptoAPI).
Result<std::pair<Rc4Key, std::size_t>, OffcryptoError> rc4_key_from_header(std::span<const uint8_t> header,
                                                                           std::string_view password);
// Bytes below plain_prefix keep their values; the keystream runs over them all the same.
void rc4_decrypt_stream(const Rc4Key& key, std::span<uint8_t> data, std::size_t plain_prefix);
SecretBytes rc4_block_key(const Rc4Key& key, uint32_t block);
Rc4State rc4_for_block(const Rc4Key& key, uint32_t block);
// The RC4 key schedule over raw key bytes.
Rc4State rc4_schedule(std::span<const uint8_t> key);
void rc4_apply(Rc4State& state, std::span<uint8_t> data);
// The first 255 UTF-16 code units, low byte first.
SecretBytes rc4_password_bytes(std::string_view password);

}  // namespace loom::crypto
