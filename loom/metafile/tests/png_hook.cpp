#include "png_hook.hpp"

#include <png.h>

namespace mftest {

using namespace loom::metafile;

namespace {
std::optional<std::pair<uint32_t, uint32_t>> probe(std::span<const uint8_t> b, uint64_t) {
  if (sniff_raster_kind(b) != RasterKind::Png) return std::nullopt;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, b.data(), b.size())) return std::nullopt;
  std::pair<uint32_t, uint32_t> s{img.width, img.height};
  png_image_free(&img);
  return s;
}
std::optional<DecodedBitmap> decode(std::span<const uint8_t> b, uint32_t max_side, uint64_t max_memory) {
  if (sniff_raster_kind(b) != RasterKind::Png) return std::nullopt;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, b.data(), b.size())) return std::nullopt;
  if (img.width > max_side || img.height > max_side || uint64_t(img.width) * img.height * 4 > max_memory) {
    png_image_free(&img);
    return std::nullopt;
  }
  img.format = PNG_FORMAT_RGBA;
  DecodedBitmap out;
  out.width = img.width, out.height = img.height;
  out.pixels.resize(uint64_t(img.width) * img.height * 4);
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
  return out;
}
const RasterDecoder kPng{probe, decode};
}  // namespace

const RasterDecoder* png_raster_decoder() { return &kPng; }

}  // namespace mftest
