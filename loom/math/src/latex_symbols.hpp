#pragma once
// The table of LaTeX symbol names.

#include <cstddef>
#include <optional>
#include <string_view>

namespace loom::math {

// The character of a name of the table, byte for byte; nothing for other names.
std::optional<char32_t> latex_symbol_name(std::string_view name);
std::size_t latex_symbol_count();

}  // namespace loom::math
