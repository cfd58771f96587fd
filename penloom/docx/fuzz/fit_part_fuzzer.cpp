// The fit-state part reader: any bytes give a fit state or nothing, never a crash.
#include <cstddef>
#include <cstdint>

#include "penloom/docx/bridge.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto state = penloom::docx::fit_state_from_part({data, size});
  if (state) (void)penloom::docx::fit_state_to_part(*state);
  return 0;
}
