#pragma once
// The tables of the content records' JSON forms (private to the family's source file,
// json_content.cpp; other files use the compiled entry points of json/content.hpp).
//
// The JSON forms of content: inline objects and the drawing and control records they hold,
// paragraphs and runs, block lists with their tables, story parts, note separators and the
// style sheet.

#include "loom/wordmodel/content_control.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/drawing.hpp"
#include "loom/wordmodel/inline_object.hpp"
#include "json_props_tables.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/paragraph.hpp"
#include "loom/wordmodel/style.hpp"
#include "loom/wordmodel/table.hpp"

namespace loom::wordmodel {

// ---- drawings
inline constexpr js::Field embedded_ref_json[] = {
    LOOM_WM_FIELD(EmbeddedRef, id, "id", req), LOOM_WM_FIELD(EmbeddedRef, kind, "kind", req),
    LOOM_WM_FIELD(EmbeddedRef, target, "target", req), LOOM_WM_FIELD(EmbeddedRef, external, "external", req)};
constexpr js::RecordDesc json_record(const EmbeddedRef*) { return js::record("EmbeddedRef", embedded_ref_json); }
inline constexpr js::Field embedded_json[] = {LOOM_WM_FIELD(Embedded, xml, "xml", req),
                                              LOOM_WM_FIELD(Embedded, refs, "refs", req)};
constexpr js::RecordDesc json_record(const Embedded*) { return js::record("Embedded", embedded_json); }

inline constexpr js::Alt path_seg_alts[] = {js::newtype_alt<PathSeg, 0, &PathMove::pt>("move"),
                                            js::newtype_alt<PathSeg, 1, &PathLine::pt>("line"),
                                            js::newtype_alt<PathSeg, 2, &PathCubic::pts>("cubic"),
                                            js::alt<PathSeg, 3>("close")};
constexpr js::UnionDesc json_union(const PathSeg*) { return js::external<PathSeg>("PathSeg", path_seg_alts); }

inline constexpr js::Field item_shape_json[] = {
    LOOM_WM_FIELD(ItemShape, rect, "rect", dflt),   LOOM_WM_FIELD(ItemShape, kind, "kind", dflt),
    LOOM_WM_FIELD(ItemShape, fill, "fill", dflt),   LOOM_WM_FIELD(ItemShape, stroke, "stroke", dflt),
    LOOM_WM_FIELD(ItemShape, stroke_width, "stroke_width", dflt), LOOM_WM_FIELD(ItemShape, alpha, "alpha", dflt)};
constexpr js::RecordDesc json_record(const ItemShape*) { return js::record("shape", item_shape_json); }
inline constexpr js::Field item_path_json[] = {
    LOOM_WM_FIELD(ItemPath, segs, "segs", dflt), LOOM_WM_FIELD(ItemPath, fill, "fill", dflt),
    LOOM_WM_FIELD(ItemPath, stroke, "stroke", dflt), LOOM_WM_FIELD(ItemPath, stroke_width, "stroke_width", dflt)};
constexpr js::RecordDesc json_record(const ItemPath*) { return js::record("path", item_path_json); }
inline constexpr js::Field item_text_json[] = {
    LOOM_WM_FIELD(ItemText, rect, "rect", dflt),   LOOM_WM_FIELD(ItemText, text, "text", dflt),
    LOOM_WM_FIELD(ItemText, size, "size", dflt),   LOOM_WM_FIELD(ItemText, color, "color", dflt),
    LOOM_WM_FIELD(ItemText, bold, "bold", dflt),   LOOM_WM_FIELD(ItemText, align, "align", dflt),
    LOOM_WM_FIELD(ItemText, font, "font", dflt),   LOOM_WM_FIELD(ItemText, angle, "angle", dflt)};
constexpr js::RecordDesc json_record(const ItemText*) { return js::record("text", item_text_json); }
inline constexpr js::Field item_image_json[] = {LOOM_WM_FIELD(ItemImage, rect, "rect", dflt),
                                                LOOM_WM_FIELD(ItemImage, media, "media", dflt)};
constexpr js::RecordDesc json_record(const ItemImage*) { return js::record("image", item_image_json); }
inline constexpr js::Alt graphic_item_alts[] = {js::alt<GraphicItem, 0>("shape"), js::alt<GraphicItem, 1>("path"),
                                                js::alt<GraphicItem, 2>("text"), js::alt<GraphicItem, 3>("image")};
constexpr js::UnionDesc json_union(const GraphicItem*) {
  return js::internal<GraphicItem>("GraphicItem", "type", graphic_item_alts);
}

inline constexpr js::Field chart_axis_json[] = {
    LOOM_WM_FIELD(ChartAxis, title, "title", dflt), LOOM_WM_FIELD(ChartAxis, min, "min", dflt),
    LOOM_WM_FIELD(ChartAxis, max, "max", dflt),     LOOM_WM_FIELD(ChartAxis, fmt, "fmt", dflt),
    LOOM_WM_FIELD(ChartAxis, gridlines, "gridlines", dflt), LOOM_WM_FIELD(ChartAxis, labels, "labels", dflt),
    LOOM_WM_FIELD(ChartAxis, line, "line", dflt)};
constexpr js::RecordDesc json_record(const ChartAxis*) { return js::record("ChartAxis", chart_axis_json); }
inline constexpr js::Field chart_series_json[] = {
    LOOM_WM_FIELD(ChartSeries, name, "name", dflt),     LOOM_WM_FIELD(ChartSeries, values, "values", dflt),
    LOOM_WM_FIELD(ChartSeries, fill, "fill", dflt),     LOOM_WM_FIELD(ChartSeries, noFill, "noFill", dflt),
    LOOM_WM_FIELD(ChartSeries, lineW, "lineW", dflt),   LOOM_WM_FIELD(ChartSeries, noLine, "noLine", dflt),
    LOOM_WM_FIELD(ChartSeries, markers, "markers", dflt), LOOM_WM_FIELD(ChartSeries, smooth, "smooth", dflt),
    LOOM_WM_FIELD(ChartSeries, labels, "labels", dflt), LOOM_WM_FIELD(ChartSeries, fmt, "fmt", dflt)};
constexpr js::RecordDesc json_record(const ChartSeries*) { return js::record("ChartSeries", chart_series_json); }
inline constexpr js::Field chart_spec_json[] = {
    LOOM_WM_FIELD(ChartSpec, kind, "type", dflt),         LOOM_WM_FIELD(ChartSpec, categories, "categories", dflt),
    LOOM_WM_FIELD(ChartSpec, series, "series", dflt),     LOOM_WM_FIELD(ChartSpec, title, "title", dflt),
    LOOM_WM_FIELD(ChartSpec, legend, "legend", dflt),     LOOM_WM_FIELD(ChartSpec, dataLabels, "dataLabels", dflt),
    LOOM_WM_FIELD(ChartSpec, catAxis, "catAxis", dflt),   LOOM_WM_FIELD(ChartSpec, valAxis, "valAxis", dflt)};
constexpr js::RecordDesc json_record(const ChartSpec*) { return js::record("ChartSpec", chart_spec_json); }
inline constexpr js::Field smart_art_item_json[] = {
    LOOM_WM_FIELD(SmartArtItem, text, "text", req), LOOM_WM_FIELD(SmartArtItem, level, "level", dflt),
    LOOM_WM_FIELD(SmartArtItem, color, "color", opt), LOOM_WM_FIELD(SmartArtItem, opacity, "opacity", opt)};
constexpr js::RecordDesc json_record(const SmartArtItem*) { return js::record("SmartArtItem", smart_art_item_json); }
inline constexpr js::Field smart_art_json[] = {LOOM_WM_FIELD(SmartArtSpec, layout, "layout", req),
                                               LOOM_WM_FIELD(SmartArtSpec, items, "items", dflt),
                                               LOOM_WM_FIELD(SmartArtSpec, colors, "colors", dflt)};
constexpr js::RecordDesc json_record(const SmartArtSpec*) { return js::record("SmartArtSpec", smart_art_json); }
inline constexpr js::Field graphic_json[] = {
    LOOM_WM_FIELD(Graphic, kind, "kind", dflt),         LOOM_WM_FIELD(Graphic, items, "items", dflt),
    LOOM_WM_FIELD(Graphic, w, "w", dflt),               LOOM_WM_FIELD(Graphic, h, "h", dflt),
    LOOM_WM_FIELD(Graphic, source, "source", opt),      LOOM_WM_FIELD(Graphic, smart_art, "smartArt", opt),
    LOOM_WM_FIELD(Graphic, chart, "chart", opt)};
constexpr js::RecordDesc json_record(const Graphic*) { return js::record("Graphic", graphic_json); }
inline constexpr js::Field free_path_json[] = {LOOM_WM_FIELD(FreePath, pts, "pts", dflt),
                                               LOOM_WM_FIELD(FreePath, closed, "closed", dflt)};
constexpr js::RecordDesc json_record(const FreePath*) { return js::record("FreePath", free_path_json); }
inline constexpr js::Field freeform_json[] = {
    LOOM_WM_FIELD(Freeform, w, "w", dflt),         LOOM_WM_FIELD(Freeform, h, "h", dflt),
    LOOM_WM_FIELD(Freeform, paths, "paths", dflt), LOOM_WM_FIELD(Freeform, alpha, "alpha", dflt),
    LOOM_WM_FIELD(Freeform, ink, "ink", opt),      LOOM_WM_FIELD(Freeform, order, "order", opt)};
constexpr js::RecordDesc json_record(const Freeform*) { return js::record("Freeform", freeform_json); }
inline constexpr js::Field pic_fx_json[] = {
    LOOM_WM_FIELD(PicFx, bright, "bright", dflt), LOOM_WM_FIELD(PicFx, contrast, "contrast", dflt),
    LOOM_WM_FIELD(PicFx, transparency, "transparency", dflt), LOOM_WM_FIELD(PicFx, soft_edge_emu, "soft_edge_emu", opt)};
constexpr js::RecordDesc json_record(const PicFx*) { return js::record("PicFx", pic_fx_json); }
inline constexpr js::Field shape_effects_json[] = {LOOM_WM_FIELD(ShapeEffects, shadow, "shadow", opt),
                                                   LOOM_WM_FIELD(ShapeEffects, glow, "glow", opt),
                                                   LOOM_WM_FIELD(ShapeEffects, soft_edge, "softEdge", opt)};
constexpr js::RecordDesc json_record(const ShapeEffects*) { return js::record("ShapeEffects", shape_effects_json); }
inline constexpr js::Field arrow_style_json[] = {LOOM_WM_FIELD(ArrowStyle, kind, "kind", dflt),
                                                 LOOM_WM_FIELD(ArrowStyle, width, "width", dflt),
                                                 LOOM_WM_FIELD(ArrowStyle, length, "length", dflt)};
constexpr js::RecordDesc json_record(const ArrowStyle*) { return js::record("ArrowStyle", arrow_style_json); }
inline constexpr js::Field conn_end_json[] = {LOOM_WM_FIELD(ConnEnd, id, "id", req),
                                              LOOM_WM_FIELD(ConnEnd, site, "site", req)};
constexpr js::RecordDesc json_record(const ConnEnd*) { return js::record("ConnEnd", conn_end_json); }
inline constexpr js::Field horizontal_rule_json[] = {LOOM_WM_FIELD(HorizontalRule, pct, "pct", dflt),
                                                     LOOM_WM_FIELD(HorizontalRule, align, "align", dflt),
                                                     LOOM_WM_FIELD(HorizontalRule, standard, "standard", dflt)};
constexpr js::RecordDesc json_record(const HorizontalRule*) {
  return js::record("HorizontalRule", horizontal_rule_json);
}
inline bool shape_extra_dash_solid(const ShapeExtra& e) { return e.dash.is_solid(); }
inline constexpr js::Field shape_extra_json[] = {
    LOOM_WM_FIELD(ShapeExtra, id, "id", skip_zero),
    LOOM_WM_FIELD(ShapeExtra, warp, "warp", opt),
    LOOM_WM_FIELD(ShapeExtra, start, "start", opt),
    LOOM_WM_FIELD(ShapeExtra, end, "end", opt),
    LOOM_WM_FIELD(ShapeExtra, arrowStart, "arrowStart", skip_false),
    LOOM_WM_FIELD(ShapeExtra, arrowEnd, "arrowEnd", skip_false),
    LOOM_WM_FIELD(ShapeExtra, startStyle, "startStyle", skip_default),
    LOOM_WM_FIELD(ShapeExtra, endStyle, "endStyle", skip_default),
    LOOM_WM_FIELD(ShapeExtra, corner, "corner", opt),
    js::field_if<&ShapeExtra::dash, &shape_extra_dash_solid>("dash"),
    LOOM_WM_FIELD(ShapeExtra, cap, "cap", skip_default),
    LOOM_WM_FIELD(ShapeExtra, outlineFill, "outlineFill", opt),
    LOOM_WM_FIELD(ShapeExtra, odfGeometry, "odfGeometry", opt),
    LOOM_WM_FIELD(ShapeExtra, hr, "hr", opt)};
constexpr js::RecordDesc json_record(const ShapeExtra*) { return js::record("ShapeExtra", shape_extra_json); }
inline constexpr js::Field wrap_polygon_json[] = {LOOM_WM_FIELD(WrapPolygon, edited, "edited", dflt),
                                                  LOOM_WM_FIELD(WrapPolygon, points, "points", dflt)};
constexpr js::RecordDesc json_record(const WrapPolygon*) { return js::record("WrapPolygon", wrap_polygon_json); }
inline constexpr js::Field canvas_style_json[] = {LOOM_WM_FIELD(CanvasStyle, fill, "fill", dflt),
                                                  LOOM_WM_FIELD(CanvasStyle, stroke, "stroke", dflt),
                                                  LOOM_WM_FIELD(CanvasStyle, stroke_width, "strokeWidth", dflt)};
constexpr js::RecordDesc json_record(const CanvasStyle*) { return js::record("CanvasStyle", canvas_style_json); }
inline constexpr js::Field watermark_json[] = {
    LOOM_WM_FIELD(Watermark, text, "text", dflt),   LOOM_WM_FIELD(Watermark, font, "font", dflt),
    LOOM_WM_FIELD(Watermark, color, "color", dflt), LOOM_WM_FIELD(Watermark, diagonal, "diagonal", dflt),
    LOOM_WM_FIELD(Watermark, semitransparent, "semitransparent", dflt), LOOM_WM_FIELD(Watermark, size, "size", opt)};
constexpr js::RecordDesc json_record(const Watermark*) { return js::record("Watermark", watermark_json); }
inline constexpr js::Field page_picture_json[] = {LOOM_WM_FIELD(PagePicture, media, "media", dflt),
                                                  LOOM_WM_FIELD(PagePicture, fill_type, "fill_type", dflt),
                                                  LOOM_WM_FIELD(PagePicture, title, "title", dflt)};
constexpr js::RecordDesc json_record(const PagePicture*) { return js::record("PagePicture", page_picture_json); }

// ---- content controls
inline constexpr js::Field list_item_json[] = {LOOM_WM_FIELD(ListItem, display, "display", dflt),
                                               LOOM_WM_FIELD(ListItem, value, "value", dflt)};
constexpr js::RecordDesc json_record(const ListItem*) { return js::record("ListItem", list_item_json); }
inline constexpr js::Field radio_state_json[] = {
    LOOM_WM_FIELD(RadioState, form, "form", dflt), LOOM_WM_FIELD(RadioState, group, "group", dflt),
    LOOM_WM_FIELD(RadioState, default_selected, "defaultSelected", dflt)};
constexpr js::RecordDesc json_record(const RadioState*) { return js::record("RadioState", radio_state_json); }
inline constexpr js::Field ctl_text_json[] = {LOOM_WM_FIELD(CtlText, multiLine, "multiLine", dflt)};
constexpr js::RecordDesc json_record(const CtlText*) { return js::record("text", ctl_text_json); }
inline constexpr js::Field ctl_check_json[] = {
    LOOM_WM_FIELD(CtlCheckBox, checked, "checked", dflt),
    js::field<&CtlCheckBox::checkedChar, js::CharAsString>("checkedChar"),
    LOOM_WM_FIELD(CtlCheckBox, checkedFont, "checkedFont", dflt),
    js::field<&CtlCheckBox::uncheckedChar, js::CharAsString>("uncheckedChar"),
    LOOM_WM_FIELD(CtlCheckBox, uncheckedFont, "uncheckedFont", dflt)};
constexpr js::RecordDesc json_record(const CtlCheckBox*) { return js::record("checkBox", ctl_check_json); }
inline constexpr js::Field ctl_combo_json[] = {LOOM_WM_FIELD(CtlComboBox, items, "items", dflt),
                                               LOOM_WM_FIELD(CtlComboBox, lastValue, "lastValue", dflt)};
constexpr js::RecordDesc json_record(const CtlComboBox*) { return js::record("comboBox", ctl_combo_json); }
inline constexpr js::Field ctl_drop_json[] = {LOOM_WM_FIELD(CtlDropDown, items, "items", dflt),
                                              LOOM_WM_FIELD(CtlDropDown, lastValue, "lastValue", dflt)};
constexpr js::RecordDesc json_record(const CtlDropDown*) { return js::record("dropDown", ctl_drop_json); }
inline constexpr js::Field ctl_date_json[] = {
    LOOM_WM_FIELD(CtlDate, fullDate, "fullDate", dflt), LOOM_WM_FIELD(CtlDate, format, "format", dflt),
    LOOM_WM_FIELD(CtlDate, lid, "lid", dflt), LOOM_WM_FIELD(CtlDate, calendar, "calendar", dflt),
    LOOM_WM_FIELD(CtlDate, storeAs, "storeAs", dflt)};
constexpr js::RecordDesc json_record(const CtlDate*) { return js::record("date", ctl_date_json); }
inline constexpr js::Field ctl_gallery_json[] = {
    LOOM_WM_FIELD(CtlGallery, list, "list", dflt), LOOM_WM_FIELD(CtlGallery, gallery, "gallery", dflt),
    LOOM_WM_FIELD(CtlGallery, category, "category", dflt), LOOM_WM_FIELD(CtlGallery, unique, "unique", dflt)};
constexpr js::RecordDesc json_record(const CtlGallery*) { return js::record("gallery", ctl_gallery_json); }
inline constexpr js::Field ctl_repeat_json[] = {
    LOOM_WM_FIELD(CtlRepeatingSection, title, "title", dflt),
    LOOM_WM_FIELD(CtlRepeatingSection, noInsertDelete, "noInsertDelete", dflt)};
constexpr js::RecordDesc json_record(const CtlRepeatingSection*) {
  return js::record("repeatingSection", ctl_repeat_json);
}
inline constexpr js::Alt control_kind_alts[] = {
    js::alt<ControlKind, 0>("richText"),         js::alt<ControlKind, 1>("text"),
    js::alt<ControlKind, 2>("checkBox"),         js::alt<ControlKind, 3>("comboBox"),
    js::alt<ControlKind, 4>("dropDown"),         js::alt<ControlKind, 5>("date"),
    js::alt<ControlKind, 6>("picture"),          js::alt<ControlKind, 7>("gallery"),
    js::alt<ControlKind, 8>("repeatingSection"), js::alt<ControlKind, 9>("repeatingSectionItem")};
constexpr js::UnionDesc json_union(const ControlKind*) {
  return js::internal<ControlKind>("ControlKind", "type", control_kind_alts);
}
inline constexpr js::Field content_control_json[] = {
    LOOM_WM_FIELD(ContentControl, id, "id", opt),
    LOOM_WM_FIELD(ContentControl, tag, "tag", dflt),
    LOOM_WM_FIELD(ContentControl, title, "title", dflt),
    LOOM_WM_FIELD(ContentControl, lock, "lock", dflt),
    LOOM_WM_FIELD(ContentControl, placeholder, "placeholder", dflt),
    LOOM_WM_FIELD(ContentControl, showingPlaceholder, "showingPlaceholder", dflt),
    LOOM_WM_FIELD(ContentControl, temporary, "temporary", dflt),
    LOOM_WM_FIELD(ContentControl, kind, "kind", dflt),
    LOOM_WM_FIELD(ContentControl, radio, "radio", opt),
    LOOM_WM_FIELD(ContentControl, placeholderText, "placeholderText", dflt),
    LOOM_WM_FIELD(ContentControl, block, "block", dflt),
    LOOM_WM_FIELD(ContentControl, rprXml, "rprXml", skip_empty),
    LOOM_WM_FIELD(ContentControl, runProps, "runProps", opt),
    LOOM_WM_FIELD(ContentControl, extra, "extra", skip_empty),
    LOOM_WM_FIELD(ContentControl, endPrXml, "endPrXml", skip_empty),
    LOOM_WM_FIELD(ContentControl, formSize, "formSize", opt),
    LOOM_WM_FIELD(ContentControl, formRaise, "formRaise", opt),
    LOOM_WM_FIELD(ContentControl, formXml, "formXml", skip_empty)};
constexpr js::RecordDesc json_record(const ContentControl*) {
  return js::record("ContentControl", content_control_json);
}
inline constexpr js::Field control_wrap_json[] = {LOOM_WM_FIELD(ControlWrap, open, "open", dflt),
                                                  LOOM_WM_FIELD(ControlWrap, close, "close", dflt)};
constexpr js::RecordDesc json_record(const ControlWrap*) { return js::record("ControlWrap", control_wrap_json); }

// ---- inline objects
inline constexpr js::Field alt_text_json[] = {LOOM_WM_FIELD(AltText, text, "text", skip_empty),
                                              LOOM_WM_FIELD(AltText, title, "title", skip_empty),
                                              LOOM_WM_FIELD(AltText, decorative, "decorative", skip_false)};
constexpr js::RecordDesc json_record(const AltText*) { return js::record("AltText", alt_text_json); }
inline bool float_rot_zero(const Float& f) { return f.rot == 0; }
inline constexpr js::Field float_json[] = {
    LOOM_WM_FIELD(Float, wrap, "wrap", dflt),
    LOOM_WM_FIELD(Float, wrap_text, "wrapText", skip_default),
    LOOM_WM_FIELD(Float, h_rel, "hRel", dflt),
    LOOM_WM_FIELD(Float, v_rel, "vRel", dflt),
    LOOM_WM_FIELD(Float, x, "x", dflt),
    LOOM_WM_FIELD(Float, y, "y", dflt),
    LOOM_WM_FIELD(Float, h_align, "hAlign", opt),
    LOOM_WM_FIELD(Float, v_align, "vAlign", opt),
    LOOM_WM_FIELD(Float, dist, "dist", dflt),
    LOOM_WM_FIELD(Float, dist_top, "distTop", dflt),
    LOOM_WM_FIELD(Float, dist_bottom, "distBottom", dflt),
    LOOM_WM_FIELD(Float, effect, "effect", dflt),
    js::field_if<&Float::rot, &float_rot_zero>("rot"),
    LOOM_WM_FIELD(Float, flip_h, "flipH", skip_false),
    LOOM_WM_FIELD(Float, flip_v, "flipV", skip_false),
    LOOM_WM_FIELD(Float, wrap_polygon, "wrapPolygon", opt),
    LOOM_WM_FIELD(Float, alt, "alt", skip_default),
    LOOM_WM_FIELD(Float, hidden, "hidden", skip_false),
    LOOM_WM_FIELD(Float, outside_cell, "outsideCell", skip_false),
    LOOM_WM_FIELD(Float, z, "z", skip_zero),
    LOOM_WM_FIELD(Float, page, "page", skip_zero),
    LOOM_WM_FIELD(Float, bare_turn, "bareTurn", skip_false)};
constexpr js::RecordDesc json_record(const Float*) { return js::record("Float", float_json); }

inline constexpr js::Field mrun_json[] = {LOOM_WM_FIELD(MRun, text, "text", dflt)};
constexpr js::RecordDesc json_record(const MRun*) { return js::record("run", mrun_json); }
inline constexpr js::Alt mnode_alts[] = {js::alt<MNode, 0>("run")};
constexpr js::UnionDesc json_union(const MNode*) { return js::internal<MNode>("MNode", "t", mnode_alts); }
inline constexpr js::Field math_json[] = {
    LOOM_WM_FIELD(Math, nodes, "nodes", skip_empty), LOOM_WM_FIELD(Math, omml, "omml", skip_empty),
    LOOM_WM_FIELD(Math, jc, "jc", opt), LOOM_WM_FIELD(Math, linear, "linear", skip_false)};
constexpr js::RecordDesc json_record(const Math*) { return js::record("Math", math_json); }

inline bool image_fx_default(const ObjImage& o) { return o.fx.is_default(); }
inline constexpr js::Field obj_image_json[] = {
    LOOM_WM_FIELD(ObjImage, media, "media", dflt), LOOM_WM_FIELD(ObjImage, w, "w", dflt),
    LOOM_WM_FIELD(ObjImage, h, "h", dflt),         LOOM_WM_FIELD(ObjImage, alt, "alt", dflt),
    LOOM_WM_FIELD(ObjImage, float_, "float", dflt), LOOM_WM_FIELD(ObjImage, crop, "crop", dflt),
    js::field_if<&ObjImage::fx, &image_fx_default>("fx"), LOOM_WM_FIELD(ObjImage, ole, "ole", opt)};
constexpr js::RecordDesc json_record(const ObjImage*) { return js::record("image", obj_image_json); }
inline constexpr js::Field obj_graphic_json[] = {
    LOOM_WM_FIELD(ObjGraphic, w, "w", dflt), LOOM_WM_FIELD(ObjGraphic, h, "h", dflt),
    LOOM_WM_FIELD(ObjGraphic, alt, "alt", dflt), LOOM_WM_FIELD(ObjGraphic, float_, "float", dflt),
    LOOM_WM_FIELD(ObjGraphic, graphic, "graphic", dflt)};
constexpr js::RecordDesc json_record(const ObjGraphic*) { return js::record("graphic", obj_graphic_json); }
inline bool shape_effects_empty(const ObjShape& s) {
  return !s.effects.shadow && !s.effects.glow && !s.effects.soft_edge;
}
inline constexpr js::Field obj_shape_json[] = {
    LOOM_WM_FIELD(ObjShape, kind, "kind", dflt),
    LOOM_WM_FIELD(ObjShape, w, "w", dflt),
    LOOM_WM_FIELD(ObjShape, h, "h", dflt),
    LOOM_WM_FIELD(ObjShape, fill, "fill", dflt),
    LOOM_WM_FIELD(ObjShape, stroke, "stroke", dflt),
    LOOM_WM_FIELD(ObjShape, stroke_width, "stroke_width", dflt),
    LOOM_WM_FIELD(ObjShape, float_, "float", dflt),
    LOOM_WM_FIELD(ObjShape, story, "story", dflt),
    LOOM_WM_FIELD(ObjShape, freeform, "freeform", opt),
    js::field_if<&ObjShape::effects, &shape_effects_empty>("effects"),
    LOOM_WM_FIELD(ObjShape, extra, "extra", skip_default)};
constexpr js::RecordDesc json_record(const ObjShape*) { return js::record("shape", obj_shape_json); }
inline constexpr js::Field group_child_json[] = {
    LOOM_WM_FIELD(GroupChild, x, "x", dflt), LOOM_WM_FIELD(GroupChild, y, "y", dflt),
    LOOM_WM_FIELD(GroupChild, obj, "obj", dflt), LOOM_WM_FIELD(GroupChild, link, "link", opt)};
constexpr js::RecordDesc json_record(const GroupChild*) { return js::record("GroupChild", group_child_json); }
inline constexpr js::Field obj_group_json[] = {
    LOOM_WM_FIELD(ObjGroup, w, "w", dflt),         LOOM_WM_FIELD(ObjGroup, h, "h", dflt),
    LOOM_WM_FIELD(ObjGroup, float_, "float", dflt), LOOM_WM_FIELD(ObjGroup, ch_w, "ch_w", dflt),
    LOOM_WM_FIELD(ObjGroup, ch_h, "ch_h", dflt),   LOOM_WM_FIELD(ObjGroup, children, "children", dflt),
    LOOM_WM_FIELD(ObjGroup, canvas, "canvas", opt)};
constexpr js::RecordDesc json_record(const ObjGroup*) { return js::record("group", obj_group_json); }
inline constexpr js::Field obj_field_json[] = {
    LOOM_WM_FIELD(ObjField, instr, "instr", dflt),   LOOM_WM_FIELD(ObjField, result, "result", dflt),
    LOOM_WM_FIELD(ObjField, locked, "locked", dflt), LOOM_WM_FIELD(ObjField, dirty, "dirty", skip_false),
    LOOM_WM_FIELD(ObjField, code, "code", skip_false), LOOM_WM_FIELD(ObjField, form, "form", skip_empty)};
constexpr js::RecordDesc json_record(const ObjField*) { return js::record("field", obj_field_json); }
inline constexpr js::Field obj_field_start_json[] = {LOOM_WM_FIELD(ObjFieldStart, instr, "instr", req),
                                                     LOOM_WM_FIELD(ObjFieldStart, locked, "locked", dflt),
                                                     LOOM_WM_FIELD(ObjFieldStart, dirty, "dirty", skip_false)};
constexpr js::RecordDesc json_record(const ObjFieldStart*) { return js::record("fieldStart", obj_field_start_json); }
inline constexpr js::Field obj_control_start_json[] = {LOOM_WM_FIELD(ObjControlStart, control, "control", dflt)};
constexpr js::RecordDesc json_record(const ObjControlStart*) {
  return js::record("controlStart", obj_control_start_json);
}
inline constexpr js::Field obj_note_ref_json[] = {LOOM_WM_FIELD(ObjNoteRef, kind, "kind", dflt),
                                                  LOOM_WM_FIELD(ObjNoteRef, id, "id", dflt),
                                                  LOOM_WM_FIELD(ObjNoteRef, custom, "custom", dflt)};
constexpr js::RecordDesc json_record(const ObjNoteRef*) { return js::record("noteRef", obj_note_ref_json); }
inline constexpr js::Field obj_bm_start_json[] = {LOOM_WM_FIELD(ObjBookmarkStart, name, "name", dflt)};
constexpr js::RecordDesc json_record(const ObjBookmarkStart*) { return js::record("bookmarkStart", obj_bm_start_json); }
inline constexpr js::Field obj_bm_end_json[] = {LOOM_WM_FIELD(ObjBookmarkEnd, name, "name", dflt)};
constexpr js::RecordDesc json_record(const ObjBookmarkEnd*) { return js::record("bookmarkEnd", obj_bm_end_json); }
inline constexpr js::Field obj_cm_start_json[] = {LOOM_WM_FIELD(ObjCommentStart, id, "id", dflt)};
constexpr js::RecordDesc json_record(const ObjCommentStart*) { return js::record("commentStart", obj_cm_start_json); }
inline constexpr js::Field obj_cm_end_json[] = {LOOM_WM_FIELD(ObjCommentEnd, id, "id", dflt)};
constexpr js::RecordDesc json_record(const ObjCommentEnd*) { return js::record("commentEnd", obj_cm_end_json); }
inline constexpr js::Field obj_perm_start_json[] = {LOOM_WM_FIELD(ObjPermStart, id, "id", dflt),
                                                    LOOM_WM_FIELD(ObjPermStart, group, "group", skip_empty),
                                                    LOOM_WM_FIELD(ObjPermStart, editor, "editor", skip_empty)};
constexpr js::RecordDesc json_record(const ObjPermStart*) { return js::record("permStart", obj_perm_start_json); }
inline constexpr js::Field obj_perm_end_json[] = {LOOM_WM_FIELD(ObjPermEnd, id, "id", dflt)};
constexpr js::RecordDesc json_record(const ObjPermEnd*) { return js::record("permEnd", obj_perm_end_json); }
inline bool equation_math_empty(const ObjEquation& e) { return e.math.nodes.empty(); }
inline constexpr js::Field obj_equation_json[] = {
    LOOM_WM_FIELD(ObjEquation, linear, "linear", dflt), LOOM_WM_FIELD(ObjEquation, display, "display", dflt),
    js::field_if<&ObjEquation::math, &equation_math_empty>("math")};
constexpr js::RecordDesc json_record(const ObjEquation*) { return js::record("equation", obj_equation_json); }
inline bool ruby_props_empty(const ObjRuby& r) { return !r.props || r.props->is_empty(); }
inline constexpr js::Field obj_ruby_json[] = {
    LOOM_WM_FIELD(ObjRuby, base, "base", dflt),   LOOM_WM_FIELD(ObjRuby, ruby, "ruby", dflt),
    LOOM_WM_FIELD(ObjRuby, align, "align", dflt), LOOM_WM_FIELD(ObjRuby, size, "size", dflt),
    LOOM_WM_FIELD(ObjRuby, raise, "raise", dflt), LOOM_WM_FIELD(ObjRuby, base_size, "base_size", dflt),
    LOOM_WM_FIELD(ObjRuby, lang, "lang", skip_empty), js::field_if<&ObjRuby::props, &ruby_props_empty>("props")};
constexpr js::RecordDesc json_record(const ObjRuby*) { return js::record("ruby", obj_ruby_json); }
inline constexpr js::Field obj_pos_tab_json[] = {LOOM_WM_FIELD(ObjPositionalTab, align, "align", dflt),
                                                 LOOM_WM_FIELD(ObjPositionalTab, relative_to, "relative_to", dflt),
                                                 LOOM_WM_FIELD(ObjPositionalTab, leader, "leader", dflt)};
constexpr js::RecordDesc json_record(const ObjPositionalTab*) { return js::record("positionalTab", obj_pos_tab_json); }
inline constexpr js::Field obj_opaque_json[] = {LOOM_WM_FIELD(ObjOpaque, format, "format", dflt),
                                                LOOM_WM_FIELD(ObjOpaque, xml, "xml", dflt),
                                                LOOM_WM_FIELD(ObjOpaque, text, "text", dflt)};
constexpr js::RecordDesc json_record(const ObjOpaque*) { return js::record("opaque", obj_opaque_json); }

using InlineValue = InlineObject::Value;
inline constexpr js::Alt inline_object_alts[] = {
    js::alt<InlineValue, 0>("image"),          js::alt<InlineValue, 1>("graphic"),
    js::alt<InlineValue, 2>("shape"),          js::alt<InlineValue, 3>("group"),
    js::alt<InlineValue, 4>("field"),          js::alt<InlineValue, 5>("fieldStart"),
    js::alt<InlineValue, 6>("fieldEnd"),       js::alt<InlineValue, 7>("controlStart"),
    js::alt<InlineValue, 8>("controlEnd"),     js::alt<InlineValue, 9>("noteRef"),
    js::alt<InlineValue, 10>("bookmarkStart"), js::alt<InlineValue, 11>("bookmarkEnd"),
    js::alt<InlineValue, 12>("commentStart"),  js::alt<InlineValue, 13>("commentEnd"),
    js::alt<InlineValue, 14>("permStart"),     js::alt<InlineValue, 15>("permEnd"),
    js::alt<InlineValue, 16>("equation"),      js::alt<InlineValue, 17>("ruby"),
    js::alt<InlineValue, 18>("positionalTab"), js::alt<InlineValue, 19>("opaque")};
constexpr js::UnionDesc json_union(const InlineValue*) {
  return js::internal<InlineValue>("InlineObject", "type", inline_object_alts);
}
js::AsMember<&InlineObject::value> json_codec(const InlineObject*);

// ---- paragraphs and blocks

inline bool run_props_empty(const Run& r) { return r.props->is_empty(); }
inline constexpr js::Field run_json[] = {LOOM_WM_FIELD(Run, len, "len", req),
                                         js::field_if<&Run::props, &run_props_empty>("props")};
constexpr js::RecordDesc json_record(const Run*) { return js::record("Run", run_json); }
inline bool para_props_default(const Paragraph& p) { return p.props.is_empty(); }
inline bool para_mark_empty(const Paragraph& p) { return p.mark->is_empty(); }
inline constexpr js::Field paragraph_json[] = {
    LOOM_WM_FIELD(Paragraph, text, "text", dflt),
    LOOM_WM_FIELD(Paragraph, runs, "runs", dflt),
    js::field_if<&Paragraph::props, &para_props_default>("props"),
    js::field_if<&Paragraph::mark, &para_mark_empty>("mark"),
    LOOM_WM_FIELD(Paragraph, objects, "objects", skip_empty),
    LOOM_WM_FIELD(Paragraph, section, "section", opt)};
// Runs read from outside may not tile the text: they are normalised as every reader does.
inline bool paragraph_after_read(void* rec, js::In&) {
  static_cast<Paragraph*>(rec)->normalize_runs();
  return true;
}
constexpr js::RecordDesc json_record(const Paragraph*) {
  return js::record("Paragraph", paragraph_json, nullptr, &paragraph_after_read);
}

inline bool controls_empty_cell(const Cell& c) { return c.controls.is_empty(); }
inline bool controls_empty_row(const Row& r) { return r.controls.is_empty(); }
inline bool controls_empty_table(const Table& t) { return t.controls.is_empty(); }
inline constexpr js::Field cell_json[] = {LOOM_WM_FIELD(Cell, props, "props", dflt),
                                          LOOM_WM_FIELD(Cell, blocks, "blocks", dflt),
                                          js::field_if<&Cell::controls, &controls_empty_cell>("controls")};
constexpr js::RecordDesc json_record(const Cell*) { return js::record("Cell", cell_json); }
inline constexpr js::Field row_json[] = {LOOM_WM_FIELD(Row, props, "props", dflt),
                                         LOOM_WM_FIELD(Row, cells, "cells", dflt),
                                         js::field_if<&Row::controls, &controls_empty_row>("controls")};
constexpr js::RecordDesc json_record(const Row*) { return js::record("Row", row_json); }
inline constexpr js::Field table_json[] = {LOOM_WM_FIELD(Table, props, "props", dflt),
                                           LOOM_WM_FIELD(Table, grid, "grid", dflt),
                                           LOOM_WM_FIELD(Table, rows, "rows", dflt),
                                           js::field_if<&Table::controls, &controls_empty_table>("controls")};
constexpr js::RecordDesc json_record(const Table*) { return js::record("Table", table_json); }

using BlockValue = std::variant<Paragraph, Table>;
inline constexpr js::Alt block_alts[] = {js::alt<BlockValue, 0>("para"), js::alt<BlockValue, 1>("table")};
constexpr js::UnionDesc json_union(const BlockValue*) { return js::internal<BlockValue>("Block", "kind", block_alts); }
js::AsMember<&Block::value> json_codec(const Block*);

}  // namespace loom::wordmodel


