// A sources file as product records: any bytes give a list or an error, never a crash.
#include <cstddef>
#include <cstdint>

#include "penloom/docx/bridge.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto sources = penloom::docx::docx_sources_from_xml({data, size});
  if (!sources) (void)sources.error().message();
  return 0;
}
