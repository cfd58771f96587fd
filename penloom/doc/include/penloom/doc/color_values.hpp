#pragma once
// Colour texts as commands, readers and the conversion bridge give them, and the hexadecimal
// form in which colours are reported.

#include <optional>
#include <string>
#include <string_view>

#include "penloom/doc/basics.hpp"

namespace penloom::doc {

// "auto"/"automatic" in any ASCII case (untrimmed) give automatic; six hexadecimal digits after
// an optional "#", trimmed, give the colour; anything else nothing.
std::optional<Color> parse_doc_color(std::string_view text);
// Six uppercase hexadecimal digits, red, green, blue, without "#".
std::string color_hex(const Rgb& c);

}  // namespace penloom::doc
