#pragma once
// JSON form of the whole document. A document read from JSON must be repaired
// (`Document::repair`, then `ensure_final_paragraphs`) before it is edited: `read_document_json`
// does both.
// The tables live with the family's one source file (src/json_document.cpp), which compiles
// each record's reader and writer once; this header declares those entry points.

#include <string>
#include <string_view>

#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::doc {

LOOM_JSON_COMPILED(TableRegion)
LOOM_JSON_COMPILED(TableStyleParts)
LOOM_JSON_COMPILED(Style)
LOOM_JSON_COMPILED(Level)
LOOM_JSON_COMPILED(StyleSheet)
LOOM_JSON_COMPILED(AbstractNum)
LOOM_JSON_COMPILED(Num)
LOOM_JSON_COMPILED(Numbering)
LOOM_JSON_COMPILED(Comment)
LOOM_JSON_COMPILED(Revision)
LOOM_JSON_COMPILED(MathProps)
LOOM_JSON_COMPILED(PagePicture)
LOOM_JSON_COMPILED(Watermark)
LOOM_JSON_COMPILED(Zoom)
LOOM_JSON_COMPILED(OdfLayout)
LOOM_JSON_COMPILED(Settings)
LOOM_JSON_COMPILED(CoreProps)
LOOM_JSON_COMPILED(Source)
LOOM_JSON_COMPILED(CustomProp)
LOOM_JSON_COMPILED(NoteSeparators)
LOOM_JSON_COMPILED(BuildingBlock)
LOOM_JSON_COMPILED(FitState)
LOOM_JSON_COMPILED(TextBody)
LOOM_JSON_COMPILED(Part)
LOOM_JSON_COMPILED(Document)

// The document's compact JSON text.
std::string write_document_json(const Document& doc);
// A document from JSON text, repaired and in normal form; the reader's message on failure.
loom::Result<Document, std::string> read_document_json(std::string_view text);


}  // namespace penloom::doc
