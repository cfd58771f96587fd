#include <gtest/gtest.h>

#include "crypto_test_util.hpp"
#include "loom/crypto/aes.hpp"

using namespace loom::crypto;
using namespace cryptotest;

namespace {

const Bytes kPlain = hex(
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
const Bytes kIv = hex("000102030405060708090a0b0c0d0e0f");

struct Vector {
  const char* key;
  const char* ecb;
  const char* cbc;
};
// NIST SP 800-38A, F.1 and F.2.
const Vector kVectors[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c",
     "3ad77bb40d7a3660a89ecaf32466ef97 f5d3d58503b9699de785895a96fdbaaf 43b1cd7f598ece23881b00e3ed030688 7b0c785e27e8ad3f8223207104725dd4",
     "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2 73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"},
    {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "bd334f1d6e45f25ff712a214571fa5cc 974104846d0ad3ad7734ecb3ecee4eef ef7afd2270e2e60adce0ba2face6444e 9a4b41ba738d6c72fb16691603c18e0e",
     "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a 571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f3eed1bdb5d2a03c064b5a7e3db181f8 591ccb10d410ed26dc5ba74a31362870 b6ed21b99ca6f4f9f153e7b1beafed1d 23304b7a39f9f3ff067d8d8f9e24ecc7",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d 39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

std::string error_of(const auto& r) { return r ? std::string("ok") : r.error().message(); }

}  // namespace

TEST(CryptoAes, NistVectors) {
  for (const auto& v : kVectors) {
    Bytes key = hex(v.key);
    EXPECT_EQ(aes_ecb_decrypt(key, hex(v.ecb))->to_vector(), kPlain) << v.key;
    EXPECT_EQ(*aes_cbc_encrypt(key, kIv, kPlain), hex(v.cbc)) << v.key;
    EXPECT_EQ(aes_cbc_decrypt(key, kIv, hex(v.cbc))->to_vector(), kPlain) << v.key;
    auto cipher = aes_cipher_new(key);
    ASSERT_TRUE(cipher);
    Bytes block(kPlain.begin(), kPlain.begin() + 16);
    cipher->encrypt_block(block.data());
    const Bytes ecb = hex(v.ecb);
    EXPECT_EQ(block, Bytes(ecb.begin(), ecb.begin() + 16));
    cipher->decrypt_block(block.data());
    EXPECT_EQ(block, Bytes(kPlain.begin(), kPlain.begin() + 16));
  }
  EXPECT_EQ(aes_cipher_new(Bytes(16))->variant(), AesCipher::Variant::Aes128);
  EXPECT_EQ(aes_cipher_new(Bytes(24))->variant(), AesCipher::Variant::Aes192);
  EXPECT_EQ(aes_cipher_new(Bytes(32))->variant(), AesCipher::Variant::Aes256);
}

TEST(CryptoAes, Refusals) {
  for (auto [len, bits] : {std::pair{15, 120}, std::pair{0, 0}, std::pair{64, 512}}) {
    EXPECT_EQ(error_of(aes_cipher_new(Bytes(len))),
              "the encrypted file is damaged (unsupported AES key length " + std::to_string(bits) + " bits)");
  }
  Bytes key(16);
  EXPECT_TRUE(aes_cbc_decrypt(key, Bytes(16), {})->empty());
  EXPECT_TRUE(aes_cbc_encrypt(key, Bytes(16), {})->empty());
  const std::string bad_iv = "the encrypted file is damaged (bad initialization vector)";
  const std::string not_blocks = "the encrypted file is damaged (encrypted data isn't a whole number of blocks)";
  EXPECT_EQ(error_of(aes_cbc_decrypt(key, Bytes(15), {})), bad_iv);
  EXPECT_EQ(error_of(aes_cbc_encrypt(key, Bytes(15), {})), bad_iv);
  // The two directions test in opposite orders.
  EXPECT_EQ(error_of(aes_cbc_decrypt(key, Bytes(15), Bytes(17))), not_blocks);
  EXPECT_EQ(error_of(aes_cbc_encrypt(key, Bytes(15), Bytes(17))), bad_iv);
  EXPECT_EQ(error_of(aes_ecb_decrypt(key, Bytes(17))), not_blocks);
}

TEST(CryptoAes, AgilePackageSegments) {
  Bytes key = pattern(32, 5), salt = pattern(16, 6);
  for (std::size_t size : {0u, 1u, 16u, 4096u, 4097u, 20000u}) {
    Bytes package = pattern(size, 7);
    auto stream = encrypt_agile_package(package, key, HashAlgorithm::Sha512, salt);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), 8 + (size + 15) / 16 * 16) << size;
    auto back = decrypt_agile_package(*stream, key, HashAlgorithm::Sha512, salt, 16);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->to_vector(), package) << size;
  }
  EXPECT_EQ(*encrypt_agile_package({}, key, HashAlgorithm::Sha512, salt), Bytes(8, 0));

  // 4097 bytes: segment 0 of 4096 bytes, segment 1 of 16 bytes under its own vector.
  Bytes package = pattern(4097, 8);
  Bytes stream = *encrypt_agile_package(package, key, HashAlgorithm::Sha512, salt);
  const uint8_t one[4] = {1, 0, 0, 0};
  SecretBytes iv1 = derive_agile_iv(HashAlgorithm::Sha512, salt, std::span<const uint8_t>(one), 16);
  auto last = aes_cbc_decrypt(key, iv1.span(), std::span<const uint8_t>(stream).subspan(8 + 4096, 16));
  EXPECT_EQ(last->span()[0], package[4096]);
  EXPECT_EQ(last->span()[1], 0);  // zero padding
  // Every segment of a longer package decrypts under the vector of its own number, computed
  // here one at a time through derive_agile_iv.
  Bytes big = pattern(21 * 4096 + 100, 9);
  Bytes big_stream = *encrypt_agile_package(big, key, HashAlgorithm::Sha512, salt);
  for (uint32_t segment : {0u, 1u, 4u, 7u, 13u, 20u, 21u}) {
    const uint8_t n[4] = {static_cast<uint8_t>(segment), 0, 0, 0};
    SecretBytes iv = derive_agile_iv(HashAlgorithm::Sha512, salt, std::span<const uint8_t>(n), 16);
    const std::size_t at = segment * 4096, len = std::min<std::size_t>(4096, (big.size() + 15) / 16 * 16 - at);
    auto plain = aes_cbc_decrypt(key, iv.span(), std::span<const uint8_t>(big_stream).subspan(8 + at, len));
    ASSERT_TRUE(plain);
    const std::size_t keep = std::min(len, big.size() - at);
    EXPECT_EQ(Bytes(plain->data(), plain->data() + keep), Bytes(big.begin() + at, big.begin() + at + keep)) << segment;
  }
  for (auto h : {HashAlgorithm::Sha1, HashAlgorithm::Sha256, HashAlgorithm::Sha384}) {
    Bytes s2 = *encrypt_agile_package(big, key, h, salt);
    EXPECT_EQ(decrypt_agile_package(s2, key, h, salt, 16)->to_vector(), big);
  }
  // Bytes after the encrypted data are ignored.
  Bytes longer = stream;
  longer.insert(longer.end(), 100, 0xEE);
  EXPECT_EQ(decrypt_agile_package(longer, key, HashAlgorithm::Sha512, salt, 16)->to_vector(), package);
}

