#pragma once
// Equation text through layout's one shaping entry.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <penloom/layout/shaping.hpp>

namespace penloom::layout {

// Shapes `text` in `face`, with the script-style feature ("ssty") at `scriptLevel` when it is
// above 0. Lengths in font units, y upwards; clusters are byte offsets.
inline std::vector<ShapedGlyph> shape_math_glyphs(const fonts::FaceRef& face, std::string_view text,
                                                  uint8_t scriptLevel) {
  std::vector<ShapingFeature> features;
  if (scriptLevel > 0) features.push_back({std::array<char, 4>{'s', 's', 't', 'y'}, scriptLevel, 0, UINT32_MAX});
  return shape_text(face, text, features, {}, {});
}

}  // namespace penloom::layout
