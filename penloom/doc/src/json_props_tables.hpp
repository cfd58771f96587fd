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
#include "penloom/doc/para_props.hpp"
#include "penloom/doc/section_props.hpp"
#include "penloom/doc/table_props.hpp"
#include "penloom/doc/text_effects.hpp"

// Shorthand for the tables: J_FIELD(T, member, "key", rule).
#define J_FIELD(T, m, key, rule) ::loom::json::field<&T::m>(key, ::loom::json::rule)

namespace penloom::doc {

namespace lj = loom::json;

template <class P>
inline constexpr loom::json::Field prop_change_json[] = {
    loom::json::field<&PropChange<P>::rev>("rev"),
    loom::json::field<&PropChange<P>::old>("old"),
};
template <class P> constexpr loom::json::RecordDesc json_record(const PropChange<P>*) {
  return loom::json::record("PropChange", prop_change_json<P>);
}

inline constexpr loom::json::Field num_change_json[] = {
    loom::json::field<&NumChange::rev>("rev"),
    loom::json::field<&NumChange::original>("original"),
};
constexpr loom::json::RecordDesc json_record(const NumChange*) { return loom::json::record("NumChange", num_change_json); }


// ---- colours and borders

inline constexpr lj::Alt color_alts[] = {
    lj::alt<Color, 0>("Auto"),
    lj::newtype_alt<Color, 1, &ColorRgb::value>("Rgb"),
};
constexpr lj::UnionDesc json_union(const Color*) { return lj::external<Color>("Color", color_alts); }

inline constexpr lj::Field border_json[] = {
    J_FIELD(Border, style, "style", dflt), J_FIELD(Border, width, "width", dflt),
    J_FIELD(Border, color, "color", dflt), J_FIELD(Border, space, "space", dflt)};
constexpr lj::RecordDesc json_record(const Border*) { return lj::record("Border", border_json); }

inline constexpr lj::Field borders_json[] = {
    J_FIELD(Borders, top, "top", dflt),       J_FIELD(Borders, left, "left", dflt),
    J_FIELD(Borders, bottom, "bottom", dflt), J_FIELD(Borders, right, "right", dflt),
    J_FIELD(Borders, between, "between", dflt), J_FIELD(Borders, inside_v, "inside_v", dflt)};
constexpr lj::RecordDesc json_record(const Borders*) { return lj::record("Borders", borders_json); }

// ---- effects

inline constexpr lj::Field shadow_json[] = {
    J_FIELD(Shadow, color, "color", dflt),       J_FIELD(Shadow, transparency, "transparency", dflt),
    J_FIELD(Shadow, blur, "blur", dflt),         J_FIELD(Shadow, distance, "distance", dflt),
    J_FIELD(Shadow, angle, "angle", dflt),       J_FIELD(Shadow, rotWithShape, "rotWithShape", dflt)};
constexpr lj::RecordDesc json_record(const Shadow*) { return lj::record("Shadow", shadow_json); }

inline constexpr lj::Field glow_json[] = {J_FIELD(Glow, color, "color", dflt), J_FIELD(Glow, size, "size", dflt),
                                          J_FIELD(Glow, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const Glow*) { return lj::record("Glow", glow_json); }

inline constexpr lj::Field shape_effects_json[] = {J_FIELD(ShapeEffects, shadow, "shadow", opt),
                                                   J_FIELD(ShapeEffects, glow, "glow", opt),
                                                   J_FIELD(ShapeEffects, softEdge, "softEdge", opt)};
constexpr lj::RecordDesc json_record(const ShapeEffects*) { return lj::record("ShapeEffects", shape_effects_json); }

inline constexpr lj::Field grad_stop_json[] = {J_FIELD(GradStop, pos, "pos", dflt), J_FIELD(GradStop, color, "color", dflt),
                                               J_FIELD(GradStop, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const GradStop*) { return lj::record("GradStop", grad_stop_json); }

inline constexpr lj::Field fill_solid_json[] = {J_FIELD(TextFillSolid, color, "color", dflt),
                                                J_FIELD(TextFillSolid, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const TextFillSolid*) { return lj::record("TextFillSolid", fill_solid_json); }
inline constexpr lj::Field fill_gradient_json[] = {J_FIELD(TextFillGradient, stops, "stops", dflt),
                                                   J_FIELD(TextFillGradient, angle, "angle", dflt)};
constexpr lj::RecordDesc json_record(const TextFillGradient*) {
  return lj::record("TextFillGradient", fill_gradient_json);
}
inline constexpr lj::Alt text_fill_alts[] = {lj::alt<TextFill, 0>("none"), lj::alt<TextFill, 1>("solid"),
                                             lj::alt<TextFill, 2>("gradient")};
constexpr lj::UnionDesc json_union(const TextFill*) { return lj::internal<TextFill>("TextFill", "type", text_fill_alts); }

inline constexpr lj::Field text_outline_json[] = {J_FIELD(TextOutline, color, "color", dflt),
                                                  J_FIELD(TextOutline, width, "width", dflt),
                                                  J_FIELD(TextOutline, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const TextOutline*) { return lj::record("TextOutline", text_outline_json); }

inline constexpr lj::Field reflection_json[] = {
    J_FIELD(Reflection, transparency, "transparency", dflt), J_FIELD(Reflection, size, "size", dflt),
    J_FIELD(Reflection, distance, "distance", dflt), J_FIELD(Reflection, blur, "blur", dflt)};
constexpr lj::RecordDesc json_record(const Reflection*) { return lj::record("Reflection", reflection_json); }

inline constexpr lj::Field text_effects_json[] = {
    J_FIELD(TextEffects, fill, "fill", opt),       J_FIELD(TextEffects, outline, "outline", opt),
    J_FIELD(TextEffects, shadow, "shadow", opt),   J_FIELD(TextEffects, glow, "glow", opt),
    J_FIELD(TextEffects, reflection, "reflection", opt)};
constexpr lj::RecordDesc json_record(const TextEffects*) { return lj::record("TextEffects", text_effects_json); }

// ---- character properties

inline constexpr lj::Field ligatures_json[] = {
    J_FIELD(Ligatures, standard, "standard", dflt), J_FIELD(Ligatures, contextual, "contextual", dflt),
    J_FIELD(Ligatures, historical, "historical", dflt), J_FIELD(Ligatures, discretional, "discretional", dflt)};
constexpr lj::RecordDesc json_record(const Ligatures*) { return lj::record("Ligatures", ligatures_json); }

inline constexpr lj::Field east_asian_layout_json[] = {
    J_FIELD(EastAsianLayout, id, "id", opt), J_FIELD(EastAsianLayout, combine, "combine", opt),
    J_FIELD(EastAsianLayout, combineBrackets, "combineBrackets", opt), J_FIELD(EastAsianLayout, vert, "vert", opt),
    J_FIELD(EastAsianLayout, vertCompress, "vertCompress", opt)};
constexpr lj::RecordDesc json_record(const EastAsianLayout*) {
  return lj::record("EastAsianLayout", east_asian_layout_json);
}

inline constexpr lj::Field char_props_json[] = {
    J_FIELD(CharProps, style, "style", opt),
    J_FIELD(CharProps, font, "font", opt),
    J_FIELD(CharProps, symFont, "symFont", opt),
    J_FIELD(CharProps, size, "size", opt),
    J_FIELD(CharProps, bold, "bold", opt),
    J_FIELD(CharProps, italic, "italic", opt),
    J_FIELD(CharProps, underline, "underline", opt),
    J_FIELD(CharProps, underlineColor, "underlineColor", opt),
    J_FIELD(CharProps, strike, "strike", opt),
    J_FIELD(CharProps, doubleStrike, "doubleStrike", opt),
    J_FIELD(CharProps, color, "color", opt),
    J_FIELD(CharProps, highlight, "highlight", opt),
    J_FIELD(CharProps, shading, "shading", opt),
    J_FIELD(CharProps, border, "border", opt),
    J_FIELD(CharProps, vertAlign, "vertAlign", opt),
    J_FIELD(CharProps, caps, "caps", opt),
    J_FIELD(CharProps, smallCaps, "smallCaps", opt),
    J_FIELD(CharProps, hidden, "hidden", opt),
    J_FIELD(CharProps, webHidden, "webHidden", opt),
    J_FIELD(CharProps, snapToGrid, "snapToGrid", opt),
    J_FIELD(CharProps, spacing, "spacing", opt),
    J_FIELD(CharProps, scale, "scale", opt),
    J_FIELD(CharProps, position, "position", opt),
    J_FIELD(CharProps, kern, "kern", opt),
    J_FIELD(CharProps, emphasis, "emphasis", opt),
    J_FIELD(CharProps, ligatures, "ligatures", opt),
    J_FIELD(CharProps, outline, "outline", opt),
    J_FIELD(CharProps, shadow, "shadow", opt),
    J_FIELD(CharProps, emboss, "emboss", opt),
    J_FIELD(CharProps, engrave, "engrave", opt),
    J_FIELD(CharProps, textEffects, "textEffects", opt),
    J_FIELD(CharProps, lang, "lang", opt),
    J_FIELD(CharProps, noProof, "noProof", opt),
    J_FIELD(CharProps, rtl, "rtl", opt),
    J_FIELD(CharProps, cs, "cs", opt),
    J_FIELD(CharProps, fontCs, "fontCs", opt),
    J_FIELD(CharProps, fontEa, "fontEa", opt),
    J_FIELD(CharProps, fontEaTheme, "fontEaTheme", opt),
    J_FIELD(CharProps, sizeCs, "sizeCs", opt),
    J_FIELD(CharProps, boldCs, "boldCs", opt),
    J_FIELD(CharProps, italicCs, "italicCs", opt),
    J_FIELD(CharProps, langBidi, "langBidi", opt),
    J_FIELD(CharProps, langEa, "langEa", opt),
    J_FIELD(CharProps, eastAsianLayout, "eastAsianLayout", opt),
    J_FIELD(CharProps, link, "link", opt),
    J_FIELD(CharProps, ins, "ins", opt),
    J_FIELD(CharProps, del, "del", opt),
    J_FIELD(CharProps, fmtChange, "fmtChange", opt),
};
constexpr lj::RecordDesc json_record(const CharProps*) { return lj::record("CharProps", char_props_json); }

// ---- paragraph properties

inline constexpr lj::Field line_spacing_json[] = {J_FIELD(LineSpacing, rule, "rule", req),
                                                  J_FIELD(LineSpacing, value, "value", req)};
constexpr lj::RecordDesc json_record(const LineSpacing*) { return lj::record("LineSpacing", line_spacing_json); }

inline constexpr lj::Field num_ref_json[] = {J_FIELD(NumRef, num, "num", dflt), J_FIELD(NumRef, level, "level", dflt)};
constexpr lj::RecordDesc json_record(const NumRef*) { return lj::record("NumRef", num_ref_json); }

inline constexpr lj::Field tab_stop_json[] = {J_FIELD(TabStop, pos, "pos", dflt), J_FIELD(TabStop, align, "align", dflt),
                                              J_FIELD(TabStop, leader, "leader", dflt)};
constexpr lj::RecordDesc json_record(const TabStop*) { return lj::record("TabStop", tab_stop_json); }

inline constexpr lj::Field text_frame_json[] = {
    J_FIELD(TextFrame, w, "w", dflt),           J_FIELD(TextFrame, h, "h", dflt),
    J_FIELD(TextFrame, hExact, "hExact", dflt), J_FIELD(TextFrame, x, "x", dflt),
    J_FIELD(TextFrame, y, "y", dflt),           J_FIELD(TextFrame, xAlign, "xAlign", dflt),
    J_FIELD(TextFrame, yAlign, "yAlign", dflt), J_FIELD(TextFrame, hAnchor, "hAnchor", dflt),
    J_FIELD(TextFrame, vAnchor, "vAnchor", dflt), J_FIELD(TextFrame, wrap, "wrap", dflt),
    J_FIELD(TextFrame, anchorLock, "anchorLock", opt), J_FIELD(TextFrame, hSpace, "hSpace", dflt),
    J_FIELD(TextFrame, vSpace, "vSpace", dflt)};
constexpr lj::RecordDesc json_record(const TextFrame*) { return lj::record("TextFrame", text_frame_json); }

inline constexpr lj::Field para_props_json[] = {
    J_FIELD(ParaProps, style, "style", opt),
    J_FIELD(ParaProps, align, "align", opt),
    J_FIELD(ParaProps, indentLeft, "indentLeft", opt),
    J_FIELD(ParaProps, indentRight, "indentRight", opt),
    J_FIELD(ParaProps, indentFirst, "indentFirst", opt),
    J_FIELD(ParaProps, indentLeftChars, "indentLeftChars", opt),
    J_FIELD(ParaProps, indentRightChars, "indentRightChars", opt),
    J_FIELD(ParaProps, indentFirstChars, "indentFirstChars", opt),
    J_FIELD(ParaProps, spaceBefore, "spaceBefore", opt),
    J_FIELD(ParaProps, spaceAfter, "spaceAfter", opt),
    J_FIELD(ParaProps, spaceBeforeAuto, "spaceBeforeAuto", opt),
    J_FIELD(ParaProps, spaceAfterAuto, "spaceAfterAuto", opt),
    J_FIELD(ParaProps, lineSpacing, "lineSpacing", opt),
    J_FIELD(ParaProps, contextualSpacing, "contextualSpacing", opt),
    J_FIELD(ParaProps, mirrorIndents, "mirrorIndents", opt),
    J_FIELD(ParaProps, adjustRightIndent, "adjustRightIndent", opt),
    J_FIELD(ParaProps, keepNext, "keepNext", opt),
    J_FIELD(ParaProps, keepLines, "keepLines", opt),
    J_FIELD(ParaProps, pageBreakBefore, "pageBreakBefore", opt),
    J_FIELD(ParaProps, widowControl, "widowControl", opt),
    J_FIELD(ParaProps, outlineLevel, "outlineLevel", opt),
    J_FIELD(ParaProps, numbering, "numbering", opt),
    J_FIELD(ParaProps, tabs, "tabs", opt),
    J_FIELD(ParaProps, shading, "shading", opt),
    J_FIELD(ParaProps, borders, "borders", opt),
    J_FIELD(ParaProps, suppressHyphens, "suppressHyphens", opt),
    J_FIELD(ParaProps, suppressLineNumbers, "suppressLineNumbers", opt),
    J_FIELD(ParaProps, bidi, "bidi", opt),
    J_FIELD(ParaProps, textDirection, "textDirection", opt),
    J_FIELD(ParaProps, dropCap, "dropCap", opt),
    J_FIELD(ParaProps, dropCapMargin, "dropCapMargin", opt),
    J_FIELD(ParaProps, dropCapDistance, "dropCapDistance", opt),
    J_FIELD(ParaProps, dropCapFont, "dropCapFont", opt),
    J_FIELD(ParaProps, frame, "frame", opt),
    J_FIELD(ParaProps, kinsoku, "kinsoku", opt),
    J_FIELD(ParaProps, wordWrap, "wordWrap", opt),
    J_FIELD(ParaProps, overflowPunct, "overflowPunct", opt),
    J_FIELD(ParaProps, topLinePunct, "topLinePunct", opt),
    J_FIELD(ParaProps, autoSpaceDE, "autoSpaceDE", opt),
    J_FIELD(ParaProps, autoSpaceDN, "autoSpaceDN", opt),
    J_FIELD(ParaProps, numChange, "numChange", opt),
    J_FIELD(ParaProps, fmtChange, "fmtChange", opt),
    J_FIELD(ParaProps, snapToGrid, "snapToGrid", opt),
    J_FIELD(ParaProps, textAlignment, "textAlignment", opt),
    J_FIELD(ParaProps, listItem, "listItem", opt),
};
constexpr lj::RecordDesc json_record(const ParaProps*) { return lj::record("ParaProps", para_props_json); }

// ---- section properties

inline constexpr lj::Field columns_json[] = {J_FIELD(Columns, count, "count", dflt), J_FIELD(Columns, space, "space", dflt),
                                             J_FIELD(Columns, separator, "separator", dflt),
                                             J_FIELD(Columns, widths, "widths", dflt)};
constexpr lj::RecordDesc json_record(const Columns*) { return lj::record("Columns", columns_json); }

inline constexpr lj::Field header_set_json[] = {J_FIELD(HeaderSet, default_, "default", dflt),
                                                J_FIELD(HeaderSet, first, "first", dflt),
                                                J_FIELD(HeaderSet, even, "even", dflt)};
constexpr lj::RecordDesc json_record(const HeaderSet*) { return lj::record("HeaderSet", header_set_json); }

inline constexpr lj::Field line_numbering_json[] = {
    J_FIELD(LineNumbering, countBy, "countBy", dflt), J_FIELD(LineNumbering, start, "start", dflt),
    J_FIELD(LineNumbering, distance, "distance", dflt), J_FIELD(LineNumbering, restart, "restart", dflt)};
constexpr lj::RecordDesc json_record(const LineNumbering*) { return lj::record("LineNumbering", line_numbering_json); }

inline constexpr lj::Field doc_grid_json[] = {J_FIELD(DocGrid, type, "type", dflt),
                                              J_FIELD(DocGrid, linePitch, "linePitch", dflt),
                                              J_FIELD(DocGrid, charSpace, "charSpace", dflt)};
constexpr lj::RecordDesc json_record(const DocGrid*) { return lj::record("DocGrid", doc_grid_json); }

inline constexpr lj::Field note_props_json[] = {J_FIELD(NoteProps, pos, "pos", opt), J_FIELD(NoteProps, numFmt, "numFmt", opt),
                                                J_FIELD(NoteProps, numStart, "numStart", opt),
                                                J_FIELD(NoteProps, numRestart, "numRestart", opt)};
constexpr lj::RecordDesc json_record(const NoteProps*) { return lj::record("NoteProps", note_props_json); }

inline constexpr lj::Field section_props_json[] = {
    J_FIELD(SectionProps, start, "start", dflt),
    J_FIELD(SectionProps, pageW, "pageW", dflt),
    J_FIELD(SectionProps, pageH, "pageH", dflt),
    J_FIELD(SectionProps, landscape, "landscape", dflt),
    J_FIELD(SectionProps, marginTop, "marginTop", dflt),
    J_FIELD(SectionProps, marginBottom, "marginBottom", dflt),
    J_FIELD(SectionProps, marginLeft, "marginLeft", dflt),
    J_FIELD(SectionProps, marginRight, "marginRight", dflt),
    J_FIELD(SectionProps, header, "header", dflt),
    J_FIELD(SectionProps, footer, "footer", dflt),
    J_FIELD(SectionProps, headerGap, "headerGap", skip_zero),
    J_FIELD(SectionProps, footerGap, "footerGap", skip_zero),
    J_FIELD(SectionProps, gutter, "gutter", dflt),
    J_FIELD(SectionProps, columns, "columns", dflt),
    J_FIELD(SectionProps, headers, "headers", dflt),
    J_FIELD(SectionProps, footers, "footers", dflt),
    J_FIELD(SectionProps, titlePage, "titlePage", dflt),
    J_FIELD(SectionProps, pageNumStart, "pageNumStart", dflt),
    J_FIELD(SectionProps, pageNumFormat, "pageNumFormat", dflt),
    J_FIELD(SectionProps, chapterStyle, "chapterStyle", dflt),
    J_FIELD(SectionProps, chapterSep, "chapterSep", dflt),
    J_FIELD(SectionProps, pageNumSet, "pageNumSet", skip_false),
    J_FIELD(SectionProps, lineNumbers, "lineNumbers", dflt),
    J_FIELD(SectionProps, valign, "valign", dflt),
    J_FIELD(SectionProps, formProt, "formProt", opt),
    J_FIELD(SectionProps, pageBorders, "pageBorders", dflt),
    J_FIELD(SectionProps, rtl, "rtl", dflt),
    J_FIELD(SectionProps, textDirection, "textDirection", skip_default),
    J_FIELD(SectionProps, textDirectionSet, "textDirectionSet", skip_false),
    J_FIELD(SectionProps, fmtChange, "fmtChange", opt),
    J_FIELD(SectionProps, docGrid, "docGrid", dflt),
    J_FIELD(SectionProps, footnotePr, "footnotePr", skip_default),
    J_FIELD(SectionProps, endnotePr, "endnotePr", skip_default),
    J_FIELD(SectionProps, paperSrcFirst, "paperSrcFirst", dflt),
    J_FIELD(SectionProps, paperSrcOther, "paperSrcOther", dflt),
    J_FIELD(SectionProps, noEndnote, "noEndnote", dflt),
    J_FIELD(SectionProps, footnoteColumns, "footnoteColumns", dflt),
    J_FIELD(SectionProps, balanceColumns, "balanceColumns", opt),
};
constexpr lj::RecordDesc json_record(const SectionProps*) { return lj::record("SectionProps", section_props_json); }

// ---- floating objects

inline constexpr lj::Field alt_text_json[] = {J_FIELD(AltText, text, "text", skip_empty),
                                              J_FIELD(AltText, title, "title", skip_empty),
                                              J_FIELD(AltText, decorative, "decorative", skip_false)};
constexpr lj::RecordDesc json_record(const AltText*) { return lj::record("AltText", alt_text_json); }

inline constexpr lj::Field rel_size_json[] = {J_FIELD(RelSize, from, "from", dflt), J_FIELD(RelSize, pct, "pct", dflt)};
constexpr lj::RecordDesc json_record(const RelSize*) { return lj::record("RelSize", rel_size_json); }

inline constexpr lj::Field wrap_polygon_json[] = {J_FIELD(WrapPolygon, edited, "edited", dflt),
                                                  J_FIELD(WrapPolygon, points, "points", dflt)};
constexpr lj::RecordDesc json_record(const WrapPolygon*) { return lj::record("WrapPolygon", wrap_polygon_json); }

inline bool alt_unset(const Float& f) { return !f.alt.any_set(); }
inline constexpr lj::Field float_json[] = {
    J_FIELD(Float, wrap, "wrap", dflt),
    J_FIELD(Float, wrapText, "wrapText", skip_default),
    J_FIELD(Float, hRel, "hRel", dflt),
    J_FIELD(Float, vRel, "vRel", dflt),
    J_FIELD(Float, x, "x", dflt),
    J_FIELD(Float, y, "y", dflt),
    J_FIELD(Float, hAlign, "hAlign", opt),
    J_FIELD(Float, vAlign, "vAlign", opt),
    J_FIELD(Float, dist, "dist", dflt),
    J_FIELD(Float, distTop, "distTop", dflt),
    J_FIELD(Float, distBottom, "distBottom", dflt),
    J_FIELD(Float, effect, "effect", dflt),
    J_FIELD(Float, rot, "rot", skip_zero),
    J_FIELD(Float, flipH, "flipH", skip_false),
    J_FIELD(Float, flipV, "flipV", skip_false),
    J_FIELD(Float, wrapPolygon, "wrapPolygon", opt),
    lj::field_if<&Float::alt, &alt_unset>("alt"),
    J_FIELD(Float, hidden, "hidden", skip_false),
    J_FIELD(Float, outsideCell, "outsideCell", skip_false),
    J_FIELD(Float, z, "z", skip_zero),
    J_FIELD(Float, page, "page", skip_zero),
    J_FIELD(Float, relW, "relW", opt),
    J_FIELD(Float, relH, "relH", opt),
    J_FIELD(Float, bareTurn, "bareTurn", skip_false),
};
constexpr lj::RecordDesc json_record(const Float*) { return lj::record("Float", float_json); }

// ---- tables, rows and cells

inline constexpr lj::Field table_look_json[] = {
    J_FIELD(TableLook, headerRow, "headerRow", dflt),     J_FIELD(TableLook, totalRow, "totalRow", dflt),
    J_FIELD(TableLook, bandedRows, "bandedRows", dflt),   J_FIELD(TableLook, firstColumn, "firstColumn", dflt),
    J_FIELD(TableLook, lastColumn, "lastColumn", dflt),   J_FIELD(TableLook, bandedColumns, "bandedColumns", dflt)};
constexpr lj::RecordDesc json_record(const TableLook*) { return lj::record("TableLook", table_look_json); }

inline constexpr lj::Field table_float_json[] = {
    J_FIELD(TableFloat, hRel, "hRel", dflt),     J_FIELD(TableFloat, vRel, "vRel", dflt),
    J_FIELD(TableFloat, x, "x", dflt),           J_FIELD(TableFloat, y, "y", dflt),
    J_FIELD(TableFloat, hAlign, "hAlign", dflt), J_FIELD(TableFloat, vAlign, "vAlign", dflt),
    J_FIELD(TableFloat, dist, "dist", dflt),     J_FIELD(TableFloat, overlap, "overlap", dflt)};
constexpr lj::RecordDesc json_record(const TableFloat*) { return lj::record("TableFloat", table_float_json); }

inline constexpr lj::Field table_props_json[] = {
    J_FIELD(TableProps, style, "style", dflt),
    J_FIELD(TableProps, width, "width", dflt),
    J_FIELD(TableProps, widthPct, "widthPct", dflt),
    J_FIELD(TableProps, align, "align", dflt),
    J_FIELD(TableProps, indent, "indent", dflt),
    J_FIELD(TableProps, borders, "borders", dflt),
    J_FIELD(TableProps, cellMargins, "cellMargins", dflt),
    J_FIELD(TableProps, fixed, "fixed", dflt),
    J_FIELD(TableProps, look, "look", dflt),
    J_FIELD(TableProps, shading, "shading", dflt),
    J_FIELD(TableProps, caption, "caption", dflt),
    J_FIELD(TableProps, description, "description", opt),
    J_FIELD(TableProps, float_, "float", opt),
    J_FIELD(TableProps, fmtChange, "fmtChange", opt),
    J_FIELD(TableProps, bidiVisual, "bidiVisual", skip_false),
    J_FIELD(TableProps, spaceBefore, "spaceBefore", opt),
    J_FIELD(TableProps, spaceAfter, "spaceAfter", opt),
};
constexpr lj::RecordDesc json_record(const TableProps*) { return lj::record("TableProps", table_props_json); }

inline constexpr lj::Field row_props_json[] = {
    J_FIELD(RowProps, height, "height", dflt),       J_FIELD(RowProps, heightRule, "heightRule", dflt),
    J_FIELD(RowProps, header, "header", dflt),       J_FIELD(RowProps, cantSplit, "cantSplit", dflt),
    J_FIELD(RowProps, exceptions, "exceptions", opt), J_FIELD(RowProps, gridBefore, "gridBefore", skip_zero),
    J_FIELD(RowProps, wBefore, "wBefore", opt),      J_FIELD(RowProps, gridAfter, "gridAfter", skip_zero),
    J_FIELD(RowProps, wAfter, "wAfter", opt),        J_FIELD(RowProps, fmtChange, "fmtChange", opt),
};
constexpr lj::RecordDesc json_record(const RowProps*) { return lj::record("RowProps", row_props_json); }

inline constexpr lj::Field cell_merge_change_json[] = {J_FIELD(CellMergeChange, rev, "rev", dflt),
                                                       J_FIELD(CellMergeChange, vMerge, "vMerge", opt),
                                                       J_FIELD(CellMergeChange, vMergeOrig, "vMergeOrig", opt)};
constexpr lj::RecordDesc json_record(const CellMergeChange*) {
  return lj::record("CellMergeChange", cell_merge_change_json);
}

inline constexpr lj::Field cell_picture_json[] = {
    J_FIELD(CellPicture, media, "media", dflt), J_FIELD(CellPicture, size, "size", dflt),
    J_FIELD(CellPicture, repeat, "repeat", dflt), J_FIELD(CellPicture, align, "align", dflt)};
constexpr lj::RecordDesc json_record(const CellPicture*) { return lj::record("CellPicture", cell_picture_json); }

inline constexpr lj::Field cell_props_json[] = {
    J_FIELD(CellProps, width, "width", dflt),
    J_FIELD(CellProps, widthPct, "widthPct", opt),
    J_FIELD(CellProps, span, "span", dflt),
    J_FIELD(CellProps, vmerge, "vmerge", dflt),
    J_FIELD(CellProps, shading, "shading", dflt),
    J_FIELD(CellProps, borders, "borders", dflt),
    J_FIELD(CellProps, valign, "valign", opt),
    J_FIELD(CellProps, margins, "margins", dflt),
    J_FIELD(CellProps, partialMargins, "partialMargins", opt),
    J_FIELD(CellProps, textDirection, "textDirection", dflt),
    J_FIELD(CellProps, textDirectionSet, "textDirectionSet", skip_false),
    J_FIELD(CellProps, noWrap, "noWrap", dflt),
    J_FIELD(CellProps, hideMark, "hideMark", skip_false),
    J_FIELD(CellProps, fmtChange, "fmtChange", opt),
    J_FIELD(CellProps, mergeChange, "mergeChange", opt),
    J_FIELD(CellProps, picture, "picture", opt),
};
constexpr lj::RecordDesc json_record(const CellProps*) { return lj::record("CellProps", cell_props_json); }

// ---- content controls


inline constexpr lj::Field list_item_json[] = {J_FIELD(ListItem, display, "display", dflt),
                                               J_FIELD(ListItem, value, "value", dflt)};
constexpr lj::RecordDesc json_record(const ListItem*) { return lj::record("ListItem", list_item_json); }

namespace control_kind {
inline constexpr lj::Field text_json[] = {J_FIELD(Text, multiLine, "multiLine", dflt)};
constexpr lj::RecordDesc json_record(const Text*) { return lj::record("Text", text_json); }
inline constexpr lj::Field check_box_json[] = {
    J_FIELD(CheckBox, checked, "checked", dflt),
    lj::field<&CheckBox::checkedChar, lj::CharAsString>("checkedChar"),
    J_FIELD(CheckBox, checkedFont, "checkedFont", dflt),
    lj::field<&CheckBox::uncheckedChar, lj::CharAsString>("uncheckedChar"),
    J_FIELD(CheckBox, uncheckedFont, "uncheckedFont", dflt)};
constexpr lj::RecordDesc json_record(const CheckBox*) { return lj::record("CheckBox", check_box_json); }
inline constexpr lj::Field combo_box_json[] = {J_FIELD(ComboBox, items, "items", dflt),
                                               J_FIELD(ComboBox, lastValue, "lastValue", dflt)};
constexpr lj::RecordDesc json_record(const ComboBox*) { return lj::record("ComboBox", combo_box_json); }
inline constexpr lj::Field drop_down_json[] = {J_FIELD(DropDown, items, "items", dflt),
                                               J_FIELD(DropDown, lastValue, "lastValue", dflt)};
constexpr lj::RecordDesc json_record(const DropDown*) { return lj::record("DropDown", drop_down_json); }
inline constexpr lj::Field date_json[] = {J_FIELD(Date, fullDate, "fullDate", dflt), J_FIELD(Date, format, "format", dflt),
                                          J_FIELD(Date, lid, "lid", dflt), J_FIELD(Date, calendar, "calendar", dflt),
                                          J_FIELD(Date, storeAs, "storeAs", dflt)};
constexpr lj::RecordDesc json_record(const Date*) { return lj::record("Date", date_json); }
inline constexpr lj::Field gallery_json[] = {J_FIELD(Gallery, list, "list", dflt), J_FIELD(Gallery, gallery, "gallery", dflt),
                                             J_FIELD(Gallery, category, "category", dflt),
                                             J_FIELD(Gallery, unique, "unique", dflt)};
constexpr lj::RecordDesc json_record(const Gallery*) { return lj::record("Gallery", gallery_json); }
inline constexpr lj::Field repeating_section_json[] = {J_FIELD(RepeatingSection, title, "title", dflt),
                                                       J_FIELD(RepeatingSection, noInsertDelete, "noInsertDelete", dflt)};
constexpr lj::RecordDesc json_record(const RepeatingSection*) {
  return lj::record("RepeatingSection", repeating_section_json);
}
inline constexpr lj::Alt kind_alts[] = {
    lj::alt<ControlKind, 0>("richText"), lj::alt<ControlKind, 1>("text"),     lj::alt<ControlKind, 2>("checkBox"),
    lj::alt<ControlKind, 3>("comboBox"), lj::alt<ControlKind, 4>("dropDown"), lj::alt<ControlKind, 5>("date"),
    lj::alt<ControlKind, 6>("picture"),  lj::alt<ControlKind, 7>("gallery"),  lj::alt<ControlKind, 8>("repeatingSection"),
    lj::alt<ControlKind, 9>("repeatingSectionItem")};
constexpr lj::UnionDesc json_union(const ControlKind*) { return lj::internal<ControlKind>("ControlKind", "type", kind_alts); }
}  // namespace control_kind

inline constexpr lj::Field content_control_json[] = {
    J_FIELD(ContentControl, id, "id", opt),
    J_FIELD(ContentControl, tag, "tag", dflt),
    J_FIELD(ContentControl, title, "title", dflt),
    J_FIELD(ContentControl, lock, "lock", dflt),
    J_FIELD(ContentControl, placeholder, "placeholder", dflt),
    J_FIELD(ContentControl, showingPlaceholder, "showingPlaceholder", dflt),
    J_FIELD(ContentControl, temporary, "temporary", dflt),
    J_FIELD(ContentControl, kind, "kind", dflt),
    J_FIELD(ContentControl, placeholderText, "placeholderText", dflt),
    J_FIELD(ContentControl, block, "block", dflt),
    J_FIELD(ContentControl, rprXml, "rprXml", skip_empty),
    J_FIELD(ContentControl, runProps, "runProps", opt),
    J_FIELD(ContentControl, extra, "extra", skip_empty),
    J_FIELD(ContentControl, endPrXml, "endPrXml", skip_empty),
    J_FIELD(ContentControl, formSize, "formSize", opt),
    J_FIELD(ContentControl, formRaise, "formRaise", opt),
    J_FIELD(ContentControl, formXml, "formXml", skip_empty),
};
constexpr lj::RecordDesc json_record(const ContentControl*) { return lj::record("ContentControl", content_control_json); }

inline constexpr lj::Field control_wrap_json[] = {J_FIELD(ControlWrap, open, "open", dflt),
                                                  J_FIELD(ControlWrap, close, "close", dflt)};
constexpr lj::RecordDesc json_record(const ControlWrap*) { return lj::record("ControlWrap", control_wrap_json); }

}  // namespace penloom::doc
