// Decodes arbitrary bytes as one format (PICTURE_FORMAT) under small limits.
#include <cstddef>
#include <cstdint>

#include "loom/image_codecs/picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace loom::image_codecs;
  const DecodeLimits limits{1 << 22, 1 << 26, 4096, 4096, false};
  auto r = image_decode_by_format(ImageFormat::PICTURE_FORMAT, {data, size}, limits);
  if (!r) (void)r.error().message();
  return 0;
}
