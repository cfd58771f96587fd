#include <gtest/gtest.h>

#include "crypto_test_util.hpp"
#include "loom/crypto/hashes.hpp"

using namespace loom::crypto;
using namespace cryptotest;

TEST(CryptoHashes, PublishedDigests) {
  struct Case {
    HashAlgorithm algorithm;
    std::string input;
    std::string digest;
  } cases[] = {
      {HashAlgorithm::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {HashAlgorithm::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {HashAlgorithm::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {HashAlgorithm::Sha384, "abc",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {HashAlgorithm::Sha512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const auto& c : cases) {
    // Split into parts: the digest covers their concatenation.
    Bytes all = ascii(c.input);
    std::span<const uint8_t> whole(all);
    auto first = whole.first(whole.size() / 2), second = whole.subspan(whole.size() / 2);
    EXPECT_EQ(to_hex(hash_parts(c.algorithm, {first, second}).span()), c.digest) << c.input;
  }
  EXPECT_EQ(to_hex(md5(ascii("")).span()), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(to_hex(md5(ascii("abc")).span()), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(to_hex(md5(ascii("message digest")).span()), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(CryptoHashes, HmacVectors) {
  // RFC 2202 case 2 and RFC 4231 cases 2 and 6 (a 131-byte key, longer than any block).
  EXPECT_EQ(to_hex(hmac_by_algorithm(HashAlgorithm::Sha1, ascii("Jefe"), ascii("what do ya want for nothing?")).span()),
            "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  EXPECT_EQ(to_hex(hmac_by_algorithm(HashAlgorithm::Sha256, ascii("Jefe"), ascii("what do ya want for nothing?")).span()),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(to_hex(hmac_by_algorithm(HashAlgorithm::Sha512, ascii("Jefe"), ascii("what do ya want for nothing?")).span()),
            "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737");
  Bytes long_key(131, 0xAA);
  EXPECT_EQ(to_hex(hmac_by_algorithm(HashAlgorithm::Sha256, long_key,
                                     ascii("Test Using Larger Than Block-Size Key - Hash Key First")).span()),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  // A 100-byte key is hashed first under SHA-256 (64-byte blocks), used as it is under SHA-512.
  Bytes key(100, 7);
  Bytes hashed = hash_parts(HashAlgorithm::Sha256, {key}).to_vector();
  EXPECT_EQ(hmac_by_algorithm(HashAlgorithm::Sha256, key, ascii("x")), hmac_by_algorithm(HashAlgorithm::Sha256, hashed, ascii("x")));
  EXPECT_EQ(hmac_by_algorithm(HashAlgorithm::Sha512, key, ascii("x")).size(), 64u);
}

TEST(CryptoHashes, PasswordRules) {
  EXPECT_EQ(check_password_text("").error().message(), "the password is empty");
  EXPECT_TRUE(check_password_text(std::string(255, 'a')));
  EXPECT_EQ(check_password_text(std::string(256, 'a')).error().message(), "passwords are at most 255 characters");
  std::string astral;
  for (int i = 0; i < 255; ++i) astral += "\xF0\x9F\x98\x80";
  EXPECT_TRUE(check_password_text(astral));
  EXPECT_EQ(check_password_text("").error().kind, OffcryptoError::Kind::Message);

  EXPECT_EQ(password_utf16le("ab").to_vector(), hex("61 00 62 00"));
  EXPECT_EQ(password_utf16le("\xF0\x9F\x98\x80").to_vector(), hex("3D D8 00 DE"));
  EXPECT_TRUE(password_utf16le("").empty());
}

TEST(CryptoHashes, HashNames) {
  EXPECT_EQ(parse_hash_algorithm("sha-384"), HashAlgorithm::Sha384);
  EXPECT_EQ(parse_hash_algorithm("S-H-A-2-5-6"), HashAlgorithm::Sha256);
  EXPECT_EQ(parse_hash_algorithm("Sha-1"), HashAlgorithm::Sha1);
  EXPECT_EQ(parse_hash_algorithm("SHA512"), HashAlgorithm::Sha512);
  EXPECT_EQ(parse_hash_algorithm("SHA 256"), std::nullopt);
  EXPECT_EQ(parse_hash_algorithm("SHA-224"), std::nullopt);
  EXPECT_EQ(parse_hash_algorithm(""), std::nullopt);
}

TEST(CryptoHashes, SpunHash) {
  Bytes salt = pattern(16);
  // Zero rounds: the hash of the salt and the password bytes.
  EXPECT_EQ(iterated_password_hash(HashAlgorithm::Sha512, salt, "pw", 0),
            hash_parts(HashAlgorithm::Sha512, {salt, password_utf16le("pw").span()}));
  // Two rounds by hand: the counter first, the previous hash second.
  SecretBytes h = hash_parts(HashAlgorithm::Sha1, {salt, password_utf16le("pw").span()});
  for (uint32_t i = 0; i < 2; ++i) {
    uint8_t n[4] = {static_cast<uint8_t>(i), 0, 0, 0};
    h = hash_parts(HashAlgorithm::Sha1, {n, h.span()});
  }
  EXPECT_EQ(iterated_password_hash(HashAlgorithm::Sha1, salt, "pw", 2), h);
  // The cap: 20,000,000 rounds are 10,000,000.
  EXPECT_EQ(iterated_password_hash(HashAlgorithm::Sha1, salt, "pw", 20'000'000),
            iterated_password_hash(HashAlgorithm::Sha1, salt, "pw", 10'000'000));
}

TEST(CryptoHashes, AgileDerivations) {
  Bytes h = pattern(64, 3);
  SecretBytes k = derive_agile_key(HashAlgorithm::Sha1, h, kKeyValueBlockKey, 32);
  ASSERT_EQ(k.size(), 32u);
  for (int i = 20; i < 32; ++i) EXPECT_EQ(k[i], 0x36);
  EXPECT_EQ(to_hex(k.span().first(20)), to_hex(hash_parts(HashAlgorithm::Sha1, {h, kKeyValueBlockKey}).span()));
  SecretBytes k32 = derive_agile_key(HashAlgorithm::Sha512, h, kKeyValueBlockKey, 32);
  SecretBytes k16 = derive_agile_key(HashAlgorithm::Sha512, h, kKeyValueBlockKey, 16);
  EXPECT_EQ(to_hex(k16.span()), to_hex(k32.span().first(16)));

  Bytes salt16 = pattern(16), salt10 = pattern(10), salt24 = pattern(24);
  EXPECT_EQ(derive_agile_iv(HashAlgorithm::Sha512, salt16, std::nullopt, 16).to_vector(), salt16);
  Bytes padded = salt10;
  padded.resize(16, 0x36);
  EXPECT_EQ(derive_agile_iv(HashAlgorithm::Sha512, salt10, std::nullopt, 16).to_vector(), padded);
  EXPECT_EQ(derive_agile_iv(HashAlgorithm::Sha512, salt24, std::nullopt, 16).to_vector(), Bytes(salt24.begin(), salt24.begin() + 16));
  const uint8_t seg1[4] = {1, 0, 0, 0};
  EXPECT_EQ(to_hex(derive_agile_iv(HashAlgorithm::Sha512, salt16, std::span<const uint8_t>(seg1), 16).span()),
            to_hex(hash_parts(HashAlgorithm::Sha512, {salt16, seg1}).span().first(16)));
}

TEST(CryptoHashes, StandardKeyDerivation) {
  Bytes salt = pattern(16, 9);
  SecretBytes h = iterated_password_hash(HashAlgorithm::Sha1, salt, "Password1234_", 50'000);
  const uint8_t zero[4] = {};
  SecretBytes f = hash_parts(HashAlgorithm::Sha1, {h.span(), zero});
  Bytes b1(64, 0x36), b2(64, 0x5C);
  for (int i = 0; i < 20; ++i) {
    b1[i] ^= f[i];
    b2[i] ^= f[i];
  }
  Bytes x1 = hash_parts(HashAlgorithm::Sha1, {b1}).to_vector();
  Bytes x2 = hash_parts(HashAlgorithm::Sha1, {b2}).to_vector();
  EXPECT_EQ(derive_standard_key(salt, "Password1234_", 16).to_vector(), Bytes(x1.begin(), x1.begin() + 16));
  Bytes k32 = x1;
  k32.insert(k32.end(), x2.begin(), x2.begin() + 12);
  EXPECT_EQ(derive_standard_key(salt, "Password1234_", 32).to_vector(), k32);
  EXPECT_EQ(derive_standard_key(salt, "Password1234_", 24).size(), 24u);
}
