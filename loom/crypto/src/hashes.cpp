// SHA-1/SHA-2, HMAC and MD5 from OpenSSL's libcrypto; the password keys of Office encryption.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

#include "loom/base/panic.hpp"
#include "loom/base/utf8.hpp"
#include "loom/crypto/hashes.hpp"
#include "openssl_util.hpp"

namespace loom::crypto {

namespace detail {

const EVP_MD* evp_md(HashAlgorithm algorithm) {
  // Fetched once per process: a fetch per call costs more than hashing a short input.
  static const EVP_MD* const table[4] = {
      EVP_MD_fetch(nullptr, "SHA1", nullptr),
      EVP_MD_fetch(nullptr, "SHA256", nullptr),
      EVP_MD_fetch(nullptr, "SHA384", nullptr),
      EVP_MD_fetch(nullptr, "SHA512", nullptr),
  };
  // Any value but the three SHA-2 members selects SHA-1, as digest_size does.
  const auto index = static_cast<unsigned>(algorithm);
  const EVP_MD* md = table[index <= 3 ? index : 0];
  if (md == nullptr) loom::panic("libcrypto has no SHA digest");
  return md;
}

const EVP_MD* evp_md5() {
  static const EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  if (md == nullptr) loom::panic("libcrypto has no MD5 digest");
  return md;
}

EVP_MD_CTX* thread_md_ctx() {
  struct Holder {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Holder() { EVP_MD_CTX_free(ctx); }
  };
  thread_local Holder holder;
  if (holder.ctx == nullptr) loom::panic("out of memory for a digest context");
  return holder.ctx;
}

}  // namespace detail

using detail::evp_md;

std::size_t digest_size(HashAlgorithm algorithm) noexcept {
  switch (algorithm) {
    case HashAlgorithm::Sha256: return 32;
    case HashAlgorithm::Sha384: return 48;
    case HashAlgorithm::Sha512: return 64;
    default: return 20;
  }
}

std::optional<HashAlgorithm> parse_hash_algorithm(std::string_view name) {
  std::string n;
  for (char c : name) {
    if (c == '-') continue;
    n.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  }
  if (n == "SHA1") return HashAlgorithm::Sha1;
  if (n == "SHA256") return HashAlgorithm::Sha256;
  if (n == "SHA384") return HashAlgorithm::Sha384;
  if (n == "SHA512") return HashAlgorithm::Sha512;
  return std::nullopt;
}

SecretBytes hash_parts(HashAlgorithm algorithm, std::initializer_list<std::span<const uint8_t>> parts) {
  EVP_MD_CTX* ctx = detail::thread_md_ctx();
  SecretBytes out(digest_size(algorithm));
  unsigned int len = 0;
  EVP_DigestInit_ex2(ctx, evp_md(algorithm), nullptr);
  for (auto part : parts) {
    if (!part.empty()) EVP_DigestUpdate(ctx, part.data(), part.size());
  }
  EVP_DigestFinal_ex(ctx, out.data(), &len);
  // The context's block buffer may still hold input (a password): reset clears and frees it.
  EVP_MD_CTX_reset(ctx);
  return out;
}

SecretBytes hmac_by_algorithm(HashAlgorithm algorithm, std::span<const uint8_t> key, std::span<const uint8_t> data) {
  static const uint8_t kNoKey = 0;
  SecretBytes out(digest_size(algorithm));
  unsigned int len = 0;
  if (HMAC(evp_md(algorithm), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()),
           data.empty() ? &kNoKey : data.data(), data.size(), out.data(), &len) == nullptr) {
    loom::panic("HMAC failed");
  }
  return out;
}

Result<void, OffcryptoError> check_password_text(std::string_view password) {
  if (password.empty()) return fail(OffcryptoError::message_only("the password is empty"));
  std::size_t chars = 0;
  for (char32_t c : utf8::CodePoints(password)) {
    (void)c;
    ++chars;
  }
  if (chars > kMaxPasswordChars) {
    return fail(OffcryptoError::message_only("passwords are at most " + std::to_string(kMaxPasswordChars) + " characters"));
  }
  return {};
}

