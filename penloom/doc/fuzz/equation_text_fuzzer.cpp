// Equation text typed or pasted by users: the linear and LaTeX readers, the writers over what
// they read, and EQ overstrike field codes. Any input ends with a tree no deeper than the readers'
// limits allow, and the writers take back any tree.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loom/base/panic.hpp"
#include "penloom/doc/enclosed_chars.hpp"
#include "penloom/doc/equation_text.hpp"

using namespace penloom::doc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto linear = math_from_linear_text(text);
  (void)math_latex::to_latex(linear);
  auto again = math_from_linear_text(math_latex::to_linear(linear));
  auto latex = math_latex::from_latex(text);
  (void)math_latex::to_linear(latex);
  (void)math_latex::from_latex(math_latex::to_latex(latex));
  if (auto o = math_latex::parse_eq_overstrike(text); o && o->items.size() > 16) loom::panic("too many overstrike items");
  if (auto e = parse_enclosed_field(text)) (void)enclosed_field_code(*e);
  (void)is_enclosable_text(text);
  return 0;
}
