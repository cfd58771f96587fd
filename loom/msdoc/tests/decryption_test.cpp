#include <gtest/gtest.h>

#include "loom/crypto/hashes.hpp"
#include "loom/crypto/protection_hash.hpp"
#include "loom/crypto/rc4.hpp"
#include "loom/msdoc/decryption.hpp"
#include "loom/msdoc/reader.hpp"
#include "loom/msdoc/streams.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

namespace {

// An RC4 CryptoAPI header for a password, made by the algorithm itself.
Bytes cryptoapi_header(std::string_view password, uint32_t flags = 0x04, uint32_t cipher = 0x6801) {
  Bytes h(12 + 32, 0);
  put16(h, 0, 4);
  put16(h, 2, 2);
  put32(h, 4, flags);
  put32(h, 8, 32);
  put32(h, 20, cipher);
  put32(h, 24, 0x8004);
  put32(h, 28, 128);
  Bytes salt(16, 7);
  Bytes tail(4 + 16 + 16 + 4 + 20, 0);
  put32(tail, 0, 16);
  std::copy(salt.begin(), salt.end(), tail.begin() + 4);
  auto p = loom::crypto::rc4_password_bytes(password);
  auto base = loom::crypto::hash_parts(loom::crypto::HashAlgorithm::Sha1, {salt, p.span()});
  loom::crypto::Rc4Key key{std::move(base), 16, true};
  Bytes verifier(16, 0x5A);
  auto digest = loom::crypto::hash_parts(loom::crypto::HashAlgorithm::Sha1, {verifier});
  Bytes both = verifier;
  both.insert(both.end(), digest.data(), digest.data() + 20);
  auto st = loom::crypto::rc4_for_block(key, 0);
  loom::crypto::rc4_apply(st, both);
  std::copy(both.begin(), both.begin() + 16, tail.begin() + 20);
  put32(tail, 36, 20);
  std::copy(both.begin() + 16, both.end(), tail.begin() + 40);
  h.insert(h.end(), tail.begin(), tail.end());
  return h;
}

}  // namespace

TEST(MsdocDecryption, Rc4TableHeader) {
  Bytes header = cryptoapi_header("secret");
  auto d = open_decryptor(0x0100, 0, header, "secret");
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(table_stream_first_position(*d), header.size());
  EXPECT_EQ(open_decryptor(0x0100, 0, header, "Secret").error().kind, DocBinaryError::Kind::WrongPassword);
  EXPECT_EQ(open_decryptor(0x0100, 0, cryptoapi_header("x", 0x24), "x").error().message(),
            "encrypted document: this Word 97-2003 file claims AES encryption, which is only defined for the newer "
            "encrypted-package format; it can't be opened");
  EXPECT_EQ(open_decryptor(0x0100, 0, cryptoapi_header("x", 0x04, 0x660E), "x").error().message(),
            "encrypted document: cipher 0x660E encryption isn't supported");
  EXPECT_EQ(open_decryptor(0x0100, 0, Bytes(3), "x").error().message(), "malformed document: the encryption header is truncated");

  // Decryption keeps the bytes before the first position and the keystream follows offsets.
  Bytes plain(1200);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
  Bytes data = plain;
  const auto& key = std::get<Rc4Decryptor>(*d).key;
  loom::crypto::rc4_decrypt_stream(key, data, 0);  // RC4 is its own inverse: this encrypts
  std::copy(plain.begin(), plain.begin() + 68, data.begin());
  decrypt_stream(*d, data, 68);
  EXPECT_EQ(data, plain);
}

