// The document records' JSON forms, compiled once, the whole-document entry points and the
// few value forms that are not records.

#include "json_document_tables.hpp"
#include "read_repair.hpp"


namespace penloom::doc {

LOOM_JSON_DEFINE(TableRegion)
LOOM_JSON_DEFINE(TableStyleParts)
LOOM_JSON_DEFINE(Style)
LOOM_JSON_DEFINE(Level)
LOOM_JSON_DEFINE(StyleSheet)
LOOM_JSON_DEFINE(AbstractNum)
LOOM_JSON_DEFINE(Num)
LOOM_JSON_DEFINE(Numbering)
LOOM_JSON_DEFINE(Comment)
LOOM_JSON_DEFINE(Revision)
LOOM_JSON_DEFINE(MathProps)
LOOM_JSON_DEFINE(PagePicture)
LOOM_JSON_DEFINE(Watermark)
LOOM_JSON_DEFINE(Zoom)
LOOM_JSON_DEFINE(OdfLayout)
LOOM_JSON_DEFINE(Settings)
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
