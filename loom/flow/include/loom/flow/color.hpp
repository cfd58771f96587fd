#pragma once
// Colours written the way style sheets write them (names, #rgb, #rgba, #rrggbb, #rrggbbaa,
// rgb()/rgba(), hsl()/hsla() in comma and space syntax) read into opaque RGB; a translucent
// colour is laid over white. Text from outside: every unreadable text gives no colour, nothing
// fails, and the work is linear in the text.

#include <cstdint>
#include <optional>
#include <string_view>

#include "loom/wordmodel/color.hpp"

namespace loom::flow {

std::optional<wordmodel::Rgb> css_color_parse(std::string_view text);
float css_alpha_parse(std::string_view text);
std::optional<uint8_t> css_rgb_channel_parse(std::string_view text);
std::optional<double> css_percent_fraction(std::string_view text);
wordmodel::Rgb hsl_to_rgb(double hue, double saturation, double lightness);
wordmodel::Rgb blend_over_white(uint8_t r, uint8_t g, uint8_t b, float alpha);

}  // namespace loom::flow
