// The document records' JSON forms, compiled once, and the whole-document entry points; the
// style sheet's, the numbering's and the settings' records are compiled in json_sheets.cpp (one
// unit for all took over 15 s of CPU to compile).

#include "json_document_tables.hpp"
#include "read_repair.hpp"


namespace penloom::doc {

LOOM_JSON_DEFINE(CoreProps)
LOOM_JSON_DEFINE(Source)
LOOM_JSON_DEFINE(CustomProp)
LOOM_JSON_DEFINE(NoteSeparators)
LOOM_JSON_DEFINE(BuildingBlock)
LOOM_JSON_DEFINE(FitState)
LOOM_JSON_DEFINE(TextBody)
LOOM_JSON_DEFINE(Part)
LOOM_JSON_DEFINE(Document)


std::string write_document_json(const Document& doc) { return lj::to_compact(doc); }

loom::Result<Document, std::string> read_document_json(std::string_view text) {
  auto doc = [&] {
    RepairWhileReading repair;  // every block list of the document is repaired as it is read
    return lj::from_text<Document>(text);
  }();
  if (!doc) return loom::fail(doc.error().message());
  doc->ensure_final_paragraphs();
  return std::move(*doc);
}

}  // namespace penloom::doc
