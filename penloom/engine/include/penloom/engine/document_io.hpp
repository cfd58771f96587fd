#pragma once
// Opening and saving documents in the formats this build reads and writes (the product's JSON
// form), with the content check that keeps a file of another format from being read as the
// format its extension claims.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "loom/base/result.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/engine/file_access.hpp"

namespace penloom::engine {

// Larger files are refused: "file is larger than 2 GB".
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{2} << 30;

struct OpenedDocument {
  doc::Document doc;
  bool encrypted = false;  // opened with the given password
};

// Opens `path`; errors read "<path>: <reason>".
loom::Result<OpenedDocument, std::string> open_document(const std::string& path,
                                                        const std::optional<AutomationScope>& scope,
                                                        const std::optional<std::string>& password);
// Bytes read elsewhere; `path` names the format and appears in messages.
loom::Result<OpenedDocument, std::string> open_document_bytes(const std::string& path, std::string_view bytes);
// The document in the format the path's extension selects, in memory; errors "<path>: <reason>".
loom::Result<std::string, std::string> document_bytes_for_path(const doc::Document& document, const std::string& path);
// document_bytes_for_path, then the confinement check and the safe save.
loom::Result<void, std::string> save_document(const doc::Document& document, const std::string& path,
                                              const std::optional<AutomationScope>& scope);

// The lower-case extension without the dot ("json"), or empty.
std::string extension_of(const std::string& path);

}  // namespace penloom::engine
