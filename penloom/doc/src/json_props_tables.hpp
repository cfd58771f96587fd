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
#include "loom/wordmodel/props_keys.hpp"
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

inline constexpr loom::json::Field num_change_json[] = {
    loom::json::field<&NumChange::rev>("rev"),
    loom::json::field<&NumChange::original>("original"),
};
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

inline constexpr lj::Field border_json[] = {
    LOOM_JSON_KEY(Border, style, "style", dflt) LOOM_JSON_KEY(Border, width, "width", dflt)
    DOC_JSON_OPT_RGB(Border, color, "color", dflt) LOOM_JSON_KEY(Border, space, "space", dflt)};
constexpr lj::RecordDesc json_record(const Border*) { return lj::record("Border", border_json); }

inline constexpr lj::Field borders_json[] = {
    LOOM_JSON_KEY(Borders, top, "top", dflt) LOOM_JSON_KEY(Borders, left, "left", dflt)
    LOOM_JSON_KEY(Borders, bottom, "bottom", dflt) LOOM_JSON_KEY(Borders, right, "right", dflt)
    LOOM_JSON_KEY(Borders, between, "between", dflt) LOOM_JSON_KEY(Borders, inside_v, "inside_v", dflt)};
constexpr lj::RecordDesc json_record(const Borders*) { return lj::record("Borders", borders_json); }

// ---- effects

inline constexpr lj::Field shadow_json[] = {
    DOC_JSON_RGB(Shadow, color, "color", dflt) LOOM_JSON_KEY(Shadow, transparency, "transparency", dflt)
    LOOM_JSON_KEY(Shadow, blur, "blur", dflt) LOOM_JSON_KEY(Shadow, distance, "distance", dflt)
    LOOM_JSON_KEY(Shadow, angle, "angle", dflt) LOOM_JSON_KEY(Shadow, rotWithShape, "rotWithShape", dflt)};
// A shadow, glow, reflection or outline given without a key still has a definite look: these
// are the values of its absent keys.
inline void shadow_defaults(void* r) { *static_cast<Shadow*>(r) = Shadow{Rgb{0, 0, 0}, 60, 4, 3, 45, false}; }
constexpr lj::RecordDesc json_record(const Shadow*) { return lj::record("Shadow", shadow_json, &shadow_defaults); }

inline constexpr lj::Field glow_json[] = {DOC_JSON_RGB(Glow, color, "color", dflt) LOOM_JSON_KEY(Glow, size, "size", dflt)
                                          LOOM_JSON_KEY(Glow, transparency, "transparency", dflt)};
inline void glow_defaults(void* r) { *static_cast<Glow*>(r) = Glow{Rgb{0x15, 0x60, 0x82}, 5, 60}; }
constexpr lj::RecordDesc json_record(const Glow*) { return lj::record("Glow", glow_json, &glow_defaults); }

inline constexpr lj::Field shape_effects_json[] = {LOOM_JSON_KEY(ShapeEffects, shadow, "shadow", opt)
                                                   LOOM_JSON_KEY(ShapeEffects, glow, "glow", opt)
                                                   LOOM_JSON_KEY(ShapeEffects, softEdge, "softEdge", opt)};
constexpr lj::RecordDesc json_record(const ShapeEffects*) { return lj::record("ShapeEffects", shape_effects_json); }

