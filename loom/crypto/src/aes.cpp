// AES through OpenSSL's EVP ciphers, and the EncryptedPackage stream in both schemes.
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "loom/base/panic.hpp"
#include "loom/crypto/aes.hpp"
#include "openssl_util.hpp"
#include "sha512_lanes.hpp"

namespace loom::crypto {
namespace {

enum class Mode { Ecb = 0, Cbc = 1 };

const EVP_CIPHER* evp_cipher(Mode mode, std::size_t key_bytes) {
  static const EVP_CIPHER* const table[2][3] = {
      {EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr), EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr),
       EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr)},
      {EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr), EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr),
       EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr)},
  };
  const EVP_CIPHER* c = table[static_cast<int>(mode)][key_bytes == 16 ? 0 : key_bytes == 24 ? 1 : 2];
  if (c == nullptr) loom::panic("libcrypto has no AES cipher");
  return c;
}

Result<void, OffcryptoError> check_key(std::span<const uint8_t> key) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
    return fail(OffcryptoError::damaged("unsupported AES key length " + std::to_string(key.size() * 8) + " bits"));
  }
  return {};
}

OffcryptoError not_whole_blocks() { return OffcryptoError::damaged("encrypted data isn't a whole number of blocks"); }
OffcryptoError bad_iv() { return OffcryptoError::damaged("bad initialization vector"); }
OffcryptoError truncated_package() { return OffcryptoError::damaged("the encrypted package is truncated"); }

// One EVP context with its key expanded once; the vector can be changed per segment.
class CipherContext {
 public:
  CipherContext(Mode mode, std::span<const uint8_t> key, bool encrypt) : ctx_(EVP_CIPHER_CTX_new()), encrypt_(encrypt) {
    if (ctx_ == nullptr ||
        EVP_CipherInit_ex2(ctx_, evp_cipher(mode, key.size()), key.data(), nullptr, encrypt ? 1 : 0, nullptr) != 1) {
      loom::panic("AES setup failed");
    }
    EVP_CIPHER_CTX_set_padding(ctx_, 0);
  }
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx_); }  // frees the key schedule cleansed
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;

  void set_iv(std::span<const uint8_t> iv) {
    if (EVP_CipherInit_ex2(ctx_, nullptr, nullptr, iv.data(), encrypt_ ? 1 : 0, nullptr) != 1) loom::panic("AES IV setup failed");
  }
  // Whole blocks only; out may equal in.
  void run(const uint8_t* in, std::size_t n, uint8_t* out) {
    int outl = 0;
    while (n > 0) {
      // EVP takes an int length: feed at most 1 GiB at a time.
      std::size_t chunk = std::min<std::size_t>(n, std::size_t{1} << 30);
      if (EVP_CipherUpdate(ctx_, out, &outl, in, static_cast<int>(chunk)) != 1) loom::panic("AES failed");
      in += chunk;
      out += chunk;
      n -= chunk;
    }
  }

 private:
  EVP_CIPHER_CTX* ctx_;
  bool encrypt_;
};

// The segment vectors: the hash of the salt and the segment number, cut or padded to the
// block size. Salts and vectors are not secret, so one digest context serves all segments;
// SHA-512 vectors (what every writer uses) are hashed four at a time where the processor can.
class SegmentVectors {
 public:
  SegmentVectors(HashAlgorithm hash, std::span<const uint8_t> salt, std::size_t length)
      : ctx_(EVP_MD_CTX_new()), md_(detail::evp_md(hash)), salt_(salt), length_(length),
        lanes_(hash == HashAlgorithm::Sha512 && salt.size() + 4 <= detail::kSha512LaneMaxMessage &&
               detail::sha512_lanes_available()) {
    if (ctx_ == nullptr) loom::panic("out of memory for a digest context");
  }
  ~SegmentVectors() { EVP_MD_CTX_free(ctx_); }
  SegmentVectors(const SegmentVectors&) = delete;
  SegmentVectors& operator=(const SegmentVectors&) = delete;

