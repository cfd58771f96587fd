#pragma once
// Where the caret may stop in paragraph text (byte offsets into UTF-8): at user-character
// (grapheme cluster) boundaries, but never inside a stacked syllable of the scripts that stack
// consonants (after a stacking sign, or before a dependent sign).

#include <cstddef>
#include <string_view>
#include <vector>

namespace penloom::doc {

bool is_caret_stop(std::string_view text, std::size_t off);
// The start of every caret unit, ascending; the end of the text is not listed.
std::vector<std::size_t> caret_stops(std::string_view text);
// The offsets of the letters that begin a new Myanmar syllable, ascending.
std::vector<std::size_t> myanmar_syllable_starts(std::string_view text);

}  // namespace penloom::doc
