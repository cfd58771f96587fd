#pragma once
// Small operations on drawing and effect properties shared by commands, layout and rendering:
// the names commands accept for wrap sides, underlines and shadow presets, where a shadow is
// drawn, and how far a rotated floating object reaches beyond its unrotated box.

#include <optional>
#include <string_view>
#include <utility>

#include "penloom/doc/anchor.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/text_effects.hpp"

namespace penloom::doc {

// "both"/"bothSides", "left", "right", "largest", trimmed and in any ASCII case.
std::optional<WrapSide> wrap_side_from_name(std::string_view name);
// The WordprocessingML underline names (heavy and long variants folded); single for any other.
Underline underline_from_name(std::string_view name);
// The shadow presets by exact name ("offsetBottomRight", "offsetCenter", ...).
std::optional<Shadow> shadow_preset(std::string_view name);
// (dx, dy) in points; angles grow clockwise on the page.
std::pair<float, float> shadow_offset(const Shadow& s);
// (horizontal, vertical) outset of the rotated object's enclosing box on each side.
std::pair<float, float> rotation_outset(const Float& f, float w, float h, bool quarter_turn);

}  // namespace penloom::doc