TEST(MsdocDecryption, XorObfuscation) {
  const std::string password = "Example";
  const Bytes bytes(password.begin(), password.end());
  const uint32_t lkey = xor_password_verifier(bytes);
  EXPECT_EQ(lkey, loom::crypto::legacy_password_hash(password));
  auto d = open_decryptor(0x8100, lkey, {}, password);
  ASSERT_TRUE(d);
  EXPECT_EQ(table_stream_first_position(*d), 0u);
  EXPECT_EQ(open_decryptor(0x8100, lkey, {}, "example").error().kind, DocBinaryError::Kind::WrongPassword);
  EXPECT_EQ(open_decryptor(0x8100, 0, {}, "").error().kind, DocBinaryError::Kind::WrongPassword);
  // Passwords agree in their first 15 characters.
  const std::string long_password = "abcdefghijklmnopqrst";
  const Bytes first15(long_password.begin(), long_password.begin() + 15);
  EXPECT_TRUE(open_decryptor(0x8100, xor_password_verifier(first15), {}, long_password));
  // A character above U+00FF: only the low-or-high candidate, 0xA9 for U+03A9.
  const Bytes omega = {'a', 0xA9};
  EXPECT_TRUE(open_decryptor(0x8100, xor_password_verifier(omega), {}, "a\xCE\xA9"));
  const Bytes high = {'a', 0x01};  // U+0100: its low byte is zero
  EXPECT_TRUE(open_decryptor(0x8100, xor_password_verifier(high), {}, "a\xC4\x80"));

  // Zero bytes and bytes equal to their key byte keep their values; the index follows the offset.
  const auto& array = std::get<XorDecryptor>(*d).array;
  Bytes stream(100, 0x33);
  stream[70] = 0;
  stream[71] = array[71 % 16];
  Bytes original = stream;
  decrypt_stream(*d, stream, 68);
  for (std::size_t i = 0; i < 68; ++i) EXPECT_EQ(stream[i], original[i]);
  EXPECT_EQ(stream[68], original[68] == array[4] ? original[68] : static_cast<uint8_t>(original[68] ^ array[4]));
  EXPECT_EQ(stream[70], 0);
  EXPECT_EQ(stream[71], array[71 % 16]);
  Bytes exact(68, 0x44);
  decrypt_stream(*d, exact, 68);
  EXPECT_EQ(exact, Bytes(68, 0x44));
}

TEST(MsdocDecryption, EncryptedDocumentReadsWithItsPassword) {
  auto d = rich_document(u"secret text\r", {{0, {0x35, 0x08, 0x01}}}, {});
  const Bytes header = cryptoapi_header("pw");
  // The encryption header opens the table stream: every table offset moves past it.
  for (std::size_t pair : {12, 13, 33}) {
    const std::size_t at = 154 + 8 * pair;
    put32(d.word_document, at, static_cast<uint32_t>(d.word_document[at] | (d.word_document[at + 1] << 8) |
                                                     (d.word_document[at + 2] << 16)) +
                                   static_cast<uint32_t>(header.size()));
  }
  Bytes table = header;
  table.insert(table.end(), d.table.begin(), d.table.end());
  d.word_document[11] |= 0x01;  // fEncrypted
  auto key = std::get<Rc4Decryptor>(*open_decryptor(0x0100, 0, header, "pw")).key;
  loom::crypto::rc4_decrypt_stream(key, d.word_document, 68);  // RC4 both ways: this encrypts
  loom::crypto::rc4_decrypt_stream(key, table, header.size());
  const Bytes file = compound({{"WordDocument", d.word_document}, {"1Table", table}});
  EXPECT_TRUE(doc_is_encrypted(file));

  const auto doc = doc_binary_read(file, std::string_view("pw"));
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(doc->body.size(), 1u);
  EXPECT_EQ(doc->body[0]->para()->text, "secret text");
  EXPECT_EQ(doc->body[0]->para()->runs[0].props->bold, true);
  EXPECT_EQ(doc_binary_read(file, std::string_view("PW")).error().kind, DocBinaryError::Kind::WrongPassword);
  EXPECT_EQ(doc_binary_read(file, std::string_view("")).error().kind, DocBinaryError::Kind::WrongPassword);
  EXPECT_EQ(doc_binary_read(file, std::nullopt).error().kind, DocBinaryError::Kind::PasswordRequired);
}
