#pragma once
// JSON forms of the shape property records (compiled once in json_shape.cpp).

#include "loom/json/record.hpp"
#include "penloom/doc/props_json.hpp"
#include "penloom/doc/shape_extras.hpp"

namespace penloom::doc {

// A solid fill without transparency is its bare colour; any other fill an object tagged "type".
struct FillCodec {
  static bool read(loom::json::In& in, Fill& v);
  static void write(loom::json::Writer& w, const Fill& v);
};
FillCodec json_codec(const Fill*);
// Presets as bare strings, a custom dash as {"custom": [[dash, space], ...]}.
struct LineDashCodec {
  static bool read(loom::json::In& in, LineDash& v);
  static void write(loom::json::Writer& w, const LineDash& v);
};
LineDashCodec json_codec(const LineDash*);

LOOM_JSON_COMPILED(LinearGradient)
LOOM_JSON_COMPILED(PathGradient)
LOOM_JSON_COMPILED(GradientKind)
LOOM_JSON_COMPILED(Gradient)
LOOM_JSON_COMPILED(ArrowStyle)
LOOM_JSON_COMPILED(ConnEnd)
LOOM_JSON_COMPILED(TextWarp)
LOOM_JSON_COMPILED(HorizontalRule)
LOOM_JSON_COMPILED(ShapeExtra)
LOOM_JSON_COMPILED(CanvasStyle)

}  // namespace penloom::doc