inline constexpr lj::Field grad_stop_json[] = {LOOM_JSON_KEY(GradStop, pos, "pos", req) DOC_JSON_RGB(GradStop, color, "color", req)
                                               LOOM_JSON_KEY(GradStop, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const GradStop*) { return lj::record("GradStop", grad_stop_json); }

inline constexpr lj::Field fill_solid_json[] = {DOC_JSON_RGB(TextFillSolid, color, "color", req)
                                                LOOM_JSON_KEY(TextFillSolid, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const TextFillSolid*) { return lj::record("TextFillSolid", fill_solid_json); }
inline constexpr lj::Field fill_gradient_json[] = {LOOM_JSON_KEY(TextFillGradient, stops, "stops", req)
                                                   LOOM_JSON_KEY(TextFillGradient, angle, "angle", dflt)};
constexpr lj::RecordDesc json_record(const TextFillGradient*) {
  return lj::record("TextFillGradient", fill_gradient_json);
}
inline constexpr lj::Alt text_fill_alts[] = {lj::alt<TextFill, 0>("none"), lj::alt<TextFill, 1>("solid"),
                                             lj::alt<TextFill, 2>("gradient")};
constexpr lj::UnionDesc json_union(const TextFill*) {
  return lj::capital_names(lj::internal<TextFill>("TextFill", "type", text_fill_alts));
}

inline constexpr lj::Field text_outline_json[] = {DOC_JSON_OPT_RGB(TextOutline, color, "color", dflt)
                                                  LOOM_JSON_KEY(TextOutline, width, "width", dflt)
                                                  LOOM_JSON_KEY(TextOutline, transparency, "transparency", dflt)};
inline void outline_defaults(void* r) { *static_cast<TextOutline*>(r) = TextOutline{Rgb{0, 0, 0}, 0.75f, 0}; }
constexpr lj::RecordDesc json_record(const TextOutline*) {
  return lj::record("TextOutline", text_outline_json, &outline_defaults);
}

inline constexpr lj::Field reflection_json[] = {
    LOOM_JSON_KEY(Reflection, transparency, "transparency", dflt) LOOM_JSON_KEY(Reflection, size, "size", dflt)
    LOOM_JSON_KEY(Reflection, distance, "distance", dflt) LOOM_JSON_KEY(Reflection, blur, "blur", dflt)};
inline void reflection_defaults(void* r) { *static_cast<Reflection*>(r) = Reflection{50, 50, 0, 0.5f}; }
constexpr lj::RecordDesc json_record(const Reflection*) {
  return lj::record("Reflection", reflection_json, &reflection_defaults);
}

inline constexpr lj::Field text_effects_json[] = {
    LOOM_JSON_KEY(TextEffects, fill, "fill", opt) LOOM_JSON_KEY(TextEffects, outline, "outline", opt)
    LOOM_JSON_KEY(TextEffects, shadow, "shadow", opt) LOOM_JSON_KEY(TextEffects, glow, "glow", opt)
    LOOM_JSON_KEY(TextEffects, reflection, "reflection", opt)};
constexpr lj::RecordDesc json_record(const TextEffects*) { return lj::record("TextEffects", text_effects_json); }

// ---- character properties

inline constexpr lj::Field ligatures_json[] = {
    LOOM_JSON_KEY(Ligatures, standard, "standard", dflt) LOOM_JSON_KEY(Ligatures, contextual, "contextual", dflt)
    LOOM_JSON_KEY(Ligatures, historical, "historical", dflt) LOOM_JSON_KEY(Ligatures, discretional, "discretional", dflt)};
constexpr lj::RecordDesc json_record(const Ligatures*) { return lj::record("Ligatures", ligatures_json); }

inline constexpr lj::Field east_asian_layout_json[] = {
    LOOM_JSON_KEY(EastAsianLayout, id, "id", opt) LOOM_JSON_KEY(EastAsianLayout, combine, "combine", opt)
    LOOM_JSON_KEY(EastAsianLayout, combineBrackets, "combineBrackets", opt) LOOM_JSON_KEY(EastAsianLayout, vert, "vert", opt)
    LOOM_JSON_KEY(EastAsianLayout, vertCompress, "vertCompress", opt)};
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

inline constexpr lj::Field num_ref_json[] = {LOOM_JSON_KEY(NumRef, num, "num", req) LOOM_JSON_KEY(NumRef, level, "level", req)};
constexpr lj::RecordDesc json_record(const NumRef*) { return lj::record("NumRef", num_ref_json); }

inline constexpr lj::Field tab_stop_json[] = {LOOM_JSON_KEY(TabStop, pos, "pos", req) LOOM_JSON_KEY(TabStop, align, "align", dflt)
                                              LOOM_JSON_KEY(TabStop, leader, "leader", dflt)};
constexpr lj::RecordDesc json_record(const TabStop*) { return lj::record("TabStop", tab_stop_json); }

inline constexpr lj::Field text_frame_json[] = {
    LOOM_JSON_KEY(TextFrame, w, "w", dflt) LOOM_JSON_KEY(TextFrame, h, "h", dflt)
    LOOM_JSON_KEY(TextFrame, hExact, "hExact", dflt) LOOM_JSON_KEY(TextFrame, x, "x", dflt)
    LOOM_JSON_KEY(TextFrame, y, "y", dflt) LOOM_JSON_KEY(TextFrame, xAlign, "xAlign", dflt)
    LOOM_JSON_KEY(TextFrame, yAlign, "yAlign", dflt) LOOM_JSON_KEY(TextFrame, hAnchor, "hAnchor", dflt)
    LOOM_JSON_KEY(TextFrame, vAnchor, "vAnchor", dflt) LOOM_JSON_KEY(TextFrame, wrap, "wrap", dflt)
    LOOM_JSON_KEY(TextFrame, anchorLock, "anchorLock", opt) LOOM_JSON_KEY(TextFrame, hSpace, "hSpace", dflt)
    LOOM_JSON_KEY(TextFrame, vSpace, "vSpace", dflt)};
constexpr lj::RecordDesc json_record(const TextFrame*) { return lj::record("TextFrame", text_frame_json); }

inline constexpr lj::Field para_props_json[] = {
    LOOM_PARA_PROPS_KEYS(ParaProps, LOOM_JSON_KEY, LOOM_JSON_NO_KEY, DOC_JSON_OPT_RGB, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const ParaProps*) { return lj::record("ParaProps", para_props_json); }

// ---- section properties


inline constexpr lj::Field columns_json[] = {LOOM_JSON_KEY(Columns, count, "count", dflt) LOOM_JSON_KEY(Columns, space, "space", dflt)
                                             LOOM_JSON_KEY(Columns, separator, "separator", dflt)
                                             LOOM_JSON_KEY(Columns, widths, "widths", dflt)};
constexpr lj::RecordDesc json_record(const Columns*) { return lj::record("Columns", columns_json); }

inline constexpr lj::Field header_set_json[] = {LOOM_JSON_KEY(HeaderSet, default_, "default", dflt)
                                                LOOM_JSON_KEY(HeaderSet, first, "first", dflt)
                                                LOOM_JSON_KEY(HeaderSet, even, "even", dflt)};
constexpr lj::RecordDesc json_record(const HeaderSet*) { return lj::record("HeaderSet", header_set_json); }

inline constexpr lj::Field line_numbering_json[] = {
    LOOM_JSON_KEY(LineNumbering, countBy, "countBy", dflt) LOOM_JSON_KEY(LineNumbering, start, "start", dflt)
    LOOM_JSON_KEY(LineNumbering, distance, "distance", dflt) LOOM_JSON_KEY(LineNumbering, restart, "restart", dflt)};
constexpr lj::RecordDesc json_record(const LineNumbering*) { return lj::record("LineNumbering", line_numbering_json); }

inline constexpr lj::Field doc_grid_json[] = {LOOM_JSON_KEY(DocGrid, type, "type", dflt)
                                              LOOM_JSON_KEY(DocGrid, linePitch, "linePitch", dflt)
                                              LOOM_JSON_KEY(DocGrid, charSpace, "charSpace", dflt)};
// Values of absent keys that differ from a record made in code.
inline void doc_grid_defaults(void* r) { *static_cast<DocGrid*>(r) = DocGrid{DocGridType::default_, 18, 0}; }
constexpr lj::RecordDesc json_record(const DocGrid*) { return lj::record("DocGrid", doc_grid_json, &doc_grid_defaults); }

inline constexpr lj::Field note_props_json[] = {LOOM_JSON_KEY(NoteProps, pos, "pos", opt) LOOM_JSON_KEY(NoteProps, numFmt, "numFmt", opt)
                                                LOOM_JSON_KEY(NoteProps, numStart, "numStart", opt)
                                                LOOM_JSON_KEY(NoteProps, numRestart, "numRestart", opt)};
constexpr lj::RecordDesc json_record(const NoteProps*) { return lj::record("NoteProps", note_props_json); }

inline constexpr lj::Field section_props_json[] = {
    LOOM_JSON_KEY(SectionProps, start, "start", dflt)
    LOOM_JSON_KEY(SectionProps, pageW, "pageW", dflt)
    LOOM_JSON_KEY(SectionProps, pageH, "pageH", dflt)
    LOOM_JSON_KEY(SectionProps, landscape, "landscape", dflt)
    LOOM_JSON_KEY(SectionProps, marginTop, "marginTop", dflt)
    LOOM_JSON_KEY(SectionProps, marginBottom, "marginBottom", dflt)
    LOOM_JSON_KEY(SectionProps, marginLeft, "marginLeft", dflt)
    LOOM_JSON_KEY(SectionProps, marginRight, "marginRight", dflt)
    LOOM_JSON_KEY(SectionProps, header, "header", dflt)
    LOOM_JSON_KEY(SectionProps, footer, "footer", dflt)
    LOOM_JSON_KEY(SectionProps, headerGap, "headerGap", skip_zero)
    LOOM_JSON_KEY(SectionProps, footerGap, "footerGap", skip_zero)
    LOOM_JSON_KEY(SectionProps, gutter, "gutter", dflt)
    LOOM_JSON_KEY(SectionProps, columns, "columns", dflt)
    LOOM_JSON_KEY(SectionProps, headers, "headers", dflt)
    LOOM_JSON_KEY(SectionProps, footers, "footers", dflt)
    LOOM_JSON_KEY(SectionProps, titlePage, "titlePage", dflt)
    LOOM_JSON_KEY(SectionProps, pageNumStart, "pageNumStart", dflt)
    LOOM_JSON_KEY(SectionProps, pageNumFormat, "pageNumFormat", dflt)
    LOOM_JSON_KEY(SectionProps, chapterStyle, "chapterStyle", dflt)
    LOOM_JSON_KEY(SectionProps, chapterSep, "chapterSep", dflt)
    LOOM_JSON_KEY(SectionProps, pageNumSet, "pageNumSet", skip_false)
    LOOM_JSON_KEY(SectionProps, lineNumbers, "lineNumbers", dflt)
    LOOM_JSON_KEY(SectionProps, valign, "valign", dflt)
    LOOM_JSON_KEY(SectionProps, formProt, "formProt", opt)
    LOOM_JSON_KEY(SectionProps, pageBorders, "pageBorders", dflt)
    LOOM_JSON_KEY(SectionProps, rtl, "rtl", dflt)
    LOOM_JSON_KEY(SectionProps, textDirection, "textDirection", skip_default)
    LOOM_JSON_KEY(SectionProps, textDirectionSet, "textDirectionSet", skip_false)
    LOOM_JSON_KEY(SectionProps, fmtChange, "fmtChange", opt)
    LOOM_JSON_KEY(SectionProps, docGrid, "docGrid", dflt)
    LOOM_JSON_KEY(SectionProps, footnotePr, "footnotePr", skip_default)
    LOOM_JSON_KEY(SectionProps, endnotePr, "endnotePr", skip_default)
    LOOM_JSON_KEY(SectionProps, paperSrcFirst, "paperSrcFirst", dflt)
    LOOM_JSON_KEY(SectionProps, paperSrcOther, "paperSrcOther", dflt)
    LOOM_JSON_KEY(SectionProps, noEndnote, "noEndnote", dflt)
    LOOM_JSON_KEY(SectionProps, footnoteColumns, "footnoteColumns", dflt)
    LOOM_JSON_KEY(SectionProps, balanceColumns, "balanceColumns", opt)
};
constexpr lj::RecordDesc json_record(const SectionProps*) { return lj::record("SectionProps", section_props_json); }

// ---- floating objects

inline constexpr lj::Field alt_text_json[] = {LOOM_JSON_KEY(AltText, text, "text", skip_empty)
                                              LOOM_JSON_KEY(AltText, title, "title", skip_empty)
                                              LOOM_JSON_KEY(AltText, decorative, "decorative", skip_false)};
constexpr lj::RecordDesc json_record(const AltText*) { return lj::record("AltText", alt_text_json); }

inline constexpr lj::Field rel_size_json[] = {LOOM_JSON_KEY(RelSize, from, "from", req) LOOM_JSON_KEY(RelSize, pct, "pct", req)};
constexpr lj::RecordDesc json_record(const RelSize*) { return lj::record("RelSize", rel_size_json); }

inline constexpr lj::Field wrap_polygon_json[] = {LOOM_JSON_KEY(WrapPolygon, edited, "edited", dflt)
                                                  LOOM_JSON_KEY(WrapPolygon, points, "points", dflt)};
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

inline constexpr lj::Field table_look_json[] = {
    LOOM_JSON_KEY(TableLook, headerRow, "headerRow", dflt) LOOM_JSON_KEY(TableLook, totalRow, "totalRow", dflt)
    LOOM_JSON_KEY(TableLook, bandedRows, "bandedRows", dflt) LOOM_JSON_KEY(TableLook, firstColumn, "firstColumn", dflt)
    LOOM_JSON_KEY(TableLook, lastColumn, "lastColumn", dflt) LOOM_JSON_KEY(TableLook, bandedColumns, "bandedColumns", dflt)};
// A table says nothing of its look: header row, banded rows and first column are on.
inline constexpr TableLook kDefaultLook{true, false, true, true, false, false};
inline void look_defaults(void* r) { *static_cast<TableLook*>(r) = kDefaultLook; }
constexpr lj::RecordDesc json_record(const TableLook*) { return lj::record("TableLook", table_look_json, &look_defaults); }

inline constexpr lj::Field table_float_json[] = {
    LOOM_JSON_KEY(TableFloat, hRel, "hRel", dflt) LOOM_JSON_KEY(TableFloat, vRel, "vRel", dflt)
    LOOM_JSON_KEY(TableFloat, x, "x", dflt) LOOM_JSON_KEY(TableFloat, y, "y", dflt)
    LOOM_JSON_KEY(TableFloat, hAlign, "hAlign", dflt) LOOM_JSON_KEY(TableFloat, vAlign, "vAlign", dflt)
    LOOM_JSON_KEY(TableFloat, dist, "dist", dflt) LOOM_JSON_KEY(TableFloat, overlap, "overlap", dflt)};
inline void table_float_defaults(void* r) {
  auto* f = static_cast<TableFloat*>(r);
  *f = TableFloat{};
  f->vRel = RelativeFrom::column;
}
constexpr lj::RecordDesc json_record(const TableFloat*) {
  return lj::record("TableFloat", table_float_json, &table_float_defaults);
}

inline constexpr lj::Field table_props_json[] = {
    LOOM_JSON_KEY(TableProps, style, "style", dflt)
    LOOM_JSON_KEY(TableProps, width, "width", dflt)
    LOOM_JSON_KEY(TableProps, widthPct, "widthPct", dflt)
    LOOM_JSON_KEY(TableProps, align, "align", dflt)
    LOOM_JSON_KEY(TableProps, indent, "indent", dflt)
    LOOM_JSON_KEY(TableProps, borders, "borders", dflt)
    LOOM_JSON_KEY(TableProps, cellMargins, "cellMargins", dflt)
    LOOM_JSON_KEY(TableProps, fixed, "fixed", dflt)
    LOOM_JSON_KEY(TableProps, look, "look", dflt)
    DOC_JSON_OPT_RGB(TableProps, shading, "shading", dflt)
    LOOM_JSON_KEY(TableProps, caption, "caption", dflt)
    LOOM_JSON_KEY(TableProps, description, "description", opt)
    LOOM_JSON_KEY(TableProps, float_, "float", opt)
    LOOM_JSON_KEY(TableProps, fmtChange, "fmtChange", opt)
    LOOM_JSON_KEY(TableProps, bidiVisual, "bidiVisual", skip_false)
    LOOM_JSON_KEY(TableProps, spaceBefore, "spaceBefore", opt)
    LOOM_JSON_KEY(TableProps, spaceAfter, "spaceAfter", opt)
};
inline void table_props_defaults(void* r) {
  auto* p = static_cast<TableProps*>(r);
  *p = TableProps{};
  p->look = kDefaultLook;
}
constexpr lj::RecordDesc json_record(const TableProps*) {
  return lj::record("TableProps", table_props_json, &table_props_defaults);
}

inline constexpr lj::Field row_props_json[] = {
    LOOM_JSON_KEY(RowProps, height, "height", dflt) LOOM_JSON_KEY(RowProps, heightRule, "heightRule", dflt)
    LOOM_JSON_KEY(RowProps, header, "header", dflt) LOOM_JSON_KEY(RowProps, cantSplit, "cantSplit", dflt)
    LOOM_JSON_KEY(RowProps, exceptions, "exceptions", opt) LOOM_JSON_KEY(RowProps, gridBefore, "gridBefore", skip_zero)
    LOOM_JSON_KEY(RowProps, wBefore, "wBefore", opt) LOOM_JSON_KEY(RowProps, gridAfter, "gridAfter", skip_zero)
    LOOM_JSON_KEY(RowProps, wAfter, "wAfter", opt) LOOM_JSON_KEY(RowProps, fmtChange, "fmtChange", opt)
};
constexpr lj::RecordDesc json_record(const RowProps*) { return lj::record("RowProps", row_props_json); }

inline constexpr lj::Field cell_merge_change_json[] = {LOOM_JSON_KEY(CellMergeChange, rev, "rev", dflt)
                                                       LOOM_JSON_KEY(CellMergeChange, vMerge, "vMerge", opt)
                                                       LOOM_JSON_KEY(CellMergeChange, vMergeOrig, "vMergeOrig", opt)};
constexpr lj::RecordDesc json_record(const CellMergeChange*) {
  return lj::record("CellMergeChange", cell_merge_change_json);
}

inline constexpr lj::Field cell_picture_json[] = {
    LOOM_JSON_KEY(CellPicture, media, "media", dflt) LOOM_JSON_KEY(CellPicture, size, "size", dflt)
    LOOM_JSON_KEY(CellPicture, repeat, "repeat", dflt) LOOM_JSON_KEY(CellPicture, align, "align", dflt)};
constexpr lj::RecordDesc json_record(const CellPicture*) { return lj::record("CellPicture", cell_picture_json); }

inline constexpr lj::Field cell_props_json[] = {
    LOOM_JSON_KEY(CellProps, width, "width", dflt)
    LOOM_JSON_KEY(CellProps, widthPct, "widthPct", opt)
    LOOM_JSON_KEY(CellProps, span, "span", dflt)
    LOOM_JSON_KEY(CellProps, vmerge, "vmerge", dflt)
    DOC_JSON_OPT_RGB(CellProps, shading, "shading", dflt)
    LOOM_JSON_KEY(CellProps, borders, "borders", dflt)
    LOOM_JSON_KEY(CellProps, valign, "valign", opt)
    LOOM_JSON_KEY(CellProps, margins, "margins", dflt)
    LOOM_JSON_KEY(CellProps, partialMargins, "partialMargins", opt)
    LOOM_JSON_KEY(CellProps, textDirection, "textDirection", dflt)
    LOOM_JSON_KEY(CellProps, textDirectionSet, "textDirectionSet", skip_false)
    LOOM_JSON_KEY(CellProps, noWrap, "noWrap", dflt)
    LOOM_JSON_KEY(CellProps, hideMark, "hideMark", skip_false)
    LOOM_JSON_KEY(CellProps, fmtChange, "fmtChange", opt)
    LOOM_JSON_KEY(CellProps, mergeChange, "mergeChange", opt)
    LOOM_JSON_KEY(CellProps, picture, "picture", opt)
};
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


inline constexpr lj::Field list_item_json[] = {LOOM_JSON_KEY(ListItem, display, "display", dflt)
                                               LOOM_JSON_KEY(ListItem, value, "value", dflt)};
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

namespace control_kind {
inline constexpr lj::Field text_json[] = {LOOM_JSON_KEY(Text, multiLine, "multiLine", dflt)};
constexpr lj::RecordDesc json_record(const Text*) { return lj::record("Text", text_json); }
inline constexpr lj::Field check_box_json[] = {
    LOOM_JSON_KEY(CheckBox, checked, "checked", req)
    lj::field<&CheckBox::checkedChar, OneCharText>("checkedChar", lj::req),
    LOOM_JSON_KEY(CheckBox, checkedFont, "checkedFont", req)
    lj::field<&CheckBox::uncheckedChar, OneCharText>("uncheckedChar", lj::req),
    LOOM_JSON_KEY(CheckBox, uncheckedFont, "uncheckedFont", req)};
constexpr lj::RecordDesc json_record(const CheckBox*) { return lj::record("CheckBox", check_box_json); }
inline constexpr lj::Field combo_box_json[] = {LOOM_JSON_KEY(ComboBox, items, "items", req)
                                               LOOM_JSON_KEY(ComboBox, lastValue, "lastValue", dflt)};
constexpr lj::RecordDesc json_record(const ComboBox*) { return lj::record("ComboBox", combo_box_json); }
inline constexpr lj::Field drop_down_json[] = {LOOM_JSON_KEY(DropDown, items, "items", req)
                                               LOOM_JSON_KEY(DropDown, lastValue, "lastValue", dflt)};
constexpr lj::RecordDesc json_record(const DropDown*) { return lj::record("DropDown", drop_down_json); }
inline constexpr lj::Field date_json[] = {LOOM_JSON_KEY(Date, fullDate, "fullDate", dflt) LOOM_JSON_KEY(Date, format, "format", dflt)
                                          LOOM_JSON_KEY(Date, lid, "lid", dflt) LOOM_JSON_KEY(Date, calendar, "calendar", dflt)
                                          LOOM_JSON_KEY(Date, storeAs, "storeAs", dflt)};
constexpr lj::RecordDesc json_record(const Date*) { return lj::record("Date", date_json); }
inline constexpr lj::Field gallery_json[] = {LOOM_JSON_KEY(Gallery, list, "list", dflt) LOOM_JSON_KEY(Gallery, gallery, "gallery", dflt)
                                             LOOM_JSON_KEY(Gallery, category, "category", dflt)
                                             LOOM_JSON_KEY(Gallery, unique, "unique", dflt)};
constexpr lj::RecordDesc json_record(const Gallery*) { return lj::record("Gallery", gallery_json); }
inline constexpr lj::Field repeating_section_json[] = {LOOM_JSON_KEY(RepeatingSection, title, "title", dflt)
                                                       LOOM_JSON_KEY(RepeatingSection, noInsertDelete, "noInsertDelete", dflt)};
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
    LOOM_JSON_KEY(ContentControl, id, "id", opt)
    LOOM_JSON_KEY(ContentControl, tag, "tag", dflt)
    LOOM_JSON_KEY(ContentControl, title, "title", dflt)
    LOOM_JSON_KEY(ContentControl, lock, "lock", dflt)
    LOOM_JSON_KEY(ContentControl, placeholder, "placeholder", dflt)
    LOOM_JSON_KEY(ContentControl, showingPlaceholder, "showingPlaceholder", dflt)
    LOOM_JSON_KEY(ContentControl, temporary, "temporary", dflt)
    LOOM_JSON_KEY(ContentControl, kind, "kind", dflt)
    LOOM_JSON_KEY(ContentControl, placeholderText, "placeholderText", dflt)
    LOOM_JSON_KEY(ContentControl, block, "block", dflt)
    LOOM_JSON_KEY(ContentControl, rprXml, "rprXml", skip_empty)
    LOOM_JSON_KEY(ContentControl, runProps, "runProps", opt)
    LOOM_JSON_KEY(ContentControl, extra, "extra", skip_empty)
    LOOM_JSON_KEY(ContentControl, endPrXml, "endPrXml", skip_empty)
    LOOM_JSON_KEY(ContentControl, formSize, "formSize", opt)
    LOOM_JSON_KEY(ContentControl, formRaise, "formRaise", opt)
    LOOM_JSON_KEY(ContentControl, formXml, "formXml", skip_empty)
};
constexpr lj::RecordDesc json_record(const ContentControl*) { return lj::record("ContentControl", content_control_json); }

inline constexpr lj::Field control_wrap_json[] = {LOOM_JSON_KEY(ControlWrap, open, "open", dflt)
                                                  LOOM_JSON_KEY(ControlWrap, close, "close", dflt)};
constexpr lj::RecordDesc json_record(const ControlWrap*) { return lj::record("ControlWrap", control_wrap_json); }

}  // namespace penloom::doc
