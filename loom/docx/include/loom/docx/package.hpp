#pragma once
// A shared-model document as a WordprocessingML package: the ordered part list, the ZIP
// package and the single-file Flat OPC form.
//
// `docx_write_parts` decides which parts exist and in which order, names and relates them and
// builds "[Content_Types].xml"; the ZIP and Flat OPC writers store that list. The document is
// never changed. Written packages are the same bytes on every run: the part order is fixed, and
// the ZIP layer gives every entry the same time stamp.

#include <cstdint>
#include <string>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::docx {

struct DocxError {
  enum class Kind : uint8_t { RadioGroups, Package, MalformedXml, LimitExceeded, NotWordDocument, NotWordXml, MissingPart, NotZip,
                          PasswordRequired, PasswordIncorrect, Encrypted, MailMerge };
  Kind kind = Kind::Package;
  std::string detail;
  std::string message() const;
};

enum class DocxKind : uint8_t { Document, MacroDocument, Template, MacroTemplate };

struct WriteOptions {
  bool flatten_radio_controls = false;
  bool drop_retained_mail_merge = false;
};

struct PackagePart {
  std::string name;  // without a leading '/'
  std::string data;
};

// The main document's content type for a kind.
std::string_view docx_main_content_type(DocxKind kind);
// The content type of a media file by its extension; "application/octet-stream" when unknown.
std::string_view docx_content_type_for_extension(std::string_view file_name);

Result<std::vector<PackagePart>, DocxError> docx_write_parts(const wordmodel::WordDocument& doc, DocxKind kind,
                                                             WriteOptions options = {});
// The parts stored in a ZIP archive (deflated at the package layer's level).
Result<std::vector<uint8_t>, DocxError> write_docx_package(const wordmodel::WordDocument& doc, DocxKind kind,
                                                           WriteOptions options = {});
// The parts of a plain ".docx" as one Flat OPC XML file.
Result<std::string, DocxError> write_flat_opc(const wordmodel::WordDocument& doc);
Result<std::string, DocxError> write_flat_opc_parts(const std::vector<PackagePart>& parts);

}  // namespace loom::docx
