#include <gtest/gtest.h>

#include <map>

#include "crypto_test_util.hpp"
#include "loom/crypto/encryption_info.hpp"

using namespace loom::crypto;
using namespace cryptotest;

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

Attrs cipher_attrs() {
  return {{"saltSize", "16"}, {"blockSize", "16"}, {"keyBits", "256"}, {"hashSize", "64"}, {"cipherAlgorithm", "AES"},
          {"cipherChaining", "ChainingModeCBC"}, {"hashAlgorithm", "SHA512"}, {"saltValue", "AAECAwQFBgcICQoLDA0ODw=="}};
}

void set(Attrs& attrs, const std::string& name, std::optional<std::string> value) {
  std::erase_if(attrs, [&](const auto& a) { return a.first == name; });
  if (value) attrs.emplace_back(name, *value);
}

std::string render(const std::string& name, const Attrs& attrs, bool empty = true) {
  std::string s = "<" + name;
  for (const auto& [k, v] : attrs) s += " " + k + "=\"" + v + "\"";
  return s + (empty ? "/>" : ">");
}

struct Agile {
  Attrs key_data = cipher_attrs();
  Attrs integrity = {{"encryptedHmacKey", "AAAA"}, {"encryptedHmacValue", "AAAA"}};
  Attrs encrypted_key = [] {
    Attrs a = cipher_attrs();
    a.emplace_back("spinCount", "100000");
    a.emplace_back("encryptedVerifierHashInput", "AAAA");
    a.emplace_back("encryptedVerifierHashValue", "AAAA");
    a.emplace_back("encryptedKeyValue", "AAAA");
    return a;
  }();
  std::string prefix = "";                 // element prefix, e.g. "e:"
  std::string encryptors_before;           // extra key encryptors before the password one
  std::string uri = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
  bool with_key_data = true, with_integrity = true, with_encryptors = true;

  Bytes stream(uint16_t major = 4, uint16_t minor = 4) const {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    x += "<" + prefix + "encryption xmlns" + (prefix.empty() ? "" : ":" + prefix.substr(0, prefix.size() - 1)) +
         "=\"http://schemas.microsoft.com/office/2006/encryption\" xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">";
    if (with_key_data) x += render(prefix + "keyData", key_data);
    if (with_integrity) x += render(prefix + "dataIntegrity", integrity);
    if (with_encryptors) {
      x += "<" + prefix + "keyEncryptors>" + encryptors_before;
      x += "<" + prefix + "keyEncryptor uri=\"" + uri + "\">" + render("p:encryptedKey", encrypted_key) + "</" + prefix + "keyEncryptor>";
      x += "</" + prefix + "keyEncryptors>";
    }
    x += "</" + prefix + "encryption>";
    Bytes b = {static_cast<uint8_t>(major), 0, static_cast<uint8_t>(minor), 0, 0x40, 0, 0, 0};
    b.insert(b.end(), x.begin(), x.end());
    return b;
  }
};

std::string error_of(const Bytes& stream) {
  auto r = parse_encryption_info(stream);
  return r ? std::string("ok") : r.error().message();
}

Bytes standard_header() { return standard_encryption_info("pw", 128, pattern(16)); }

const std::string kDamaged = "the encrypted file is damaged (";

}  // namespace

TEST(CryptoEncryptionInfo, VersionDispatch) {
  EXPECT_EQ(error_of(Bytes(3)), kDamaged + "EncryptionInfo is truncated)");
  Bytes b = standard_header();
  EXPECT_TRUE(std::holds_alternative<StandardEncryptionInfo>(*parse_encryption_info(b)));
  b[2] = 4;  // 4.4: read as XML
  EXPECT_TRUE(error_of(b).starts_with(kDamaged + "EncryptionInfo isn't readable XML ("));
  for (auto [major, minor, text] : {std::tuple{3, 3, "Extensible"}, std::tuple{4, 3, "Extensible"}, std::tuple{1, 2, "version 1.2"},
                                    std::tuple{5, 2, "version 5.2"}}) {
    Bytes v = {static_cast<uint8_t>(major), 0, static_cast<uint8_t>(minor), 0};
    EXPECT_EQ(error_of(v), std::string(text) + " encryption isn't supported");
  }
  auto agile = parse_encryption_info(Agile{}.stream());
  ASSERT_TRUE(agile) << agile.error().message();
  const auto& a = std::get<AgileEncryptionInfo>(*agile);
  EXPECT_EQ(a.spinCount, 100000u);
  EXPECT_EQ(a.keyData.key_bytes, 32u);
  EXPECT_EQ(a.keyData.hash, HashAlgorithm::Sha512);
  EXPECT_EQ(a.keyData.salt, hex("000102030405060708090a0b0c0d0e0f"));
  EXPECT_EQ(a.encryptedKeyValue, Bytes(3, 0));
}

