// Run scripts from outside: any text through the script reader, which must end with a script
// or a message.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "run_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)penloom::cli::parse_run_script(text, std::string("base"));
  (void)penloom::cli::parse_run_script(text, std::nullopt);
  return 0;
}
