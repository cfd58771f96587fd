// The JSON forms of inline objects, compiled once from their tables. (Content controls have a
// file of their own, json_controls.cpp, so that no one file compiles them all.)
#include "json_content_tables.hpp"

namespace loom::wordmodel {

LOOM_JSON_DEFINE(AltText)
LOOM_JSON_DEFINE(Float)
LOOM_JSON_DEFINE(ObjImage)
LOOM_JSON_DEFINE(ObjGraphic)
LOOM_JSON_DEFINE(ObjShape)
LOOM_JSON_DEFINE(GroupChild)
LOOM_JSON_DEFINE(ObjGroup)
LOOM_JSON_DEFINE(ObjField)
LOOM_JSON_DEFINE(ObjFieldStart)
LOOM_JSON_DEFINE(ObjControlStart)
LOOM_JSON_DEFINE(ObjNoteRef)
LOOM_JSON_DEFINE(ObjBookmarkStart)
LOOM_JSON_DEFINE(ObjBookmarkEnd)
LOOM_JSON_DEFINE(ObjCommentStart)
LOOM_JSON_DEFINE(ObjCommentEnd)
LOOM_JSON_DEFINE(ObjPermStart)
LOOM_JSON_DEFINE(ObjPermEnd)
LOOM_JSON_DEFINE(ObjEquation)
LOOM_JSON_DEFINE(ObjRuby)
LOOM_JSON_DEFINE(ObjPositionalTab)
LOOM_JSON_DEFINE(ObjOpaque)
LOOM_JSON_DEFINE(InlineObject)

}  // namespace loom::wordmodel
