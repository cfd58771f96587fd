// The text forms of equations as the editing operations see them: the document's own linear and
// LaTeX forms and keyword table (equation_text.hpp), or, in a build without them, the equation
// model's readers and writers, which follow the same notations.

#include "equation_forms.hpp"

#if __has_include("penloom/doc/equation_text.hpp")
#include "penloom/doc/equation_text.hpp"
#define PENLOOM_DOC_EQUATION_TEXT 1
#else
#include "loom/math/latex.hpp"
#include "loom/math/linear.hpp"
#endif

namespace penloom::doc::math_edit::forms {

#ifdef PENLOOM_DOC_EQUATION_TEXT
loom::math::MList read_linear(std::string_view text) { return math_from_linear_text(text); }
loom::math::MList read_latex(std::string_view text) { return math_latex::from_latex(text); }
std::string write_linear(const loom::math::MList& nodes) {
  std::string out;
  math_latex::write_linear_list(nodes, out, 0);
  return out;
}
std::optional<char32_t> symbol_for_name(std::string_view name) { return math_latex::symbol_for_name(name); }
#else
loom::math::MList read_linear(std::string_view text) { return loom::math::unicodemath_read(text); }
loom::math::MList read_latex(std::string_view text) { return loom::math::latex_math_nodes(text); }
std::string write_linear(const loom::math::MList& nodes) { return loom::math::unicodemath_string(nodes); }
std::optional<char32_t> symbol_for_name(std::string_view name) { return loom::math::latex_symbol_lookup(name); }
#endif

}  // namespace penloom::doc::math_edit::forms
