#pragma once
// Opening and saving documents: the product's JSON form, the Word family (DOCX, DOCM, DOTX, DOTM,
// Flat OPC, legacy binary DOC and DOT, password-protected ones included) and, through the
// product-side format dispatchers, plain text and the other text formats. The extension picks
// the reader, except where the content check finds another format than the extension claims.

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

// `import_section`: the page a document of a format without its own page setup starts with (a
// new document's section when absent). Errors are texts for users, most of them "<path>: <reason>".
loom::Result<OpenedDocument, std::string> open_document(const std::string& path,
                                                        const std::optional<AutomationScope>& scope,
                                                        const std::optional<std::string>& password,
                                                        const std::optional<doc::SectionProps>& import_section = {});
// Bytes read elsewhere; `path` names the format and appears in messages.
loom::Result<OpenedDocument, std::string> open_document_bytes(const std::string& path, std::string_view bytes,
                                                              const std::optional<std::string>& password = {},
                                                              const std::optional<doc::SectionProps>& import_section = {});

// The document's plain text as the program prints it: the text of a `.txt` copy with LF line
// ends, invalid UTF-8 replaced. A Word-family document's text is taken from the shared model
// its reader made, without the product model in between; the text is the same.
loom::Result<std::string, std::string> document_plain_text(const std::string& path,
                                                           const std::optional<AutomationScope>& scope,
                                                           const std::optional<std::string>& password,
                                                           const std::optional<doc::SectionProps>& import_section = {});
loom::Result<std::string, std::string> document_plain_text_bytes(const std::string& path, std::string_view bytes,
                                                                 const std::optional<std::string>& password = {},
                                                                 const std::optional<doc::SectionProps>& import_section = {});

struct SaveOptions {
  bool markup = false;      // comments appended to text, HTML and Markdown copies
  bool wordml2003 = false;  // an .xml target as Word 2003 XML instead of Flat OPC
  std::optional<std::string_view> password;  // encrypts the formats that carry one (DOCX family); borrowed
  bool strict = false;  // a .pdf target: refuse ("strict: ...") when a character or picture cannot be shown
};
// The document in the format the path's extension selects, in memory, encrypted where the
// options' password applies.
loom::Result<std::string, std::string> document_bytes_for_path(const doc::Document& document, const std::string& path,
                                                               const SaveOptions& options = {});
// document_bytes_for_path, then the confinement check and the safe save.
loom::Result<void, std::string> save_document(const doc::Document& document, const std::string& path,
                                              const std::optional<AutomationScope>& scope,
                                              const SaveOptions& options = {});

// The lower-case extension without the dot ("json"), or empty.
std::string extension_of(const std::string& path);

}  // namespace penloom::engine
