#pragma once
// JSON forms of the content: inline objects, runs, paragraphs, blocks and tables. A block is
// an object whose first key "kind" says "para" or "table"; an inline object's first key "type"
// names its variant.
// The tables live with the family's one source file (src/json_content.cpp), which compiles
// each record's reader and writer once; this header declares those entry points.

#include "penloom/doc/block.hpp"
#include "penloom/doc/inline_object.hpp"
#include "penloom/doc/paragraph.hpp"
#include "penloom/doc/props_json.hpp"

namespace penloom::doc {

LOOM_JSON_COMPILED(PicFx)
LOOM_JSON_COMPILED(Graphic)
LOOM_JSON_COMPILED(Run)
LOOM_JSON_COMPILED(Paragraph)
LOOM_JSON_COMPILED(Cell)
LOOM_JSON_COMPILED(Row)
LOOM_JSON_COMPILED(Table)
LOOM_JSON_COMPILED(InlineObject)
LOOM_JSON_COMPILED(Block)
namespace object {
LOOM_JSON_COMPILED(Image)
LOOM_JSON_COMPILED(Graphic)
LOOM_JSON_COMPILED(Shape)
LOOM_JSON_COMPILED(Group)
LOOM_JSON_COMPILED(Field)
LOOM_JSON_COMPILED(FieldStart)
LOOM_JSON_COMPILED(ControlStart)
LOOM_JSON_COMPILED(NoteRef)
LOOM_JSON_COMPILED(BookmarkStart)
LOOM_JSON_COMPILED(BookmarkEnd)
LOOM_JSON_COMPILED(CommentStart)
LOOM_JSON_COMPILED(CommentEnd)
LOOM_JSON_COMPILED(PermStart)
LOOM_JSON_COMPILED(PermEnd)
LOOM_JSON_COMPILED(Equation)
LOOM_JSON_COMPILED(Ruby)
LOOM_JSON_COMPILED(PositionalTab)
LOOM_JSON_COMPILED(Opaque)
LOOM_JSON_COMPILED(GroupChild)
}  // namespace object

}  // namespace penloom::doc
