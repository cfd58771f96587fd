// The text forms of equations as the editing operations see them: the document's own linear and
// LaTeX forms and keyword table.

#include "equation_forms.hpp"

#include "penloom/doc/equation_text.hpp"

namespace penloom::doc::math_edit::forms {

loom::math::MList read_linear(std::string_view text) { return math_from_linear_text(text); }
loom::math::MList read_latex(std::string_view text) { return math_latex::from_latex(text); }
std::string write_linear(const loom::math::MList& nodes) {
  std::string out;
  math_latex::write_linear_list(nodes, out, 0);
  return out;
}
std::optional<char32_t> symbol_for_name(std::string_view name) { return math_latex::symbol_for_name(name); }

}  // namespace penloom::doc::math_edit::forms
