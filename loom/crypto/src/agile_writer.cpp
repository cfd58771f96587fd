// Writing a package with agile encryption: AES-256-CBC, SHA-512, an HMAC integrity value and
// the DataSpaces storage that marks the package as encrypted.
#include <cstring>

#include "loom/cfb/compound_writer.hpp"
#include "loom/crypto/aes.hpp"
#include "loom/crypto/encrypted_package.hpp"

namespace loom::crypto {
namespace {

constexpr std::string_view kEncryptionNamespace = "http://schemas.microsoft.com/office/2006/encryption";
constexpr std::string_view kPasswordNamespace = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_versions(std::vector<uint8_t>& out) {
  for (int i = 0; i < 3; ++i) put32(out, 1);  // reader, updater and writer version 1.0
}

Result<std::vector<uint8_t>, OffcryptoError> write_encrypted_compound_file(
    std::span<const std::pair<std::string, std::span<const uint8_t>>> streams) {
  auto file = cfb::write_compound_file(cfb::CompoundFileVersion::V3, streams);
  if (!file) return fail(OffcryptoError::damaged("couldn't write the compound file (" + file.error().message() + ")"));
  return std::move(*file);
}

}  // namespace

AgileRandomValues::~AgileRandomValues() {
  secure_zero(package_salt.data(), package_salt.size());
  secure_zero(password_salt.data(), password_salt.size());
  secure_zero(secret_key.data(), secret_key.size());
  secure_zero(verifier_input.data(), verifier_input.size());
  secure_zero(integrity_key.data(), integrity_key.size());
}

void write_unicode_lp_p4(std::vector<uint8_t>& buffer, std::string_view text) {
  SecretBytes units = password_utf16le(text);
  put32(buffer, static_cast<uint32_t>(units.size()));
  buffer.insert(buffer.end(), units.data(), units.data() + units.size());
  while (buffer.size() % 4 != 0) buffer.push_back(0);
}

SecretBytes zero_pad_to_block(std::span<const uint8_t> bytes) {
  SecretBytes out((bytes.size() + 15) / 16 * 16);
  if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

std::vector<uint8_t> dataspace_version_stream() {
  std::vector<uint8_t> out;
  write_unicode_lp_p4(out, "Microsoft.Container.DataSpaces");
  put_versions(out);
  return out;
}

std::vector<uint8_t> dataspace_map_stream() {
  std::vector<uint8_t> out;
  put32(out, 8);    // header length
  put32(out, 1);    // entries
  put32(out, 104);  // this entry's length
  put32(out, 1);    // reference components
  put32(out, 0);    // a stream
  write_unicode_lp_p4(out, "EncryptedPackage");
  write_unicode_lp_p4(out, "StrongEncryptionDataSpace");
  return out;
}

std::vector<uint8_t> dataspace_definition_stream() {
  std::vector<uint8_t> out;
  put32(out, 8);
  put32(out, 1);
  write_unicode_lp_p4(out, "StrongEncryptionTransform");
  return out;
}

std::vector<uint8_t> encryption_transform_stream() {
  std::vector<uint8_t> out;
  put32(out, 88);  // bytes before the transform name
  put32(out, 1);   // transform type
  write_unicode_lp_p4(out, "{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
  write_unicode_lp_p4(out, "Microsoft.Container.EncryptionTransform");
  put_versions(out);
  write_unicode_lp_p4(out, "");  // no encryption name
  put32(out, 16);                // block size
  put32(out, 0);                 // cipher mode
  put32(out, 4);                 // reserved
  return out;
}

Result<std::vector<uint8_t>, OffcryptoError> agile_encryption_writer(std::span<const uint8_t> package,
                                                                     std::string_view password, uint32_t spin_count) {
  if (auto ok = check_password_text(password); !ok) return fail(ok.error());
  AgileRandomValues random;
  random_bytes(random.package_salt);
  random_bytes(random.password_salt);
  random_bytes(random.secret_key);
  random_bytes(random.verifier_input);
  random_bytes(random.integrity_key);
  return agile_encryption_writer_with(package, password, spin_count, random);
}

Result<std::vector<uint8_t>, OffcryptoError> agile_encryption_writer_with(std::span<const uint8_t> package,
                                                                          std::string_view password, uint32_t spin_count,
                                                                          const AgileRandomValues& random) {
  if (auto ok = check_password_text(password); !ok) return fail(ok.error());
  constexpr auto kHash = HashAlgorithm::Sha512;
  const uint32_t n = std::min(spin_count, kMaxSpinCount);

  auto p = encrypt_agile_package(package, random.secret_key, kHash, random.package_salt);
  if (!p) return fail(p.error());

  SecretBytes h = iterated_password_hash(kHash, random.password_salt, password, n);
  SecretBytes iv = derive_agile_iv(kHash, random.password_salt, std::nullopt, 16);
  auto encrypt = [&](std::span<const uint8_t> key, std::span<const uint8_t> vector, std::span<const uint8_t> value) {
    SecretBytes padded = zero_pad_to_block(value);
    // Key, vector and lengths are fixed and valid here: encryption cannot fail.
    return std::move(*aes_cbc_encrypt(key, vector, padded.span()));
  };
  SecretBytes k1 = derive_agile_key(kHash, h.span(), kVerifierInputBlockKey, 32);
  std::vector<uint8_t> e1 = encrypt(k1.span(), iv.span(), random.verifier_input);
  SecretBytes k2 = derive_agile_key(kHash, h.span(), kVerifierHashBlockKey, 32);
  SecretBytes digest = hash_parts(kHash, {random.verifier_input});
  std::vector<uint8_t> e2 = encrypt(k2.span(), iv.span(), digest.span());
  SecretBytes k3 = derive_agile_key(kHash, h.span(), kKeyValueBlockKey, 32);
  std::vector<uint8_t> e3 = encrypt(k3.span(), iv.span(), random.secret_key);
  SecretBytes iv1 = derive_agile_iv(kHash, random.package_salt, std::span<const uint8_t>(kIntegrityKeyBlock), 16);
  std::vector<uint8_t> e4 = encrypt(random.secret_key, iv1.span(), random.integrity_key);
  SecretBytes m = hmac_by_algorithm(kHash, random.integrity_key, *p);
  SecretBytes iv2 = derive_agile_iv(kHash, random.package_salt, std::span<const uint8_t>(kIntegrityValueBlock), 16);
  std::vector<uint8_t> e5 = encrypt(random.secret_key, iv2.span(), m.span());

  const std::string cipher =
      R"( saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512")";
  std::string xml;
  xml.reserve(1300);
  xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  xml += "<encryption xmlns=\"";
  xml += kEncryptionNamespace;
  xml += "\" xmlns:p=\"";
  xml += kPasswordNamespace;
  xml += "\"><keyData" + cipher + " saltValue=\"" + base64_encode(random.package_salt) + "\"/>";
  xml += "<dataIntegrity encryptedHmacKey=\"" + base64_encode(e4) + "\" encryptedHmacValue=\"" + base64_encode(e5) + "\"/>";
  xml += "<keyEncryptors><keyEncryptor uri=\"";
  xml += kPasswordNamespace;
  xml += "\"><p:encryptedKey spinCount=\"" + std::to_string(n) + "\"" + cipher + " saltValue=\"" +
         base64_encode(random.password_salt) + "\" encryptedVerifierHashInput=\"" + base64_encode(e1) +
         "\" encryptedVerifierHashValue=\"" + base64_encode(e2) + "\" encryptedKeyValue=\"" + base64_encode(e3) + "\"/>";
  xml += "</keyEncryptor></keyEncryptors></encryption>";

  std::vector<uint8_t> info = {0x04, 0x00, 0x04, 0x00, 0x40, 0x00, 0x00, 0x00};
  info.insert(info.end(), xml.begin(), xml.end());

  const std::vector<uint8_t> version = dataspace_version_stream(), map = dataspace_map_stream(),
                             definition = dataspace_definition_stream(), transform = encryption_transform_stream();
  const std::pair<std::string, std::span<const uint8_t>> streams[] = {
      {"\x06" "DataSpaces/Version", version},
      {"\x06" "DataSpaces/DataSpaceMap", map},
      {"\x06" "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace", definition},
      {"\x06" "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary", transform},
      {"EncryptionInfo", info},
      {"EncryptedPackage", *p},
  };
  return write_encrypted_compound_file(streams);
}

}  // namespace loom::crypto
