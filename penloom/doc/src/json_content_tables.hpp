#pragma once
// The family's JSON tables, private to its source file; everyone else calls the compiled
// entry points of the public header of the same name.
//
// JSON forms of the content: inline objects, runs, paragraphs, blocks and tables. A block is
// an object whose first key "kind" says "para" or "table"; an inline object's first key "type"
// names its variant.

#include "penloom/doc/block.hpp"
#include "penloom/doc/inline_object.hpp"
#include "penloom/doc/paragraph.hpp"
#include "json_props_tables.hpp"
#include "penloom/doc/content_json.hpp"

namespace penloom::doc {

inline constexpr lj::Field pic_fx_json[] = {J_FIELD(PicFx, bright, "bright", dflt),
                                            J_FIELD(PicFx, contrast, "contrast", dflt),
                                            J_FIELD(PicFx, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const PicFx*) { return lj::record("PicFx", pic_fx_json); }

inline constexpr lj::Field graphic_json[] = {J_FIELD(Graphic, kind, "kind", dflt)};
constexpr lj::RecordDesc json_record(const Graphic*) { return lj::record("Graphic", graphic_json); }

namespace object {
inline bool fx_unset(const Image& i) { return !i.fx.any(); }
inline constexpr lj::Field image_json[] = {
    J_FIELD(Image, media, "media", dflt), J_FIELD(Image, w, "w", dflt),     J_FIELD(Image, h, "h", dflt),
    J_FIELD(Image, alt, "alt", dflt),     J_FIELD(Image, float_, "float", dflt), J_FIELD(Image, crop, "crop", dflt),
    lj::field_if<&Image::fx, &fx_unset>("fx")};
constexpr lj::RecordDesc json_record(const Image*) { return lj::record("Image", image_json); }

inline constexpr lj::Field graphic_obj_json[] = {J_FIELD(Graphic, w, "w", dflt), J_FIELD(Graphic, h, "h", dflt),
                                                 J_FIELD(Graphic, alt, "alt", dflt), J_FIELD(Graphic, float_, "float", dflt),
                                                 J_FIELD(Graphic, graphic, "graphic", dflt)};
constexpr lj::RecordDesc json_record(const Graphic*) { return lj::record("Graphic", graphic_obj_json); }

inline bool effects_unset(const Shape& s) { return !s.effects || *s.effects == ShapeEffects{}; }
inline constexpr lj::Field shape_json[] = {
    J_FIELD(Shape, kind, "kind", dflt),   J_FIELD(Shape, w, "w", dflt),
    J_FIELD(Shape, h, "h", dflt),         J_FIELD(Shape, fill, "fill", dflt),
    J_FIELD(Shape, stroke, "stroke", dflt), J_FIELD(Shape, stroke_width, "stroke_width", dflt),
    J_FIELD(Shape, float_, "float", dflt), J_FIELD(Shape, story, "story", dflt),
    lj::field_if<&Shape::effects, &effects_unset>("effects")};
constexpr lj::RecordDesc json_record(const Shape*) { return lj::record("Shape", shape_json); }

inline constexpr lj::Field group_json[] = {J_FIELD(Group, w, "w", dflt),       J_FIELD(Group, h, "h", dflt),
                                           J_FIELD(Group, float_, "float", dflt), J_FIELD(Group, ch_w, "ch_w", dflt),
                                           J_FIELD(Group, ch_h, "ch_h", dflt), J_FIELD(Group, children, "children", dflt)};
constexpr lj::RecordDesc json_record(const Group*) { return lj::record("Group", group_json); }

inline constexpr lj::Field field_json[] = {J_FIELD(Field, instr, "instr", dflt),   J_FIELD(Field, result, "result", dflt),
                                           J_FIELD(Field, locked, "locked", dflt), J_FIELD(Field, dirty, "dirty", skip_false),
                                           J_FIELD(Field, code, "code", skip_false), J_FIELD(Field, form, "form", skip_empty)};
constexpr lj::RecordDesc json_record(const Field*) { return lj::record("Field", field_json); }

inline constexpr lj::Field field_start_json[] = {J_FIELD(FieldStart, instr, "instr", dflt),
                                                 J_FIELD(FieldStart, locked, "locked", dflt),
                                                 J_FIELD(FieldStart, dirty, "dirty", skip_false)};
constexpr lj::RecordDesc json_record(const FieldStart*) { return lj::record("FieldStart", field_start_json); }

inline constexpr lj::Field control_start_json[] = {J_FIELD(ControlStart, control, "control", dflt)};
constexpr lj::RecordDesc json_record(const ControlStart*) { return lj::record("ControlStart", control_start_json); }

inline constexpr lj::Field note_ref_json[] = {J_FIELD(NoteRef, kind, "kind", dflt), J_FIELD(NoteRef, id, "id", dflt),
                                              J_FIELD(NoteRef, custom, "custom", dflt)};
constexpr lj::RecordDesc json_record(const NoteRef*) { return lj::record("NoteRef", note_ref_json); }

inline constexpr lj::Field bookmark_start_json[] = {J_FIELD(BookmarkStart, name, "name", dflt)};
constexpr lj::RecordDesc json_record(const BookmarkStart*) { return lj::record("BookmarkStart", bookmark_start_json); }
inline constexpr lj::Field bookmark_end_json[] = {J_FIELD(BookmarkEnd, name, "name", dflt)};
constexpr lj::RecordDesc json_record(const BookmarkEnd*) { return lj::record("BookmarkEnd", bookmark_end_json); }
inline constexpr lj::Field comment_start_json[] = {J_FIELD(CommentStart, id, "id", dflt)};
constexpr lj::RecordDesc json_record(const CommentStart*) { return lj::record("CommentStart", comment_start_json); }
inline constexpr lj::Field comment_end_json[] = {J_FIELD(CommentEnd, id, "id", dflt)};
constexpr lj::RecordDesc json_record(const CommentEnd*) { return lj::record("CommentEnd", comment_end_json); }
inline constexpr lj::Field perm_start_json[] = {J_FIELD(PermStart, id, "id", dflt),
                                                J_FIELD(PermStart, group, "group", skip_empty),
                                                J_FIELD(PermStart, editor, "editor", skip_empty)};
constexpr lj::RecordDesc json_record(const PermStart*) { return lj::record("PermStart", perm_start_json); }
inline constexpr lj::Field perm_end_json[] = {J_FIELD(PermEnd, id, "id", dflt)};
constexpr lj::RecordDesc json_record(const PermEnd*) { return lj::record("PermEnd", perm_end_json); }

inline constexpr lj::Field equation_json[] = {J_FIELD(Equation, linear, "linear", dflt),
                                              J_FIELD(Equation, display, "display", dflt)};
constexpr lj::RecordDesc json_record(const Equation*) { return lj::record("Equation", equation_json); }

inline constexpr lj::Field ruby_json[] = {J_FIELD(Ruby, base, "base", dflt),           J_FIELD(Ruby, ruby, "ruby", dflt),
                                          J_FIELD(Ruby, align, "align", dflt),         J_FIELD(Ruby, size, "size", dflt),
                                          J_FIELD(Ruby, raise, "raise", dflt),         J_FIELD(Ruby, base_size, "base_size", dflt),
                                          J_FIELD(Ruby, lang, "lang", skip_empty),     J_FIELD(Ruby, props, "props", skip_default)};
constexpr lj::RecordDesc json_record(const Ruby*) { return lj::record("Ruby", ruby_json); }

inline constexpr lj::Field positional_tab_json[] = {J_FIELD(PositionalTab, align, "align", dflt),
                                                    J_FIELD(PositionalTab, relative_to, "relative_to", dflt),
                                                    J_FIELD(PositionalTab, leader, "leader", dflt)};
constexpr lj::RecordDesc json_record(const PositionalTab*) { return lj::record("PositionalTab", positional_tab_json); }

inline constexpr lj::Field opaque_json[] = {J_FIELD(Opaque, format, "format", dflt), J_FIELD(Opaque, xml, "xml", dflt),
                                            J_FIELD(Opaque, text, "text", dflt)};
constexpr lj::RecordDesc json_record(const Opaque*) { return lj::record("Opaque", opaque_json); }

inline constexpr lj::Field group_child_json[] = {J_FIELD(GroupChild, x, "x", dflt), J_FIELD(GroupChild, y, "y", dflt),
                                                 J_FIELD(GroupChild, obj, "obj", dflt)};
constexpr lj::RecordDesc json_record(const GroupChild*) { return lj::record("GroupChild", group_child_json); }

using V = InlineObject::Variant;
inline constexpr lj::Alt object_alts[] = {
    lj::alt<V, 0>("image"),          lj::alt<V, 1>("graphic"),      lj::alt<V, 2>("shape"),
    lj::alt<V, 3>("group"),          lj::alt<V, 4>("field"),        lj::alt<V, 5>("fieldStart"),
    lj::alt<V, 6>("fieldEnd"),       lj::alt<V, 7>("controlStart"), lj::alt<V, 8>("controlEnd"),
    lj::alt<V, 9>("noteRef"),        lj::alt<V, 10>("bookmarkStart"), lj::alt<V, 11>("bookmarkEnd"),
    lj::alt<V, 12>("commentStart"),  lj::alt<V, 13>("commentEnd"),  lj::alt<V, 14>("permStart"),
    lj::alt<V, 15>("permEnd"),       lj::alt<V, 16>("equation"),    lj::alt<V, 17>("ruby"),
    lj::alt<V, 18>("positionalTab"), lj::alt<V, 19>("opaque")};
constexpr lj::UnionDesc json_union(const V*) { return lj::internal<V>("InlineObject", "type", object_alts); }
}  // namespace object

// An inline object is written as its variant.
lj::AsMember<&InlineObject::value> json_codec(const InlineObject*);

inline constexpr lj::Field run_json[] = {J_FIELD(Run, len, "len", dflt), J_FIELD(Run, props, "props", skip_default)};
constexpr lj::RecordDesc json_record(const Run*) { return lj::record("Run", run_json); }

inline constexpr lj::Field paragraph_json[] = {
    J_FIELD(Paragraph, text, "text", dflt),           J_FIELD(Paragraph, runs, "runs", dflt),
    J_FIELD(Paragraph, props, "props", skip_default), J_FIELD(Paragraph, mark, "mark", skip_default),
    J_FIELD(Paragraph, objects, "objects", skip_empty), J_FIELD(Paragraph, section, "section", opt)};
constexpr lj::RecordDesc json_record(const Paragraph*) { return lj::record("Paragraph", paragraph_json); }

inline constexpr lj::Field cell_json[] = {J_FIELD(Cell, props, "props", dflt), J_FIELD(Cell, blocks, "blocks", dflt),
                                          J_FIELD(Cell, controls, "controls", skip_default)};
constexpr lj::RecordDesc json_record(const Cell*) { return lj::record("Cell", cell_json); }
inline constexpr lj::Field row_json[] = {J_FIELD(Row, props, "props", dflt), J_FIELD(Row, cells, "cells", dflt),
                                         J_FIELD(Row, controls, "controls", skip_default)};
constexpr lj::RecordDesc json_record(const Row*) { return lj::record("Row", row_json); }
inline constexpr lj::Field table_json[] = {J_FIELD(Table, props, "props", dflt), J_FIELD(Table, grid, "grid", dflt),
                                           J_FIELD(Table, rows, "rows", dflt),
                                           J_FIELD(Table, controls, "controls", skip_default)};
constexpr lj::RecordDesc json_record(const Table*) { return lj::record("Table", table_json); }

using BlockVariant = std::variant<Paragraph, Table>;
inline constexpr lj::Alt block_alts[] = {lj::alt<BlockVariant, 0>("para"), lj::alt<BlockVariant, 1>("table")};
constexpr lj::UnionDesc json_union(const BlockVariant*) { return lj::internal<BlockVariant>("Block", "kind", block_alts); }

// A block is written as its paragraph or table, tagged by "kind".
lj::AsMember<&Block::value> json_codec(const Block*);

}  // namespace penloom::doc
