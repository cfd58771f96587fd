// Document protection password hashes: the current SHA-512 form and the legacy Word 2007 form.
#include <fmt/format.h>


#include <cstring>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/crypto/encryption_info.hpp"
#include "loom/crypto/protection_hash.hpp"

namespace loom::crypto {
namespace {

// The XOR obfuscation tables of the binary formats: initial codes by password length, and the
// matrix rows (the last character of a password uses the last row).
constexpr uint16_t kInitialCode[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                       0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr uint16_t kXorMatrix[15][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4}};

std::optional<uint32_t> parse_spin(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace

SecretBytes protection_hash(HashAlgorithm algorithm, std::span<const uint8_t> salt, std::string_view password,
                            uint32_t iterations) {
  const std::size_t d = digest_size(algorithm);
  SecretBytes h;
  {
    SecretBytes p = password_utf16le(password);
    h = hash_parts(algorithm, {salt, p.span()});
  }
  uint8_t counter[4];
  for (uint32_t i = 0; i < iterations; ++i) {
    for (int k = 0; k < 4; ++k) counter[k] = static_cast<uint8_t>(i >> (8 * k));
    h = hash_parts(algorithm, {h.span().first(d), counter});
  }
  return h;
}

Result<ProtectionHash, OffcryptoError> protection_hash_create(std::string_view password, uint32_t spin_count) {
  if (auto ok = check_password_text(password); !ok) return fail(ok.error());
  SecretBytes salt(16);
  random_bytes(salt.span());
  const uint32_t n = std::min(spin_count, kMaxSpinCount);
  SecretBytes d = protection_hash(HashAlgorithm::Sha512, salt.span(), password, n);
  return ProtectionHash{base64_encode(d.span()), base64_encode(salt.span()), "SHA-512", n};
}

ProtectionCheck protection_hash_verify(HashAlgorithm algorithm, std::string_view hash_value,
                                       std::optional<std::string_view> salt_value,
                                       std::optional<std::string_view> spin_count, std::string_view password) {
  auto stored = base64_decode(hash_value);
  if (!stored) return ProtectionCheck::Unverifiable;
  std::vector<uint8_t> salt;
  if (salt_value) {
    auto s = base64_decode(*salt_value);
    if (!s) return ProtectionCheck::Unverifiable;
    salt = std::move(*s);
  }
  uint32_t count = 0;
  if (spin_count) {
    auto c = parse_spin(*spin_count);
    if (!c || *c > kMaxSpinCount) return ProtectionCheck::Unverifiable;
    count = *c;
  }
  if (stored->size() != digest_size(algorithm) || salt.size() > kMaxProtectionSaltBytes) return ProtectionCheck::Unverifiable;
  SecretBytes computed = protection_hash(algorithm, salt, password, count);
  return equal_constant_time(computed.span(), *stored) ? ProtectionCheck::Match : ProtectionCheck::Mismatch;
}

ProtectionCheck legacy_protection_hash_verify(uint32_t algorithm_id, std::string_view hash,
                                              std::optional<std::string_view> salt,
                                              std::optional<std::string_view> spin_count, std::string_view password) {
  HashAlgorithm algorithm;
  switch (algorithm_id) {
    case 4: algorithm = HashAlgorithm::Sha1; break;
    case 12: algorithm = HashAlgorithm::Sha256; break;
    case 13: algorithm = HashAlgorithm::Sha384; break;
    case 14: algorithm = HashAlgorithm::Sha512; break;
    default: return ProtectionCheck::Unverifiable;
  }
  std::optional<std::string_view> s = salt ? std::optional(utf8::trim_white_space(*salt)) : std::nullopt;
  std::optional<std::string_view> c = spin_count ? std::optional(utf8::trim_white_space(*spin_count)) : std::nullopt;
  const uint32_t l = legacy_password_hash(password);
  char text[9];
  for (int k = 0; k < 4; ++k) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const uint8_t byte = static_cast<uint8_t>(l >> (8 * k));
    text[2 * k] = kHex[byte >> 4];
    text[2 * k + 1] = kHex[byte & 15];
  }
  text[8] = 0;
  ProtectionCheck result = protection_hash_verify(algorithm, utf8::trim_white_space(hash), s, c, std::string_view(text, 8));
  secure_zero(text, sizeof text);
  return result;
}

SecretBytes legacy_password_bytes(std::string_view password) {
  SecretBytes out;
  out.reserve(16);
  std::size_t units = 0;
  bool first = true;
  auto put = [&](uint32_t u) {
    if (units == 15) return;
    uint8_t low = static_cast<uint8_t>(u), high = static_cast<uint8_t>(u >> 8);
    uint8_t b = low != 0 ? low : high;
    out.append(std::span<const uint8_t>(&b, 1));
    ++units;
  };
  for (char32_t c : utf8::CodePoints(password)) {
    if (first && c == 0xFEFF) {
      first = false;
      continue;
    }
    first = false;
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
    if (units == 15) break;
  }
  return out;
}

uint32_t legacy_password_hash(std::string_view password) {
  SecretBytes b = legacy_password_bytes(password);
  return legacy_xor_key_and_verifier(b.span());
}

uint32_t legacy_xor_key_and_verifier(std::span<const uint8_t> b) {
  const std::size_t n = std::min<std::size_t>(b.size(), 15);
  if (n == 0) return 0;
  uint16_t key = kInitialCode[n - 1];
  for (std::size_t i = 0; i < n; ++i) {
    for (int k = 0; k < 7; ++k) {
      if (b[i] & (1u << k)) key ^= kXorMatrix[15 - n + i][k];
    }
  }
  uint16_t v = 0;
  auto step = [&](uint16_t byte) {
    v = static_cast<uint16_t>((((v >> 14) & 1) | ((v << 1) & 0x7FFF)) ^ byte);
  };
  for (std::size_t i = n; i-- > 0;) step(b[i]);
  step(static_cast<uint16_t>(n));
  v ^= 0xCE4B;
  return (static_cast<uint32_t>(key) << 16) | v;
}

}  // namespace loom::crypto
