// Parses and decodes arbitrary bytes as a DDS texture under a small byte budget.
#include <cstddef>
#include <cstdint>

#include "loom/dds/dds.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace loom::dds;
  auto header = dds_parse_header({data, size});
  if (!header) return 0;
  if (dds_has_wide_channel(*header)) (void)dds_decode_u16(*header, 1 << 24);
  else (void)dds_decode_u8(*header, 1 << 24);
  return 0;
}
