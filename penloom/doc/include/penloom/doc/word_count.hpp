#pragma once
// Word and character statistics.

#include <cstdint>
#include <string_view>

#include "penloom/doc/block.hpp"
#include "penloom/doc/records.hpp"

namespace penloom::doc {

// Words end at white space and at U+FFFC; a piece counts when it holds a letter or digit; each
// ideograph counts as a word of its own.
uint64_t count_words(std::string_view text);
// The characters that are not Unicode white space.
uint64_t count_non_whitespace_chars(std::string_view text);
// The words of the blocks with their list labels (bullets and unnumbered levels add none),
// tables entered to the walk depth; saturating.
uint64_t blocks_word_count(const Blocks& blocks, const Numbering& numbering, const StyleSheet& styles);

}  // namespace penloom::doc
