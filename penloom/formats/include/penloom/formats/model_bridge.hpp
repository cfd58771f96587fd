#pragma once
// The thin layer between the product document and the shared model that the format readers and
// writers work on: the conversions in both directions with their error texts, and the section
// record a reader that takes a page setup is given.

#include <string>

#include "loom/base/result.hpp"
#include "loom/wordmodel/document.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::formats {

loom::Result<doc::Document, std::string> wordmodel_to_document(loom::wordmodel::WordDocument shared);
loom::Result<loom::wordmodel::WordDocument, std::string> document_to_wordmodel(const doc::Document& document);
// The shared-model form of a product section: a new document with that section, converted.
loom::Result<loom::wordmodel::SectionProps, std::string> wordmodel_section_for_import(const doc::SectionProps& section);
// OpenDocument roads: the margin fit after reading; UTC time stamps on tracked changes before writing.
loom::Result<doc::Document, std::string> wordmodel_to_document_odt(loom::wordmodel::WordDocument shared);
loom::Result<loom::wordmodel::WordDocument, std::string> document_to_wordmodel_odf(const doc::Document& document);

}  // namespace penloom::formats
