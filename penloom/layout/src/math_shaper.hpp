#pragma once
// The one place where equation text meets the text shaper.

#include <cstdint>
#include <string_view>
#include <vector>

#include <penloom/fonts/font_face.hpp>

namespace penloom::layout {

// One shaped glyph; lengths in font units, y upwards.
struct ShapedMathGlyph {
  uint32_t glyph = 0;
  uint32_t cluster = 0;  // byte offset into the text
  float xAdvance = 0, xOffset = 0, yOffset = 0;
};

// Shapes `text` left to right in `face`, with the script-style feature ("ssty") at `scriptLevel`
// when it is above 0.
std::vector<ShapedMathGlyph> shape_math_glyphs(const fonts::FaceRef& face, std::string_view text,
                                               uint8_t scriptLevel);

}  // namespace penloom::layout
