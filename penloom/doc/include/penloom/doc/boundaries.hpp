#pragma once
// Word, sentence and caret boundaries inside one paragraph's UTF-8 text, for caret movement,
// selection and deletion. Offsets are bytes; an offset inside a character is first moved back to
// its start and one past the end counts as the end. Every function is pure and total, and every
// offset returned is a character boundary from 0 to the text length.

#include <cstddef>
#include <string_view>
#include <utility>

namespace penloom::doc {

// Letters and digits (alphabetic or numeric), the apostrophe, the low line, the joiners and the
// Arabic tatweel and marks. U+2019 is not one.
bool is_word_char(char32_t c);
// The word at the offset with the spaces after it; between two non-word characters, the one
// character at the offset with its spaces.
std::pair<std::size_t, std::size_t> word_range_at(std::string_view text, std::size_t off);
// From the first character after a terminator (. ! ?) and its spaces to the next terminator and
// its spaces.
std::pair<std::size_t, std::size_t> sentence_range_at(std::string_view text, std::size_t off);
std::size_t prev_word_start(std::string_view text, std::size_t off);
std::size_t next_word_start(std::string_view text, std::size_t off);
std::size_t next_caret_stop(std::string_view text, std::size_t off);
std::size_t prev_caret_stop(std::string_view text, std::size_t off);
// Where a backward deletion starts: one code point in the scripts whose clusters users edit
// sign by sign, else a whole cluster.
std::size_t prev_delete_stop(std::string_view text, std::size_t off);
// Whether the first strong character (or direction mark) is right-to-left.
bool first_strong_is_rtl(std::string_view text);

}  // namespace penloom::doc
