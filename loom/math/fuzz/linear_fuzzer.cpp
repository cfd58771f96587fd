// Arbitrary bytes as linear text: read into a tree and written back as linear text, MathML and
// Office Math; also read as a MathML element. Any crash, hang or sanitizer report is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "loom/math/omml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace loom::math;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  MList nodes = unicodemath_read(input);
  std::string again = unicodemath_string(nodes);
  (void)unicodemath_read(again);
  std::string omml;
  omml_write(omml, nodes);
  (void)mathml_from_linear(input, true);
  if (auto tree = mathml_parse(input)) (void)mathml_to_unicodemath(*tree);
  return 0;
}
