// The header probes of a mislabelled picture over any bytes: stream extents, declined layouts,
// the TIFF directory walk (both passes) and the decode estimates of every page it lists end
// with a result, never a crash, within their bounds.

#include <cstddef>
#include <cstdint>

#include "picture_probes.hpp"

using namespace penloom::validate;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const PictureBytes bytes(data, size);
  for (int format = kPictureFormatPng; format <= kPictureFormatBmp; ++format) {
    const std::uint64_t extent = picture_stream_extent(format, bytes);
    if (extent > size) __builtin_trap();
    (void)declined_layout_reason(format, bytes.first(extent));
    (void)estimate_decode_workspace(format, bytes, 4096, 4096, std::nullopt);
  }
  AlternateImageBudget budget{16u << 20, 16u << 20};
  TiffWalkOutcome outcome = tiff_walk_start(bytes, budget);
  if (auto* suspended = std::get_if<TiffWalkSuspended>(&outcome)) {
    outcome = tiff_walk_resume(std::move(suspended->walk), budget);
  }
  if (const auto* done = std::get_if<TiffWalkCompleted>(&outcome)) {
    for (const std::uint64_t offset : done->pages) {
      if (const auto page = read_tiff_page(bytes, offset)) {
        (void)check_tiff_jpeg_layout(bytes, *page);
        (void)estimate_decode_workspace(kPictureFormatTiff, bytes, page->width, page->height, page);
      }
    }
  }
  return 0;
}
