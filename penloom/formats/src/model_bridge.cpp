#include "penloom/formats/model_bridge.hpp"

#include "penloom/formats/margin_fit.hpp"

namespace penloom::formats {

namespace wm = loom::wordmodel;

loom::Result<doc::Document, std::string> wordmodel_to_document(wm::WordDocument) {
  return loom::fail(std::string("converting the shared model to a document is not available yet"));
}

loom::Result<wm::WordDocument, std::string> document_to_wordmodel(const doc::Document&) {
  return loom::fail(std::string("converting a document to the shared model is not available yet"));
}

loom::Result<wm::SectionProps, std::string> wordmodel_section_for_import(const doc::SectionProps& section) {
  doc::Document d;
  d.lastSection = section;
  auto shared = document_to_wordmodel(d);
  if (!shared) return loom::fail(std::move(shared.error()));
  return std::move(shared->last_section);
}

loom::Result<doc::Document, std::string> wordmodel_to_document_odt(wm::WordDocument shared) {
  auto d = wordmodel_to_document(std::move(shared));
  if (d) fit_section_margins(*d);
  return d;
}

loom::Result<wm::WordDocument, std::string> document_to_wordmodel_odf(const doc::Document& document) {
  auto shared = document_to_wordmodel(document);
  if (!shared) return shared;
  for (wm::Revision& r : shared->revisions)
    if (!r.date_utc.empty()) r.date = r.date_utc;
  return shared;
}

}  // namespace penloom::formats
