#pragma once
// The named decorative text styles offered for word art and text effects.

#include <optional>
#include <span>
#include <string_view>

#include "penloom/doc/text_effects.hpp"

namespace penloom::doc {

// The effects of the style `name` ("solid", "hollow", "sunset", "glowing", "outlined",
// "gradient", "shadowed", "reflected"; matched exactly), coloured from `theme` in colour-scheme
// order (dark 1, light 1, dark 2, light 2, accent 1..6); slots the list does not reach take the
// default theme's colours. Nothing for any other name.
std::optional<TextEffects> decorative_text_style(std::string_view name, std::span<const Rgb> theme);

}  // namespace penloom::doc
