// Restricted-editing passwords over the attributes of "w:documentProtection".
#include "loom/docx/protection.hpp"

#include "loom/crypto/protection_hash.hpp"
#include "loom/docx/read_entry.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace {

ProtectionCheck from_crypto(crypto::ProtectionCheck c) {
  switch (c) {
    case crypto::ProtectionCheck::Match: return ProtectionCheck::Right;
    case crypto::ProtectionCheck::Mismatch: return ProtectionCheck::Wrong;
    case crypto::ProtectionCheck::Unverifiable: break;
  }
  return ProtectionCheck::Unusable;
}

// An unsigned 32-bit decimal number, "+" allowed in front.
std::optional<uint32_t> parse_u32(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || s.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(v);
}

}  // namespace

std::optional<std::string_view> docx_attr_exact(const ProtectionAttrs& attrs, std::string_view name) {
  for (const auto& [n, v] : attrs)
    if (n == name) return docx_trim(v);
  return std::nullopt;
}

Result<void, DocxError> docx_check_protection_password(std::string_view password) {
  if (auto checked = crypto::check_password_text(password); !checked)
    return std::unexpected(docx_error_from_offcrypto(checked.error()));
  return {};
}

Result<ProtectionAttrs, DocxError> docx_protection_hash_attrs(std::string_view password, uint32_t spin_count) {
  auto made = crypto::protection_hash_create(password, spin_count);
  if (!made) return std::unexpected(docx_error_from_offcrypto(made.error()));
  return ProtectionAttrs{{"w:algorithmName", "SHA-512"},
                         {"w:hashValue", std::move(made->hash_value)},
                         {"w:saltValue", std::move(made->salt_value)},
                         {"w:spinCount", std::to_string(made->spin_count)}};
}

ProtectionCheck docx_verify_protection_password(const ProtectionAttrs& attrs, std::string_view password) {
  if (const auto hash = docx_attr_exact(attrs, "w:hashValue")) {
    const auto name = docx_attr_exact(attrs, "w:algorithmName");
    if (!name) return ProtectionCheck::Unusable;
    const auto algorithm = crypto::parse_hash_algorithm(*name);
    if (!algorithm) return ProtectionCheck::Unusable;
    return from_crypto(crypto::protection_hash_verify(*algorithm, *hash, docx_attr_exact(attrs, "w:saltValue"),
                                                      docx_attr_exact(attrs, "w:spinCount"), password));
  }
  if (const auto hash = docx_attr_exact(attrs, "w:hash")) {
    if (const auto c = docx_attr_exact(attrs, "w:cryptAlgorithmClass"); c && *c != "hash") return ProtectionCheck::Unusable;
    if (const auto t = docx_attr_exact(attrs, "w:cryptAlgorithmType"); t && *t != "typeAny") return ProtectionCheck::Unusable;
    if (docx_attr_exact(attrs, "w:algIdExt")) return ProtectionCheck::Unusable;
    const auto sid = docx_attr_exact(attrs, "w:cryptAlgorithmSid");
    const auto id = sid ? parse_u32(*sid) : std::nullopt;
    if (!id) return ProtectionCheck::Unusable;
    return from_crypto(crypto::legacy_protection_hash_verify(*id, *hash, docx_attr_exact(attrs, "w:salt"),
                                                             docx_attr_exact(attrs, "w:cryptSpinCount"), password));
  }
  return ProtectionCheck::NoPassword;
}

}  // namespace loom::docx
