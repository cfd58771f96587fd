#pragma once
// The levels list commands start from: the default level, the level that shows a bullet at a
// depth, and the levels a level text refers to ("%1" to "%9").

#include <cstdint>
#include <string_view>
#include <vector>

#include "penloom/doc/records.hpp"

namespace penloom::doc {

// Start 1, decimal, "%1.", left, indent 36, hanging 18, tab, restarting, nothing else set.
Level default_level();
// The default level showing `c` at zero-based `depth`: indent (depth + 1) × 36 points, and the
// symbol font the character needs (Arial for •, ▪ and ○; none for ASCII and the en dash;
// Segoe UI Symbol otherwise).
Level bullet_level(uint32_t depth, char32_t c);
// The distinct zero-based levels that `text` refers to, in order of first appearance; only the
// first 64 characters are looked at.
std::vector<uint32_t> level_text_references(std::string_view text);

}  // namespace penloom::doc