TEST(CryptoAes, PackageSizeField) {
  Bytes key = pattern(16, 1), salt = pattern(16, 2);
  const std::string truncated = "the encrypted file is damaged (the encrypted package is truncated)";
  EXPECT_EQ(error_of(decrypt_agile_package(Bytes(7), key, HashAlgorithm::Sha1, salt, 16)), truncated);
  EXPECT_TRUE(decrypt_agile_package(Bytes(8), key, HashAlgorithm::Sha1, salt, 16)->empty());
  Bytes s20(8 + 16);
  s20[0] = 20;
  EXPECT_EQ(error_of(decrypt_agile_package(s20, key, HashAlgorithm::Sha1, salt, 16)), truncated);
  s20.resize(8 + 48);
  EXPECT_EQ(decrypt_agile_package(s20, key, HashAlgorithm::Sha1, salt, 16)->size(), 20u);
  EXPECT_EQ(error_of(decrypt_standard_package(Bytes(7), key)), truncated);

  // Standard: one ECB stream; StreamSize 5 keeps the first 5 bytes of the block.
  Bytes block = hex("3ad77bb40d7a3660a89ecaf32466ef97");
  Bytes stream(8);
  stream[0] = 5;
  stream.insert(stream.end(), block.begin(), block.end());
  auto out = decrypt_standard_package(stream, hex("2b7e151628aed2a6abf7158809cf4f3c"));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->to_vector(), Bytes(kPlain.begin(), kPlain.begin() + 5));
}
