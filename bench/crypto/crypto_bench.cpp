// Agile package decryption and the key derivation's spun hash, each against OpenSSL alone.
//
// "AgileDecrypt" is decrypt_agile_package over a 10 MB package: 2,560 segments, each with its
// own SHA-512 vector and CBC chain. "OpenSslCbc" is one AES-256-CBC pass of OpenSSL's EVP over
// the same encrypted bytes into a fresh buffer (the fastest any decryption of them could be).
// "SpinHash" is iterated_password_hash with SHA-512 and 100,000 rounds; "OpenSslSpinLoop" the
// same rounds written as a plain loop over OpenSSL's one-shot SHA512(), and "OpenSslEvpLoop" with
// one EVP digest context reused for every round. "DecryptPackage" is the
// whole read of a written file (spun hash, HMAC over the stream, decryption), for reference.
// The ratios printed at the end compare each pair in the same run.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>
#include <vector>

#include "loom/crypto/aes.hpp"
#include "loom/crypto/encrypted_package.hpp"
#include "loom/crypto/hashes.hpp"
#include "ratio_reporter.hpp"

namespace {

using namespace loom::crypto;

constexpr std::size_t kPackageBytes = 10'000'000;
constexpr uint32_t kSpinCount = 100'000;

struct Fixture {
  std::vector<uint8_t> package, key, salt, stream, file;
  Fixture() {
    std::mt19937 rng(1);
    auto fill = [&](std::size_t n) {
      std::vector<uint8_t> v(n);
      for (auto& b : v) b = static_cast<uint8_t>(rng());
      return v;
    };
    package = fill(kPackageBytes);
    key = fill(32);
    salt = fill(16);
    stream = *encrypt_agile_package(package, key, HashAlgorithm::Sha512, salt);
    file = *agile_encryption_writer(package, "password", kSpinCount);
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void AgileDecrypt(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    auto out = decrypt_agile_package(f.stream, f.key, HashAlgorithm::Sha512, f.salt, 16);
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackageBytes));
}

void OpenSslCbc(benchmark::State& state) {
  const auto& f = fixture();
  const std::size_t r = f.stream.size() - 8;
  const uint8_t iv[16] = {};
  for (auto _ : state) {
    std::vector<uint8_t> out(r);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex2(ctx, EVP_aes_256_cbc(), f.key.data(), iv, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int len = 0;
    EVP_DecryptUpdate(ctx, out.data(), &len, f.stream.data() + 8, static_cast<int>(r));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackageBytes));
}

void SpinHash(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    auto h = iterated_password_hash(HashAlgorithm::Sha512, f.salt, "password", kSpinCount);
    benchmark::DoNotOptimize(h.data());
  }
}

void OpenSslSpinLoop(benchmark::State& state) {
  const auto& f = fixture();
  const uint8_t password[] = {'p', 0, 'a', 0, 's', 0, 's', 0, 'w', 0, 'o', 0, 'r', 0, 'd', 0};
  for (auto _ : state) {
    uint8_t buffer[4 + 64];
    std::vector<uint8_t> first(f.salt);
    first.insert(first.end(), std::begin(password), std::end(password));
    SHA512(first.data(), first.size(), buffer + 4);
    for (uint32_t i = 0; i < kSpinCount; ++i) {
      std::memcpy(buffer, &i, 4);
      SHA512(buffer, sizeof buffer, buffer + 4);
    }
    benchmark::DoNotOptimize(buffer);
  }
}

// The same rounds through one reused EVP digest context: the fastest loop OpenSSL's API allows.
void OpenSslEvpLoop(benchmark::State& state) {
  const auto& f = fixture();
  const uint8_t password[] = {'p', 0, 'a', 0, 's', 0, 's', 0, 'w', 0, 'o', 0, 'r', 0, 'd', 0};
  EVP_MD* md = EVP_MD_fetch(nullptr, "SHA512", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    uint8_t buffer[4 + 64];
    unsigned int len = 0;
    EVP_DigestInit_ex2(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, f.salt.data(), f.salt.size());
    EVP_DigestUpdate(ctx, password, sizeof password);
    EVP_DigestFinal_ex(ctx, buffer + 4, &len);
    for (uint32_t i = 0; i < kSpinCount; ++i) {
      std::memcpy(buffer, &i, 4);
      EVP_DigestInit_ex2(ctx, md, nullptr);
      EVP_DigestUpdate(ctx, buffer, sizeof buffer);
      EVP_DigestFinal_ex(ctx, buffer + 4, &len);
    }
    benchmark::DoNotOptimize(buffer);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
}

void DecryptPackage(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    auto out = decrypt_package(f.file, "password");
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackageBytes));
}

BENCHMARK(AgileDecrypt)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK(OpenSslCbc)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK(SpinHash)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(OpenSslSpinLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(OpenSslEvpLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(DecryptPackage)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return run_benchmarks(argc, argv, [](RatioReporter& r) {
    r.ratio("AgileDecrypt", "OpenSslCbc");   // goal: at least 0.8
    r.ratio("SpinHash", "OpenSslSpinLoop");  // goal: at least 0.83 (at most 1.2 times the time)
    r.ratio("SpinHash", "OpenSslEvpLoop");   // the same goal against the fastest loop OpenSSL allows
  });
}
