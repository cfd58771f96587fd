// Colour texts.

#include "penloom/doc/color_values.hpp"

#include <fmt/format.h>

#include "loom/base/ascii.hpp"
#include "loom/wordmodel/color.hpp"

namespace penloom::doc {

namespace {
}  // namespace

std::optional<Color> parse_doc_color(std::string_view text) {
  if (loom::ascii_iequals(text, "auto") || loom::ascii_iequals(text, "automatic")) return Color{ColorAuto{}};
  if (auto c = loom::wordmodel::parse_hex_rgb(text)) return Color{ColorRgb{Rgb{c->r, c->g, c->b}}};
  return std::nullopt;
}

std::string color_hex(const Rgb& c) { return fmt::format("{:02X}{:02X}{:02X}", c[0], c[1], c[2]); }

}  // namespace penloom::doc
