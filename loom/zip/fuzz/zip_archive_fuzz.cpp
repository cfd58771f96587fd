// Opens arbitrary bytes as an archive and reads every entry under small limits.
#include <cstddef>
#include <cstdint>

#include "loom/zip/archive.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace loom::zip;
  auto archive = zip_open_archive(ArchiveBytes::borrowed({data, size}), 1000, 8 << 20);
  if (!archive) {
    (void)archive.error().message();
    return 0;
  }
  for (std::size_t i = 0; i < archive->entry_count(); ++i) {
    (void)zip_entry_size_at(*archive, i);
    auto r = zip_read_entry_at(*archive, i, 4 << 20);
    if (!r) (void)r.error().message();
    if (auto name = zip_entry_name(*archive, i)) {
      (void)zip_entry_size(*archive, *name);
      (void)zip_read_entry_by_name(*archive, *name, 4 << 20);
    }
  }
  return 0;
}
