#include "loom/docx/read_entry.hpp"

#include "loom/crypto/encrypted_package.hpp"
#include "loom/crypto/offcrypto_error.hpp"
#include "loom/crypto/secret.hpp"

namespace loom::docx {

DocxError docx_error_from_offcrypto(const crypto::OffcryptoError& error) {
  using K = crypto::OffcryptoError::Kind;
  switch (error.kind) {
    case K::PasswordRequired: return DocxError{DocxError::Kind::PasswordRequired, {}};
    case K::WrongPassword: return DocxError{DocxError::Kind::PasswordIncorrect, {}};
    // Only the inner text: "limit exceeded: " already says what the surrounding words would.
    case K::TooLarge: return DocxError{DocxError::Kind::LimitExceeded, error.text};
    case K::Unsupported:
    case K::Damaged:
    case K::Message: break;
  }
  return DocxError{DocxError::Kind::Encrypted, error.message()};
}

Result<wordmodel::WordDocument, DocxError> read_docx_bytes(std::span<const uint8_t> bytes,
                                                           const DocxReadOptions& options) {
  if (!crypto::is_encrypted_package(bytes)) return read_docx_package(bytes, options.alt_chunk_importer);
  // One attempt per call; the decrypted archive wipes itself when it goes out of scope, on every
  // path out of this function.
  auto decrypted = crypto::decrypt_package(bytes, options.password);
  if (!decrypted) return std::unexpected(docx_error_from_offcrypto(decrypted.error()));
  return read_docx_package(decrypted->span(), options.alt_chunk_importer);
}

std::optional<DocxKind> docx_kind_from_extension(std::string_view extension) {
  if (extension.size() != 4) return std::nullopt;
  char lower[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = extension[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view text(lower, 4);
  if (text == "docx") return DocxKind::Document;
  if (text == "docm") return DocxKind::MacroDocument;
  if (text == "dotx") return DocxKind::Template;
  if (text == "dotm") return DocxKind::MacroTemplate;
  return std::nullopt;
}

}  // namespace loom::docx
