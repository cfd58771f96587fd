#pragma once
// The tables of the content records' JSON forms (private to the family's source file,
// json_content.cpp; other files use the compiled entry points of json/content.hpp).
//
// The JSON forms of content: inline objects and the drawing and control records they hold,
// paragraphs and runs, block lists with their tables, story parts, note separators and the
// style sheet.

#include "loom/wordmodel/content_control.hpp"
#include "loom/wordmodel/content_keys.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/document_keys.hpp"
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
    LOOM_JSON_KEY(EmbeddedRef, id, "id", req) LOOM_JSON_KEY(EmbeddedRef, kind, "kind", req)
    LOOM_JSON_KEY(EmbeddedRef, target, "target", req) LOOM_JSON_KEY(EmbeddedRef, external, "external", req)};
constexpr js::RecordDesc json_record(const EmbeddedRef*) { return js::record("EmbeddedRef", embedded_ref_json); }
inline constexpr js::Field embedded_json[] = {LOOM_JSON_KEY(Embedded, xml, "xml", req)
                                              LOOM_JSON_KEY(Embedded, refs, "refs", req)};
constexpr js::RecordDesc json_record(const Embedded*) { return js::record("Embedded", embedded_json); }

inline constexpr js::Alt path_seg_alts[] = {js::newtype_alt<PathSeg, 0, &PathMove::pt>("move"),
                                            js::newtype_alt<PathSeg, 1, &PathLine::pt>("line"),
                                            js::newtype_alt<PathSeg, 2, &PathCubic::pts>("cubic"),
                                            js::alt<PathSeg, 3>("close")};
constexpr js::UnionDesc json_union(const PathSeg*) { return js::external<PathSeg>("PathSeg", path_seg_alts); }

inline constexpr js::Field item_shape_json[] = {
    LOOM_JSON_KEY(ItemShape, rect, "rect", req) LOOM_JSON_KEY(ItemShape, kind, "kind", req)
    LOOM_JSON_KEY(ItemShape, fill, "fill", dflt) LOOM_JSON_KEY(ItemShape, stroke, "stroke", dflt)
    LOOM_JSON_KEY(ItemShape, stroke_width, "stroke_width", dflt) LOOM_JSON_KEY(ItemShape, alpha, "alpha", dflt)};
constexpr js::RecordDesc json_record(const ItemShape*) { return js::record("shape", item_shape_json); }
inline constexpr js::Field item_path_json[] = {
    LOOM_JSON_KEY(ItemPath, segs, "segs", req) LOOM_JSON_KEY(ItemPath, fill, "fill", dflt)
    LOOM_JSON_KEY(ItemPath, stroke, "stroke", dflt) LOOM_JSON_KEY(ItemPath, stroke_width, "stroke_width", dflt)};
constexpr js::RecordDesc json_record(const ItemPath*) { return js::record("path", item_path_json); }
inline constexpr js::Field item_text_json[] = {
    LOOM_JSON_KEY(ItemText, rect, "rect", req) LOOM_JSON_KEY(ItemText, text, "text", req)
    LOOM_JSON_KEY(ItemText, size, "size", req) LOOM_JSON_KEY(ItemText, color, "color", req)
    LOOM_JSON_KEY(ItemText, bold, "bold", dflt) LOOM_JSON_KEY(ItemText, align, "align", dflt)
    LOOM_JSON_KEY(ItemText, font, "font", dflt) LOOM_JSON_KEY(ItemText, angle, "angle", dflt)};
constexpr js::RecordDesc json_record(const ItemText*) { return js::record("text", item_text_json); }
inline constexpr js::Field item_image_json[] = {LOOM_JSON_KEY(ItemImage, rect, "rect", req)
                                                LOOM_JSON_KEY(ItemImage, media, "media", req)};
constexpr js::RecordDesc json_record(const ItemImage*) { return js::record("image", item_image_json); }
inline constexpr js::Alt graphic_item_alts[] = {js::alt<GraphicItem, 0>("shape"), js::alt<GraphicItem, 1>("path"),
                                                js::alt<GraphicItem, 2>("text"), js::alt<GraphicItem, 3>("image")};
constexpr js::UnionDesc json_union(const GraphicItem*) {
  return js::capital_names(js::internal<GraphicItem>("GraphicItem", "type", graphic_item_alts));
}

inline constexpr js::Field chart_axis_json[] = {
    LOOM_JSON_KEY(ChartAxis, title, "title", dflt) LOOM_JSON_KEY(ChartAxis, min, "min", dflt)
    LOOM_JSON_KEY(ChartAxis, max, "max", dflt) LOOM_JSON_KEY(ChartAxis, fmt, "fmt", dflt)
    LOOM_JSON_KEY(ChartAxis, gridlines, "gridlines", dflt) LOOM_JSON_KEY(ChartAxis, labels, "labels", dflt)
    LOOM_JSON_KEY(ChartAxis, line, "line", dflt)};
