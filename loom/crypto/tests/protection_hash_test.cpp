#include <gtest/gtest.h>

#include "crypto_test_util.hpp"
#include "loom/crypto/encryption_info.hpp"
#include "loom/crypto/protection_hash.hpp"

using namespace loom::crypto;
using namespace cryptotest;

TEST(CryptoProtection, CreateAndVerify) {
  auto h = protection_hash_create("secret", 1000);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->algorithm_name, "SHA-512");
  EXPECT_EQ(h->hash_value.size(), 88u);
  EXPECT_EQ(h->salt_value.size(), 24u);
  EXPECT_EQ(h->spin_count, 1000u);
  const std::string spin = std::to_string(h->spin_count);
  EXPECT_EQ(protection_hash_verify(HashAlgorithm::Sha512, h->hash_value, h->salt_value, spin, "secret"), ProtectionCheck::Match);
  EXPECT_EQ(protection_hash_verify(HashAlgorithm::Sha512, h->hash_value, h->salt_value, spin, "Secret"), ProtectionCheck::Mismatch);
  EXPECT_EQ(protection_hash_create("", 1).error().message(), "the password is empty");
  EXPECT_EQ(protection_hash_create(std::string(256, 'a'), 1).error().message(), "passwords are at most 255 characters");
}

TEST(CryptoProtection, HashOrderIsDigestThenCounter) {
  Bytes salt = pattern(16);
  SecretBytes h = hash_parts(HashAlgorithm::Sha256, {salt, password_utf16le("pw").span()});
  for (uint32_t i = 0; i < 3; ++i) {
    uint8_t n[4] = {static_cast<uint8_t>(i), 0, 0, 0};
    h = hash_parts(HashAlgorithm::Sha256, {h.span(), n});
  }
  EXPECT_EQ(protection_hash(HashAlgorithm::Sha256, salt, "pw", 3), h);
  // No salt: the first digest covers the password bytes alone.
  EXPECT_EQ(protection_hash(HashAlgorithm::Sha1, {}, "pw", 0), hash_parts(HashAlgorithm::Sha1, {password_utf16le("pw").span()}));
}

TEST(CryptoProtection, StoredValuesThatCannotBeVerified) {
  Bytes salt = pattern(16);
  const std::string salt64 = base64_encode(salt);
  const std::string hash64 = base64_encode(protection_hash(HashAlgorithm::Sha512, salt, "pw", 100'000).span());
  struct Case {
    std::optional<std::string> spin;
    ProtectionCheck want;
  } cases[] = {{"+100000", ProtectionCheck::Match}, {"000100000", ProtectionCheck::Match},
               {"-100000", ProtectionCheck::Unverifiable}, {"", ProtectionCheck::Unverifiable},
               {"+", ProtectionCheck::Unverifiable}, {"10000001", ProtectionCheck::Unverifiable},
               {"4294967296", ProtectionCheck::Unverifiable}, {"99999", ProtectionCheck::Mismatch}};
  for (const auto& c : cases) {
    EXPECT_EQ(protection_hash_verify(HashAlgorithm::Sha512, hash64, salt64, c.spin, "pw"), c.want) << c.spin.value_or("none");
  }
  // A missing spin count means no rounds.
  const std::string zero64 = base64_encode(protection_hash(HashAlgorithm::Sha512, salt, "pw", 0).span());
  EXPECT_EQ(protection_hash_verify(HashAlgorithm::Sha512, zero64, salt64, std::nullopt, "pw"), ProtectionCheck::Match);
  // One byte short of the digest: unverifiable, not a mismatch.
  Bytes short_hash = *base64_decode(hash64);
  short_hash.pop_back();
  EXPECT_EQ(protection_hash_verify(HashAlgorithm::Sha512, base64_encode(short_hash), salt64, "100000", "pw"),
            ProtectionCheck::Unverifiable);
  EXPECT_EQ(protection_hash_verify(HashAlgorithm::Sha512, "not base64!", salt64, "1", "pw"), ProtectionCheck::Unverifiable);
  EXPECT_EQ(protection_hash_verify(HashAlgorithm::Sha512, hash64, base64_encode(Bytes(1025)), "1", "pw"), ProtectionCheck::Unverifiable);
}

TEST(CryptoProtection, LegacyTablesFollowTheirGenerator) {
  // Each matrix row is a chain: the next value is the previous shifted left, with 0x1021
  // XORed in when a bit falls off. Checked through the hash of one-byte passwords, whose
  // key takes single rows: a typo in the table would break the relation between bit values.
  // For one character c with a single set bit k, key = InitialCode[0] ^ Matrix[14][k].
  const uint16_t last_row[7] = {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};
  for (int k = 0; k < 7; ++k) {
    std::string p(1, static_cast<char>(1 << k));
    EXPECT_EQ(legacy_password_hash(p) >> 16, 0xE1F0u ^ last_row[k]) << k;
  }
  EXPECT_EQ(legacy_password_hash(""), 0u);
  EXPECT_EQ(legacy_password_hash("\xEF\xBB\xBF"), 0u);  // only U+FEFF
}

TEST(CryptoProtection, LegacyPasswordBytes) {
  EXPECT_EQ(legacy_password_bytes("abc").to_vector(), ascii("abc"));
  EXPECT_EQ(legacy_password_bytes("\xEF\xBB\xBF" "abc").to_vector(), ascii("abc"));
  EXPECT_EQ(legacy_password_bytes("\xC5\x81").to_vector(), Bytes{0x41});  // U+0141 has low byte 0x41
  EXPECT_EQ(legacy_password_bytes("\xC4\x80").to_vector(), Bytes{0x01});  // U+0100: low byte zero, the high byte
  EXPECT_EQ(legacy_password_bytes(std::string(20, 'z')).size(), 15u);
  EXPECT_EQ(legacy_password_hash("A"), legacy_password_hash("\xC5\x81"));
  EXPECT_EQ(legacy_password_hash(std::string(15, 'q') + "x"), legacy_password_hash(std::string(15, 'q') + "y"));
  EXPECT_NE(legacy_password_hash("abc"), legacy_password_hash("abd"));
}

TEST(CryptoProtection, LegacyFormVerification) {
  const uint32_t l = legacy_password_hash("secret");
  std::string text;
  for (int k = 0; k < 4; ++k) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", (l >> (8 * k)) & 0xFF);
    text += buf;
  }
  Bytes salt = pattern(16, 5);
  const std::string hash64 = base64_encode(protection_hash(HashAlgorithm::Sha1, salt, text, 100).span());
  EXPECT_EQ(legacy_protection_hash_verify(4, " " + hash64 + "\n", " " + base64_encode(salt), "100 ", "secret"), ProtectionCheck::Match);
  EXPECT_EQ(legacy_protection_hash_verify(4, hash64, base64_encode(salt), "100", "Secret"), ProtectionCheck::Mismatch);
  EXPECT_EQ(legacy_protection_hash_verify(3, hash64, base64_encode(salt), "100", "secret"), ProtectionCheck::Unverifiable);
  EXPECT_EQ(legacy_protection_hash_verify(0, hash64, base64_encode(salt), "100", "secret"), ProtectionCheck::Unverifiable);
  // The empty password hashes the text of eight zero digits.
  const std::string zero64 = base64_encode(protection_hash(HashAlgorithm::Sha512, {}, "00000000", 0).span());
  EXPECT_EQ(legacy_protection_hash_verify(14, zero64, std::nullopt, std::nullopt, ""), ProtectionCheck::Match);
}
