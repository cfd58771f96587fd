#include "crypto_test_util.hpp"

#include <cstring>
#include <span>

#include "loom/cfb/compound_writer.hpp"
#include "loom/crypto/aes.hpp"
#include "loom/crypto/hashes.hpp"
#include "loom/crypto/rc4.hpp"

using namespace loom::crypto;

namespace cryptotest {

Bytes hex(std::string_view text) {
  Bytes out;
  int half = -1;
  for (char c : text) {
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (half < 0) {
      half = v;
    } else {
      out.push_back(static_cast<uint8_t>(half * 16 + v));
      half = -1;
    }
  }
  return out;
}

std::string to_hex(const uint8_t* p, std::size_t n) {
  static constexpr char k[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(k[p[i] >> 4]);
    s.push_back(k[p[i] & 15]);
  }
  return s;
}

Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes pattern(std::size_t n, uint8_t seed) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 7;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

Bytes compound(const std::vector<std::pair<std::string, Bytes>>& streams) {
  std::vector<std::pair<std::string, std::span<const uint8_t>>> list;
  for (const auto& [p, d] : streams) list.emplace_back(p, std::span<const uint8_t>(d));
  return *loom::cfb::write_compound_file(loom::cfb::CompoundFileVersion::V3, list);
}

void put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

namespace {

void append32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes ecb_encrypt(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  auto cipher = aes_cipher_new(key);
  Bytes out(data.begin(), data.end());
  for (std::size_t i = 0; i < out.size(); i += 16) cipher->encrypt_block(out.data() + i);
  return out;
}

}  // namespace

Bytes standard_encryption_info(std::string_view password, uint32_t key_bits, const Bytes& salt) {
  Bytes b(4);
  put16(b, 0, 4);
  put16(b, 2, 2);
  append32(b, 0x24);  // fCryptoAPI | fAES
  const std::u16string csp = u"Microsoft Enhanced RSA and AES Cryptographic Provider";
  append32(b, static_cast<uint32_t>(32 + 2 * (csp.size() + 1)));
  append32(b, 0x24);
  append32(b, 0);
  append32(b, key_bits == 128 ? 0x660E : key_bits == 192 ? 0x660F : 0x6610);
  append32(b, 0x8004);
  append32(b, key_bits);
  append32(b, 0x18);
  append32(b, 0);
  append32(b, 0);
  for (char16_t c : csp) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  append32(b, 16);
  b.insert(b.end(), salt.begin(), salt.end());
  SecretBytes key = derive_standard_key(salt, password, key_bits / 8);
  Bytes verifier = pattern(16, 99);
  Bytes verifier_hash = hash_parts(HashAlgorithm::Sha1, {verifier}).to_vector();
  verifier_hash.resize(32, 0);
  Bytes ev = ecb_encrypt(key.span(), verifier);
  Bytes evh = ecb_encrypt(key.span(), verifier_hash);
  b.insert(b.end(), ev.begin(), ev.end());
  append32(b, 20);
  b.insert(b.end(), evh.begin(), evh.end());
  return b;
}

Bytes standard_encrypted_package(std::string_view password, uint32_t key_bits, const Bytes& salt, const Bytes& package) {
  SecretBytes key = derive_standard_key(salt, password, key_bits / 8);
  Bytes padded = package;
  padded.resize((package.size() + 15) / 16 * 16, 0);
  Bytes out(8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(package.size()) >> (8 * i));
  Bytes enc = ecb_encrypt(key.span(), padded);
  out.insert(out.end(), enc.begin(), enc.end());
  return out;
}

Bytes rc4_md5_header(std::string_view password, const Bytes& salt) {
  Bytes h(4);
  put16(h, 0, 1);
  put16(h, 2, 1);
  h.insert(h.end(), salt.begin(), salt.end());
  // The key by the algorithm itself: MD5 of the password, 16 x (5 bytes + salt), MD5 again.
  SecretBytes p = rc4_password_bytes(password);
  SecretBytes h0 = md5(p.span());
  Bytes buffer;
  for (int r = 0; r < 16; ++r) {
    buffer.insert(buffer.end(), h0.data(), h0.data() + 5);
    buffer.insert(buffer.end(), salt.begin(), salt.end());
  }
  SecretBytes h1 = md5(buffer);
  Bytes block0_input(h1.data(), h1.data() + 5);
  block0_input.insert(block0_input.end(), {0, 0, 0, 0});
  SecretBytes k0 = md5(block0_input);
  Bytes check = pattern(16, 42);
  SecretBytes digest = md5(check);
  check.insert(check.end(), digest.data(), digest.data() + 16);
  Rc4State st = rc4_schedule(k0.span());
  rc4_apply(st, check);
  h.insert(h.end(), check.begin(), check.end());
  return h;
}

Bytes rc4_cryptoapi_header(std::string_view password, const Bytes& salt, uint32_t key_size_field) {
  Bytes h(4);
  put16(h, 0, 4);
  put16(h, 2, 2);
  append32(h, 0x04);
  const std::u16string csp = u"Microsoft Base Cryptographic Provider v1.0";
  const uint32_t s = static_cast<uint32_t>(32 + 2 * (csp.size() + 1));
  append32(h, s);
  append32(h, 0x04);
  append32(h, 0);
  append32(h, 0x6801);
  append32(h, 0x8004);
  append32(h, key_size_field);
  append32(h, 1);
  append32(h, 0);
  append32(h, 0);
  for (char16_t c : csp) {
    h.push_back(static_cast<uint8_t>(c));
    h.push_back(static_cast<uint8_t>(c >> 8));
  }
  h.push_back(0);
  h.push_back(0);
  append32(h, 16);
  h.insert(h.end(), salt.begin(), salt.end());
  SecretBytes p = rc4_password_bytes(password);
  SecretBytes base = hash_parts(HashAlgorithm::Sha1, {salt, p.span()});
  const uint8_t zero[4] = {0, 0, 0, 0};
  SecretBytes d = hash_parts(HashAlgorithm::Sha1, {base.span(), zero});
  const uint32_t bits = key_size_field == 0 ? 40 : key_size_field;
  Bytes k0(d.data(), d.data() + bits / 8);
  if (bits == 40) k0.resize(16, 0);
  Bytes check = pattern(16, 43);
  SecretBytes digest = hash_parts(HashAlgorithm::Sha1, {check});
  Rc4State st = rc4_schedule(k0);
  Bytes verifier = check;
  rc4_apply(st, verifier);
  Bytes vh(digest.data(), digest.data() + 20);
  rc4_apply(st, vh);
  h.insert(h.end(), verifier.begin(), verifier.end());
  append32(h, 20);
  h.insert(h.end(), vh.begin(), vh.end());
  return h;
}

}  // namespace cryptotest
