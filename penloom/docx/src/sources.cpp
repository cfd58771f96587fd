// A sources file read by the DOCX library, its records converted to the product's.

#include "convert.hpp"
#include "loom/docx/bibliography.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"

namespace penloom::docx {

loom::Result<std::vector<doc::Source>, DocxError> docx_sources_from_xml(std::span<const uint8_t> bytes) {
  auto list = loom::docx::bibliography_sources_from_xml(bytes);
  if (!list) return std::unexpected(DocxError::from_library(list.error()));
  return detail::shared_model_convert<std::vector<doc::Source>>(list->sources);
}

}  // namespace penloom::docx
