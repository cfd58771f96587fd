// Recognising and decrypting encrypted packages: password verification, the integrity check and
// the order of the whole read.
#include <fmt/format.h>

#include "loom/crypto/aes.hpp"
#include "loom/crypto/encrypted_package.hpp"

namespace loom::crypto {

Result<SecretBytes, OffcryptoError> unlock_agile_secret_key(std::string_view password, const AgileEncryptionInfo& info) {
  const CipherParams& ek = info.encryptedKey;
  SecretBytes h = iterated_password_hash(ek.hash, ek.salt, password, info.spinCount);
  SecretBytes k1 = derive_agile_key(ek.hash, h.span(), kVerifierInputBlockKey, ek.key_bytes);
  SecretBytes k2 = derive_agile_key(ek.hash, h.span(), kVerifierHashBlockKey, ek.key_bytes);
  SecretBytes iv = derive_agile_iv(ek.hash, ek.salt, std::nullopt, ek.block_size);
  auto vi = aes_cbc_decrypt(k1.span(), iv.span(), info.encryptedVerifierHashInput);
  if (!vi) return fail(vi.error());
  if (vi->size() < ek.salt.size()) return fail(OffcryptoError::damaged("the password verifier is too short"));
  auto vh = aes_cbc_decrypt(k2.span(), iv.span(), info.encryptedVerifierHashValue);
  if (!vh) return fail(vh.error());
  const std::size_t d = digest_size(ek.hash);
  if (vh->size() < d) return fail(OffcryptoError::damaged("the password verifier hash is too short"));
  SecretBytes c = hash_parts(ek.hash, {vi->span().first(ek.salt.size())});
  if (!equal_constant_time(c.span(), vh->span().first(d))) return fail(OffcryptoError::wrong_password());
  SecretBytes k3 = derive_agile_key(ek.hash, h.span(), kKeyValueBlockKey, ek.key_bytes);
  auto sk = aes_cbc_decrypt(k3.span(), iv.span(), info.encryptedKeyValue);
  if (!sk) return fail(sk.error());
  if (sk->size() < info.keyData.key_bytes) return fail(OffcryptoError::damaged("the encrypted key is too short"));
  return SecretBytes(sk->span().first(info.keyData.key_bytes));
}

Result<void, OffcryptoError> check_agile_integrity(std::span<const uint8_t> secret_key, const CipherParams& key_data,
                                                   std::span<const uint8_t> encrypted_hmac_key,
                                                   std::span<const uint8_t> encrypted_hmac_value,
                                                   std::span<const uint8_t> stream) {
  const std::size_t d = digest_size(key_data.hash);
  SecretBytes iv1 = derive_agile_iv(key_data.hash, key_data.salt, std::span<const uint8_t>(kIntegrityKeyBlock), key_data.block_size);
  auto hk = aes_cbc_decrypt(secret_key, iv1.span(), encrypted_hmac_key);
  if (!hk) return fail(hk.error());
  hk->truncate(std::min(hk->size(), d));
  SecretBytes iv2 = derive_agile_iv(key_data.hash, key_data.salt, std::span<const uint8_t>(kIntegrityValueBlock), key_data.block_size);
  auto hv = aes_cbc_decrypt(secret_key, iv2.span(), encrypted_hmac_value);
  if (!hv) return fail(hv.error());
  if (hv->size() < d) return fail(OffcryptoError::damaged("the integrity check value is too short"));
  SecretBytes m = hmac_by_algorithm(key_data.hash, hk->span(), stream);
  if (!equal_constant_time(m.span(), hv->span().first(d))) {
    return fail(OffcryptoError::damaged("the document is damaged (its integrity check failed)"));
  }
  return {};
}

Result<SecretBytes, OffcryptoError> unlock_standard_key(std::string_view password, const StandardEncryptionInfo& info) {
  SecretBytes k = derive_standard_key(info.salt, password, info.key_bits / 8);
  auto v = aes_ecb_decrypt(k.span(), info.encrypted_verifier);
  if (!v) return fail(v.error());
  auto vh = aes_ecb_decrypt(k.span(), info.encrypted_verifier_hash);
  if (!vh) return fail(vh.error());
  if (vh->size() < 20) return fail(OffcryptoError::damaged("the password verifier hash is too short"));
  SecretBytes digest = hash_parts(HashAlgorithm::Sha1, {v->span()});
  if (!equal_constant_time(digest.span(), vh->span().first(20))) return fail(OffcryptoError::wrong_password());
  return k;
}

Result<std::vector<uint8_t>, OffcryptoError> read_package_stream(const cfb::CompoundFile& file, uint32_t id,
                                                                 std::string_view name, uint64_t limit) {
  auto bytes = file.read_stream(id, limit);
  if (bytes) return std::move(*bytes);
  if (bytes.error().kind == cfb::CompoundFileError::Kind::LimitExceeded) {
    return fail(OffcryptoError::too_large(fmt::format("{} is too large", name)));
  }
  return fail(OffcryptoError::damaged(fmt::format("can't read {} ({})", name, bytes.error().message())));
}

namespace {

std::optional<uint32_t> root_stream(const cfb::CompoundFile& file, std::string_view name) {
  auto id = file.find_child(0, name);
  if (!id || file.entries()[*id].kind != cfb::EntryKind::Stream) return std::nullopt;
  return id;
}

}  // namespace

bool is_encrypted_package(std::span<const uint8_t> bytes) {
  auto file = cfb::CompoundFile::open(bytes, cfb::kDefaultMaxStreamBytes, cfb::kDefaultMaxEntries);
  return file && root_stream(*file, "EncryptedPackage").has_value();
}

Result<SecretBytes, OffcryptoError> decrypt_package(std::span<const uint8_t> bytes, std::optional<std::string_view> password) {
  auto file = cfb::CompoundFile::open(bytes, cfb::kDefaultMaxStreamBytes, cfb::kDefaultMaxEntries);
  if (!file) return fail(OffcryptoError::damaged("not a readable compound file (" + file.error().message() + ")"));
  auto package_id = root_stream(*file, "EncryptedPackage");
  if (!package_id) return fail(OffcryptoError::damaged("no EncryptedPackage stream"));
  auto info_id = root_stream(*file, "EncryptionInfo");
  if (!info_id) return fail(OffcryptoError::unsupported("rights-management"));
  auto info_bytes = read_package_stream(*file, *info_id, "EncryptionInfo", kEncryptionInfoMaxBytes);
  if (!info_bytes) return fail(info_bytes.error());
  auto stream = read_package_stream(*file, *package_id, "EncryptedPackage", bytes.size());
  if (!stream) return fail(stream.error());
  auto info = parse_encryption_info(*info_bytes);
  if (!info) return fail(info.error());
  if (!password) return fail(OffcryptoError::password_required());

  if (const auto* standard = std::get_if<StandardEncryptionInfo>(&*info)) {
    auto key = unlock_standard_key(*password, *standard);
    if (!key) return fail(key.error());
    return decrypt_standard_package(*stream, key->span());
  }
  const auto& agile = std::get<AgileEncryptionInfo>(*info);
  auto key = unlock_agile_secret_key(*password, agile);
  if (!key) return fail(key.error());
  if (auto ok = check_agile_integrity(key->span(), agile.keyData, agile.encryptedHmacKey, agile.encryptedHmacValue, *stream);
      !ok) {
    return fail(ok.error());
  }
  return decrypt_agile_package(*stream, key->span(), agile.keyData.hash, agile.keyData.salt, agile.keyData.block_size);
}

}  // namespace loom::crypto
