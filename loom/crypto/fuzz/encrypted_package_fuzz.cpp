// Arbitrary bytes as an encrypted package (with a password, so every step can run), as an
// EncryptionInfo stream, and as an RC4 encryption header.
#include <cstddef>
#include <cstdint>

#include "loom/crypto/encrypted_package.hpp"
#include "loom/crypto/rc4.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace loom::crypto;
  std::span<const uint8_t> bytes(data, size);
  (void)is_encrypted_package(bytes);
  auto package = decrypt_package(bytes, "password");
  if (!package) (void)package.error().message();
  auto info = parse_encryption_info(bytes);
  if (!info) (void)info.error().message();
  auto key = rc4_key_from_header(bytes, "password");
  if (!key) (void)key.error().message();
  return 0;
}
