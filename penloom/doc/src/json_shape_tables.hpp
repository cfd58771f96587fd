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

inline constexpr lj::Field linear_gradient_json[] = {LOOM_JSON_KEY(LinearGradient, angle, "angle", req)
                                                     LOOM_JSON_KEY(LinearGradient, scaled, "scaled", dflt)};
constexpr lj::RecordDesc json_record(const LinearGradient*) { return lj::record("LinearGradient", linear_gradient_json); }
inline constexpr lj::Field path_gradient_json[] = {LOOM_JSON_KEY(PathGradient, shape, "shape", req)
                                                   LOOM_JSON_KEY(PathGradient, focus, "focus", req)};
constexpr lj::RecordDesc json_record(const PathGradient*) { return lj::record("PathGradient", path_gradient_json); }
inline constexpr lj::Alt gradient_kind_alts[] = {lj::alt<GradientKind, 0>("linear"), lj::alt<GradientKind, 1>("path")};
constexpr lj::UnionDesc json_union(const GradientKind*) {
  return lj::capital_names(lj::internal<GradientKind>("GradientKind", "type", gradient_kind_alts));
}

inline bool no_flip(const Gradient& g) { return g.flip == GradientFlip::none; }
inline constexpr lj::Field gradient_json[] = {
    LOOM_JSON_KEY(Gradient, stops, "stops", req) LOOM_JSON_KEY(Gradient, kind, "kind", req)
    LOOM_JSON_KEY(Gradient, tile, "tile", opt) LOOM_JSON_KEY(Gradient, rotWithShape, "rotWithShape", dflt)
    lj::field_if<&Gradient::flip, &no_flip>("flip")};
constexpr lj::RecordDesc json_record(const Gradient*) { return lj::record("Gradient", gradient_json); }

inline constexpr lj::Field arrow_style_json[] = {LOOM_ARROW_STYLE_KEYS(ArrowStyle, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const ArrowStyle*) { return lj::record("ArrowStyle", arrow_style_json); }

inline constexpr lj::Field conn_end_json[] = {LOOM_CONN_END_KEYS(ConnEnd, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const ConnEnd*) { return lj::record("ConnEnd", conn_end_json); }

inline constexpr lj::Field text_warp_json[] = {LOOM_TEXT_WARP_KEYS(TextWarp, LOOM_JSON_KEY)};
constexpr lj::RecordDesc json_record(const TextWarp*) { return lj::record("TextWarp", text_warp_json); }

inline constexpr lj::Field horizontal_rule_json[] = {
    LOOM_HORIZONTAL_RULE_KEYS(HorizontalRule, LOOM_JSON_KEY)};
inline void rule_defaults(void* r) { *static_cast<HorizontalRule*>(r) = HorizontalRule{0, Align::left, false}; }
constexpr lj::RecordDesc json_record(const HorizontalRule*) {
  return lj::record("HorizontalRule", horizontal_rule_json, &rule_defaults);
}

inline bool default_start_style(const ShapeExtra& e) { return e.startStyle == ArrowStyle{}; }
inline bool default_end_style(const ShapeExtra& e) { return e.endStyle == ArrowStyle{}; }
inline bool flat_cap(const ShapeExtra& e) { return e.cap == LineCap::flat; }
inline constexpr lj::Field shape_extra_json[] = {
    LOOM_JSON_KEY(ShapeExtra, id, "id", skip_zero) LOOM_JSON_KEY(ShapeExtra, warp, "warp", opt)
    LOOM_JSON_KEY(ShapeExtra, start, "start", opt) LOOM_JSON_KEY(ShapeExtra, end, "end", opt)
    LOOM_JSON_KEY(ShapeExtra, arrowStart, "arrowStart", skip_false) LOOM_JSON_KEY(ShapeExtra, arrowEnd, "arrowEnd", skip_false)
    lj::field_if<&ShapeExtra::startStyle, &default_start_style>("startStyle"),
    lj::field_if<&ShapeExtra::endStyle, &default_end_style>("endStyle"),
    LOOM_JSON_KEY(ShapeExtra, corner, "corner", opt) lj::field<&ShapeExtra::dash, NotNull<LineDash>>("dash", lj::opt),
    lj::field_if<&ShapeExtra::cap, &flat_cap>("cap"),
    LOOM_JSON_KEY(ShapeExtra, outlineFill, "outlineFill", opt) LOOM_JSON_KEY(ShapeExtra, odfGeometry, "odfGeometry", opt)
    LOOM_JSON_KEY(ShapeExtra, hr, "hr", opt)};
constexpr lj::RecordDesc json_record(const ShapeExtra*) { return lj::record("ShapeExtra", shape_extra_json); }

inline constexpr lj::Field canvas_style_json[] = {LOOM_JSON_KEY(CanvasStyle, fill, "fill", dflt)
                                                  DOC_JSON_OPT_RGB(CanvasStyle, stroke, "stroke", dflt)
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

// The tagged forms of a shape fill: a solid colour with its transparency, or a gradient whose
// keys stand beside the tag.
struct SolidShapeFill {
  Rgb color{};
  float transparency = 0;
};
inline constexpr lj::Field solid_shape_fill_json[] = {DOC_JSON_RGB(SolidShapeFill, color, "color", req)
                                                      LOOM_JSON_KEY(SolidShapeFill, transparency, "transparency", dflt)};
constexpr lj::RecordDesc json_record(const SolidShapeFill*) { return lj::record("Solid", solid_shape_fill_json); }
using TaggedFill = std::variant<SolidShapeFill, Gradient>;
inline constexpr lj::Alt tagged_fill_alts[] = {lj::alt<TaggedFill, 0>("solid"), lj::alt<TaggedFill, 1>("gradient")};
constexpr lj::UnionDesc json_union(const TaggedFill*) {
  return lj::capital_names(lj::internal<TaggedFill>("Tagged", "type", tagged_fill_alts));
}

// The dash style as written: eleven plain values named by a text, and "custom" carrying its
// pairs, {"custom": [[dash, space], ...]}.
namespace dash_form {
template <std::size_t I> struct Plain {};
struct Custom {
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
};
using Form = std::variant<Plain<0>, Plain<1>, Plain<2>, Plain<3>, Plain<4>, Plain<5>, Plain<6>, Plain<7>, Plain<8>,
                          Plain<9>, Plain<10>, Custom>;
inline constexpr lj::Alt form_alts[] = {
    lj::alt<Form, 0>("solid"),         lj::alt<Form, 1>("dot"),          lj::alt<Form, 2>("dash"),
    lj::alt<Form, 3>("longDash"),      lj::alt<Form, 4>("dashDot"),      lj::alt<Form, 5>("longDashDot"),
    lj::alt<Form, 6>("longDashDotDot"), lj::alt<Form, 7>("systemDash"),  lj::alt<Form, 8>("systemDot"),
    lj::alt<Form, 9>("systemDashDot"), lj::alt<Form, 10>("systemDashDotDot"),
    lj::newtype_alt<Form, 11, &Custom::pairs>("custom")};
constexpr lj::UnionDesc json_union(const Form*) { return lj::external<Form>("DashStyle", form_alts); }
}  // namespace dash_form

}  // namespace penloom::doc
