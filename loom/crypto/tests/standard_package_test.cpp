// Standard encryption, with packages built here by the algorithm itself.
#include <gtest/gtest.h>

#include "crypto_test_util.hpp"
#include "loom/crypto/encrypted_package.hpp"

using namespace loom::crypto;
using namespace cryptotest;

namespace {

Bytes standard_file(std::string_view password, uint32_t key_bits, const Bytes& package) {
  Bytes salt = pattern(16, static_cast<uint8_t>(key_bits));
  return compound({{"EncryptionInfo", standard_encryption_info(password, key_bits, salt)},
                   {"EncryptedPackage", standard_encrypted_package(password, key_bits, salt, package)}});
}

}  // namespace

TEST(CryptoStandard, DecryptsWithTheRightPasswordOnly) {
  for (uint32_t bits : {128u, 192u, 256u}) {
    Bytes package = pattern(5000 + bits, 21);
    Bytes file = standard_file("Password1234_", bits, package);
    ASSERT_TRUE(is_encrypted_package(file));
    auto back = decrypt_package(file, "Password1234_");
    ASSERT_TRUE(back) << bits << ": " << back.error().message();
    EXPECT_EQ(back->to_vector(), package) << bits;
    EXPECT_EQ(decrypt_package(file, "password1234_").error().kind, OffcryptoError::Kind::WrongPassword) << bits;
    EXPECT_EQ(decrypt_package(file, std::nullopt).error().kind, OffcryptoError::Kind::PasswordRequired);
  }
}

TEST(CryptoStandard, EmptyPasswordIsAPasswordLikeAnyOther) {
  Bytes package = pattern(33, 22);
  Bytes empty = standard_file("", 128, package);
  EXPECT_EQ(decrypt_package(empty, "")->to_vector(), package);
  EXPECT_EQ(decrypt_package(empty, std::nullopt).error().kind, OffcryptoError::Kind::PasswordRequired);
  Bytes other = standard_file("x", 128, package);
  EXPECT_EQ(decrypt_package(other, "").error().kind, OffcryptoError::Kind::WrongPassword);
}

TEST(CryptoStandard, UnlockByParts) {
  Bytes salt = pattern(16, 3);
  auto info = parse_encryption_info(standard_encryption_info("pw", 192, salt));
  ASSERT_TRUE(info);
  const auto& s = std::get<StandardEncryptionInfo>(*info);
  auto key = unlock_standard_key("pw", s);
  ASSERT_TRUE(key);
  // 192 bits: X1 followed by the first 4 bytes of X2.
  EXPECT_EQ(key->to_vector(), derive_standard_key(salt, "pw", 24).to_vector());
  EXPECT_EQ(key->size(), 24u);
  EXPECT_EQ(unlock_standard_key("pW", s).error().kind, OffcryptoError::Kind::WrongPassword);
}

TEST(CryptoStandard, TruncatedPackageIsFoundAfterThePassword) {
  Bytes salt = pattern(16, 4);
  Bytes stream = standard_encrypted_package("pw", 128, salt, pattern(100));
  stream.resize(stream.size() - 16);
  Bytes file = compound({{"EncryptionInfo", standard_encryption_info("pw", 128, salt)}, {"EncryptedPackage", stream}});
  EXPECT_EQ(decrypt_package(file, std::nullopt).error().kind, OffcryptoError::Kind::PasswordRequired);
  EXPECT_EQ(decrypt_package(file, "pw").error().message(), "the encrypted file is damaged (the encrypted package is truncated)");
}
