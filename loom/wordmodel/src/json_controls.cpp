// The JSON forms of content controls, compiled once from their tables.
#include "json_content_tables.hpp"

namespace loom::wordmodel {

LOOM_JSON_DEFINE(ListItem)
LOOM_JSON_DEFINE(RadioState)
LOOM_JSON_DEFINE(CtlText)
LOOM_JSON_DEFINE(CtlCheckBox)
LOOM_JSON_DEFINE(CtlComboBox)
LOOM_JSON_DEFINE(CtlDropDown)
LOOM_JSON_DEFINE(CtlDate)
LOOM_JSON_DEFINE(CtlGallery)
LOOM_JSON_DEFINE(CtlRepeatingSection)
LOOM_JSON_DEFINE(ControlKind)
LOOM_JSON_DEFINE(ContentControl)
LOOM_JSON_DEFINE(ControlWrap)

}  // namespace loom::wordmodel
