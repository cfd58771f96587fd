#pragma once
// The family's JSON tables, private to its source file; everyone else calls the compiled
// entry points of the public header of the same name.
//
// JSON forms of the property records: character, paragraph, section, table, row and cell
// properties, text effects, floating-object anchors and content controls. Fields are listed in
// declaration order, which is the JSON order; the rule says when a key is left out.

#include "penloom/doc/anchor.hpp"
#include "penloom/doc/basics.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/content_control.hpp"
#include "penloom/doc/json_common.hpp"
#include "penloom/doc/props_json.hpp"
#include "loom/wordmodel/content_keys.hpp"
#include "loom/wordmodel/layout_keys.hpp"
#include "loom/wordmodel/props_keys.hpp"
#include "loom/wordmodel/props_part_keys.hpp"
#include "penloom/doc/para_props.hpp"
#include "penloom/doc/section_props.hpp"
#include "penloom/doc/table_props.hpp"
#include "penloom/doc/text_effects.hpp"
#include "json_color.hpp"

namespace penloom::doc {

namespace lj = loom::json;

template <class P>
inline constexpr loom::json::Field prop_change_json[] = {
    loom::json::field<&PropChange<P>::rev>("rev", loom::json::req),
    loom::json::field<&PropChange<P>::old>("old", loom::json::req),
};
template <class P> constexpr loom::json::RecordDesc json_record(const PropChange<P>*) {
  return loom::json::record("PropChange", prop_change_json<P>);
}

inline constexpr loom::json::Field num_change_json[] = {LOOM_NUM_CHANGE_KEYS(NumChange, LOOM_JSON_KEY)};
constexpr loom::json::RecordDesc json_record(const NumChange*) { return loom::json::record("NumChange", num_change_json); }


// A member held as an optional that the form does not let be null: present when read, left
// out or written as its value otherwise.
template <class T> struct NotNull {
  static bool read(lj::In& in, std::optional<T>& v) { return lj::Codec<T>::read(in, v.emplace()); }
  static void write(lj::Writer& w, const std::optional<T>& v) { lj::Codec<std::optional<T>>::write(w, v); }
};

// ---- colours and borders

#define DOC_JSON_RGB(T, member, key, rule) ::loom::json::field<&T::member, ::penloom::doc::RgbCodec>(key, ::loom::json::rule),
#define DOC_JSON_OPT_RGB(T, member, key, rule) \
  ::loom::json::field<&T::member, ::penloom::doc::OptRgbCodec>(key, ::loom::json::rule),

ColorCodec json_codec(const Color*);

inline constexpr lj::Field border_json[] = {LOOM_BORDER_KEYS(Border, LOOM_JSON_KEY, DOC_JSON_OPT_RGB)};
constexpr lj::RecordDesc json_record(const Border*) { return lj::record("Border", border_json); }

inline constexpr lj::Field borders_json[] = {LOOM_BORDERS_KEYS(Borders, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Borders*) { return lj::record("Borders", borders_json); }

// ---- effects

inline constexpr lj::Field shadow_json[] = {LOOM_SHADOW_KEYS(Shadow, LOOM_JSON_KEY, DOC_JSON_RGB)};
// A shadow, glow, reflection or outline given without a key still has a definite look: these
// are the values of its absent keys.
inline void shadow_defaults(void* r) { *static_cast<Shadow*>(r) = Shadow{Rgb{0, 0, 0}, 60, 4, 3, 45, false}; }
constexpr lj::RecordDesc json_record(const Shadow*) { return lj::record("Shadow", shadow_json, &shadow_defaults); }

inline constexpr lj::Field glow_json[] = {LOOM_GLOW_KEYS(Glow, LOOM_JSON_KEY, DOC_JSON_RGB)};
inline void glow_defaults(void* r) { *static_cast<Glow*>(r) = Glow{Rgb{0x15, 0x60, 0x82}, 5, 60}; }
constexpr lj::RecordDesc json_record(const Glow*) { return lj::record("Glow", glow_json, &glow_defaults); }

inline constexpr lj::Field shape_effects_json[] = {LOOM_JSON_KEY(ShapeEffects, shadow, "shadow", opt)
                                                   LOOM_JSON_KEY(ShapeEffects, glow, "glow", opt)
                                                   LOOM_JSON_KEY(ShapeEffects, softEdge, "softEdge", opt)};
constexpr lj::RecordDesc json_record(const ShapeEffects*) { return lj::record("ShapeEffects", shape_effects_json); }

inline constexpr lj::Field grad_stop_json[] = {LOOM_GRAD_STOP_KEYS(GradStop, LOOM_JSON_KEY, DOC_JSON_RGB)};
constexpr lj::RecordDesc json_record(const GradStop*) { return lj::record("GradStop", grad_stop_json); }

inline constexpr lj::Field fill_solid_json[] = {
    LOOM_TEXT_FILL_SOLID_KEYS(TextFillSolid, LOOM_JSON_KEY, DOC_JSON_RGB)};
constexpr lj::RecordDesc json_record(const TextFillSolid*) { return lj::record("TextFillSolid", fill_solid_json); }
inline constexpr lj::Field fill_gradient_json[] = {
    LOOM_TEXT_FILL_GRADIENT_KEYS(TextFillGradient, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const TextFillGradient*) {
  return lj::record("TextFillGradient", fill_gradient_json);
}
inline constexpr lj::Alt text_fill_alts[] = {lj::alt<TextFill, 0>("none"), lj::alt<TextFill, 1>("solid"),
                                             lj::alt<TextFill, 2>("gradient")};
constexpr lj::UnionDesc json_union(const TextFill*) {
  return lj::capital_names(lj::internal<TextFill>("TextFill", "type", text_fill_alts));
}

inline constexpr lj::Field text_outline_json[] = {
    LOOM_TEXT_OUTLINE_KEYS(TextOutline, LOOM_JSON_KEY, DOC_JSON_OPT_RGB)};
inline void outline_defaults(void* r) { *static_cast<TextOutline*>(r) = TextOutline{Rgb{0, 0, 0}, 0.75f, 0}; }
constexpr lj::RecordDesc json_record(const TextOutline*) {
  return lj::record("TextOutline", text_outline_json, &outline_defaults);
}

inline constexpr lj::Field reflection_json[] = {LOOM_REFLECTION_KEYS(Reflection, LOOM_JSON_KEY)};
inline void reflection_defaults(void* r) { *static_cast<Reflection*>(r) = Reflection{50, 50, 0, 0.5f}; }
constexpr lj::RecordDesc json_record(const Reflection*) {
  return lj::record("Reflection", reflection_json, &reflection_defaults);
}

inline constexpr lj::Field text_effects_json[] = {LOOM_TEXT_EFFECTS_KEYS(TextEffects, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const TextEffects*) { return lj::record("TextEffects", text_effects_json); }

// ---- character properties

inline constexpr lj::Field ligatures_json[] = {LOOM_LIGATURES_KEYS(Ligatures, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Ligatures*) { return lj::record("Ligatures", ligatures_json); }

inline constexpr lj::Field east_asian_layout_json[] = {
    LOOM_EAST_ASIAN_LAYOUT_KEYS(EastAsianLayout, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const EastAsianLayout*) {
  return lj::record("EastAsianLayout", east_asian_layout_json);
}

inline constexpr lj::Field char_props_json[] = {
    LOOM_CHAR_PROPS_KEYS(CharProps, LOOM_JSON_KEY, LOOM_JSON_NO_KEY, DOC_JSON_OPT_RGB, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const CharProps*) { return lj::record("CharProps", char_props_json); }

// ---- paragraph properties

// Line spacing is written {"rule": rule, "value": number}: a tagged union whose tag and content
// stand beside each other, read through that union's form.
namespace line_spacing_form {
struct Multiple {
  float value = 0;
};
struct AtLeast {
  float value = 0;
};
struct Exactly {
  float value = 0;
};
using Form = std::variant<Multiple, AtLeast, Exactly>;
inline constexpr lj::Alt form_alts[] = {lj::newtype_alt<Form, 0, &Multiple::value>("multiple"),
                                        lj::newtype_alt<Form, 1, &AtLeast::value>("atLeast"),
                                        lj::newtype_alt<Form, 2, &Exactly::value>("exactly")};
constexpr lj::UnionDesc json_union(const Form*) {
  return lj::tag_as_enum(lj::adjacent<Form>("LineSpacing", "rule", "value", form_alts));
}
}  // namespace line_spacing_form
struct LineSpacingCodec {
  static bool read(lj::In& in, LineSpacing& v) {
    line_spacing_form::Form f;
    if (!lj::Codec<line_spacing_form::Form>::read(in, f)) return false;
    v.rule = static_cast<LineRule>(f.index());
    std::visit([&](const auto& a) { v.value = a.value; }, f);
    return true;
  }
  static void write(lj::Writer& w, const LineSpacing& v) {
    line_spacing_form::Form f;
    switch (v.rule) {
      case LineRule::multiple: f = line_spacing_form::Multiple{v.value}; break;
      case LineRule::atLeast: f = line_spacing_form::AtLeast{v.value}; break;
      case LineRule::exactly: f = line_spacing_form::Exactly{v.value}; break;
    }
    lj::Codec<line_spacing_form::Form>::write(w, f);
  }
};
LineSpacingCodec json_codec(const LineSpacing*);

inline constexpr lj::Field num_ref_json[] = {LOOM_NUM_REF_KEYS(NumRef, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const NumRef*) { return lj::record("NumRef", num_ref_json); }

inline constexpr lj::Field tab_stop_json[] = {LOOM_TAB_STOP_KEYS(TabStop, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const TabStop*) { return lj::record("TabStop", tab_stop_json); }

inline constexpr lj::Field text_frame_json[] = {LOOM_TEXT_FRAME_KEYS(TextFrame, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const TextFrame*) { return lj::record("TextFrame", text_frame_json); }

inline constexpr lj::Field para_props_json[] = {
    LOOM_PARA_PROPS_KEYS(ParaProps, LOOM_JSON_KEY, LOOM_JSON_NO_KEY, DOC_JSON_OPT_RGB, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const ParaProps*) { return lj::record("ParaProps", para_props_json); }

// ---- section properties


inline constexpr lj::Field columns_json[] = {LOOM_COLUMNS_KEYS(Columns, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Columns*) { return lj::record("Columns", columns_json); }

inline constexpr lj::Field header_set_json[] = {LOOM_HEADER_SET_KEYS(HeaderSet, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const HeaderSet*) { return lj::record("HeaderSet", header_set_json); }

inline constexpr lj::Field line_numbering_json[] = {LOOM_LINE_NUMBERING_KEYS(LineNumbering, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const LineNumbering*) { return lj::record("LineNumbering", line_numbering_json); }

inline constexpr lj::Field doc_grid_json[] = {LOOM_DOC_GRID_KEYS(DocGrid, LOOM_JSON_KEY)};
// Values of absent keys that differ from a record made in code.
inline void doc_grid_defaults(void* r) { *static_cast<DocGrid*>(r) = DocGrid{DocGridType::default_, 18, 0}; }
constexpr lj::RecordDesc json_record(const DocGrid*) { return lj::record("DocGrid", doc_grid_json, &doc_grid_defaults); }

inline constexpr lj::Field note_props_json[] = {LOOM_NOTE_PROPS_KEYS(NoteProps, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const NoteProps*) { return lj::record("NoteProps", note_props_json); }

inline constexpr lj::Field section_props_json[] = {LOOM_SECTION_PROPS_KEYS(SectionProps, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const SectionProps*) { return lj::record("SectionProps", section_props_json); }

// ---- floating objects

inline constexpr lj::Field alt_text_json[] = {LOOM_ALT_TEXT_KEYS(AltText, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const AltText*) { return lj::record("AltText", alt_text_json); }

inline constexpr lj::Field rel_size_json[] = {LOOM_JSON_KEY(RelSize, from, "from", req) LOOM_JSON_KEY(RelSize, pct, "pct", req)};
constexpr lj::RecordDesc json_record(const RelSize*) { return lj::record("RelSize", rel_size_json); }

inline constexpr lj::Field wrap_polygon_json[] = {LOOM_WRAP_POLYGON_KEYS(WrapPolygon, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const WrapPolygon*) { return lj::record("WrapPolygon", wrap_polygon_json); }

inline bool alt_unset(const Float& f) { return !f.alt.any_set(); }
inline constexpr lj::Field float_json[] = {
    LOOM_JSON_KEY(Float, wrap, "wrap", dflt)
    LOOM_JSON_KEY(Float, wrapText, "wrapText", skip_default)
    LOOM_JSON_KEY(Float, hRel, "hRel", dflt)
    LOOM_JSON_KEY(Float, vRel, "vRel", dflt)
    LOOM_JSON_KEY(Float, x, "x", dflt)
    LOOM_JSON_KEY(Float, y, "y", dflt)
    LOOM_JSON_KEY(Float, hAlign, "hAlign", opt)
    LOOM_JSON_KEY(Float, vAlign, "vAlign", opt)
    LOOM_JSON_KEY(Float, dist, "dist", dflt)
    LOOM_JSON_KEY(Float, distTop, "distTop", dflt)
    LOOM_JSON_KEY(Float, distBottom, "distBottom", dflt)
    LOOM_JSON_KEY(Float, effect, "effect", dflt)
    LOOM_JSON_KEY(Float, rot, "rot", skip_zero)
    LOOM_JSON_KEY(Float, flipH, "flipH", skip_false)
    LOOM_JSON_KEY(Float, flipV, "flipV", skip_false)
    LOOM_JSON_KEY(Float, wrapPolygon, "wrapPolygon", opt)
    lj::field_if<&Float::alt, &alt_unset>("alt"),
    LOOM_JSON_KEY(Float, hidden, "hidden", skip_false)
    LOOM_JSON_KEY(Float, outsideCell, "outsideCell", skip_false)
    LOOM_JSON_KEY(Float, z, "z", skip_zero)
    LOOM_JSON_KEY(Float, page, "page", skip_zero)
    LOOM_JSON_KEY(Float, relW, "relW", opt)
    LOOM_JSON_KEY(Float, relH, "relH", opt)
    LOOM_JSON_KEY(Float, bareTurn, "bareTurn", skip_false)
};
// A placement read says nothing of its vertical frame: the column, as for the horizontal one.
inline Float read_default_float() {
  Float f;
  f.vRel = RelativeFrom::column;
  return f;
}
inline void float_defaults(void* r) { *static_cast<Float*>(r) = read_default_float(); }
constexpr lj::RecordDesc json_record(const Float*) { return lj::record("Float", float_json, &float_defaults); }

// ---- tables, rows and cells

inline constexpr lj::Field table_look_json[] = {LOOM_TABLE_LOOK_KEYS(TableLook, LOOM_JSON_KEY)};
// A table says nothing of its look: header row, banded rows and first column are on.
inline constexpr TableLook kDefaultLook{true, false, true, true, false, false};
inline void look_defaults(void* r) { *static_cast<TableLook*>(r) = kDefaultLook; }
constexpr lj::RecordDesc json_record(const TableLook*) { return lj::record("TableLook", table_look_json, &look_defaults); }

inline constexpr lj::Field table_float_json[] = {LOOM_TABLE_FLOAT_KEYS(TableFloat, LOOM_JSON_KEY)};
inline void table_float_defaults(void* r) {
  auto* f = static_cast<TableFloat*>(r);
  *f = TableFloat{};
  f->vRel = RelativeFrom::column;
}
constexpr lj::RecordDesc json_record(const TableFloat*) {
  return lj::record("TableFloat", table_float_json, &table_float_defaults);
}

inline constexpr lj::Field table_props_json[] = {
    LOOM_TABLE_PROPS_KEYS(TableProps, LOOM_JSON_KEY, DOC_JSON_OPT_RGB)};
inline void table_props_defaults(void* r) {
  auto* p = static_cast<TableProps*>(r);
  *p = TableProps{};
  p->look = kDefaultLook;
}
constexpr lj::RecordDesc json_record(const TableProps*) {
  return lj::record("TableProps", table_props_json, &table_props_defaults);
}

inline constexpr lj::Field row_props_json[] = {LOOM_ROW_PROPS_KEYS(RowProps, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const RowProps*) { return lj::record("RowProps", row_props_json); }

inline constexpr lj::Field cell_merge_change_json[] = {LOOM_JSON_KEY(CellMergeChange, rev, "rev", dflt)
                                                       LOOM_JSON_KEY(CellMergeChange, vMerge, "vMerge", opt)
                                                       LOOM_JSON_KEY(CellMergeChange, vMergeOrig, "vMergeOrig", opt)};
constexpr lj::RecordDesc json_record(const CellMergeChange*) {
  return lj::record("CellMergeChange", cell_merge_change_json);
}

inline constexpr lj::Field cell_picture_json[] = {LOOM_CELL_PICTURE_KEYS(CellPicture, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const CellPicture*) { return lj::record("CellPicture", cell_picture_json); }

inline constexpr lj::Field cell_props_json[] = {
    LOOM_CELL_PROPS_KEYS(CellProps, LOOM_JSON_KEY, DOC_JSON_OPT_RGB, LOOM_JSON_KEY)};
// A cell that does not say its span reads span 0 (laid out as 1).
inline void cell_props_defaults(void* r) {
  auto* p = static_cast<CellProps*>(r);
  *p = CellProps{};
  p->span = 0;
}
constexpr lj::RecordDesc json_record(const CellProps*) {
  return lj::record("CellProps", cell_props_json, &cell_props_defaults);
}

// ---- content controls


inline constexpr lj::Field list_item_json[] = {LOOM_LIST_ITEM_KEYS(ListItem, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const ListItem*) { return lj::record("ListItem", list_item_json); }

// A character given as a text of exactly one character; any other kind is refused as not a
// character.
struct OneCharText {
  static bool read(lj::In& in, char32_t& v) {
    if (lj::peek_kind(in) != lj::Peek::string) return lj::fail_invalid_type(in, "a character");
    return lj::CharAsString::read(in, v);
  }
  static void write(lj::Writer& w, char32_t v) { lj::CharAsString::write(w, v); }
};
#define DOC_JSON_CHAR(T, member, key, rule) lj::field<&T::member, OneCharText>(key, lj::rule),

namespace control_kind {
inline constexpr lj::Field text_json[] = {LOOM_CONTROL_TEXT_KEYS(Text, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Text*) { return lj::record("Text", text_json); }
inline constexpr lj::Field check_box_json[] = {
    LOOM_CONTROL_CHECK_BOX_KEYS(CheckBox, LOOM_JSON_KEY, DOC_JSON_CHAR)};
constexpr lj::RecordDesc json_record(const CheckBox*) { return lj::record("CheckBox", check_box_json); }
inline constexpr lj::Field combo_box_json[] = {LOOM_CONTROL_LIST_KEYS(ComboBox, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const ComboBox*) { return lj::record("ComboBox", combo_box_json); }
inline constexpr lj::Field drop_down_json[] = {LOOM_CONTROL_LIST_KEYS(DropDown, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const DropDown*) { return lj::record("DropDown", drop_down_json); }
inline constexpr lj::Field date_json[] = {LOOM_CONTROL_DATE_KEYS(Date, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Date*) { return lj::record("Date", date_json); }
inline constexpr lj::Field gallery_json[] = {LOOM_CONTROL_GALLERY_KEYS(Gallery, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const Gallery*) { return lj::record("Gallery", gallery_json); }
inline constexpr lj::Field repeating_section_json[] = {
    LOOM_CONTROL_REPEATING_SECTION_KEYS(RepeatingSection, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const RepeatingSection*) {
  return lj::record("RepeatingSection", repeating_section_json);
}
inline constexpr lj::Alt kind_alts[] = {
    lj::alt<ControlKind, 0>("richText"), lj::alt<ControlKind, 1>("text"),     lj::alt<ControlKind, 2>("checkBox"),
    lj::alt<ControlKind, 3>("comboBox"), lj::alt<ControlKind, 4>("dropDown"), lj::alt<ControlKind, 5>("date"),
    lj::alt<ControlKind, 6>("picture"),  lj::alt<ControlKind, 7>("gallery"),  lj::alt<ControlKind, 8>("repeatingSection"),
    lj::alt<ControlKind, 9>("repeatingSectionItem")};
constexpr lj::UnionDesc json_union(const ControlKind*) {
  return lj::capital_names(lj::internal<ControlKind>("ControlKind", "type", kind_alts));
}
}  // namespace control_kind

inline constexpr lj::Field content_control_json[] = {
    LOOM_CONTENT_CONTROL_KEYS(ContentControl, LOOM_JSON_KEY, LOOM_JSON_NO_KEY)};
constexpr lj::RecordDesc json_record(const ContentControl*) { return lj::record("ContentControl", content_control_json); }

inline constexpr lj::Field control_wrap_json[] = {LOOM_CONTROL_WRAP_KEYS(ControlWrap, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const ControlWrap*) { return lj::record("ControlWrap", control_wrap_json); }

}  // namespace penloom::doc
