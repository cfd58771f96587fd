#pragma once
// The model conversion bridge: the product's editable document (`penloom::doc`) to and from the
// shared word-processing model (`loom::wordmodel`) that every format reader and writer speaks.
//
// Guarantees: every record crosses through its two JSON forms, one record at a time (a block, a
// run's properties, the style sheet, ...), never through one document-sized text, so the extra
// memory of a conversion is about the largest record's compact JSON. The first failure ends the
// conversion: nothing partly converted is returned, and the error reads "shared model
// conversion: " followed by the reader's or writer's message exactly as it was produced. Keys one
// model lacks are dropped silently. Media and kept data cross as shared references (no copy).
// Product-only data (the shrink-to-fit state) travels in the custom XML part
// "customxml/penloomfit.xml" of the shared document's kept data.
//
// Cost: one compact JSON write and one read per record, about the cost of writing the document
// as JSON and reading it back.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"
#include "loom/wordmodel/document.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::docx {

// The failures of the product's DOCX operations: the DOCX library's kinds, then `Conversion`
// (the bridge), which displays "shared model conversion: " and the converter's message.
struct DocxError {
  enum class Kind : uint8_t {
    NotZip,
    PartMissing,
    MalformedXml,
    LimitExceeded,
    NotWordDocument,
    NotWordXml,
    PasswordRequired,
    PasswordIncorrect,
    Encrypted,
    MailMerge,
    RadioGroups,
    Conversion,
    // A package-layer failure of the DOCX library, shown as the library shows it.
    Package,
  };
  Kind kind = Kind::Conversion;
  std::string detail;

  static DocxError conversion(std::string message) { return DocxError{Kind::Conversion, std::move(message)}; }
  // A DOCX library error, with the same display text.
  static DocxError from_library(const loom::docx::DocxError& e);
  std::string message() const;
};

// The prefix of every conversion failure.
inline constexpr std::string_view kConversionPrefix = "shared model conversion: ";

// The import road: a shared-model document (consumed, with its kept data) as a product
// document. The fit state comes back from its custom XML part when that part is readable.
loom::Result<doc::Document, DocxError> docx_bridge_from_wordmodel(loom::wordmodel::WordDocument doc);

// The export road: a product document as a new shared-model document ready for any writer; the
// fit state, when present, is added as its custom XML part with the kept-data lines that make
// the package writer store and relate it.
loom::Result<loom::wordmodel::WordDocument, DocxError> docx_bridge_to_wordmodel(const doc::Document& doc);

// The import road for the legacy binary readers: the same conversion, its error as display text.
loom::Result<doc::Document, std::string> doc_from_wordmodel(loom::wordmodel::WordDocument doc);
loom::Result<doc::Document, std::string> from_shared_model(loom::wordmodel::WordDocument doc);

// Single-file Word XML (Flat OPC or WordprocessingML 2003) as a product document.
inline constexpr uint64_t kMaxWordXmlFileBytes = uint64_t{1} << 30;
loom::Result<doc::Document, DocxError> docx_read_xml_file(std::span<const uint8_t> bytes);

// The fonts embedded in the package the document was read from; empty when none. Never fails.
struct EmbeddedFont {
  std::string name;
  std::vector<uint8_t> data;
};
std::vector<EmbeddedFont> docx_embedded_fonts(const doc::Document& doc);

// The bibliography sources of a standalone sources file (a `b:Sources` root) as product
// records. The DOCX library's errors come back unchanged (malformed XML, or "not a Word
// document: root element is <name>"); a record that does not convert gives the conversion error.
loom::Result<std::vector<doc::Source>, DocxError> docx_sources_from_xml(std::span<const uint8_t> bytes);

// The shrink-to-fit state's custom XML part.
inline constexpr std::string_view kFitPartKey = "customxml/penloomfit.xml";
inline constexpr std::string_view kFitPartContentType = "application/xml";
// The JSON text of a fit state: all eleven keys, always.
std::string write_fit_state(const doc::FitState& state);
// The whole part: XML declaration, `penloomFit` root, the JSON escaped as the `fitState` text.
std::string fit_state_to_part(const doc::FitState& state);
// The fit state of a part's bytes; nothing when anything in it is wrong (never an error).
std::optional<doc::FitState> fit_state_from_part(std::span<const uint8_t> bytes);

}  // namespace penloom::docx
