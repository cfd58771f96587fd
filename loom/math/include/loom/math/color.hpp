#pragma once
// Colour texts and HSL conversion: small helpers the whole system shares (the symbol-font
// characters that lived here are in symbol_fonts.hpp, included for their users).

#include <optional>
#include <string>
#include <string_view>

#include "loom/math/symbol_fonts.hpp"
#include "loom/math/tree.hpp"

namespace loom::math {

// Six hexadecimal digits, with or without one leading "#", white space around them allowed.
std::optional<Rgb> parse_hex_rgb(std::string_view text);
// Six upper-case hexadecimal digits, red first, without "#".
std::string format_hex_rgb(Rgb color);
// The CSS conversion: hue in turns, saturation and lightness in 0..1.
Rgb hsl_to_rgb(double hue, double saturation, double lightness);

}  // namespace loom::math
