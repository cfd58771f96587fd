// XOR obfuscation and RC4 decryption of password-protected Word 97-2003 documents.
#include "loom/msdoc/decryption.hpp"

#include "loom/base/utf8.hpp"
#include "loom/crypto/protection_hash.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::msdoc {
namespace {

constexpr std::size_t kMaxXorPasswordBytes = 15;
// The bytes that fill the XOR array after the password's own.
constexpr uint8_t kPadArray[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

constexpr std::string_view kAesText =
    "this Word 97-2003 file claims AES encryption, which is only defined for the newer encrypted-package format; it can't be opened";

// The first 15 characters as one byte each; nothing when one of them is above U+00FF.
std::optional<crypto::SecretBytes> password_bytes_latin1(std::string_view password) {
  crypto::SecretBytes out;
  out.reserve(kMaxXorPasswordBytes);
  for (char32_t c : utf8::CodePoints(password)) {
    if (out.size() == kMaxXorPasswordBytes) break;
    if (c > 0xFF) return std::nullopt;
    const uint8_t b = static_cast<uint8_t>(c);
    out.append(std::span<const uint8_t>(&b, 1));
  }
  return out;
}

// The first 15 UTF-16 units, each as its low byte, or its high byte when the low one is zero.
crypto::SecretBytes password_bytes_low_or_high(std::string_view password) {
  crypto::SecretBytes out;
  out.reserve(kMaxXorPasswordBytes);
  auto put = [&](uint32_t u) {
    if (out.size() == kMaxXorPasswordBytes) return;
    const uint8_t low = static_cast<uint8_t>(u), high = static_cast<uint8_t>(u >> 8);
    const uint8_t b = low != 0 ? low : high;
    out.append(std::span<const uint8_t>(&b, 1));
  };
  for (char32_t c : utf8::CodePoints(password)) {
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
    if (out.size() == kMaxXorPasswordBytes) break;
  }
  return out;
}

uint8_t xor_ror(uint8_t a, uint8_t b) {
  const uint8_t x = a ^ b;
  return static_cast<uint8_t>((x >> 1) | (x << 7));
}

// The 16-byte array of the XOR scheme for the password bytes and their key.
std::array<uint8_t, 16> xor_array(std::span<const uint8_t> password, uint16_t key) {
  std::array<uint8_t, 16> a{};
  const uint8_t high = static_cast<uint8_t>(key >> 8), low = static_cast<uint8_t>(key);
  int index = static_cast<int>(password.size());
  if (index % 2 == 1) {
    a[index] = xor_ror(kPadArray[0], high);
    --index;
    a[index] = xor_ror(password[password.size() - 1], low);
  }
  while (index > 0) {
    --index;
    a[index] = xor_ror(password[index], high);
    --index;
    a[index] = xor_ror(password[index], low);
  }
  index = 15;
  int pad = 15 - static_cast<int>(password.size());
  while (pad > 0) {
    a[index] = xor_ror(kPadArray[pad], low);
    --index;
    --pad;
    a[index] = xor_ror(kPadArray[pad], high);
    --index;
    --pad;
  }
  return a;
}

}  // namespace

XorDecryptor::~XorDecryptor() { crypto::secure_zero(array.data(), array.size()); }

uint32_t xor_password_verifier(std::span<const uint8_t> password_bytes) {
  return crypto::legacy_xor_key_and_verifier(password_bytes);
}

Result<DocDecryptor, DocBinaryError> open_decryptor(uint16_t flags, uint32_t lkey, std::span<const uint8_t> table_stream,
                                                   std::string_view password) {
  if (flags & 0x8000) {
    std::vector<crypto::SecretBytes> candidates;
    if (auto latin1 = password_bytes_latin1(password); latin1 && !latin1->empty()) candidates.push_back(std::move(*latin1));
    crypto::SecretBytes other = password_bytes_low_or_high(password);
    if (!other.empty() && (candidates.empty() || !(candidates.front() == other))) candidates.push_back(std::move(other));
    for (const auto& c : candidates) {
      const uint32_t v = xor_password_verifier(c.span());
      if (v == lkey) {
        DocDecryptor d{std::in_place_type<XorDecryptor>};
        std::get<XorDecryptor>(d).array = xor_array(c.span(), static_cast<uint16_t>(v >> 16));
        return d;
      }
    }
    return fail(DocBinaryError::wrong_password());
  }
  auto key = crypto::rc4_key_from_header(table_stream, password);
  if (!key) {
    const auto& e = key.error();
    switch (e.kind) {
      case crypto::OffcryptoError::Kind::WrongPassword: return fail(DocBinaryError::wrong_password());
      case crypto::OffcryptoError::Kind::Damaged: return fail(DocBinaryError::malformed(e.text));
      case crypto::OffcryptoError::Kind::Unsupported:
        if (e.text == "AES") return fail(DocBinaryError::encrypted(std::string(kAesText)));
        return fail(DocBinaryError::encrypted(e.message()));
      default: return fail(DocBinaryError::encrypted(e.message()));
    }
  }
  return DocDecryptor{Rc4Decryptor{std::move(key->first), key->second}};
}

void decrypt_stream(const DocDecryptor& decryptor, std::span<uint8_t> stream, std::size_t first_position) {
  if (const auto* x = std::get_if<XorDecryptor>(&decryptor)) {
    for (std::size_t i = first_position; i < stream.size(); ++i) {
      const uint8_t k = x->array[i % 16];
      if (stream[i] != 0 && stream[i] != k) stream[i] ^= k;
    }
    return;
  }
  crypto::rc4_decrypt_stream(std::get<Rc4Decryptor>(decryptor).key, stream, first_position);
}

std::size_t table_stream_first_position(const DocDecryptor& decryptor) {
  if (const auto* r = std::get_if<Rc4Decryptor>(&decryptor)) return r->header_length;
  return 0;
}

}  // namespace loom::msdoc
