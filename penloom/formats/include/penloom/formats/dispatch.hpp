#pragma once
// The import and export dispatchers of the product-side formats: plain text, Markdown, HTML,
// MHTML (read only), RTF, LaTeX and OpenDocument text. A kind word (an extension or a sniffed
// kind) picks the route after normalisation; Word files, PDF, PNG and the JSON form are routed
// by the engine before it calls here. Formats whose reader or writer this build does not have
// answer with an error saying so.

#include <span>
#include <string_view>

#include "penloom/formats/outcome.hpp"

namespace penloom::formats {

// Formats without a page setup of their own (plain text, Markdown, HTML, MHTML, OpenDocument)
// take `section`; the others come in with their own.
ImportOutcome formats_import_document(std::string_view kind, std::span<const uint8_t> bytes,
                                      const doc::SectionProps& section);
ImportOutcome formats_import_by_kind(std::string_view kind, std::span<const uint8_t> bytes);

ExportOutcome formats_export_document(std::string_view kind, const doc::Document& document);
// The export, with the comments section appended when `markup` is on.
ExportOutcome formats_save_as(std::string_view kind, const doc::Document& document, bool markup);

// The MathML flavour of a copied equation: at most the first 20,000 characters of its linear text
// are parsed, and the whole text is kept as the annotation.
std::string equation_text_to_mathml(std::string_view linear, bool display);

// Whether the dispatchers route the kind at all (a reader of it may still be missing).
bool formats_routes_import(std::string_view kind);
// Whether this build has the reader (writer) of a kind the dispatchers route.
bool formats_can_import(std::string_view kind);
bool formats_can_export(std::string_view kind);
// Whether the bytes are an OpenDocument text package (its stored `mimetype` says so).
bool formats_sniff_odt(std::span<const uint8_t> bytes);

}  // namespace penloom::formats
