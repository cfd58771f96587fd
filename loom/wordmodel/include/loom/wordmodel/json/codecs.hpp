#pragma once
// Value forms shared by the model's JSON declarations: enumeration names, owned members,
// colours (`Rgb`, `Color`) and fills. Records themselves are described by tables for the record
// engine (see props.hpp and content.hpp beside this header).

#include <string>
#include <string_view>
#include <variant>

#include "loom/base/owned.hpp"
#include "loom/json/reader.hpp"
#include "loom/json/record.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/color.hpp"

namespace loom::wordmodel {

// [r, g, b]; also read from six hexadecimal digits with an optional "#".
struct RgbCodec {
  static bool read(loom::json::In& in, Rgb& v);
  static void write(loom::json::Writer& w, const Rgb& v);
};
RgbCodec json_codec(const Rgb*);

// "Auto", or {"Rgb":[r,g,b]}; also read from a colour text ("auto", "RRGGBB", "#RRGGBB").
struct ColorCodec {
  static bool read(loom::json::In& in, Color& v);
  static void write(loom::json::Writer& w, const Color& v);
};
ColorCodec json_codec(const Color*);

// A fill: an opaque solid colour as a bare [r,g,b]; otherwise tagged by "type" ("solid",
// "gradient"). Reading accepts either form.
struct FillCodec {
  static bool read(loom::json::In& in, Fill& v);
  static void write(loom::json::Writer& w, const Fill& v);
};
FillCodec json_codec(const Fill*);

}  // namespace loom::wordmodel
