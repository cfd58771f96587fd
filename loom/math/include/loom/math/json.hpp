#pragma once
// The JSON form of equations: `Math`, `MathProps` and `MNode` read and written by the loom/json
// engine, from every source (text, buffered value, tree) and into every writer. Keys, order,
// omission rules and tags are fixed: {"nodes":[{"t":"frac","kind":"bar","num":[...],...}]}.
// The descriptor tables live in one source file; records that hold an equation use these codecs
// like any other field type (`loom::json::field<&Object::math>("math")`).

#include "loom/json/codec.hpp"
#include "loom/math/tree.hpp"

namespace loom::math {

struct MathJsonCodec {
  static bool read(json::In& in, Math& v);
  static void write(json::Writer& w, const Math& v);
};
MathJsonCodec json_codec(const Math*);

struct MathPropsJsonCodec {
  static bool read(json::In& in, MathProps& v);
  static void write(json::Writer& w, const MathProps& v);
};
MathPropsJsonCodec json_codec(const MathProps*);

struct MNodeJsonCodec {
  static bool read(json::In& in, MNode& v);
  static void write(json::Writer& w, const MNode& v);
};
MNodeJsonCodec json_codec(const MNode*);

}  // namespace loom::math
