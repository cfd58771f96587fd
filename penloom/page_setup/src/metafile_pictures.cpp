#include "penloom/page_setup/metafile_pictures.hpp"

#include "loom/metafile/metafile.hpp"
#include "penloom/page_setup/picture.hpp"

namespace penloom::page_setup {
namespace {

namespace mf = loom::metafile;

std::optional<std::pair<uint32_t, uint32_t>> probe(std::span<const uint8_t> bytes, uint64_t max_memory) {
  auto size = picture_dimensions(bytes);
  if (!size || uint64_t(size->first) * size->second > max_memory / 4) return std::nullopt;
  return size;
}

// The gate decodes to 8-bit grey, grey with alpha, RGB or RGBA; the metafile wants RGBA.
std::optional<mf::DecodedBitmap> decode(std::span<const uint8_t> bytes, uint32_t max_side, uint64_t max_memory) {
  auto picture = picture_decode_bytes(bytes, max_memory, max_side);
  if (!picture) return std::nullopt;
  unsigned channels = 0;
  switch (picture->layout) {
    case PixelLayout::Gray8: channels = 1; break;
    case PixelLayout::GrayAlpha8: channels = 2; break;
    case PixelLayout::Rgb8: channels = 3; break;
    case PixelLayout::Rgba8: channels = 4; break;
    default: return std::nullopt;
  }
  const uint64_t pixels = uint64_t(picture->width) * picture->height;
  if (picture->pixels.size() < pixels * channels || pixels > max_memory / 4) return std::nullopt;
  mf::DecodedBitmap out;
  out.width = picture->width;
  out.height = picture->height;
  if (channels == 4) {
    out.pixels = std::move(picture->pixels);
    out.pixels.resize(pixels * 4);
    return out;
  }
  out.pixels.resize(pixels * 4);
  const uint8_t* in = picture->pixels.data();
  uint8_t* o = out.pixels.data();
  for (uint64_t i = 0; i < pixels; ++i, in += channels, o += 4) {
    const bool grey = channels < 3;
    o[0] = in[0];
    o[1] = grey ? in[0] : in[1];
    o[2] = grey ? in[0] : in[2];
    o[3] = channels == 2 ? in[1] : 255;
  }
  return out;
}

const mf::RasterDecoder kGate{probe, decode};

}  // namespace

void install_metafile_picture_decoder() noexcept { mf::set_raster_decoder(&kGate); }

}  // namespace penloom::page_setup