TEST(CryptoEncryptionInfo, StandardHeader) {
  struct Case {
    std::size_t at;
    uint32_t value;
    std::string error;
  } cases[] = {
      {4, 0x24, "ok"},
      {4, 0x04, "RC4 encryption isn't supported"},
      {4, 0x34, "external encryption isn't supported"},
      {8, 31, kDamaged + "the encryption header is too short)"},
      {8, 5000, kDamaged + "EncryptionInfo is truncated)"},
      {20, 0x6801, "cipher 0x6801 encryption isn't supported"},
      {20, 1, "cipher 0x0001 encryption isn't supported"},
      {24, 0x8003, "hash 0x8003 encryption isn't supported"},
      {28, 256, kDamaged + "the key size doesn't match the encryption algorithm)"},
  };
  for (const auto& c : cases) {
    Bytes b = standard_header();
    put32(b, c.at, c.value);
    EXPECT_EQ(error_of(b), c.error) << c.at << " " << c.value;
  }
  Bytes b = standard_header();
  put32(b, 20, 0);  // taken as AES-128
  EXPECT_EQ(std::get<StandardEncryptionInfo>(*parse_encryption_info(b)).key_bits, 128u);
  put32(b, 28, 256);
  EXPECT_EQ(error_of(b), kDamaged + "the key size doesn't match the encryption algorithm)");

  // HeaderSize 32 with a full verifier behind it: an empty CSP name.
  Bytes h = standard_header();
  const uint32_t old = h[8] | (h[9] << 8);
  Bytes trimmed(44 + (h.size() - 12 - old));
  std::copy(h.begin(), h.begin() + 44, trimmed.begin());
  std::copy(h.begin() + 12 + old, h.end(), trimmed.begin() + 44);
  put32(trimmed, 8, 32);
  auto parsed = parse_encryption_info(trimmed);
  ASSERT_TRUE(parsed) << parsed.error().message();
  const auto& salt = std::get<StandardEncryptionInfo>(*parsed).salt;
  EXPECT_EQ(Bytes(salt.begin(), salt.end()), pattern(16));
  const std::size_t v = 44;
  Bytes bad_salt = trimmed;
  put32(bad_salt, v, 15);
  EXPECT_EQ(error_of(bad_salt), kDamaged + "the salt isn't 16 bytes)");
  Bytes bad_hash = trimmed;
  put32(bad_hash, v + 36, 32);
  EXPECT_EQ(error_of(bad_hash), kDamaged + "the password verifier hash isn't SHA-1)");
  Bytes short_one(trimmed.begin(), trimmed.begin() + v + 71);
  EXPECT_EQ(error_of(short_one), kDamaged + "EncryptionInfo is truncated)");
  trimmed.push_back(1);  // bytes after the verifier hash are ignored
  EXPECT_TRUE(parse_encryption_info(trimmed));
}

TEST(CryptoEncryptionInfo, AgileCipherAttributes) {
  struct Case {
    std::string name;
    std::optional<std::string> value;
    std::string error;
  } cases[] = {
      {"cipherAlgorithm", "aes", "ok"},
      {"cipherAlgorithm", "DES", "DES encryption isn't supported"},
      {"cipherAlgorithm", std::nullopt, " encryption isn't supported"},
      {"cipherChaining", "chainingmodecbc", "chainingmodecbc chaining encryption isn't supported"},
      {"hashAlgorithm", "sha-512", "ok"},
      {"hashAlgorithm", "MD5", "MD5 hash encryption isn't supported"},
      {"hashSize", "20", kDamaged + "hashSize doesn't match the hash algorithm)"},
      {"hashSize", "x", kDamaged + "bad hashSize)"},
      {"blockSize", "32", kDamaged + "AES needs a block size of 16, not 32)"},
      {"keyBits", " 256 ", "ok"},
      {"keyBits", "+256", "ok"},
      {"keyBits", "-256", kDamaged + "bad keyBits)"},
      {"keyBits", "100", kDamaged + "unsupported AES key size 100)"},
      {"saltValue", std::nullopt, kDamaged + "saltValue is missing)"},
      {"saltValue", "AAECAwQFBgcICQoLDA0ODw", kDamaged + "saltValue isn't valid base64)"},
      {"saltValue", "AAECAwQFBgcI\r\nCQoLDA0ODw==", "ok"},
      {"saltValue", "AAECAwQFBgcICQoLDA0ODx==", kDamaged + "saltValue isn't valid base64)"},
      {"saltSize", "15", kDamaged + "the salt doesn't match saltSize)"},
  };
  for (const auto& c : cases) {
    Agile a;
    set(a.key_data, c.name, c.value);
    EXPECT_EQ(error_of(a.stream()), c.error) << c.name;
  }
  Agile a;
  set(a.key_data, "saltValue", "");
  set(a.key_data, "saltSize", "0");
  EXPECT_EQ(error_of(a.stream()), kDamaged + "the salt doesn't match saltSize)");
  Agile with_20;
  set(with_20.key_data, "hashAlgorithm", "sha-512");
  set(with_20.key_data, "hashSize", "20");
  EXPECT_EQ(error_of(with_20.stream()), kDamaged + "hashSize doesn't match the hash algorithm)");
}

