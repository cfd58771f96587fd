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
#include "json_chart.hpp"
#include "json_graphic_items.hpp"
#include "json_props_tables.hpp"
#include "penloom/doc/shape_extras_json.hpp"
#include "penloom/doc/content_json.hpp"
#include "loom/math/json.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace penloom::doc {

inline constexpr lj::Field pic_fx_json[] = {LOOM_JSON_KEY(PicFx, bright, "bright", dflt)
                                            LOOM_JSON_KEY(PicFx, contrast, "contrast", dflt)
                                            LOOM_JSON_KEY(PicFx, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const PicFx*) { return lj::record("PicFx", pic_fx_json); }

inline constexpr lj::Field graphic_json[] = {
    LOOM_JSON_KEY(Graphic, kind, "kind", req) lj::field<&Graphic::items, GraphicItemsCodec>("items", lj::dflt),
    LOOM_JSON_KEY(Graphic, w, "w", dflt) LOOM_JSON_KEY(Graphic, h, "h", dflt)
    LOOM_JSON_KEY(Graphic, source, "source", opt) LOOM_JSON_KEY(Graphic, smartArt, "smartArt", opt)
    lj::field<&Graphic::chart, StoredChartCodec>("chart", lj::opt)};
constexpr lj::RecordDesc json_record(const Graphic*) { return lj::record("Graphic", graphic_json); }

namespace object {
inline bool fx_unset(const Image& i) { return !i.fx.any(); }
inline constexpr lj::Field image_json[] = {
    LOOM_JSON_KEY(Image, media, "media", req) LOOM_JSON_KEY(Image, w, "w", req) LOOM_JSON_KEY(Image, h, "h", req)
    LOOM_JSON_KEY(Image, alt, "alt", dflt) LOOM_JSON_KEY(Image, float_, "float", dflt) LOOM_JSON_KEY(Image, crop, "crop", dflt)
    lj::field_if<&Image::fx, &fx_unset>("fx"), LOOM_JSON_KEY(Image, ole, "ole", opt)};
inline void image_defaults(void* r) {
  auto* o = static_cast<Image*>(r);
  *o = Image{};
  o->float_ = read_default_float();
}
constexpr lj::RecordDesc json_record(const Image*) { return lj::record("Image", image_json, &image_defaults); }

inline constexpr lj::Field graphic_obj_json[] = {LOOM_JSON_KEY(Graphic, w, "w", req) LOOM_JSON_KEY(Graphic, h, "h", req)
                                                 LOOM_JSON_KEY(Graphic, alt, "alt", dflt) LOOM_JSON_KEY(Graphic, float_, "float", dflt)
                                                 LOOM_JSON_KEY(Graphic, graphic, "graphic", req)};
inline void graphic_defaults(void* r) {
  auto* o = static_cast<Graphic*>(r);
  *o = Graphic{};
  o->float_ = read_default_float();
}
constexpr lj::RecordDesc json_record(const Graphic*) { return lj::record("Graphic", graphic_obj_json, &graphic_defaults); }

inline bool effects_unset(const Shape& s) { return !s.effects || *s.effects == ShapeEffects{}; }
inline bool extra_unset(const Shape& s) { return s.extra == ShapeExtra{}; }
inline constexpr lj::Field shape_json[] = {
    LOOM_JSON_KEY(Shape, kind, "kind", req) LOOM_JSON_KEY(Shape, w, "w", req)
    LOOM_JSON_KEY(Shape, h, "h", req) LOOM_JSON_KEY(Shape, fill, "fill", optional_)
    DOC_JSON_OPT_RGB(Shape, stroke, "stroke", optional_) LOOM_JSON_KEY(Shape, stroke_width, "stroke_width", dflt)
    LOOM_JSON_KEY(Shape, float_, "float", dflt) LOOM_JSON_KEY(Shape, story, "story", dflt)
    LOOM_JSON_KEY(Shape, freeform, "freeform", opt)
    lj::field_if<&Shape::effects, &effects_unset, NotNull<ShapeEffects>>("effects"),
    lj::field_if<&Shape::extra, &extra_unset>("extra")};
inline void shape_defaults(void* r) {
  auto* o = static_cast<Shape*>(r);
  *o = Shape{};
  o->float_ = read_default_float();
}
constexpr lj::RecordDesc json_record(const Shape*) { return lj::record("Shape", shape_json, &shape_defaults); }

inline constexpr lj::Field group_json[] = {LOOM_JSON_KEY(Group, w, "w", req) LOOM_JSON_KEY(Group, h, "h", req)
                                           LOOM_JSON_KEY(Group, float_, "float", dflt) LOOM_JSON_KEY(Group, ch_w, "ch_w", req)
                                           LOOM_JSON_KEY(Group, ch_h, "ch_h", req) LOOM_JSON_KEY(Group, children, "children", req)
                                           LOOM_JSON_KEY(Group, canvas, "canvas", opt)};
inline void group_defaults(void* r) {
  auto* o = static_cast<Group*>(r);
  *o = Group{};
  o->float_ = read_default_float();
}
constexpr lj::RecordDesc json_record(const Group*) { return lj::record("Group", group_json, &group_defaults); }

inline constexpr lj::Field field_json[] = {LOOM_JSON_KEY(Field, instr, "instr", req) LOOM_JSON_KEY(Field, result, "result", dflt)
                                           LOOM_JSON_KEY(Field, locked, "locked", dflt) LOOM_JSON_KEY(Field, dirty, "dirty", skip_false)
                                           LOOM_JSON_KEY(Field, code, "code", skip_false) LOOM_JSON_KEY(Field, form, "form", skip_empty)};
constexpr lj::RecordDesc json_record(const Field*) { return lj::record("Field", field_json); }

inline constexpr lj::Field field_start_json[] = {LOOM_JSON_KEY(FieldStart, instr, "instr", req)
                                                 LOOM_JSON_KEY(FieldStart, locked, "locked", dflt)
                                                 LOOM_JSON_KEY(FieldStart, dirty, "dirty", skip_false)};
constexpr lj::RecordDesc json_record(const FieldStart*) { return lj::record("FieldStart", field_start_json); }

inline constexpr lj::Field control_start_json[] = {LOOM_JSON_KEY(ControlStart, control, "control", req)};
constexpr lj::RecordDesc json_record(const ControlStart*) { return lj::record("ControlStart", control_start_json); }

inline constexpr lj::Field note_ref_json[] = {LOOM_JSON_KEY(NoteRef, kind, "kind", req) LOOM_JSON_KEY(NoteRef, id, "id", req)
                                              LOOM_JSON_KEY(NoteRef, custom, "custom", dflt)};
constexpr lj::RecordDesc json_record(const NoteRef*) { return lj::record("NoteRef", note_ref_json); }

inline constexpr lj::Field bookmark_start_json[] = {LOOM_JSON_KEY(BookmarkStart, name, "name", req)};
constexpr lj::RecordDesc json_record(const BookmarkStart*) { return lj::record("BookmarkStart", bookmark_start_json); }
inline constexpr lj::Field bookmark_end_json[] = {LOOM_JSON_KEY(BookmarkEnd, name, "name", req)};
constexpr lj::RecordDesc json_record(const BookmarkEnd*) { return lj::record("BookmarkEnd", bookmark_end_json); }
inline constexpr lj::Field comment_start_json[] = {LOOM_JSON_KEY(CommentStart, id, "id", req)};
constexpr lj::RecordDesc json_record(const CommentStart*) { return lj::record("CommentStart", comment_start_json); }
inline constexpr lj::Field comment_end_json[] = {LOOM_JSON_KEY(CommentEnd, id, "id", req)};
constexpr lj::RecordDesc json_record(const CommentEnd*) { return lj::record("CommentEnd", comment_end_json); }
inline constexpr lj::Field perm_start_json[] = {LOOM_JSON_KEY(PermStart, id, "id", req)
                                                LOOM_JSON_KEY(PermStart, group, "group", skip_empty)
                                                LOOM_JSON_KEY(PermStart, editor, "editor", skip_empty)};
constexpr lj::RecordDesc json_record(const PermStart*) { return lj::record("PermStart", perm_start_json); }
inline constexpr lj::Field perm_end_json[] = {LOOM_JSON_KEY(PermEnd, id, "id", req)};
constexpr lj::RecordDesc json_record(const PermEnd*) { return lj::record("PermEnd", perm_end_json); }

// Left out only when it holds nothing: an equation kept as Office Math XML alone, or with its own
// justification, keeps it.
inline bool equation_math_empty(const Equation& e) { return e.math == loom::math::Math{}; }
inline constexpr lj::Field equation_json[] = {LOOM_JSON_KEY(Equation, linear, "linear", req)
                                              LOOM_JSON_KEY(Equation, display, "display", dflt)
                                              lj::field_if<&Equation::math, &equation_math_empty>("math")};
constexpr lj::RecordDesc json_record(const Equation*) { return lj::record("Equation", equation_json); }

inline constexpr lj::Field ruby_json[] = {LOOM_JSON_KEY(Ruby, base, "base", req) LOOM_JSON_KEY(Ruby, ruby, "ruby", req)
                                          LOOM_JSON_KEY(Ruby, align, "align", dflt) LOOM_JSON_KEY(Ruby, size, "size", req)
                                          LOOM_JSON_KEY(Ruby, raise, "raise", req) LOOM_JSON_KEY(Ruby, base_size, "base_size", dflt)
                                          LOOM_JSON_KEY(Ruby, lang, "lang", skip_empty) LOOM_JSON_KEY(Ruby, props, "props", skip_default)};
constexpr lj::RecordDesc json_record(const Ruby*) { return lj::record("Ruby", ruby_json); }

inline constexpr lj::Field positional_tab_json[] = {LOOM_JSON_KEY(PositionalTab, align, "align", dflt)
                                                    LOOM_JSON_KEY(PositionalTab, relative_to, "relative_to", dflt)
                                                    LOOM_JSON_KEY(PositionalTab, leader, "leader", dflt)};
constexpr lj::RecordDesc json_record(const PositionalTab*) { return lj::record("PositionalTab", positional_tab_json); }

inline constexpr lj::Field opaque_json[] = {LOOM_JSON_KEY(Opaque, format, "format", req) LOOM_JSON_KEY(Opaque, xml, "xml", req)
                                            LOOM_JSON_KEY(Opaque, text, "text", dflt)};
constexpr lj::RecordDesc json_record(const Opaque*) { return lj::record("Opaque", opaque_json); }

inline constexpr lj::Field group_child_json[] = {LOOM_JSON_KEY(GroupChild, x, "x", req) LOOM_JSON_KEY(GroupChild, y, "y", req)
                                                 LOOM_JSON_KEY(GroupChild, obj, "obj", req)};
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
constexpr lj::UnionDesc json_union(const V*) {
  return lj::capital_names(lj::internal<V>("InlineObject", "type", object_alts));
}
}  // namespace object

// An inline object is written as its variant.
lj::AsMember<&InlineObject::value> json_codec(const InlineObject*);

inline constexpr lj::Field run_json[] = {lj::field<&Run::len, lj::AsUsize>("len", lj::req), LOOM_JSON_KEY(Run, props, "props", skip_default)};
constexpr lj::RecordDesc json_record(const Run*) { return lj::record("Run", run_json); }

inline constexpr lj::Field paragraph_json[] = {
    LOOM_JSON_KEY(Paragraph, text, "text", req) LOOM_JSON_KEY(Paragraph, runs, "runs", req)
    LOOM_JSON_KEY(Paragraph, props, "props", skip_default) LOOM_JSON_KEY(Paragraph, mark, "mark", skip_default)
    LOOM_JSON_KEY(Paragraph, objects, "objects", skip_empty) LOOM_JSON_KEY(Paragraph, section, "section", opt)};
constexpr lj::RecordDesc json_record(const Paragraph*) { return lj::record("Paragraph", paragraph_json); }

inline constexpr lj::Field cell_json[] = {LOOM_JSON_KEY(Cell, props, "props", dflt) LOOM_JSON_KEY(Cell, blocks, "blocks", req)
                                          LOOM_JSON_KEY(Cell, controls, "controls", skip_default)};
inline void cell_defaults(void* r) {
  auto* c = static_cast<Cell*>(r);
  *c = Cell{};
  cell_props_defaults(&c->props);
}
constexpr lj::RecordDesc json_record(const Cell*) { return lj::record("Cell", cell_json, &cell_defaults); }
inline constexpr lj::Field row_json[] = {LOOM_JSON_KEY(Row, props, "props", dflt) LOOM_JSON_KEY(Row, cells, "cells", req)
                                         LOOM_JSON_KEY(Row, controls, "controls", skip_default)};
constexpr lj::RecordDesc json_record(const Row*) { return lj::record("Row", row_json); }
inline constexpr lj::Field table_json[] = {LOOM_JSON_KEY(Table, props, "props", dflt) LOOM_JSON_KEY(Table, grid, "grid", req)
                                           LOOM_JSON_KEY(Table, rows, "rows", req)
                                           LOOM_JSON_KEY(Table, controls, "controls", skip_default)};
inline void table_defaults(void* r) {
  auto* t = static_cast<Table*>(r);
  *t = Table{};
  t->props.look = kDefaultLook;
}
constexpr lj::RecordDesc json_record(const Table*) { return lj::record("Table", table_json, &table_defaults); }

using BlockVariant = std::variant<Paragraph, Table>;
inline constexpr lj::Alt block_alts[] = {lj::alt<BlockVariant, 0>("para"), lj::alt<BlockVariant, 1>("table")};
constexpr lj::UnionDesc json_union(const BlockVariant*) { return lj::internal<BlockVariant>("Block", "kind", block_alts); }

// A block is written as its paragraph or table, tagged by "kind".
lj::AsMember<&Block::value> json_codec(const Block*);

}  // namespace penloom::doc
