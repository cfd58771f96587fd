#pragma once
// LaTeX math: formulas read into equation trees, and the text converters between LaTeX math and
// the linear format.
//
// The reader is forgiving: it never fails, and whatever it does not understand becomes visible
// text. It keeps the first problem it met as one warning. Input is cut at 20000 characters,
// sequences nest at most 64 levels and scripts and operator bodies are attached only to subtrees
// less than 32 levels deep, so any text is read in one bounded pass.

#include <optional>
#include <string>
#include <string_view>

#include "loom/math/tree.hpp"

namespace loom::math {

struct LatexMathResult {
  MList nodes;
  std::optional<std::string> warning;
};

LatexMathResult latex_math_read(std::string_view text);
MList latex_math_nodes(std::string_view text);

// The character of a LaTeX symbol name (with the double/script/fraktur prefixes).
std::optional<char32_t> latex_symbol_lookup(std::string_view name);
std::string unsupported_command_warning(std::string_view name);

// ---- text converters of the LaTeX document converter

std::string latex_to_linear(std::string_view latex);
std::string linear_to_latex(std::string_view linear, uint32_t depth = 0);

}  // namespace loom::math
