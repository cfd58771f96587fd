// The JSON forms of tables, the inline objects and the objects' own records, compiled once (the
// paragraphs' and the block lists' are in json_content.cpp).

#include "json_content_tables.hpp"

namespace penloom::doc {

LOOM_JSON_DEFINE(Cell)
LOOM_JSON_DEFINE(Row)
LOOM_JSON_DEFINE(Table)
LOOM_JSON_DEFINE(PicFx)
LOOM_JSON_DEFINE(Graphic)
LOOM_JSON_DEFINE(InlineObject)
namespace object {
LOOM_JSON_DEFINE(Image)
LOOM_JSON_DEFINE(Graphic)
LOOM_JSON_DEFINE(Shape)
LOOM_JSON_DEFINE(Group)
LOOM_JSON_DEFINE(Field)
LOOM_JSON_DEFINE(FieldStart)
LOOM_JSON_DEFINE(ControlStart)
LOOM_JSON_DEFINE(NoteRef)
LOOM_JSON_DEFINE(BookmarkStart)
LOOM_JSON_DEFINE(BookmarkEnd)
LOOM_JSON_DEFINE(CommentStart)
LOOM_JSON_DEFINE(CommentEnd)
LOOM_JSON_DEFINE(PermStart)
LOOM_JSON_DEFINE(PermEnd)
LOOM_JSON_DEFINE(Equation)
LOOM_JSON_DEFINE(Ruby)
LOOM_JSON_DEFINE(PositionalTab)
LOOM_JSON_DEFINE(Opaque)
LOOM_JSON_DEFINE(GroupChild)
}  // namespace object

}  // namespace penloom::doc
