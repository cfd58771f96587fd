// The Flat OPC reader and the sniffer over arbitrary bytes, with small limits so that the size
// checks are reached too. Each read must end with parts or an error.
#include <cstddef>
#include <cstdint>
#include <span>

#include "loom/docx/flat_opc.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  (void)loom::docx::docx_sniff_xml_kind(bytes);
  loom::docx::FlatOpcLimits limits;
  limits.max_parts = 64;
  limits.max_elements = 4096;
  limits.max_part_bytes = 1 << 16;
  limits.max_total_bytes = 1 << 18;
  (void)loom::docx::read_flat_opc_parts(bytes, limits);
  return 0;
}
