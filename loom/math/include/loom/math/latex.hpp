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
#include <vector>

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

// The longest prefix of the text that does not end in an ASCII letter ("2.5pt" gives "2.5").
std::string_view trim_trailing_ascii_letters(std::string_view text);
// Appends the characters that are neither white space nor U+2005, U+2009, U+205F.
void append_without_spaces(std::string& out, std::string_view text);

// ---- text converters of the LaTeX document converter

// For every position holding `open` that has a partner, the index of the matching `close`
// (nothing elsewhere); a `close` with no open partner is ignored.
std::vector<std::optional<std::size_t>> match_brackets(const std::u32string& text, char32_t open, char32_t close);

std::string latex_to_linear(std::string_view latex);
std::string linear_to_latex(std::string_view linear, uint32_t depth = 0);

}  // namespace loom::math
