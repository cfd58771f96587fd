// The JSON forms of the document's own records, compiled once from their tables.
#include "json_document_tables.hpp"

namespace loom::wordmodel {

LOOM_JSON_DEFINE(Level)
LOOM_JSON_DEFINE(AbstractNum)
LOOM_JSON_DEFINE(Num)
LOOM_JSON_DEFINE(Numbering)
LOOM_JSON_DEFINE(MathSettings)
LOOM_JSON_DEFINE(Zoom)
LOOM_JSON_DEFINE(OdfLayout)
LOOM_JSON_DEFINE(Settings)
LOOM_JSON_DEFINE(CoreProps)
LOOM_JSON_DEFINE(Comment)
LOOM_JSON_DEFINE(Revision)
LOOM_JSON_DEFINE(Source)
LOOM_JSON_DEFINE(CustomProp)
LOOM_JSON_DEFINE(BuildingBlock)

}  // namespace loom::wordmodel