  // The vectors of segments first .. first + count - 1, length bytes each, into out.
  void fill(uint64_t first, std::size_t count, uint8_t* out) {
    std::size_t i = 0;
    if (lanes_ && detail::sha512_lanes_wide()) {
      uint8_t messages[8][detail::kSha512LaneMaxMessage];
      const uint8_t* pointers[8];
      uint8_t digests[8][64];
      for (int lane = 0; lane < 8; ++lane) pointers[lane] = messages[lane];
      for (; i + 8 <= count; i += 8) {
        for (int lane = 0; lane < 8; ++lane) {
          std::memcpy(messages[lane], salt_.data(), salt_.size());
          put_number(messages[lane] + salt_.size(), static_cast<uint32_t>(first + i + lane));
        }
        detail::sha512_short_x8(pointers, salt_.size() + 4, digests);
        for (int lane = 0; lane < 8; ++lane) fit(digests[lane], 64, out + (i + lane) * length_);
      }
    }
    if (lanes_) {
      uint8_t messages[4][detail::kSha512LaneMaxMessage];
      const uint8_t* pointers[4] = {messages[0], messages[1], messages[2], messages[3]};
      uint8_t digests[4][64];
      for (; i + 4 <= count; i += 4) {
        for (int lane = 0; lane < 4; ++lane) {
          std::memcpy(messages[lane], salt_.data(), salt_.size());
          put_number(messages[lane] + salt_.size(), static_cast<uint32_t>(first + i + lane));
        }
        detail::sha512_short_x4(pointers, salt_.size() + 4, digests);
        for (int lane = 0; lane < 4; ++lane) fit(digests[lane], 64, out + (i + lane) * length_);
      }
    }
    for (; i < count; ++i) {
      uint8_t n[4];
      put_number(n, static_cast<uint32_t>(first + i));
      uint8_t digest[EVP_MAX_MD_SIZE];
      unsigned int len = 0;
      EVP_DigestInit_ex2(ctx_, md_, nullptr);
      if (!salt_.empty()) EVP_DigestUpdate(ctx_, salt_.data(), salt_.size());
      EVP_DigestUpdate(ctx_, n, 4);
      EVP_DigestFinal_ex(ctx_, digest, &len);
      fit(digest, len, out + i * length_);
    }
  }

 private:
  static void put_number(uint8_t* p, uint32_t i) {
    p[0] = static_cast<uint8_t>(i);
    p[1] = static_cast<uint8_t>(i >> 8);
    p[2] = static_cast<uint8_t>(i >> 16);
    p[3] = static_cast<uint8_t>(i >> 24);
  }
  void fit(const uint8_t* digest, std::size_t len, uint8_t* out) const {
    std::memset(out, 0x36, length_);
    std::memcpy(out, digest, std::min(len, length_));
  }

  EVP_MD_CTX* ctx_;
  const EVP_MD* md_;
  std::span<const uint8_t> salt_;
  std::size_t length_;
  bool lanes_;
};

// Segments handled per batch: their vectors are computed together, then one CBC pass runs
// over all of them.
constexpr std::size_t kSegmentsPerBatch = 256;

// StreamSize and the rounded length R, both checked against the stream.
Result<std::pair<uint64_t, uint64_t>, OffcryptoError> package_sizes(std::span<const uint8_t> stream) {
  if (stream.size() < 8) return fail(truncated_package());
  uint64_t s = 0;
  for (int i = 7; i >= 0; --i) s = (s << 8) | stream[i];
  const uint64_t available = stream.size() - 8;
  if (s > available) return fail(truncated_package());
  const uint64_t r = (s + 15) / 16 * 16;
  if (r > available) return fail(truncated_package());
  return std::pair{s, r};
}

}  // namespace

struct AesCipher::State {
  std::unique_ptr<CipherContext> enc;
  std::unique_ptr<CipherContext> dec;
};

AesCipher::AesCipher(Variant variant, std::unique_ptr<State> state) : variant_(variant), state_(std::move(state)) {}
AesCipher::AesCipher(AesCipher&&) noexcept = default;
AesCipher& AesCipher::operator=(AesCipher&&) noexcept = default;
AesCipher::~AesCipher() = default;

void AesCipher::encrypt_block(uint8_t block[16]) const { state_->enc->run(block, 16, block); }
void AesCipher::decrypt_block(uint8_t block[16]) const { state_->dec->run(block, 16, block); }

Result<AesCipher, OffcryptoError> aes_cipher_new(std::span<const uint8_t> key) {
  if (auto k = check_key(key); !k) return fail(k.error());
  auto state = std::make_unique<AesCipher::State>();
  state->enc = std::make_unique<CipherContext>(Mode::Ecb, key, true);
  state->dec = std::make_unique<CipherContext>(Mode::Ecb, key, false);
  auto variant = key.size() == 16 ? AesCipher::Variant::Aes128 : key.size() == 24 ? AesCipher::Variant::Aes192
                                                                                   : AesCipher::Variant::Aes256;
  return AesCipher(variant, std::move(state));
}

Result<SecretBytes, OffcryptoError> aes_ecb_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  if (auto k = check_key(key); !k) return fail(k.error());
  if (data.size() % 16 != 0) return fail(not_whole_blocks());
  SecretBytes out(data.size());
  if (!data.empty()) CipherContext(Mode::Ecb, key, false).run(data.data(), data.size(), out.data());
  return out;
}

Result<SecretBytes, OffcryptoError> aes_cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                    std::span<const uint8_t> data) {
  if (auto k = check_key(key); !k) return fail(k.error());
  if (data.size() % 16 != 0) return fail(not_whole_blocks());
  if (iv.size() != 16) return fail(bad_iv());
  SecretBytes out(data.size());
  if (!data.empty()) {
    CipherContext c(Mode::Cbc, key, false);
    c.set_iv(iv);
    c.run(data.data(), data.size(), out.data());
  }
  return out;
}

