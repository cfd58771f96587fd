#pragma once
// Fixtures for the encryption tests, built from the algorithms themselves: standard-encrypted
// packages, RC4 headers, compound files holding chosen streams.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cryptotest {

using Bytes = std::vector<uint8_t>;

Bytes hex(std::string_view text);  // whitespace ignored
std::string to_hex(const uint8_t* p, std::size_t n);
template <class C> std::string to_hex(const C& c) { return to_hex(c.data(), c.size()); }
Bytes ascii(std::string_view text);
Bytes pattern(std::size_t n, uint8_t seed = 1);

// A compound file with the given root streams (paths allowed).
Bytes compound(const std::vector<std::pair<std::string, Bytes>>& streams);

// A standard-encryption EncryptionInfo stream (version 4.2) for the key bits and salt, with the
// verifier encrypted under the password; and the EncryptedPackage stream for a package.
Bytes standard_encryption_info(std::string_view password, uint32_t key_bits, const Bytes& salt);
Bytes standard_encrypted_package(std::string_view password, uint32_t key_bits, const Bytes& salt, const Bytes& package);

// An RC4 (version 1.1) header and an RC4 CryptoAPI header (version 4.2, header size 32 + CSP
// name bytes) for a password.
Bytes rc4_md5_header(std::string_view password, const Bytes& salt);
Bytes rc4_cryptoapi_header(std::string_view password, const Bytes& salt, uint32_t key_size_field);

void put32(Bytes& b, std::size_t at, uint32_t v);
void put16(Bytes& b, std::size_t at, uint16_t v);

}  // namespace cryptotest