TEST(CryptoEncryptionInfo, AgileStructure) {
  {
    Agile a;
    a.prefix = "e:";
    EXPECT_EQ(error_of(a.stream()), "ok");
  }
  {
    Agile a;
    a.with_key_data = false;
    EXPECT_EQ(error_of(a.stream()), kDamaged + "EncryptionInfo has no keyData)");
  }
  {
    Agile a;
    a.with_integrity = false;
    EXPECT_EQ(error_of(a.stream()),
              kDamaged + "EncryptionInfo has no dataIntegrity, so the document cannot be checked for tampering)");
  }
  {
    Agile a;
    a.with_encryptors = false;
    EXPECT_EQ(error_of(a.stream()), kDamaged + "EncryptionInfo has no keyEncryptors)");
  }
  const std::string certificate =
      "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\"><c:encryptedKey "
      "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\" certVerifier=\"AAAA\"/></keyEncryptor>";
  {
    Agile a;
    a.uri = "http://schemas.microsoft.com/office/2006/keyEncryptor/certificate";
    EXPECT_EQ(error_of(a.stream()), "certificate encryption isn't supported");
  }
  {
    Agile a;
    a.encryptors_before = certificate;
    EXPECT_EQ(error_of(a.stream()), "ok");
  }
  for (auto [spin, error] : {std::pair{"10000000", std::string("ok")},
                             std::pair{"10000001", kDamaged + "spinCount 10000001 is over the allowed maximum)"},
                             std::pair{"4294967296", kDamaged + "bad spinCount)"}, std::pair{"", kDamaged + "bad spinCount)"}}) {
    Agile a;
    set(a.encrypted_key, "spinCount", spin);
    EXPECT_EQ(error_of(a.stream()), error) << spin;
  }
  {
    Agile a;
    set(a.encrypted_key, "encryptedKeyValue", std::nullopt);
    EXPECT_EQ(error_of(a.stream()), kDamaged + "encryptedKeyValue is missing)");
  }
  {
    Bytes b = Agile{}.stream();
    Bytes not_root(b.begin(), b.begin() + 8);
    std::string x = "<other/>";
    not_root.insert(not_root.end(), x.begin(), x.end());
    EXPECT_EQ(error_of(not_root), kDamaged + "EncryptionInfo has no <encryption> element)");
    Bytes doctype(b.begin(), b.begin() + 8);
    x = "<!DOCTYPE encryption [<!ENTITY a \"b\">]><encryption/>";
    doctype.insert(doctype.end(), x.begin(), x.end());
    EXPECT_TRUE(error_of(doctype).starts_with(kDamaged + "EncryptionInfo isn't readable XML ("));
  }
}

TEST(CryptoEncryptionInfo, Base64) {
  EXPECT_EQ(base64_decode(""), Bytes{});
  EXPECT_EQ(base64_decode("Zm9vYmFy"), ascii("foobar"));
  EXPECT_EQ(base64_decode("Zm9vYg=="), ascii("foob"));
  EXPECT_EQ(base64_decode("Zm9vYmE="), ascii("fooba"));
  EXPECT_EQ(base64_decode("Zm9vYh=="), std::nullopt);  // unused bits set
  EXPECT_EQ(base64_decode("Zm9vYg"), std::nullopt);
  EXPECT_EQ(base64_decode("Zm9v=mFy"), std::nullopt);
  EXPECT_EQ(base64_decode("Zm9-YmFy"), std::nullopt);
  for (std::size_t n = 0; n < 20; ++n) {
    Bytes b = pattern(n);
    EXPECT_EQ(base64_decode(base64_encode(b)), b);
  }
  EXPECT_EQ(local_name("a:b:c"), "c");
  EXPECT_EQ(local_name("plain"), "plain");
}
