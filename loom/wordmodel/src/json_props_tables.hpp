#pragma once
// The tables of the property records' JSON forms (private to the family's source file,
// json_props.cpp; other files use the compiled entry points of json/props.hpp).
//
// The JSON forms of the property records: tab stops, line spacing, borders, text frames,
// numbering references, change records, paragraph and character properties with their text
// effects, table, row and cell properties, and section properties.
//
// Paragraph and character properties leave every unset field out; borders, text frames and the
// table records write most unset members as null; a change record is written only when present.

#include <variant>

#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/content_keys.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/layout_keys.hpp"
#include "loom/wordmodel/props_keys.hpp"
#include "loom/wordmodel/props_part_keys.hpp"
#include "loom/wordmodel/section.hpp"
#include "loom/wordmodel/table_props.hpp"
#include "loom/wordmodel/text_effects.hpp"

namespace loom::wordmodel {

namespace js = loom::json;

// ---- fills
inline constexpr js::Field grad_stop_json[] = {LOOM_GRAD_STOP_KEYS(GradStop, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const GradStop*) { return js::record("GradStop", grad_stop_json); }

inline constexpr js::Field gradient_linear_json[] = {LOOM_JSON_KEY(GradientLinear, angle, "angle", req)
                                                     LOOM_JSON_KEY(GradientLinear, scaled, "scaled", dflt)};
constexpr js::RecordDesc json_record(const GradientLinear*) { return js::record("linear", gradient_linear_json); }
inline constexpr js::Field gradient_path_json[] = {LOOM_JSON_KEY(GradientPath, shape, "shape", req)
                                                   LOOM_JSON_KEY(GradientPath, focus, "focus", req)};
constexpr js::RecordDesc json_record(const GradientPath*) { return js::record("path", gradient_path_json); }
inline constexpr js::Alt gradient_kind_alts[] = {js::alt<GradientKind, 0>("linear"),
                                                 js::alt<GradientKind, 1>("path")};
constexpr js::UnionDesc json_union(const GradientKind*) {
  return js::capital_names(js::internal<GradientKind>("GradientKind", "type", gradient_kind_alts));
}

inline constexpr js::Field gradient_json[] = {
    LOOM_JSON_KEY(Gradient, stops, "stops", req) LOOM_JSON_KEY(Gradient, kind, "kind", req)
    LOOM_JSON_KEY(Gradient, tile, "tile", opt) LOOM_JSON_KEY(Gradient, rotWithShape, "rotWithShape", dflt)
    LOOM_JSON_KEY(Gradient, flip, "flip", skip_default)};
constexpr js::RecordDesc json_record(const Gradient*) { return js::record("Gradient", gradient_json); }
inline constexpr js::Field fill_solid_json[] = {LOOM_JSON_KEY(FillSolid, color, "color", req)
                                                LOOM_JSON_KEY(FillSolid, transparency, "transparency", dflt)};
constexpr js::RecordDesc json_record(const FillSolid*) { return js::record("FillSolid", fill_solid_json); }

// ---- paragraph sub-records
inline constexpr js::Field tab_stop_json[] = {LOOM_TAB_STOP_KEYS(TabStop, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TabStop*) { return js::record("TabStop", tab_stop_json); }

// {"rule":..., "value":...}: adjacently tagged by the rule, both keys required, either order.
struct LineSpacingMultiple { float value = 0; };
struct LineSpacingAtLeast { float value = 0; };
struct LineSpacingExactly { float value = 0; };
using LineSpacingForm = std::variant<LineSpacingMultiple, LineSpacingAtLeast, LineSpacingExactly>;
inline constexpr js::Alt line_spacing_alts[] = {
    js::newtype_alt<LineSpacingForm, 0, &LineSpacingMultiple::value>("multiple"),
    js::newtype_alt<LineSpacingForm, 1, &LineSpacingAtLeast::value>("atLeast"),
    js::newtype_alt<LineSpacingForm, 2, &LineSpacingExactly::value>("exactly")};
constexpr js::UnionDesc json_union(const LineSpacingForm*) {
  return js::adjacent<LineSpacingForm>("LineSpacing", "rule", "value", line_spacing_alts);
}
struct LineSpacingCodec {
  static bool read(js::In& in, LineSpacing& v) {
    LineSpacingForm f;
    if (!js::Codec<LineSpacingForm>::read(in, f)) return false;
    v.rule = static_cast<LineSpacingRule>(f.index());
    std::visit([&](const auto& x) { v.value = x.value; }, f);
    return true;
 }
  static void write(js::Writer& w, const LineSpacing& v) {
    LineSpacingForm f;
    switch (v.rule) {
      case LineSpacingRule::Multiple: f = LineSpacingMultiple{v.value}; break;
      case LineSpacingRule::AtLeast: f = LineSpacingAtLeast{v.value}; break;
      case LineSpacingRule::Exactly: f = LineSpacingExactly{v.value}; break;
   }
    js::Codec<LineSpacingForm>::write(w, f);
 }
};
LineSpacingCodec json_codec(const LineSpacing*);

inline constexpr js::Field border_json[] = {LOOM_BORDER_KEYS(Border, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Border*) { return js::record("Border", border_json); }
inline constexpr js::Field borders_json[] = {LOOM_BORDERS_KEYS(Borders, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Borders*) { return js::record("Borders", borders_json); }

inline constexpr js::Field text_frame_json[] = {LOOM_TEXT_FRAME_KEYS(TextFrame, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TextFrame*) { return js::record("TextFrame", text_frame_json); }

inline constexpr js::Field num_ref_json[] = {LOOM_NUM_REF_KEYS(NumRef, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const NumRef*) { return js::record("NumRef", num_ref_json); }

// ---- change records
template <class T>
inline constexpr js::Field prop_change_json[] = {js::field<&PropChange<T>::rev>("rev", js::req),
                                                 js::field<&PropChange<T>::old>("old", js::req)};
template <class T> constexpr js::RecordDesc json_record(const PropChange<T>*) {
  return js::record("PropChange", prop_change_json<T>);
}
inline constexpr js::Field num_change_json[] = {LOOM_NUM_CHANGE_KEYS(NumChange, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const NumChange*) { return js::record("NumChange", num_change_json); }

// ---- paragraph properties
inline constexpr js::Field para_props_json[] = {
    LOOM_PARA_PROPS_KEYS(ParaProps, LOOM_JSON_KEY, LOOM_JSON_KEY, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const ParaProps*) { return js::record("ParaProps", para_props_json); }

// ---- text effects
inline constexpr js::Field text_fill_solid_json[] = {
    LOOM_TEXT_FILL_SOLID_KEYS(TextFillSolid, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TextFillSolid*) {
  js::RecordDesc d = js::record("Solid", text_fill_solid_json);
  d.variant_enum = "TextFill";
  d.variant_name = "Solid";
  return d;
}
inline constexpr js::Field text_fill_gradient_json[] = {
    LOOM_TEXT_FILL_GRADIENT_KEYS(TextFillGradient, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TextFillGradient*) {
  js::RecordDesc d = js::record("Gradient", text_fill_gradient_json);
  d.variant_enum = "TextFill";
  d.variant_name = "Gradient";
  return d;
}
inline constexpr js::Alt text_fill_alts[] = {js::alt<TextFill, 0>("none"), js::alt<TextFill, 1>("solid"),
                                             js::alt<TextFill, 2>("gradient")};
constexpr js::UnionDesc json_union(const TextFill*) {
  return js::capital_names(js::internal<TextFill>("TextFill", "type", text_fill_alts));
}

inline constexpr js::Field text_outline_json[] = {
    LOOM_TEXT_OUTLINE_KEYS(TextOutline, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TextOutline*) { return js::record("TextOutline", text_outline_json); }
inline constexpr js::Field shadow_json[] = {LOOM_SHADOW_KEYS(Shadow, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Shadow*) { return js::record("Shadow", shadow_json); }
inline constexpr js::Field glow_json[] = {LOOM_GLOW_KEYS(Glow, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Glow*) { return js::record("Glow", glow_json); }
inline constexpr js::Field reflection_json[] = {LOOM_REFLECTION_KEYS(Reflection, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Reflection*) { return js::record("Reflection", reflection_json); }
inline constexpr js::Field text_effects_json[] = {LOOM_TEXT_EFFECTS_KEYS(TextEffects, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TextEffects*) { return js::record("TextEffects", text_effects_json); }
inline constexpr js::Field text_warp_json[] = {LOOM_TEXT_WARP_KEYS(TextWarp, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TextWarp*) { return js::record("TextWarp", text_warp_json); }

// ---- character properties
inline constexpr js::Field ligatures_json[] = {LOOM_LIGATURES_KEYS(Ligatures, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Ligatures*) { return js::record("Ligatures", ligatures_json); }
inline constexpr js::Field east_asian_layout_json[] = {
    LOOM_EAST_ASIAN_LAYOUT_KEYS(EastAsianLayout, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const EastAsianLayout*) {
  return js::record("EastAsianLayout", east_asian_layout_json);
}

inline constexpr js::Field char_props_json[] = {
    LOOM_CHAR_PROPS_KEYS(CharProps, LOOM_JSON_KEY, LOOM_JSON_KEY, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CharProps*) { return js::record("CharProps", char_props_json); }

// ---- table, row and cell properties
inline constexpr js::Field table_float_json[] = {LOOM_TABLE_FLOAT_KEYS(TableFloat, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TableFloat*) { return js::record("TableFloat", table_float_json); }
inline constexpr js::Field table_look_json[] = {LOOM_TABLE_LOOK_KEYS(TableLook, LOOM_JSON_KEY)};
// A table whose JSON says nothing of its look reads with header row, banded rows and first column
// on, as the product reads it; the in-memory default stays "nothing given" for the readers.
inline constexpr TableLook kJsonDefaultLook{true, false, true, true, false, false};
inline void table_look_init(void* r) { *static_cast<TableLook*>(r) = kJsonDefaultLook; }
constexpr js::RecordDesc json_record(const TableLook*) { return js::record("TableLook", table_look_json, table_look_init); }
inline constexpr js::Field table_props_json[] = {
    LOOM_TABLE_PROPS_KEYS(TableProps, LOOM_JSON_KEY, LOOM_JSON_KEY)};
inline void table_props_init(void* r) {
  auto* p = static_cast<TableProps*>(r);
  *p = TableProps{};
  p->look = kJsonDefaultLook;
}
constexpr js::RecordDesc json_record(const TableProps*) {
  return js::record("TableProps", table_props_json, table_props_init);
}
inline constexpr js::Field row_props_json[] = {LOOM_ROW_PROPS_KEYS(RowProps, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const RowProps*) { return js::record("RowProps", row_props_json); }
inline constexpr js::Field cell_picture_json[] = {LOOM_CELL_PICTURE_KEYS(CellPicture, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CellPicture*) { return js::record("CellPicture", cell_picture_json); }
inline constexpr js::Field cell_props_json[] = {
    LOOM_CELL_PROPS_KEYS(CellProps, LOOM_JSON_KEY, LOOM_JSON_KEY, LOOM_JSON_NO_KEY)};
constexpr js::RecordDesc json_record(const CellProps*) { return js::record("CellProps", cell_props_json); }

// ---- sections
inline constexpr js::Field columns_json[] = {LOOM_COLUMNS_KEYS(Columns, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Columns*) { return js::record("Columns", columns_json); }
inline constexpr js::Field header_set_json[] = {LOOM_HEADER_SET_KEYS(HeaderSet, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const HeaderSet*) { return js::record("HeaderSet", header_set_json); }
inline constexpr js::Field note_props_json[] = {LOOM_NOTE_PROPS_KEYS(NoteProps, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const NoteProps*) { return js::record("NoteProps", note_props_json); }
inline constexpr js::Field line_numbering_json[] = {LOOM_LINE_NUMBERING_KEYS(LineNumbering, LOOM_JSON_KEY)};
// Read from a numbering of every line from line 1, as the product does; the in-memory record
// keeps the readers' zeros for "not given".
inline void line_numbering_init(void* rec) { *static_cast<LineNumbering*>(rec) = LineNumbering{1, 1, 0, {}}; }
constexpr js::RecordDesc json_record(const LineNumbering*) {
  return js::record("LineNumbering", line_numbering_json, line_numbering_init);
}
inline constexpr js::Field doc_grid_json[] = {LOOM_DOC_GRID_KEYS(DocGrid, LOOM_JSON_KEY)};
// Read with the 18-point line pitch of the product's grid.
inline void doc_grid_init(void* rec) { *static_cast<DocGrid*>(rec) = DocGrid{{}, 18, 0}; }
constexpr js::RecordDesc json_record(const DocGrid*) { return js::record("DocGrid", doc_grid_json, doc_grid_init); }

// The members a section writes only when they say something.
inline constexpr js::Field section_props_json[] = {LOOM_SECTION_PROPS_KEYS(SectionProps, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const SectionProps*) { return js::record("SectionProps", section_props_json); }

}  // namespace loom::wordmodel