// An axis whose JSON leaves them out shows its labels and draws its line (the product's reading);
// a chart without an axis key gets that axis.
inline void chart_axis_init(void* r) {
  auto* a = static_cast<ChartAxis*>(r);
  *a = ChartAxis{};
  a->labels = a->line = true;
}
constexpr js::RecordDesc json_record(const ChartAxis*) {
  return js::record("ChartAxis", chart_axis_json, chart_axis_init);
}
inline constexpr js::Field chart_series_json[] = {
    LOOM_JSON_KEY(ChartSeries, name, "name", req) LOOM_JSON_KEY(ChartSeries, values, "values", dflt)
    LOOM_JSON_KEY(ChartSeries, fill, "fill", dflt) LOOM_JSON_KEY(ChartSeries, noFill, "noFill", dflt)
    LOOM_JSON_KEY(ChartSeries, lineW, "lineW", dflt) LOOM_JSON_KEY(ChartSeries, noLine, "noLine", dflt)
    LOOM_JSON_KEY(ChartSeries, markers, "markers", dflt) LOOM_JSON_KEY(ChartSeries, smooth, "smooth", dflt)
    LOOM_JSON_KEY(ChartSeries, labels, "labels", dflt) LOOM_JSON_KEY(ChartSeries, fmt, "fmt", dflt)};
constexpr js::RecordDesc json_record(const ChartSeries*) { return js::record("ChartSeries", chart_series_json); }
inline constexpr js::Field chart_spec_json[] = {
    LOOM_JSON_KEY(ChartSpec, kind, "type", req) LOOM_JSON_KEY(ChartSpec, categories, "categories", dflt)
    LOOM_JSON_KEY(ChartSpec, series, "series", dflt) LOOM_JSON_KEY(ChartSpec, title, "title", dflt)
    LOOM_JSON_KEY(ChartSpec, legend, "legend", dflt) LOOM_JSON_KEY(ChartSpec, dataLabels, "dataLabels", dflt)
    LOOM_JSON_KEY(ChartSpec, catAxis, "catAxis", dflt) LOOM_JSON_KEY(ChartSpec, valAxis, "valAxis", dflt)};
inline void chart_spec_init(void* r) {
  auto* c = static_cast<ChartSpec*>(r);
  *c = ChartSpec{};
  chart_axis_init(&c->catAxis);
  chart_axis_init(&c->valAxis);
}
constexpr js::RecordDesc json_record(const ChartSpec*) {
  return js::record("ChartSpec", chart_spec_json, chart_spec_init);
}
inline constexpr js::Field smart_art_item_json[] = {
    LOOM_JSON_KEY(SmartArtItem, text, "text", req) LOOM_JSON_KEY(SmartArtItem, level, "level", dflt)
    LOOM_JSON_KEY(SmartArtItem, color, "color", opt) LOOM_JSON_KEY(SmartArtItem, opacity, "opacity", opt)};
constexpr js::RecordDesc json_record(const SmartArtItem*) { return js::record("SmartArtItem", smart_art_item_json); }
inline constexpr js::Field smart_art_json[] = {LOOM_JSON_KEY(SmartArtSpec, layout, "layout", req)
                                               LOOM_JSON_KEY(SmartArtSpec, items, "items", dflt)
                                               LOOM_JSON_KEY(SmartArtSpec, colors, "colors", dflt)};
constexpr js::RecordDesc json_record(const SmartArtSpec*) { return js::record("SmartArtSpec", smart_art_json); }
inline constexpr js::Field graphic_json[] = {
    LOOM_JSON_KEY(Graphic, kind, "kind", req) LOOM_JSON_KEY(Graphic, items, "items", dflt)
    LOOM_JSON_KEY(Graphic, w, "w", dflt) LOOM_JSON_KEY(Graphic, h, "h", dflt)
    LOOM_JSON_KEY(Graphic, source, "source", opt) LOOM_JSON_KEY(Graphic, smart_art, "smartArt", opt)
    LOOM_JSON_KEY(Graphic, chart, "chart", opt)};
constexpr js::RecordDesc json_record(const Graphic*) { return js::record("Graphic", graphic_json); }
inline constexpr js::Field free_path_json[] = {LOOM_JSON_KEY(FreePath, pts, "pts", dflt)
                                               LOOM_JSON_KEY(FreePath, closed, "closed", dflt)};
constexpr js::RecordDesc json_record(const FreePath*) { return js::record("FreePath", free_path_json); }
inline constexpr js::Field freeform_json[] = {
    LOOM_JSON_KEY(Freeform, w, "w", dflt) LOOM_JSON_KEY(Freeform, h, "h", dflt)
    LOOM_JSON_KEY(Freeform, paths, "paths", dflt) LOOM_JSON_KEY(Freeform, alpha, "alpha", dflt)
    LOOM_JSON_KEY(Freeform, ink, "ink", opt) LOOM_JSON_KEY(Freeform, order, "order", opt)};
