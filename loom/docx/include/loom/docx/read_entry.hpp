#pragma once
// The one entry through which a DOCX-family file held in memory (docx, docm, dotx, dotm) enters
// the reader: a plain package (a ZIP archive) or an encrypted one (an Office encryption compound
// file whose "EncryptedPackage" stream holds the archive).
//
// An encrypted package is recognised by its content, never by its extension, and is decrypted
// once with the password given; asking the user again is the caller's business. The decrypted
// archive is handed to the package reader in place and is overwritten with zeros before its
// memory is released, whether the read succeeded or not. The input bytes are never modified and
// no partial document is returned on any error.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::crypto {
struct OffcryptoError;
}

namespace loom::docx {

struct DocxReadOptions {
  // Borrowed from the caller; used only for an encrypted package. Absent and empty differ: absent
  // gives PasswordRequired, an empty password is tried.
  std::optional<std::string_view> password;
  // Turns alternative-format chunks that are not themselves packages into documents.
  const AltChunkImporter* alt_chunk_importer = nullptr;
};

Result<wordmodel::WordDocument, DocxError> read_docx_bytes(std::span<const uint8_t> bytes,
                                                           const DocxReadOptions& options = {});

// The member of the family an extension (without its dot) names; ASCII letters only are folded.
std::optional<DocxKind> docx_kind_from_extension(std::string_view extension);

// Decryption failures as the DOCX library reports them.
DocxError docx_error_from_offcrypto(const crypto::OffcryptoError& error);

}  // namespace loom::docx
