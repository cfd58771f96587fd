// Arbitrary bytes as an Office Math part: every equation read is written back (as Office Math,
// linear text, MathML and JSON) and the written XML read again. Any crash, hang or sanitizer
// report is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/json/record.hpp"
#include "loom/math/json.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "loom/math/omml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace loom::math;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto options = omml_default_options();
  options.max_depth = size > 0 && (data[0] & 1) ? 100000 : 512;
  auto part = omml_read_part(input, options);
  if (!part) return 0;
  uint32_t counter = 0;
  for (auto& eq : *part) {
    std::string out;
    omml_write_equation(out, unicodemath_string(eq.math.nodes), eq.display, eq.math, eq.math.take_common_color());
    (void)omml_read_part(out, options);
    (void)omml_number_rows(eq.math, eq.display, counter);
    (void)mathml_write_math(eq.math.nodes, eq.display, "");
    auto json = loom::json::to_compact(eq.math);
    (void)loom::json::from_text<Math>(json);
  }
  (void)omml_read_math_props(input);
  return 0;
}
