#include "penloom/docx/bridge.hpp"

namespace penloom::docx {

DocxError DocxError::from_library(const loom::docx::DocxError& e) {
  using L = loom::docx::DocxError::Kind;
  switch (e.kind) {
    case L::RadioGroups: return {Kind::RadioGroups, {}};
    case L::Package: return {Kind::Package, e.detail};
    case L::MalformedXml: return {Kind::MalformedXml, e.detail};
    case L::LimitExceeded: return {Kind::LimitExceeded, e.detail};
    case L::NotWordDocument: return {Kind::NotWordDocument, e.detail};
    case L::NotWordXml: return {Kind::NotWordXml, {}};
    case L::MissingPart: return {Kind::PartMissing, e.detail};
    case L::NotZip: return {Kind::NotZip, e.detail};
    case L::PasswordRequired: return {Kind::PasswordRequired, e.detail};
    case L::PasswordIncorrect: return {Kind::PasswordIncorrect, e.detail};
    case L::Encrypted: return {Kind::Encrypted, e.detail};
    case L::MailMerge: return {Kind::MailMerge, e.detail};
  }
  return {Kind::Package, e.message()};
}

std::string DocxError::message() const {
  switch (kind) {
    case Kind::NotZip: return "not a valid zip package: " + detail;
    case Kind::PartMissing: return "missing part: " + detail;
    case Kind::MalformedXml: return "malformed XML: " + detail;
    case Kind::LimitExceeded: return "limit exceeded: " + detail;
    case Kind::NotWordDocument: return "not a Word document: " + detail;
    case Kind::NotWordXml: return "not a Word XML document";
    case Kind::PasswordRequired: return "this document is protected with a password";
    case Kind::PasswordIncorrect: return "the password is incorrect";
    case Kind::Encrypted: return "encrypted document: " + detail;
    case Kind::MailMerge: return "mail merge: " + detail;
    case Kind::RadioGroups:
      return loom::docx::DocxError{loom::docx::DocxError::Kind::RadioGroups, {}}.message();
    case Kind::Conversion: return std::string(kConversionPrefix) + detail;
    case Kind::Package: return "package: " + detail;
  }
  return detail;
}

}  // namespace penloom::docx