namespace loom::wordmodel {

// ---- stories
inline bool text_body_default(const Part& p) { return p.body == TextBody{}; }
inline constexpr js::Field text_body_json[] = {
    LOOM_WM_FIELD(TextBody, vert, "vert", dflt),       LOOM_WM_FIELD(TextBody, anchor, "anchor", dflt),
    LOOM_WM_FIELD(TextBody, next, "next", dflt),       LOOM_WM_FIELD(TextBody, inset, "inset", dflt),
    LOOM_WM_FIELD(TextBody, autoFit, "autoFit", dflt), LOOM_WM_FIELD(TextBody, autoColor, "autoColor", opt)};
constexpr js::RecordDesc json_record(const TextBody*) { return js::record("TextBody", text_body_json); }
inline constexpr js::Field part_json[] = {LOOM_WM_FIELD(Part, kind, "kind", dflt),
                                          LOOM_WM_FIELD(Part, blocks, "blocks", dflt),
                                          js::field_if<&Part::body, &text_body_default>("body")};
constexpr js::RecordDesc json_record(const Part*) { return js::record("Part", part_json); }
inline constexpr js::Field note_separators_json[] = {
    LOOM_WM_FIELD(NoteSeparators, separator, "separator", dflt),
    LOOM_WM_FIELD(NoteSeparators, continuationSeparator, "continuationSeparator", dflt),
    LOOM_WM_FIELD(NoteSeparators, continuationNotice, "continuationNotice", dflt)};
constexpr js::RecordDesc json_record(const NoteSeparators*) {
  return js::record("NoteSeparators", note_separators_json);
}

// ---- styles
inline constexpr js::Field part_format_json[] = {
    LOOM_WM_FIELD(PartFormat, chr, "chr", dflt), LOOM_WM_FIELD(PartFormat, fill, "fill", dflt),
    LOOM_WM_FIELD(PartFormat, borders, "borders", dflt), LOOM_WM_FIELD(PartFormat, align, "align", dflt),
    LOOM_WM_FIELD(PartFormat, vAlign, "vAlign", dflt)};
constexpr js::RecordDesc json_record(const PartFormat*) { return js::record("PartFormat", part_format_json); }
#define LOOM_WM_T(m, rule) LOOM_WM_FIELD(TableStyleParts, m, #m, rule)
inline constexpr js::Field table_style_parts_json[] = {
    LOOM_WM_T(borders, dflt),        LOOM_WM_T(fill, dflt),         LOOM_WM_T(cellMargins, dflt),
    LOOM_WM_T(indent, opt),          LOOM_WM_T(headerFill, dflt),   LOOM_WM_T(headerChr, dflt),
    LOOM_WM_T(headerBorders, dflt),  LOOM_WM_T(bandFill, dflt),     LOOM_WM_T(bandChr, dflt),
    LOOM_WM_T(bandBorders, dflt),    LOOM_WM_T(bandSize, dflt),     LOOM_WM_T(colBandSize, dflt),
    LOOM_WM_T(firstColChr, dflt),    LOOM_WM_T(totalChr, dflt),     LOOM_WM_T(totalBorderTop, dflt),
    LOOM_WM_T(firstColFill, dflt),   LOOM_WM_T(firstColBorders, dflt), LOOM_WM_T(lastColFill, dflt),
    LOOM_WM_T(lastColChr, dflt),     LOOM_WM_T(lastColBorders, dflt), LOOM_WM_T(totalFill, dflt),
    LOOM_WM_T(totalBorders, dflt),   LOOM_WM_T(colBandFill, dflt),  LOOM_WM_T(colBandChr, dflt),
    LOOM_WM_T(colBandBorders, dflt), LOOM_WM_T(regions, skip_empty)};
#undef LOOM_WM_T
constexpr js::RecordDesc json_record(const TableStyleParts*) {
  return js::record("TableStyleParts", table_style_parts_json);
}
inline constexpr js::Field style_json[] = {
    LOOM_WM_FIELD(Style, id, "id", dflt),           LOOM_WM_FIELD(Style, name, "name", dflt),
    LOOM_WM_FIELD(Style, kind, "kind", dflt),       LOOM_WM_FIELD(Style, basedOn, "basedOn", dflt),
    LOOM_WM_FIELD(Style, next, "next", dflt),       LOOM_WM_FIELD(Style, linked, "linked", dflt),
    LOOM_WM_FIELD(Style, para, "para", dflt),       LOOM_WM_FIELD(Style, chr, "chr", dflt),
    LOOM_WM_FIELD(Style, priority, "priority", dflt), LOOM_WM_FIELD(Style, quick, "quick", dflt),
    LOOM_WM_FIELD(Style, hidden, "hidden", dflt),   LOOM_WM_FIELD(Style, builtin, "builtin", dflt),
    LOOM_WM_FIELD(Style, locked, "locked", skip_false), LOOM_WM_FIELD(Style, default_, "default", skip_false),
    LOOM_WM_FIELD(Style, table, "table", dflt),     LOOM_WM_FIELD(Style, paraChange, "paraChange", opt),
    LOOM_WM_FIELD(Style, chrChange, "chrChange", opt)};
constexpr js::RecordDesc json_record(const Style*) { return js::record("Style", style_json); }
inline constexpr js::Field style_sheet_json[] = {
    LOOM_WM_FIELD(StyleSheet, defaultChr, "defaultChr", dflt),
    LOOM_WM_FIELD(StyleSheet, defaultPara, "defaultPara", dflt),
    LOOM_WM_FIELD(StyleSheet, defaultParaPresent, "defaultParaPresent", dflt),
    LOOM_WM_FIELD(StyleSheet, styles, "styles", dflt),
    LOOM_WM_FIELD(StyleSheet, latentStyles, "latentStyles", opt)};
// Keys left out keep the built-in sheet's values.
constexpr js::RecordDesc json_record(const StyleSheet*) {
  return js::record("StyleSheet", style_sheet_json, &js::default_record<StyleSheet, &default_style_sheet>);
}

#undef LOOM_WM_FIELD

}  // namespace loom::wordmodel
