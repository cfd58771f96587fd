// Opens arbitrary bytes as a compound file, reads every stream, looks names up, and runs the
// DIFAT check on the same bytes.
#include <cstddef>
#include <cstdint>

#include "loom/cfb/compound_file.hpp"
#include "loom/cfb/difat_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace loom::cfb;
  std::span<const uint8_t> bytes(data, size);
  (void)check_compound_difat(bytes);
  auto file = CompoundFile::open(bytes, 16 << 20, 4096);
  if (!file) {
    (void)file.error().message();
    return 0;
  }
  for (uint32_t id = 0; id < file->entries().size(); ++id) {
    auto r = file->read_stream(id, 4 << 20);
    if (!r) (void)r.error().message();
    (void)file->find_path(file->entries()[id].name);
  }
  return 0;
}
