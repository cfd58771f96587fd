// RC4 and RC4 CryptoAPI: the encryption header, the password check and the per-block keys.
#include <fmt/format.h>

#include <cstring>

#include "loom/base/utf8.hpp"
#include "loom/crypto/hashes.hpp"
#include "loom/crypto/rc4.hpp"

namespace loom::crypto {
namespace {

uint16_t u16(std::span<const uint8_t> b, std::size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
OffcryptoError truncated() { return OffcryptoError::damaged("the encryption header is truncated"); }

void le32(uint8_t out[4], uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

Result<std::pair<Rc4Key, std::size_t>, OffcryptoError> rc4_md5_header(std::span<const uint8_t> header,
                                                                      std::string_view password) {
  if (header.size() < 52) return fail(truncated());
  const auto salt = header.subspan(4, 16);
  SecretBytes h0;
  {
    SecretBytes p = rc4_password_bytes(password);
    h0 = md5(p.span());
  }
  SecretBytes buffer(336);
  for (int r = 0; r < 16; ++r) {
    std::memcpy(buffer.data() + 21 * r, h0.data(), 5);
    std::memcpy(buffer.data() + 21 * r + 5, salt.data(), 16);
  }
  h0 = SecretBytes();
  SecretBytes h1 = md5(buffer.span());
  Rc4Key key{SecretBytes(h1.span().first(5)), 16, false};
  SecretBytes check(header.subspan(20, 32));
  Rc4State state = rc4_for_block(key, 0);
  rc4_apply(state, check.span());
  SecretBytes digest = md5(check.span().first(16));
  if (!equal_constant_time(digest.span(), check.span().subspan(16, 16))) return fail(OffcryptoError::wrong_password());
  return std::pair{std::move(key), std::size_t{52}};
}

Result<std::pair<Rc4Key, std::size_t>, OffcryptoError> rc4_cryptoapi_header(std::span<const uint8_t> header,
                                                                            std::string_view password) {
  if (header.size() < 8) return fail(truncated());
  const uint32_t flags = u32(header, 4);
  if (flags & 0x10) return fail(OffcryptoError::unsupported("external"));
  if (flags & 0x20) return fail(OffcryptoError::unsupported("AES"));
  if (!(flags & 0x04)) return fail(OffcryptoError::unsupported("version x.2 without CryptoAPI"));
  if (header.size() < 12) return fail(truncated());
  const uint64_t s = u32(header, 8);
  if (s < 32 || header.size() < s) return fail(OffcryptoError::damaged("the encryption header has a bad size"));
  const uint32_t cipher = u32(header, 20);
  if (cipher != 0 && cipher != 0x6801) return fail(OffcryptoError::unsupported(fmt::format("cipher 0x{:X}", cipher)));
  const uint32_t hash = u32(header, 24);
  if (hash != 0 && hash != 0x8004) return fail(OffcryptoError::unsupported(fmt::format("hash 0x{:X}", hash)));
  uint32_t bits = u32(header, 28);
  if (bits == 0) bits = 40;
  if (bits < 40 || bits > 128 || bits % 8 != 0) return fail(OffcryptoError::unsupported(fmt::format("{}-bit RC4", bits)));
  if (header.size() < s + 16 || u32(header, 12 + s) != 16) {
    return fail(OffcryptoError::damaged("the encryption salt has a bad size"));
  }
  if (header.size() < s + 48) return fail(truncated());
  if (header.size() < s + 52 || u32(header, 48 + s) != 20) {
    return fail(OffcryptoError::unsupported("verifier hash other than SHA-1"));
  }
  if (header.size() < s + 72) return fail(truncated());
  SecretBytes h0;
  {
    SecretBytes p = rc4_password_bytes(password);
    h0 = hash_parts(HashAlgorithm::Sha1, {header.subspan(16 + s, 16), p.span()});
  }
  Rc4Key key{std::move(h0), bits / 8, true};
  // The verifier and its hash, with the hash size field between them left out.
  SecretBytes check(header.subspan(32 + s, 16));
  check.append(header.subspan(52 + s, 20));
  Rc4State state = rc4_for_block(key, 0);
  rc4_apply(state, check.span());
  SecretBytes digest = hash_parts(HashAlgorithm::Sha1, {check.span().first(16)});
  if (!equal_constant_time(digest.span(), check.span().subspan(16, 20))) return fail(OffcryptoError::wrong_password());
  return std::pair{std::move(key), static_cast<std::size_t>(72 + s)};
}

}  // namespace

Rc4State::~Rc4State() {
  secure_zero(s.data(), s.size());
  secure_zero(&i, 1);
  secure_zero(&j, 1);
}

SecretBytes rc4_password_bytes(std::string_view password) {
  SecretBytes out;
  out.reserve(510);
  std::size_t units = 0;
  for (char32_t c : utf8::CodePoints(password)) {
    auto put = [&](uint32_t u) {
      if (units == 255) return;
      uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
      out.append(b);
      ++units;
    };
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
    if (units == 255) break;
  }
  return out;
}

Result<std::pair<Rc4Key, std::size_t>, OffcryptoError> rc4_key_from_header(std::span<const uint8_t> header,
                                                                           std::string_view password) {
  if (header.size() < 4) return fail(truncated());
  const uint16_t major = u16(header, 0), minor = u16(header, 2);
  if (major == 1 && minor == 1) return rc4_md5_header(header, password);
  if ((major != 2 && major != 3 && major != 4) || minor != 2) {
    return fail(OffcryptoError::unsupported(fmt::format("version {}.{}", major, minor)));
  }
  return rc4_cryptoapi_header(header, password);
}

SecretBytes rc4_block_key(const Rc4Key& key, uint32_t block) {
  uint8_t n[4];
  le32(n, block);
  if (key.crypto_api) {
    SecretBytes d = hash_parts(HashAlgorithm::Sha1, {key.base.span(), n});
    d.truncate(key.key_length);
    // 40-bit keys are used as 128-bit keys with 11 zero bytes.
    if (key.key_length == 5) d.grow(11);
    return d;
  }
  SecretBytes input(9);
  std::memcpy(input.data(), key.base.data(), std::min<std::size_t>(key.base.size(), 5));
  std::memcpy(input.data() + 5, n, 4);
  return md5(input.span());
}

Rc4State rc4_for_block(const Rc4Key& key, uint32_t block) {
  SecretBytes k = rc4_block_key(key, block);
  return rc4_schedule(k.span());
}

Rc4State rc4_schedule(std::span<const uint8_t> k) {
  Rc4State st;
  for (int i = 0; i < 256; ++i) st.s[i] = static_cast<uint8_t>(i);
  if (k.empty()) return st;  // no key bytes: the identity permutation (no real key is empty)
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + st.s[i] + k[i % k.size()]);
    std::swap(st.s[i], st.s[j]);
  }
  return st;
}

void rc4_apply(Rc4State& st, std::span<uint8_t> data) {
  uint8_t i = st.i, j = st.j;
  for (auto& b : data) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + st.s[i]);
    std::swap(st.s[i], st.s[j]);
    b ^= st.s[static_cast<uint8_t>(st.s[i] + st.s[j])];
  }
  st.i = i;
  st.j = j;
}

void rc4_decrypt_stream(const Rc4Key& key, std::span<uint8_t> data, std::size_t plain_prefix) {
  uint8_t kept[kRc4Block];
  for (uint64_t start = 0, block = 0; start < data.size() && block <= 0xFFFFFFFFu; start += kRc4Block, ++block) {
    const std::size_t n = std::min<std::size_t>(kRc4Block, data.size() - start);
    const std::size_t keep = plain_prefix > start ? std::min(n, plain_prefix - start) : 0;
    Rc4State st = rc4_for_block(key, static_cast<uint32_t>(block));
    if (keep) std::memcpy(kept, data.data() + start, keep);
    rc4_apply(st, data.subspan(start, n));
    if (keep) {
      std::memcpy(data.data() + start, kept, keep);
      secure_zero(kept, keep);
    }
  }
}

}  // namespace loom::crypto
