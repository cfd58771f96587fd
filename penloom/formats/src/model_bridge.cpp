#include "penloom/formats/model_bridge.hpp"

#include "penloom/docx/bridge.hpp"
#include "penloom/formats/margin_fit.hpp"

namespace penloom::formats {

namespace wm = loom::wordmodel;

loom::Result<doc::Document, std::string> wordmodel_to_document(wm::WordDocument shared) {
  auto d = docx::docx_bridge_from_wordmodel(std::move(shared));
  if (!d) return loom::fail(d.error().message());
  return std::move(*d);
}

loom::Result<wm::WordDocument, std::string> document_to_wordmodel(const doc::Document& document) {
  auto shared = docx::docx_bridge_to_wordmodel(document);
  if (!shared) return loom::fail(shared.error().message());
  return std::move(*shared);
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
