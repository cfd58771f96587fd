#pragma once
// Unicode White_Space, for readers that trim names and values the way users type them.
#include <string_view>

namespace loom::utf8 {

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t c) noexcept;
// The text without Unicode white space at either end (invalid bytes are not white space).
std::string_view trim_white_space(std::string_view s) noexcept;

}  // namespace loom::utf8
