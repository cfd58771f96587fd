#pragma once
// Passwords of restricted editing: checking a new password, the hash attributes of
// "w:documentProtection" for it, and checking a typed password against the attributes a
// document carries (the current SHA family form and the legacy Word 2007 form). Hashing is the
// crypto library's; this is the attribute vocabulary and the rules over it. Damaged stored
// attributes never fail: they answer `Unusable`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"

namespace loom::docx {

using ProtectionAttrs = std::vector<std::pair<std::string, std::string>>;

enum class ProtectionCheck : uint8_t { NoPassword = 0, Wrong = 1, Right = 2, Unusable = 3 };

// Empty passwords and passwords over 255 characters are refused ("encrypted document: ...").
Result<void, DocxError> docx_check_protection_password(std::string_view password);
// ("w:algorithmName", "SHA-512"), ("w:hashValue", ...), ("w:saltValue", ...), ("w:spinCount", ...)
// with a fresh salt; the spin count is capped at 10,000,000.
Result<ProtectionAttrs, DocxError> docx_protection_hash_attrs(std::string_view password, uint32_t spin_count);
ProtectionCheck docx_verify_protection_password(const ProtectionAttrs& attrs, std::string_view password);
// The value of the attribute of exactly that name, trimmed.
std::optional<std::string_view> docx_attr_exact(const ProtectionAttrs& attrs, std::string_view name);

}  // namespace loom::docx
