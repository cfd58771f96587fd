#pragma once
// Unicode White_Space and trimming by it, for the text readers of this component.

#include <string_view>

namespace loom::flow::detail {

bool is_space(char32_t c);
// Trims Unicode white space at both ends.
std::string_view trim(std::string_view s);

}  // namespace loom::flow::detail
