// Targa writing: run-length packets per row, rows bottom to top, and the version 2.0 footer.
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/small_formats.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint32_t kTgaMaxSide = 65'535;
constexpr unsigned kTgaMaxPacket = 128;

void put16(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}

void write_row(const uint8_t* row, uint64_t width, unsigned bpp, std::vector<uint8_t>& out) {
  auto same = [&](uint64_t a, uint64_t b) { return std::memcmp(row + a * bpp, row + b * bpp, bpp) == 0; };
  uint64_t i = 0;
  while (i < width) {
    uint64_t run = 1;
    while (i + run < width && run < kTgaMaxPacket && same(i, i + run)) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(0x80 | (run - 1)));
      out.insert(out.end(), row + i * bpp, row + (i + 1) * bpp);
      i += run;
      continue;
    }
    uint64_t n = 1;
    while (i + n < width && n < kTgaMaxPacket && !(i + n + 1 < width && same(i + n, i + n + 1))) ++n;
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), row + i * bpp, row + (i + n) * bpp);
    i += n;
  }
}

}  // namespace

CodecResult<std::vector<uint8_t>> tga_encode(const ImageBuffer& image) {
  if (image.sample_type != SampleType::U8)
    return fail(CodecError::encode_failed(ImageFormat::Tga, fmt::format("{} samples (Targa stores 8 bits)",
                                                                        sample_type_name(image.sample_type))));
  const ColorModel m = image.color_model;
  if (m != ColorModel::Gray && m != ColorModel::GrayA && m != ColorModel::Rgb && m != ColorModel::Rgba)
    return fail(CodecError::encode_failed(ImageFormat::Tga, fmt::format("no Targa layout for {}", color_model_name(m))));
  if (image.width > kTgaMaxSide || image.height > kTgaMaxSide)
    return fail(CodecError::encode_failed(ImageFormat::Tga, fmt::format("dimensions exceed 65535x65535: {}x{}",
                                                                        image.width, image.height)));
  const unsigned bpp = channel_count(m);
  const uint64_t row_bytes = uint64_t(image.width) * bpp;
  if (image.pixels.size() != row_bytes * image.height) return fail(CodecError::invalid_image("buffer size mismatch"));
  const bool colour = m == ColorModel::Rgb || m == ColorModel::Rgba;
  std::vector<uint8_t> out(18, 0);
  out.reserve(image.pixels.size() + image.pixels.size() / 128 + 44);
  out[2] = colour ? 10 : 11;
  put16(out, 12, image.width);
  put16(out, 14, image.height);
  out[16] = uint8_t(bpp * 8);
  out[17] = has_alpha(m) ? 8 : 0;
  std::vector<uint8_t> row(row_bytes);
  for (uint64_t y = image.height; y-- > 0;) {
    std::memcpy(row.data(), image.pixels.data() + y * row_bytes, row_bytes);
    if (colour)
      for (uint64_t x = 0; x < row_bytes; x += bpp) std::swap(row[x], row[x + 2]);
    write_row(row.data(), image.width, bpp, out);
  }
  static constexpr char kFooter[] = "TRUEVISION-XFILE.";
  out.insert(out.end(), 8, 0);
  out.insert(out.end(), kFooter, kFooter + 17);
  out.push_back(0);
  return out;
}

}  // namespace loom::image_codecs
