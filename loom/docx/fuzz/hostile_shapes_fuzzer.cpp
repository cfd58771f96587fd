// Structure-aware: the input chooses a hostile document shape and its size (first byte: shape,
// next two: size up to 4095), the package is built, read, and written back, so the reader and
// the writer meet the shapes at every size, not only those that random bytes reach. The rest of
// the input overwrites bytes of the built package from a point it chooses, so that near-valid
// variants of each shape are read too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "loom/docx/read_entry.hpp"
#include "loom/docx/package.hpp"
#include "loom/testsupport/hostile_docx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3 || size > (1u << 16)) return 0;
  const auto shapes = loom::testsupport::hostile_shapes();
  const auto shape = shapes[data[0] % shapes.size()].shape;
  const uint32_t n = (static_cast<uint32_t>(data[1]) << 8 | data[2]) & 0xFFF;
  std::vector<uint8_t> package = loom::testsupport::hostile_docx(shape, n);
  if (size > 7 && !package.empty()) {
    const uint32_t at = (static_cast<uint32_t>(data[3]) << 24 | data[4] << 16 | data[5] << 8 | data[6]) % package.size();
    for (std::size_t i = 7; i < size && at + i - 7 < package.size(); ++i) package[at + i - 7] = data[i];
  }
  auto doc = loom::docx::read_docx_bytes(package, loom::docx::DocxReadOptions{});
  if (doc) (void)loom::docx::docx_write_parts(*doc, loom::docx::DocxKind::Document);
  return 0;
}
