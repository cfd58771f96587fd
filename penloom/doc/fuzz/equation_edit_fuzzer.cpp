// Equation edit scripts: the text up to the first line feed is the equation in linear form, every
// byte after it one edit; no script may crash, leave the caret outside normal form or produce a
// tree that its JSON form does not give back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "equation_edit_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = all.find('\n');
  const std::string_view linear = all.substr(0, nl);
  const std::size_t ops_at = nl == std::string_view::npos ? size : nl + 1;
  penloom::doc::math_edit::script::run(linear, {data + ops_at, size - ops_at});
  return 0;
}
