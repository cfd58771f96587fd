// The JSON forms of stories and styles, compiled once from their tables.
#include "json_content_tables.hpp"

namespace loom::wordmodel {

LOOM_JSON_DEFINE(TextBody)
LOOM_JSON_DEFINE(Part)
LOOM_JSON_DEFINE(NoteSeparators)
LOOM_JSON_DEFINE(PartFormat)
LOOM_JSON_DEFINE(TableStyleParts)
LOOM_JSON_DEFINE(Style)
LOOM_JSON_DEFINE(StyleSheet)

}  // namespace loom::wordmodel
