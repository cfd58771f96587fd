// Colour texts.

#include "penloom/doc/color_values.hpp"

#include <fmt/format.h>

#include "loom/wordmodel/color.hpp"

namespace penloom::doc {

namespace {
bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}
}  // namespace

std::optional<Color> parse_doc_color(std::string_view text) {
  if (iequal(text, "auto") || iequal(text, "automatic")) return Color{ColorAuto{}};
  if (auto c = loom::wordmodel::parse_hex_rgb(text)) return Color{ColorRgb{Rgb{c->r, c->g, c->b}}};
  return std::nullopt;
}

std::string color_hex(const Rgb& c) { return fmt::format("{:02X}{:02X}{:02X}", c[0], c[1], c[2]); }

}  // namespace penloom::doc