Result<std::vector<uint8_t>, OffcryptoError> aes_cbc_encrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                             std::span<const uint8_t> data) {
  if (auto k = check_key(key); !k) return fail(k.error());
  if (iv.size() != 16) return fail(bad_iv());
  if (data.size() % 16 != 0) return fail(not_whole_blocks());
  std::vector<uint8_t> out(data.size());
  if (!data.empty()) {
    CipherContext c(Mode::Cbc, key, true);
    c.set_iv(iv);
    c.run(data.data(), data.size(), out.data());
  }
  return out;
}

Result<SecretBytes, OffcryptoError> decrypt_agile_package(std::span<const uint8_t> stream, std::span<const uint8_t> secret_key,
                                                          HashAlgorithm hash, std::span<const uint8_t> salt,
                                                          std::size_t block_size) {
  auto sizes = package_sizes(stream);
  if (!sizes) return fail(sizes.error());
  const auto [s, r] = *sizes;
  if (r / kAgileSegment + (r % kAgileSegment != 0) > (uint64_t{1} << 32)) {
    return fail(OffcryptoError::damaged("the encrypted package is too large"));
  }
  SecretBytes out = SecretBytes::uninitialized(r);
  if (r != 0) {
    // The faults the first segment's decryption would meet, in its order.
    if (auto k = check_key(secret_key); !k) return fail(k.error());
    if (block_size != 16) return fail(bad_iv());
    // One CBC pass over a whole batch of segments: in CBC decryption a block depends only on
    // itself and the ciphertext block before it, so the first block of each segment after the
    // first comes out XORed with the previous segment's last ciphertext block instead of the
    // segment's own vector, and one XOR of 16 bytes puts it right.
    CipherContext c(Mode::Cbc, secret_key, false);
    SegmentVectors vectors(hash, salt, block_size);
    std::vector<uint8_t> ivs(kSegmentsPerBatch * 16);
    const uint8_t* in = stream.data() + 8;
    for (uint64_t p = 0, segment = 0; p < r;) {
      const uint64_t n = std::min<uint64_t>(r - p, kSegmentsPerBatch * kAgileSegment);
      const std::size_t count = static_cast<std::size_t>((n + kAgileSegment - 1) / kAgileSegment);
      vectors.fill(segment, count, ivs.data());
      c.set_iv(std::span<const uint8_t>(ivs.data(), 16));
      c.run(in + p, n, out.data() + p);
      for (std::size_t k = 1; k < count; ++k) {
        const uint64_t at = p + k * kAgileSegment;
        for (int b = 0; b < 16; ++b) out[at + b] ^= in[at - 16 + b] ^ ivs[16 * k + b];
      }
      p += n;
      segment += count;
    }
  }
  out.truncate(s);
  return out;
}

Result<std::vector<uint8_t>, OffcryptoError> encrypt_agile_package(std::span<const uint8_t> package,
                                                                   std::span<const uint8_t> secret_key,
                                                                   HashAlgorithm hash, std::span<const uint8_t> salt) {
  if (auto k = check_key(secret_key); !k) return fail(k.error());
  const uint64_t length = package.size();
  if (length / kAgileSegment + (length % kAgileSegment != 0) > (uint64_t{1} << 32)) {
    return fail(OffcryptoError::damaged("the document is too large to encrypt"));
  }
  const uint64_t rounded = (length + 15) / 16 * 16;
  std::vector<uint8_t> out(8 + rounded);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(length >> (8 * i));
  if (length != 0) {
    CipherContext c(Mode::Cbc, secret_key, true);
    SegmentVectors vectors(hash, salt, 16);
    SecretBytes padded(kAgileSegment);  // the copy of the one segment that needs padding
    std::vector<uint8_t> ivs(kSegmentsPerBatch * 16);
    uint64_t p = 0;
    for (uint64_t i = 0; p < length; ++i) {
      const uint64_t n = std::min<uint64_t>(length - p, kAgileSegment);
      if (i % kSegmentsPerBatch == 0) {
        const uint64_t left = (length - p + kAgileSegment - 1) / kAgileSegment;
        vectors.fill(i, static_cast<std::size_t>(std::min<uint64_t>(left, kSegmentsPerBatch)), ivs.data());
      }
      c.set_iv(std::span<const uint8_t>(ivs.data() + 16 * (i % kSegmentsPerBatch), 16));
      if (n % 16 == 0) {
        c.run(package.data() + p, n, out.data() + 8 + p);
      } else {
        const uint64_t whole = (n + 15) / 16 * 16;
        std::memcpy(padded.data(), package.data() + p, n);
        std::memset(padded.data() + n, 0, whole - n);
        c.run(padded.data(), whole, out.data() + 8 + p);
      }
      p += n;
    }
  }
  return out;
}

Result<SecretBytes, OffcryptoError> decrypt_standard_package(std::span<const uint8_t> stream, std::span<const uint8_t> key) {
  auto sizes = package_sizes(stream);
  if (!sizes) return fail(sizes.error());
  const auto [s, r] = *sizes;
  auto out = aes_ecb_decrypt(key, stream.subspan(8, r));
  if (!out) return fail(out.error());
  out->truncate(s);
  return out;
}

}  // namespace loom::crypto
