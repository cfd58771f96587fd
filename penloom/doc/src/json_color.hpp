#pragma once
// The two colour value forms of the model's JSON, which no table can say: an RGB colour is
// written as `[r,g,b]` but also read from six hexadecimal digits (with or without "#"), and a
// text colour is written as "Auto" or {"Rgb":[r,g,b]} but also read from the colour texts
// "auto", "automatic" and the hexadecimal form. Private to the family's source files.

#include <optional>
#include <vector>

#include "loom/json/record.hpp"
#include "penloom/doc/basics.hpp"

namespace penloom::doc {

struct RgbCodec {
  static bool read(loom::json::In& in, Rgb& v);
  static void write(loom::json::Writer& w, const Rgb& v);
};
struct OptRgbCodec {
  static bool read(loom::json::In& in, std::optional<Rgb>& v);
  static void write(loom::json::Writer& w, const std::optional<Rgb>& v);
};
struct RgbListCodec {
  static bool read(loom::json::In& in, std::vector<Rgb>& v);
  static void write(loom::json::Writer& w, const std::vector<Rgb>& v);
};
struct ColorCodec {
  static bool read(loom::json::In& in, Color& v);
  static void write(loom::json::Writer& w, const Color& v);
};

// Six hexadecimal digits, optionally after one "#", once white space round the text is removed.
std::optional<Rgb> parse_rgb_text(std::string_view text);

}  // namespace penloom::doc
