#pragma once
// Password-protected Word 97-2003 documents: XOR obfuscation, and RC4 or RC4 CryptoAPI through
// the encryption library. The password is checked before anything is decrypted; streams are
// decrypted in place, the bytes before a first position keeping their stored values.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "loom/base/result.hpp"
#include "loom/crypto/rc4.hpp"
#include "loom/msdoc/doc_error.hpp"

namespace loom::msdoc {

struct XorDecryptor {
  std::array<uint8_t, 16> array{};
  ~XorDecryptor();
};
struct Rc4Decryptor {
  crypto::Rc4Key key;
  std::size_t header_length = 0;
};
using DocDecryptor = std::variant<XorDecryptor, Rc4Decryptor>;

// flags: the FibBase word at offset 10; lkey: the FibBase field at offset 14.
Result<DocDecryptor, DocBinaryError> open_decryptor(uint16_t flags, uint32_t lkey, std::span<const uint8_t> table_stream,
                                                   std::string_view password);
void decrypt_stream(const DocDecryptor& decryptor, std::span<uint8_t> stream, std::size_t first_position);
uint32_t xor_password_verifier(std::span<const uint8_t> password_bytes);
// Where the first table-stream byte to decrypt lies: 0 for XOR, the header's length for RC4.
std::size_t table_stream_first_position(const DocDecryptor& decryptor);

}  // namespace loom::msdoc
