#pragma once
// The OpenSSL objects fetched once per process and the per-thread digest context.
#include <openssl/evp.h>

#include "loom/crypto/hashes.hpp"

namespace loom::crypto::detail {

const EVP_MD* evp_md(HashAlgorithm algorithm);
const EVP_MD* evp_md5();
// Reused by every digest on this thread; callers init it before use.
EVP_MD_CTX* thread_md_ctx();

}  // namespace loom::crypto::detail
