// The text forms of equations as the editing operations see them.

#include "equation_forms.hpp"

#include "loom/math/latex.hpp"
#include "loom/math/linear.hpp"

namespace penloom::doc::math_edit::forms {

loom::math::MList read_linear(std::string_view text) { return loom::math::unicodemath_read(text); }
loom::math::MList read_latex(std::string_view text) { return loom::math::latex_math_nodes(text); }
std::string write_linear(const loom::math::MList& nodes) { return loom::math::unicodemath_string(nodes); }
std::optional<char32_t> symbol_for_name(std::string_view name) { return loom::math::latex_symbol_lookup(name); }

}  // namespace penloom::doc::math_edit::forms
