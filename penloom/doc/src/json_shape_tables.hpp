#pragma once
// The family's JSON tables, private to its source file; everyone else calls the compiled
// entry points of the public header of the same name.
//
// JSON forms of the shape property records. Fields in declaration order, which is the JSON
// order; the rule says when a key is left out.

#include "json_color.hpp"
#include "json_props_tables.hpp"
#include "penloom/doc/shape_extras_json.hpp"

namespace penloom::doc {

inline constexpr lj::Field linear_gradient_json[] = {LOOM_JSON_KEY(LinearGradient, angle, "angle", dflt)
                                                     LOOM_JSON_KEY(LinearGradient, scaled, "scaled", dflt)};
constexpr lj::RecordDesc json_record(const LinearGradient*) { return lj::record("LinearGradient", linear_gradient_json); }
inline constexpr lj::Field path_gradient_json[] = {LOOM_JSON_KEY(PathGradient, shape, "shape", dflt)
                                                   LOOM_JSON_KEY(PathGradient, focus, "focus", dflt)};
constexpr lj::RecordDesc json_record(const PathGradient*) { return lj::record("PathGradient", path_gradient_json); }
inline constexpr lj::Alt gradient_kind_alts[] = {lj::alt<GradientKind, 0>("linear"), lj::alt<GradientKind, 1>("path")};
constexpr lj::UnionDesc json_union(const GradientKind*) {
  return lj::internal<GradientKind>("GradientKind", "type", gradient_kind_alts);
}

inline bool no_flip(const Gradient& g) { return g.flip == GradientFlip::none; }
inline constexpr lj::Field gradient_json[] = {
    LOOM_JSON_KEY(Gradient, stops, "stops", dflt) LOOM_JSON_KEY(Gradient, kind, "kind", dflt)
    LOOM_JSON_KEY(Gradient, tile, "tile", opt) LOOM_JSON_KEY(Gradient, rotWithShape, "rotWithShape", dflt)
    lj::field_if<&Gradient::flip, &no_flip>("flip")};
constexpr lj::RecordDesc json_record(const Gradient*) { return lj::record("Gradient", gradient_json); }

inline constexpr lj::Field arrow_style_json[] = {LOOM_JSON_KEY(ArrowStyle, kind, "kind", dflt)
                                                 LOOM_JSON_KEY(ArrowStyle, width, "width", dflt)
                                                 LOOM_JSON_KEY(ArrowStyle, length, "length", dflt)};
constexpr lj::RecordDesc json_record(const ArrowStyle*) { return lj::record("ArrowStyle", arrow_style_json); }

inline constexpr lj::Field conn_end_json[] = {LOOM_JSON_KEY(ConnEnd, id, "id", dflt) LOOM_JSON_KEY(ConnEnd, site, "site", dflt)};
constexpr lj::RecordDesc json_record(const ConnEnd*) { return lj::record("ConnEnd", conn_end_json); }

inline constexpr lj::Field text_warp_json[] = {LOOM_JSON_KEY(TextWarp, preset, "preset", dflt)
                                               LOOM_JSON_KEY(TextWarp, adj, "adj", skip_empty)};
constexpr lj::RecordDesc json_record(const TextWarp*) { return lj::record("TextWarp", text_warp_json); }

inline constexpr lj::Field horizontal_rule_json[] = {LOOM_JSON_KEY(HorizontalRule, pct, "pct", dflt)
                                                     LOOM_JSON_KEY(HorizontalRule, align, "align", dflt)
                                                     LOOM_JSON_KEY(HorizontalRule, standard, "standard", dflt)};
constexpr lj::RecordDesc json_record(const HorizontalRule*) { return lj::record("HorizontalRule", horizontal_rule_json); }

inline bool default_start_style(const ShapeExtra& e) { return e.startStyle == ArrowStyle{}; }
inline bool default_end_style(const ShapeExtra& e) { return e.endStyle == ArrowStyle{}; }
inline bool flat_cap(const ShapeExtra& e) { return e.cap == LineCap::flat; }
inline constexpr lj::Field shape_extra_json[] = {
    LOOM_JSON_KEY(ShapeExtra, id, "id", skip_zero) LOOM_JSON_KEY(ShapeExtra, warp, "warp", opt)
    LOOM_JSON_KEY(ShapeExtra, start, "start", opt) LOOM_JSON_KEY(ShapeExtra, end, "end", opt)
    LOOM_JSON_KEY(ShapeExtra, arrowStart, "arrowStart", skip_false) LOOM_JSON_KEY(ShapeExtra, arrowEnd, "arrowEnd", skip_false)
    lj::field_if<&ShapeExtra::startStyle, &default_start_style>("startStyle"),
    lj::field_if<&ShapeExtra::endStyle, &default_end_style>("endStyle"),
    LOOM_JSON_KEY(ShapeExtra, corner, "corner", opt) LOOM_JSON_KEY(ShapeExtra, dash, "dash", opt)
    lj::field_if<&ShapeExtra::cap, &flat_cap>("cap"),
    LOOM_JSON_KEY(ShapeExtra, outlineFill, "outlineFill", opt) LOOM_JSON_KEY(ShapeExtra, odfGeometry, "odfGeometry", opt)
    LOOM_JSON_KEY(ShapeExtra, hr, "hr", opt)};
constexpr lj::RecordDesc json_record(const ShapeExtra*) { return lj::record("ShapeExtra", shape_extra_json); }

// A canvas fill is a colour or a gradient, tried in that order on the value read whole (an
// untagged choice, "AnyForm" in its message); written as the fill it is.
struct CanvasFillCodec {
  static bool read(lj::In& in, std::optional<Fill>& v);
  static void write(lj::Writer& w, const std::optional<Fill>& v);
};
inline constexpr lj::Field canvas_style_json[] = {lj::field<&CanvasStyle::fill, CanvasFillCodec>("fill"),
                                                  lj::field<&CanvasStyle::stroke, OptRgbCodec>("stroke"),
                                                  LOOM_JSON_KEY(CanvasStyle, strokeWidth, "strokeWidth", dflt)};
constexpr lj::RecordDesc json_record(const CanvasStyle*) { return lj::record("CanvasStyle", canvas_style_json); }

// The object form of a solid fill with transparency, for the fill codec.
struct SolidForm {
  std::string type = "solid";
  Rgb color{};
  float transparency = 0;
};
inline constexpr lj::Field solid_form_json[] = {LOOM_JSON_KEY(SolidForm, type, "type", dflt)
                                                LOOM_JSON_KEY(SolidForm, color, "color", dflt)
                                                LOOM_JSON_KEY(SolidForm, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const SolidForm*) { return lj::record("SolidFill", solid_form_json); }

// Either form read at once: the keys of both, "type" choosing.
struct AnyFillForm {
  std::string type;
  Rgb color{};
  float transparency = 0;
  std::vector<GradStop> stops;
  GradientKind kind;
  std::optional<std::array<float, 4>> tile;
  bool rotWithShape = false;
  GradientFlip flip = GradientFlip::none;
};
inline constexpr lj::Field any_fill_form_json[] = {
    LOOM_JSON_KEY(AnyFillForm, type, "type", req) LOOM_JSON_KEY(AnyFillForm, color, "color", dflt)
    LOOM_JSON_KEY(AnyFillForm, transparency, "transparency", dflt) LOOM_JSON_KEY(AnyFillForm, stops, "stops", dflt)
    LOOM_JSON_KEY(AnyFillForm, kind, "kind", dflt) LOOM_JSON_KEY(AnyFillForm, tile, "tile", opt)
    LOOM_JSON_KEY(AnyFillForm, rotWithShape, "rotWithShape", dflt) LOOM_JSON_KEY(AnyFillForm, flip, "flip", dflt)};
constexpr lj::RecordDesc json_record(const AnyFillForm*) { return lj::record("Fill", any_fill_form_json); }

struct CustomDashForm {
  std::vector<std::pair<uint32_t, uint32_t>> custom;
};
inline constexpr lj::Field custom_dash_form_json[] = {LOOM_JSON_KEY(CustomDashForm, custom, "custom", req)};
constexpr lj::RecordDesc json_record(const CustomDashForm*) { return lj::record("LineDash", custom_dash_form_json); }

}  // namespace penloom::doc
