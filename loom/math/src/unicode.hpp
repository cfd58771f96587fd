#pragma once
// Character classes and UTF-8 helpers used by the equation readers and writers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loom::math::uni {

bool is_white_space(char32_t c);
bool is_alphabetic(char32_t c);
// The Unicode numeric categories (decimal digit, letter number, other number).
bool is_numeric(char32_t c);
inline bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool is_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }
// A letter as the writers count them: ASCII, or alphabetic from U+00AA on.
inline bool is_letter(char32_t c) { return is_ascii_letter(c) || (c >= 0xAA && is_alphabetic(c)); }

// The characters of a text; stops after `limit` characters, setting `cut` when more followed.
std::vector<char32_t> decode(std::string_view s, std::size_t limit = SIZE_MAX, bool* cut = nullptr);
void append(std::string& out, char32_t c);
std::string encode(char32_t c);
std::string encode(const std::vector<char32_t>& cs, std::size_t from = 0, std::size_t to = SIZE_MAX);
// The first character of a text (U+FFFD for invalid bytes); 0 when empty.
char32_t first_char(std::string_view s);
char32_t last_char(std::string_view s);
// Number of characters.
std::size_t length(std::string_view s);
// Unicode White_Space trimmed at both ends.
std::string_view trim(std::string_view s);
// ASCII white space (tab, line feed, carriage return, space) trimmed.
std::string_view trim_ascii(std::string_view s);

}  // namespace loom::math::uni
