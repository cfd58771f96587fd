#pragma once
// The text forms the editing operations call: the linear reader and writer, the LaTeX reader and
// the control-word lookup. One seam, so the editing code names each form once.

#include <optional>
#include <string>
#include <string_view>

#include "loom/math/tree.hpp"

namespace penloom::doc::math_edit::forms {

loom::math::MList read_linear(std::string_view text);
loom::math::MList read_latex(std::string_view text);
// The linear text of a node list, written at level 0 (a run's text unchanged).
std::string write_linear(const loom::math::MList& nodes);
// The symbol of a control word ("alpha" gives U+03B1), with the styled-letter names.
std::optional<char32_t> symbol_for_name(std::string_view name);

}  // namespace penloom::doc::math_edit::forms
