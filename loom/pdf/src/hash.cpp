#include <openssl/evp.h>

#include "internal.hpp"

namespace loom::pdf {

ContentHash content_hash(std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> parts[] = {bytes};
  return detail::content_hash_parts(parts);
}

namespace detail {

ContentHash content_hash_parts(std::span<const std::span<const uint8_t>> parts) {
  ContentHash out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return out;
  unsigned len = 0;
  if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1) {
    for (auto p : parts) EVP_DigestUpdate(ctx, p.data(), p.size());
    EVP_DigestFinal_ex(ctx, out.data(), &len);
  }
  EVP_MD_CTX_free(ctx);
  return out;
}

}  // namespace detail
}  // namespace loom::pdf
