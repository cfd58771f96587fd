// Arbitrary bytes as LaTeX math: read into a tree (written as linear text and MathML) and through
// both text converters. Any crash, hang or sanitizer report is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/math/latex.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace loom::math;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  LatexMathResult r = latex_math_read(input);
  std::string linear = unicodemath_string(r.nodes);
  (void)mathml_write_math(r.nodes, false, linear);
  (void)linear_to_latex(latex_to_linear(input));
  return 0;
}
