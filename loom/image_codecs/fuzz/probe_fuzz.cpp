// Probes arbitrary bytes: the size from the header alone, or an error; and the TIFF directory
// catalogue with its SubIFD trees.
#include <cstddef>
#include <cstdint>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/tiff_pages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = loom::image_codecs::image_probe_dimensions({data, size});
  if (!r) (void)r.error().message();
  auto pages = loom::image_codecs::tiff_parse_header({data, size});
  if (!pages) (void)pages.error().message();
  return 0;
}
