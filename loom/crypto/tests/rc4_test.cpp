#include <gtest/gtest.h>

#include "crypto_test_util.hpp"
#include "loom/crypto/hashes.hpp"
#include "loom/crypto/rc4.hpp"

using namespace loom::crypto;
using namespace cryptotest;

namespace {

std::string error_of(std::span<const uint8_t> header, std::string_view password = "pw") {
  auto r = rc4_key_from_header(header, password);
  return r ? std::string("ok") : r.error().message();
}

Bytes keystream(std::span<const uint8_t> key, std::size_t n) {
  Rc4State st = rc4_schedule(key);
  Bytes out(n, 0);
  rc4_apply(st, out);
  return out;
}

}  // namespace

TEST(CryptoRc4, PublishedVectors) {
  // The classic vectors, and RFC 6229's 40-bit key at offsets 0 and 16.
  struct Case {
    std::string key, plain, cipher;
  } cases[] = {{"Key", "Plaintext", "bbf316e8d940af0ad3"},
               {"Wiki", "pedia", "1021bf0420"},
               {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"}};
  for (const auto& c : cases) {
    Rc4State st = rc4_schedule(ascii(c.key));
    Bytes data = ascii(c.plain);
    rc4_apply(st, data);
    EXPECT_EQ(to_hex(data), c.cipher);
  }
  EXPECT_EQ(to_hex(keystream(hex("0102030405"), 32)),
            "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");
  // The state carries over between calls.
  Rc4State st = rc4_schedule(hex("0102030405"));
  Bytes a(10), b(22);
  rc4_apply(st, a);
  rc4_apply(st, b);
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(a, keystream(hex("0102030405"), 32));
}

TEST(CryptoRc4, Md5SchemeHeader) {
  Bytes salt = pattern(16, 31);
  Bytes header = rc4_md5_header("Example", salt);
  auto key = rc4_key_from_header(header, "Example");
  ASSERT_TRUE(key) << key.error().message();
  EXPECT_EQ(key->second, 52u);
  EXPECT_FALSE(key->first.crypto_api);
  EXPECT_EQ(key->first.key_length, 16u);
  EXPECT_EQ(key->first.base.size(), 5u);
  EXPECT_EQ(rc4_key_from_header(header, "example").error().kind, OffcryptoError::Kind::WrongPassword);
  // Block keys: MD5 of the base and the block number.
  Bytes input = key->first.base.to_vector();
  input.insert(input.end(), {3, 0, 0, 0});
  EXPECT_EQ(rc4_block_key(key->first, 3), md5(input));
  Bytes longer = header;
  longer.push_back(0);  // bytes past 52 are ignored
  EXPECT_TRUE(rc4_key_from_header(longer, "Example"));
  EXPECT_EQ(error_of(Bytes(header.begin(), header.begin() + 51)), "the encrypted file is damaged (the encryption header is truncated)");
}

TEST(CryptoRc4, CryptoApiHeader) {
  Bytes salt = pattern(16, 32);
  for (uint32_t field : {0u, 40u, 56u, 128u}) {
    Bytes header = rc4_cryptoapi_header("Pässword", salt, field);
    auto key = rc4_key_from_header(header, "Pässword");
    ASSERT_TRUE(key) << field << ": " << key.error().message() << " " << header.size();
    EXPECT_TRUE(key->first.crypto_api);
    EXPECT_EQ(key->second, header.size());
    const std::size_t bytes = (field == 0 ? 40 : field) / 8;
    EXPECT_EQ(key->first.key_length, bytes);
    SecretBytes k = rc4_block_key(key->first, 7);
    if (bytes == 5) {
      ASSERT_EQ(k.size(), 16u);  // 5 digest bytes and 11 zeros
      for (int i = 5; i < 16; ++i) EXPECT_EQ(k[i], 0);
    } else {
      EXPECT_EQ(k.size(), bytes);
    }
    EXPECT_EQ(rc4_key_from_header(header, "Password").error().kind, OffcryptoError::Kind::WrongPassword);
  }
}

TEST(CryptoRc4, HeaderRefusals) {
  const Bytes good = rc4_cryptoapi_header("pw", pattern(16), 128);
  const uint32_t s = good[8] | (good[9] << 8);
  auto with32 = [&](std::size_t at, uint32_t v) {
    Bytes b = good;
    put32(b, at, v);
    return b;
  };
  const std::string damaged = "the encrypted file is damaged (";
  struct Case {
    Bytes header;
    std::string error;
  } cases[] = {
      {Bytes(3), damaged + "the encryption header is truncated)"},
      {hex("01 00 02 00"), "version 1.2 encryption isn't supported"},
      {hex("05 00 02 00"), "version 5.2 encryption isn't supported"},
      {hex("04 00 02 00 04 00"), damaged + "the encryption header is truncated)"},
      {with32(4, 0x14), "external encryption isn't supported"},
      {with32(4, 0x24), "AES encryption isn't supported"},
      {with32(4, 0x00), "version x.2 without CryptoAPI encryption isn't supported"},
      {with32(8, 31), damaged + "the encryption header has a bad size)"},
      {with32(8, 5000), damaged + "the encryption header has a bad size)"},
      {with32(20, 0x660E), "cipher 0x660E encryption isn't supported"},
      {with32(24, 0x8003), "hash 0x8003 encryption isn't supported"},
      {with32(28, 132), "132-bit RC4 encryption isn't supported"},
      {with32(28, 36), "36-bit RC4 encryption isn't supported"},
      {with32(12 + s, 8), damaged + "the encryption salt has a bad size)"},
      {with32(48 + s, 32), "verifier hash other than SHA-1 encryption isn't supported"},
      {Bytes(good.begin(), good.begin() + 71 + s), damaged + "the encryption header is truncated)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.header), c.error) << to_hex(c.header).substr(0, 16);
}

TEST(CryptoRc4, StreamsDecryptBlockByBlock) {
  Bytes salt = pattern(16, 33);
  auto key = rc4_key_from_header(rc4_cryptoapi_header("pw", salt, 128), "pw");
  ASSERT_TRUE(key);
  const Rc4Key& k = key->first;
  Bytes plain = pattern(1025, 34);
  // Encrypt by hand: each 512-byte block under its own key.
  Bytes cipher = plain;
  for (uint32_t block = 0; block * 512 < cipher.size(); ++block) {
    Rc4State st = rc4_for_block(k, block);
    std::size_t n = std::min<std::size_t>(512, cipher.size() - block * 512);
    rc4_apply(st, std::span<uint8_t>(cipher).subspan(block * 512, n));
  }
  Bytes data = cipher;
  rc4_decrypt_stream(k, data, 0);
  EXPECT_EQ(data, plain);
  // A plain prefix keeps its bytes; the keystream still runs over them.
  data = cipher;
  std::copy(plain.begin(), plain.begin() + 68, data.begin());
  rc4_decrypt_stream(k, data, 68);
  EXPECT_EQ(data, plain);
  data = cipher;
  std::copy(plain.begin(), plain.begin() + 600, data.begin());
  rc4_decrypt_stream(k, data, 600);
  EXPECT_EQ(data, plain);
  Bytes empty;
  rc4_decrypt_stream(k, empty, 0);
  EXPECT_TRUE(empty.empty());
}

TEST(CryptoRc4, LongPasswordsAreCutAt255Units) {
  std::string long_password(300, 'p');
  Bytes salt = pattern(16, 35);
  Bytes header = rc4_cryptoapi_header(std::string(255, 'p'), salt, 128);
  EXPECT_TRUE(rc4_key_from_header(header, long_password));
  EXPECT_EQ(rc4_password_bytes(long_password).size(), 510u);
}