SecretBytes password_utf16le(std::string_view text) {
  SecretBytes out;
  out.reserve(text.size() * 2 + 4);
  for (char32_t c : utf8::CodePoints(text)) {
    auto put = [&](uint32_t u) {
      uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
      out.append(b);
    };
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

SecretBytes iterated_password_hash(HashAlgorithm algorithm, std::span<const uint8_t> salt, std::string_view password,
                                   uint32_t spin_count) {
  const std::size_t d = digest_size(algorithm);
  // One buffer holds the counter and the previous hash side by side, so each round is a single
  // update over 4 + d bytes and the digest lands where the next round reads it.
  SecretBytes buffer(4 + 64);
  {
    SecretBytes p = password_utf16le(password);
    SecretBytes h0 = hash_parts(algorithm, {salt, p.span()});
    std::memcpy(buffer.data() + 4, h0.data(), d);
  }
  const uint32_t n = std::min(spin_count, kMaxSpinCount);
  EVP_MD_CTX* ctx = detail::thread_md_ctx();
  const EVP_MD* md = evp_md(algorithm);
  uint8_t* counter = buffer.data();
  unsigned int len = 0;
  for (uint32_t i = 0; i < n; ++i) {
    counter[0] = static_cast<uint8_t>(i);
    counter[1] = static_cast<uint8_t>(i >> 8);
    counter[2] = static_cast<uint8_t>(i >> 16);
    counter[3] = static_cast<uint8_t>(i >> 24);
    EVP_DigestInit_ex2(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, buffer.data(), 4 + d);
    EVP_DigestFinal_ex(ctx, buffer.data() + 4, &len);
  }
  EVP_MD_CTX_reset(ctx);
  return SecretBytes(buffer.span().subspan(4, d));
}

namespace {

SecretBytes fit_to_length(SecretBytes v, std::size_t length) {
  if (v.size() > length) {
    v.truncate(length);
  } else if (v.size() < length) {
    std::size_t missing = length - v.size();
    std::memset(v.grow(missing), 0x36, missing);
  }
  return v;
}

}  // namespace

SecretBytes derive_agile_key(HashAlgorithm algorithm, std::span<const uint8_t> hash, std::span<const uint8_t> block_key,
                             std::size_t key_length) {
  return fit_to_length(hash_parts(algorithm, {hash, block_key}), key_length);
}

SecretBytes derive_agile_iv(HashAlgorithm algorithm, std::span<const uint8_t> salt,
                            std::optional<std::span<const uint8_t>> block_key, std::size_t length) {
  SecretBytes v = block_key ? hash_parts(algorithm, {salt, *block_key}) : SecretBytes(salt);
  return fit_to_length(std::move(v), length);
}

SecretBytes derive_standard_key(std::span<const uint8_t> salt, std::string_view password, std::size_t key_length) {
  static constexpr uint8_t kBlockZero[4] = {0, 0, 0, 0};
  SecretBytes h = iterated_password_hash(HashAlgorithm::Sha1, salt, password, 50'000);
  SecretBytes f = hash_parts(HashAlgorithm::Sha1, {h.span(), kBlockZero});
  SecretBytes buffer(64);
  auto derive = [&](uint8_t fill) {
    std::memset(buffer.data(), fill, 64);
    for (std::size_t i = 0; i < std::min<std::size_t>(f.size(), 64); ++i) buffer[i] ^= f[i];
    SecretBytes x = hash_parts(HashAlgorithm::Sha1, {buffer.span()});
    secure_zero(buffer.data(), 64);
    return x;
  };
  SecretBytes x1 = derive(0x36);
  SecretBytes x2 = derive(0x5C);
  SecretBytes out;
  out.reserve(40);
  out.append(x1.span());
  out.append(x2.span());
  if (key_length <= 40) out.truncate(key_length);
  return out;
}

SecretBytes md5(std::span<const uint8_t> data) {
  EVP_MD_CTX* ctx = detail::thread_md_ctx();
  SecretBytes out(16);
  unsigned int len = 0;
  EVP_DigestInit_ex2(ctx, detail::evp_md5(), nullptr);
  if (!data.empty()) EVP_DigestUpdate(ctx, data.data(), data.size());
  EVP_DigestFinal_ex(ctx, out.data(), &len);
  EVP_MD_CTX_reset(ctx);
  return out;
}

void random_bytes(std::span<uint8_t> out) {
  if (out.empty()) return;
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) loom::panic("the system's random source failed");
}

bool equal_constant_time(std::span<const uint8_t> a, std::span<const uint8_t> b) noexcept {
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace loom::crypto
