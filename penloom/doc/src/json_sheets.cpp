// The JSON forms of the style sheet, the numbering, the settings, comments and revisions,
// compiled once (the rest of the document's records are in json.cpp).

#include "json_document_tables.hpp"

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

}  // namespace penloom::doc