constexpr js::RecordDesc json_record(const Freeform*) { return js::record("Freeform", freeform_json); }
inline constexpr js::Field pic_fx_json[] = {
    LOOM_JSON_KEY(PicFx, bright, "bright", dflt) LOOM_JSON_KEY(PicFx, contrast, "contrast", dflt)
    LOOM_JSON_KEY(PicFx, transparency, "transparency", dflt) LOOM_JSON_KEY(PicFx, soft_edge_emu, "soft_edge_emu", opt)};
constexpr js::RecordDesc json_record(const PicFx*) { return js::record("PicFx", pic_fx_json); }
inline constexpr js::Field shape_effects_json[] = {LOOM_JSON_KEY(ShapeEffects, shadow, "shadow", opt)
                                                   LOOM_JSON_KEY(ShapeEffects, glow, "glow", opt)
                                                   LOOM_JSON_KEY(ShapeEffects, soft_edge, "softEdge", opt)};
constexpr js::RecordDesc json_record(const ShapeEffects*) { return js::record("ShapeEffects", shape_effects_json); }
inline constexpr js::Field arrow_style_json[] = {LOOM_ARROW_STYLE_KEYS(ArrowStyle, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const ArrowStyle*) { return js::record("ArrowStyle", arrow_style_json); }
inline constexpr js::Field conn_end_json[] = {LOOM_CONN_END_KEYS(ConnEnd, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const ConnEnd*) { return js::record("ConnEnd", conn_end_json); }
inline constexpr js::Field horizontal_rule_json[] = {
    LOOM_HORIZONTAL_RULE_KEYS(HorizontalRule, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const HorizontalRule*) {
  return js::record("HorizontalRule", horizontal_rule_json);
}
inline bool shape_extra_dash_solid(const ShapeExtra& e) { return e.dash.is_solid(); }
inline constexpr js::Field shape_extra_json[] = {
    LOOM_JSON_KEY(ShapeExtra, id, "id", skip_zero)
    LOOM_JSON_KEY(ShapeExtra, warp, "warp", opt)
    LOOM_JSON_KEY(ShapeExtra, start, "start", opt)
    LOOM_JSON_KEY(ShapeExtra, end, "end", opt)
    LOOM_JSON_KEY(ShapeExtra, arrowStart, "arrowStart", skip_false)
    LOOM_JSON_KEY(ShapeExtra, arrowEnd, "arrowEnd", skip_false)
    LOOM_JSON_KEY(ShapeExtra, startStyle, "startStyle", skip_default)
    LOOM_JSON_KEY(ShapeExtra, endStyle, "endStyle", skip_default)
    LOOM_JSON_KEY(ShapeExtra, corner, "corner", opt)
    js::field_if<&ShapeExtra::dash, &shape_extra_dash_solid>("dash"),
    LOOM_JSON_KEY(ShapeExtra, cap, "cap", skip_default)
    LOOM_JSON_KEY(ShapeExtra, outlineFill, "outlineFill", opt)
    LOOM_JSON_KEY(ShapeExtra, odfGeometry, "odfGeometry", opt)
    LOOM_JSON_KEY(ShapeExtra, hr, "hr", opt)};
constexpr js::RecordDesc json_record(const ShapeExtra*) { return js::record("ShapeExtra", shape_extra_json); }
inline constexpr js::Field wrap_polygon_json[] = {LOOM_WRAP_POLYGON_KEYS(WrapPolygon, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const WrapPolygon*) { return js::record("WrapPolygon", wrap_polygon_json); }
inline constexpr js::Field canvas_style_json[] = {LOOM_JSON_KEY(CanvasStyle, fill, "fill", dflt)
                                                  LOOM_JSON_KEY(CanvasStyle, stroke, "stroke", dflt)
                                                  LOOM_JSON_KEY(CanvasStyle, stroke_width, "strokeWidth", dflt)};
constexpr js::RecordDesc json_record(const CanvasStyle*) { return js::record("CanvasStyle", canvas_style_json); }
inline constexpr js::Field watermark_json[] = {LOOM_WATERMARK_KEYS(Watermark, LOOM_JSON_KEY, LOOM_JSON_KEY)};
// A watermark read without its keys is the product's default one: "DRAFT" in Aptos, silver,
// diagonal and semitransparent.
inline void watermark_init(void* r) {
  *static_cast<Watermark*>(r) = Watermark{"DRAFT", "Aptos", Rgb{0xC0, 0xC0, 0xC0}, true, true, std::nullopt};
}
constexpr js::RecordDesc json_record(const Watermark*) {
  return js::record("Watermark", watermark_json, watermark_init);
}
inline constexpr js::Field page_picture_json[] = {LOOM_PAGE_PICTURE_KEYS(PagePicture, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const PagePicture*) { return js::record("PagePicture", page_picture_json); }

// ---- content controls
inline constexpr js::Field list_item_json[] = {LOOM_LIST_ITEM_KEYS(ListItem, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const ListItem*) { return js::record("ListItem", list_item_json); }
inline constexpr js::Field radio_state_json[] = {
    LOOM_JSON_KEY(RadioState, form, "form", dflt) LOOM_JSON_KEY(RadioState, group, "group", dflt)
    LOOM_JSON_KEY(RadioState, default_selected, "defaultSelected", dflt)};
constexpr js::RecordDesc json_record(const RadioState*) { return js::record("RadioState", radio_state_json); }
inline constexpr js::Field ctl_text_json[] = {LOOM_CONTROL_TEXT_KEYS(CtlText, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CtlText*) { return js::record("Text", ctl_text_json); }
// A character given as a text of exactly one character; any other kind is refused as not a
// character (the product's reading).
struct CtlCharText {
  static bool read(js::In& in, char32_t& v) {
    if (js::peek_kind(in) != js::Peek::string) return js::fail_invalid_type(in, "a character");
    return js::CharAsString::read(in, v);
  }
  static void write(js::Writer& w, char32_t v) { js::CharAsString::write(w, v); }
};
#define WORDMODEL_JSON_CHAR(T, member, key, rule) js::field<&T::member, CtlCharText>(key, js::rule),
inline constexpr js::Field ctl_check_json[] = {
    LOOM_CONTROL_CHECK_BOX_KEYS(CtlCheckBox, LOOM_JSON_KEY, WORDMODEL_JSON_CHAR)};
constexpr js::RecordDesc json_record(const CtlCheckBox*) { return js::record("CheckBox", ctl_check_json); }
inline constexpr js::Field ctl_combo_json[] = {LOOM_CONTROL_LIST_KEYS(CtlComboBox, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CtlComboBox*) { return js::record("ComboBox", ctl_combo_json); }
inline constexpr js::Field ctl_drop_json[] = {LOOM_CONTROL_LIST_KEYS(CtlDropDown, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CtlDropDown*) { return js::record("DropDown", ctl_drop_json); }
inline constexpr js::Field ctl_date_json[] = {LOOM_CONTROL_DATE_KEYS(CtlDate, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CtlDate*) { return js::record("Date", ctl_date_json); }
inline constexpr js::Field ctl_gallery_json[] = {LOOM_CONTROL_GALLERY_KEYS(CtlGallery, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CtlGallery*) { return js::record("Gallery", ctl_gallery_json); }
inline constexpr js::Field ctl_repeat_json[] = {
    LOOM_CONTROL_REPEATING_SECTION_KEYS(CtlRepeatingSection, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const CtlRepeatingSection*) {
  return js::record("RepeatingSection", ctl_repeat_json);
}
inline constexpr js::Alt control_kind_alts[] = {
    js::alt<ControlKind, 0>("richText"),         js::alt<ControlKind, 1>("text"),
    js::alt<ControlKind, 2>("checkBox"),         js::alt<ControlKind, 3>("comboBox"),
    js::alt<ControlKind, 4>("dropDown"),         js::alt<ControlKind, 5>("date"),
    js::alt<ControlKind, 6>("picture"),          js::alt<ControlKind, 7>("gallery"),
    js::alt<ControlKind, 8>("repeatingSection"), js::alt<ControlKind, 9>("repeatingSectionItem")};
constexpr js::UnionDesc json_union(const ControlKind*) {
  return js::capital_names(js::internal<ControlKind>("ControlKind", "type", control_kind_alts));
}
inline constexpr js::Field content_control_json[] = {
    LOOM_CONTENT_CONTROL_KEYS(ContentControl, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const ContentControl*) {
  return js::record("ContentControl", content_control_json);
}
inline constexpr js::Field control_wrap_json[] = {LOOM_CONTROL_WRAP_KEYS(ControlWrap, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const ControlWrap*) { return js::record("ControlWrap", control_wrap_json); }

// ---- inline objects
inline constexpr js::Field alt_text_json[] = {LOOM_ALT_TEXT_KEYS(AltText, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const AltText*) { return js::record("AltText", alt_text_json); }
inline bool float_rot_zero(const Float& f) { return f.rot == 0; }
inline constexpr js::Field float_json[] = {
    LOOM_JSON_KEY(Float, wrap, "wrap", dflt)
    LOOM_JSON_KEY(Float, wrap_text, "wrapText", skip_default)
    LOOM_JSON_KEY(Float, h_rel, "hRel", dflt)
    LOOM_JSON_KEY(Float, v_rel, "vRel", dflt)
    LOOM_JSON_KEY(Float, x, "x", dflt)
    LOOM_JSON_KEY(Float, y, "y", dflt)
    LOOM_JSON_KEY(Float, h_align, "hAlign", opt)
    LOOM_JSON_KEY(Float, v_align, "vAlign", opt)
    LOOM_JSON_KEY(Float, dist, "dist", dflt)
    LOOM_JSON_KEY(Float, dist_top, "distTop", dflt)
    LOOM_JSON_KEY(Float, dist_bottom, "distBottom", dflt)
    LOOM_JSON_KEY(Float, effect, "effect", dflt)
    js::field_if<&Float::rot, &float_rot_zero>("rot"),
    LOOM_JSON_KEY(Float, flip_h, "flipH", skip_false)
    LOOM_JSON_KEY(Float, flip_v, "flipV", skip_false)
    LOOM_JSON_KEY(Float, wrap_polygon, "wrapPolygon", opt)
    LOOM_JSON_KEY(Float, alt, "alt", skip_default)
    LOOM_JSON_KEY(Float, hidden, "hidden", skip_false)
    LOOM_JSON_KEY(Float, outside_cell, "outsideCell", skip_false)
    LOOM_JSON_KEY(Float, z, "z", skip_zero)
    LOOM_JSON_KEY(Float, page, "page", skip_zero)
    LOOM_JSON_KEY(Float, bare_turn, "bareTurn", skip_false)};
// A placement read without "vRel" measures from the column, as the horizontal one does (the
// product's reading); the readers' in-memory default stays the paragraph.
inline Float json_default_float() {
  Float f;
  f.v_rel = AnchorBase::Column;
  return f;
}
inline void float_init(void* r) { *static_cast<Float*>(r) = json_default_float(); }
template <class T> void object_float_init(void* r) {
  *static_cast<T*>(r) = T{};
  static_cast<T*>(r)->float_ = json_default_float();
}
constexpr js::RecordDesc json_record(const Float*) { return js::record("Float", float_json, float_init); }


inline bool image_fx_default(const ObjImage& o) { return o.fx.is_default(); }
inline constexpr js::Field obj_image_json[] = {
    LOOM_JSON_KEY(ObjImage, media, "media", req) LOOM_JSON_KEY(ObjImage, w, "w", req)
    LOOM_JSON_KEY(ObjImage, h, "h", req) LOOM_JSON_KEY(ObjImage, alt, "alt", dflt)
    LOOM_JSON_KEY(ObjImage, float_, "float", dflt) LOOM_JSON_KEY(ObjImage, crop, "crop", dflt)
    js::field_if<&ObjImage::fx, &image_fx_default>("fx"), LOOM_JSON_KEY(ObjImage, ole, "ole", opt)};
constexpr js::RecordDesc json_record(const ObjImage*) {
  return js::record("image", obj_image_json, object_float_init<ObjImage>);
}
// A graphic object always holds its graphic: null is refused, as the product refuses it.
struct GraphicNotNull {
  static bool read(js::In& in, Owned<Graphic>& v) {
    Graphic g;
    if (!js::Codec<Graphic>::read(in, g)) return false;
    v = std::move(g);
    return true;
  }
  static void write(js::Writer& w, const Owned<Graphic>& v) { js::Codec<Owned<Graphic>>::write(w, v); }
};
inline constexpr js::Field obj_graphic_json[] = {
    LOOM_JSON_KEY(ObjGraphic, w, "w", req) LOOM_JSON_KEY(ObjGraphic, h, "h", req)
    LOOM_JSON_KEY(ObjGraphic, alt, "alt", dflt) LOOM_JSON_KEY(ObjGraphic, float_, "float", dflt)
    js::field<&ObjGraphic::graphic, GraphicNotNull>("graphic", js::req)};
constexpr js::RecordDesc json_record(const ObjGraphic*) {
  return js::record("graphic", obj_graphic_json, object_float_init<ObjGraphic>);
}
inline bool shape_effects_empty(const ObjShape& s) {
  return !s.effects.shadow && !s.effects.glow && !s.effects.soft_edge;
}
inline constexpr js::Field obj_shape_json[] = {
    LOOM_JSON_KEY(ObjShape, kind, "kind", req)
    LOOM_JSON_KEY(ObjShape, w, "w", req)
    LOOM_JSON_KEY(ObjShape, h, "h", req)
    LOOM_JSON_KEY(ObjShape, fill, "fill", dflt)
    LOOM_JSON_KEY(ObjShape, stroke, "stroke", dflt)
    LOOM_JSON_KEY(ObjShape, stroke_width, "stroke_width", dflt)
    LOOM_JSON_KEY(ObjShape, float_, "float", dflt)
    LOOM_JSON_KEY(ObjShape, story, "story", dflt)
    LOOM_JSON_KEY(ObjShape, freeform, "freeform", opt)
    js::field_if<&ObjShape::effects, &shape_effects_empty>("effects"),
    LOOM_JSON_KEY(ObjShape, extra, "extra", skip_default)};
constexpr js::RecordDesc json_record(const ObjShape*) {
  return js::record("shape", obj_shape_json, object_float_init<ObjShape>);
}
inline constexpr js::Field group_child_json[] = {
    LOOM_JSON_KEY(GroupChild, x, "x", req) LOOM_JSON_KEY(GroupChild, y, "y", req)
    LOOM_JSON_KEY(GroupChild, obj, "obj", req) LOOM_JSON_KEY(GroupChild, link, "link", opt)};
constexpr js::RecordDesc json_record(const GroupChild*) { return js::record("GroupChild", group_child_json); }
inline constexpr js::Field obj_group_json[] = {
    LOOM_JSON_KEY(ObjGroup, w, "w", req) LOOM_JSON_KEY(ObjGroup, h, "h", req)
    LOOM_JSON_KEY(ObjGroup, float_, "float", dflt) LOOM_JSON_KEY(ObjGroup, ch_w, "ch_w", req)
    LOOM_JSON_KEY(ObjGroup, ch_h, "ch_h", req) LOOM_JSON_KEY(ObjGroup, children, "children", req)
    LOOM_JSON_KEY(ObjGroup, canvas, "canvas", opt)};
constexpr js::RecordDesc json_record(const ObjGroup*) {
  return js::record("group", obj_group_json, object_float_init<ObjGroup>);
}
inline constexpr js::Field obj_field_json[] = {
    LOOM_JSON_KEY(ObjField, instr, "instr", req) LOOM_JSON_KEY(ObjField, result, "result", dflt)
    LOOM_JSON_KEY(ObjField, locked, "locked", dflt) LOOM_JSON_KEY(ObjField, dirty, "dirty", skip_false)
    LOOM_JSON_KEY(ObjField, code, "code", skip_false) LOOM_JSON_KEY(ObjField, form, "form", skip_empty)};
constexpr js::RecordDesc json_record(const ObjField*) { return js::record("field", obj_field_json); }
inline constexpr js::Field obj_field_start_json[] = {LOOM_JSON_KEY(ObjFieldStart, instr, "instr", req)
                                                     LOOM_JSON_KEY(ObjFieldStart, locked, "locked", dflt)
                                                     LOOM_JSON_KEY(ObjFieldStart, dirty, "dirty", skip_false)};
constexpr js::RecordDesc json_record(const ObjFieldStart*) { return js::record("fieldStart", obj_field_start_json); }
inline constexpr js::Field obj_control_start_json[] = {LOOM_JSON_KEY(ObjControlStart, control, "control", req)};
constexpr js::RecordDesc json_record(const ObjControlStart*) {
  return js::record("controlStart", obj_control_start_json);
}
inline constexpr js::Field obj_note_ref_json[] = {LOOM_JSON_KEY(ObjNoteRef, kind, "kind", req)
                                                  LOOM_JSON_KEY(ObjNoteRef, id, "id", req)
                                                  LOOM_JSON_KEY(ObjNoteRef, custom, "custom", dflt)};
constexpr js::RecordDesc json_record(const ObjNoteRef*) { return js::record("noteRef", obj_note_ref_json); }
inline constexpr js::Field obj_bm_start_json[] = {LOOM_JSON_KEY(ObjBookmarkStart, name, "name", req)};
constexpr js::RecordDesc json_record(const ObjBookmarkStart*) { return js::record("bookmarkStart", obj_bm_start_json); }
inline constexpr js::Field obj_bm_end_json[] = {LOOM_JSON_KEY(ObjBookmarkEnd, name, "name", req)};
constexpr js::RecordDesc json_record(const ObjBookmarkEnd*) { return js::record("bookmarkEnd", obj_bm_end_json); }
inline constexpr js::Field obj_cm_start_json[] = {LOOM_JSON_KEY(ObjCommentStart, id, "id", req)};
constexpr js::RecordDesc json_record(const ObjCommentStart*) { return js::record("commentStart", obj_cm_start_json); }
inline constexpr js::Field obj_cm_end_json[] = {LOOM_JSON_KEY(ObjCommentEnd, id, "id", req)};
constexpr js::RecordDesc json_record(const ObjCommentEnd*) { return js::record("commentEnd", obj_cm_end_json); }
inline constexpr js::Field obj_perm_start_json[] = {LOOM_JSON_KEY(ObjPermStart, id, "id", req)
                                                    LOOM_JSON_KEY(ObjPermStart, group, "group", skip_empty)
                                                    LOOM_JSON_KEY(ObjPermStart, editor, "editor", skip_empty)};
constexpr js::RecordDesc json_record(const ObjPermStart*) { return js::record("permStart", obj_perm_start_json); }
inline constexpr js::Field obj_perm_end_json[] = {LOOM_JSON_KEY(ObjPermEnd, id, "id", req)};
constexpr js::RecordDesc json_record(const ObjPermEnd*) { return js::record("permEnd", obj_perm_end_json); }
inline bool equation_math_empty(const ObjEquation& e) { return e.math.nodes.empty(); }
inline constexpr js::Field obj_equation_json[] = {
    LOOM_JSON_KEY(ObjEquation, linear, "linear", req) LOOM_JSON_KEY(ObjEquation, display, "display", dflt)
    js::field_if<&ObjEquation::math, &equation_math_empty>("math")};
constexpr js::RecordDesc json_record(const ObjEquation*) { return js::record("equation", obj_equation_json); }
inline bool ruby_props_empty(const ObjRuby& r) { return !r.props || r.props->is_empty(); }
inline constexpr js::Field obj_ruby_json[] = {
    LOOM_JSON_KEY(ObjRuby, base, "base", req) LOOM_JSON_KEY(ObjRuby, ruby, "ruby", req)
    LOOM_JSON_KEY(ObjRuby, align, "align", dflt) LOOM_JSON_KEY(ObjRuby, size, "size", req)
    LOOM_JSON_KEY(ObjRuby, raise, "raise", req) LOOM_JSON_KEY(ObjRuby, base_size, "base_size", dflt)
    LOOM_JSON_KEY(ObjRuby, lang, "lang", skip_empty) js::field_if<&ObjRuby::props, &ruby_props_empty>("props")};
constexpr js::RecordDesc json_record(const ObjRuby*) { return js::record("ruby", obj_ruby_json); }
inline constexpr js::Field obj_pos_tab_json[] = {LOOM_JSON_KEY(ObjPositionalTab, align, "align", dflt)
                                                 LOOM_JSON_KEY(ObjPositionalTab, relative_to, "relative_to", dflt)
                                                 LOOM_JSON_KEY(ObjPositionalTab, leader, "leader", dflt)};
constexpr js::RecordDesc json_record(const ObjPositionalTab*) { return js::record("positionalTab", obj_pos_tab_json); }
inline constexpr js::Field obj_opaque_json[] = {LOOM_JSON_KEY(ObjOpaque, format, "format", req)
                                                LOOM_JSON_KEY(ObjOpaque, xml, "xml", req)
                                                LOOM_JSON_KEY(ObjOpaque, text, "text", dflt)};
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
  return js::capital_names(js::internal<InlineValue>("InlineObject", "type", inline_object_alts));
}
js::AsMember<&InlineObject::value> json_codec(const InlineObject*);

// ---- paragraphs and blocks

inline bool run_props_empty(const Run& r) { return r.props->is_empty(); }
inline constexpr js::Field run_json[] = {LOOM_JSON_KEY(Run, len, "len", req)
                                         js::field_if<&Run::props, &run_props_empty>("props")};
constexpr js::RecordDesc json_record(const Run*) { return js::record("Run", run_json); }
inline bool para_props_default(const Paragraph& p) { return p.props.is_empty(); }
inline bool para_mark_empty(const Paragraph& p) { return p.mark->is_empty(); }
inline constexpr js::Field paragraph_json[] = {
    // A paragraph names its text and runs, as the product requires.
    LOOM_JSON_KEY(Paragraph, text, "text", req)
    LOOM_JSON_KEY(Paragraph, runs, "runs", req)
    js::field_if<&Paragraph::props, &para_props_default>("props"),
    js::field_if<&Paragraph::mark, &para_mark_empty>("mark"),
    LOOM_JSON_KEY(Paragraph, objects, "objects", skip_empty)
    LOOM_JSON_KEY(Paragraph, section, "section", opt)};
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
inline constexpr js::Field cell_json[] = {LOOM_JSON_KEY(Cell, props, "props", dflt)
                                          LOOM_JSON_KEY(Cell, blocks, "blocks", req)
                                          js::field_if<&Cell::controls, &controls_empty_cell>("controls")};
constexpr js::RecordDesc json_record(const Cell*) { return js::record("Cell", cell_json); }
inline constexpr js::Field row_json[] = {LOOM_JSON_KEY(Row, props, "props", dflt)
                                         LOOM_JSON_KEY(Row, cells, "cells", req)
                                         js::field_if<&Row::controls, &controls_empty_row>("controls")};
constexpr js::RecordDesc json_record(const Row*) { return js::record("Row", row_json); }
inline constexpr js::Field table_json[] = {LOOM_JSON_KEY(Table, props, "props", dflt)
                                           LOOM_JSON_KEY(Table, grid, "grid", req)
                                           LOOM_JSON_KEY(Table, rows, "rows", req)
                                           js::field_if<&Table::controls, &controls_empty_table>("controls")};
// A table read without its properties has the default look of a table read with "props":{}.
inline void table_init(void* r) {
  *static_cast<Table*>(r) = Table{};
  static_cast<Table*>(r)->props.look = kJsonDefaultLook;
}
constexpr js::RecordDesc json_record(const Table*) { return js::record("Table", table_json, table_init); }

using BlockValue = std::variant<Paragraph, Table>;
inline constexpr js::Alt block_alts[] = {js::alt<BlockValue, 0>("para"), js::alt<BlockValue, 1>("table")};
constexpr js::UnionDesc json_union(const BlockValue*) { return js::internal<BlockValue>("Block", "kind", block_alts); }
js::AsMember<&Block::value> json_codec(const Block*);

}  // namespace loom::wordmodel


namespace loom::wordmodel {

// ---- stories
inline bool text_body_default(const Part& p) { return p.body == TextBody{}; }
inline constexpr js::Field text_body_json[] = {LOOM_TEXT_BODY_KEYS(TextBody, LOOM_JSON_KEY, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const TextBody*) { return js::record("TextBody", text_body_json); }
inline constexpr js::Field part_json[] = {LOOM_JSON_KEY(Part, kind, "kind", dflt)
                                          LOOM_JSON_KEY(Part, blocks, "blocks", dflt)
                                          js::field_if<&Part::body, &text_body_default>("body")};
constexpr js::RecordDesc json_record(const Part*) { return js::record("Part", part_json); }
inline constexpr js::Field note_separators_json[] = {
    LOOM_NOTE_SEPARATORS_KEYS(NoteSeparators, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const NoteSeparators*) {
  return js::record("NoteSeparators", note_separators_json);
}

// ---- styles
inline constexpr js::Field part_format_json[] = {
    LOOM_JSON_KEY(PartFormat, chr, "chr", dflt) LOOM_JSON_KEY(PartFormat, fill, "fill", dflt)
    LOOM_JSON_KEY(PartFormat, borders, "borders", dflt) LOOM_JSON_KEY(PartFormat, align, "align", dflt)
    LOOM_JSON_KEY(PartFormat, vAlign, "vAlign", dflt)};
constexpr js::RecordDesc json_record(const PartFormat*) { return js::record("PartFormat", part_format_json); }
#define LOOM_WM_T(m, rule) LOOM_JSON_KEY(TableStyleParts, m, #m, rule)
inline constexpr js::Field table_style_parts_json[] = {
    LOOM_WM_T(borders, dflt) LOOM_WM_T(fill, dflt) LOOM_WM_T(cellMargins, dflt)
    LOOM_WM_T(indent, opt) LOOM_WM_T(headerFill, dflt) LOOM_WM_T(headerChr, dflt)
    LOOM_WM_T(headerBorders, dflt) LOOM_WM_T(bandFill, dflt) LOOM_WM_T(bandChr, dflt)
    LOOM_WM_T(bandBorders, dflt) LOOM_WM_T(bandSize, dflt) LOOM_WM_T(colBandSize, dflt)
    LOOM_WM_T(firstColChr, dflt) LOOM_WM_T(totalChr, dflt) LOOM_WM_T(totalBorderTop, dflt)
    LOOM_WM_T(firstColFill, dflt) LOOM_WM_T(firstColBorders, dflt) LOOM_WM_T(lastColFill, dflt)
    LOOM_WM_T(lastColChr, dflt) LOOM_WM_T(lastColBorders, dflt) LOOM_WM_T(totalFill, dflt)
    LOOM_WM_T(totalBorders, dflt) LOOM_WM_T(colBandFill, dflt) LOOM_WM_T(colBandChr, dflt)
    LOOM_WM_T(colBandBorders, dflt) LOOM_WM_T(regions, skip_empty)};
#undef LOOM_WM_T
constexpr js::RecordDesc json_record(const TableStyleParts*) {
  return js::record("TableStyleParts", table_style_parts_json);
}
inline constexpr js::Field style_json[] = {LOOM_STYLE_HEAD_KEYS(Style, LOOM_JSON_KEY) LOOM_STYLE_TAIL_KEYS(Style, LOOM_JSON_KEY)
    LOOM_STYLE_CHANGE_KEYS(Style, LOOM_JSON_KEY)};
constexpr js::RecordDesc json_record(const Style*) { return js::record("Style", style_json); }
// Document defaults that are given replace the built-in ones whole: a key they leave out is unset,
// not the built-in value (else a sheet without a default font would gain one on the way).
template <class T> struct FreshCodec {
  static bool read(js::In& in, T& v) {
    v = T{};
#define WORDMODEL_JSON_FRESH(T, member, key, rule) \
  js::field<&T::member, FreshCodec<std::remove_cvref_t<decltype(T::member)>>>(key, js::rule),
    return js::Codec<T>::read(in, v);
  }
  static void write(js::Writer& w, const T& v) { js::Codec<T>::write(w, v); }
};
inline constexpr js::Field style_sheet_json[] = {
    LOOM_STYLE_SHEET_KEYS(StyleSheet, LOOM_JSON_KEY, WORDMODEL_JSON_FRESH)};
// Keys left out keep the built-in sheet's values.
constexpr js::RecordDesc json_record(const StyleSheet*) {
  return js::record("StyleSheet", style_sheet_json, &js::default_record<StyleSheet, &default_style_sheet>);
}

}  // namespace loom::wordmodel
