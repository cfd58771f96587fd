// Cineon (version 4.5) frames: big-endian, one or three channels of 10-bit samples, three to a
// 32-bit word. Read into 16-bit pictures and written from them; no metadata travels.
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/dpx.hpp"
#include "loom/image_codecs/header_fields.hpp"
#include "loom/image_codecs/picture.hpp"
#include "film_file.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint64_t kCineonHeader = 2048;
constexpr uint8_t kMagic[4] = {0x80, 0x2A, 0x5F, 0xD7};

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Cineon, std::move(m)); }
CodecError failed(std::string m) { return CodecError::encode_failed(ImageFormat::Cineon, std::move(m)); }

uint32_t be32(std::span<const uint8_t> b, uint64_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

}  // namespace

CodecResult<ImageBuffer> cineon_read_image(std::span<const uint8_t> b, const DecodeLimits& limits, uint8_t* orientation) {
  if (b.size() < 4 || std::memcmp(b.data(), kMagic, 4) != 0) return fail(bad("missing the Cineon magic number (802A5FD7)"));
  auto need = [&](uint64_t n, const char* what) -> CodecResult<void> {
    if (b.size() < n) return fail(bad(fmt::format("the header ends before {}", what)));
    return {};
  };
  if (auto c = need(8, "the image data offset"); !c) return fail(c.error());
  const uint64_t offset = be32(b, 4);
  if (auto c = need(194, "the channel count"); !c) return fail(c.error());
  if (orientation) *orientation = b[192];
  const uint8_t channels = b[193];
  if (auto c = need(199, "the bits per pixel"); !c) return fail(c.error());
  const uint8_t bits = b[198];
  if (bits != 10)
    return fail(CodecError::unsupported(ImageFormat::Cineon, fmt::format("{}-bit samples (Cineon frames are 10-bit)", bits)));
  if (channels != 1 && channels != 3)
    return fail(CodecError::unsupported(ImageFormat::Cineon, fmt::format("{} channels (Cineon frames have 1 or 3)", channels)));
  if (auto c = need(204, "the pixels per line"); !c) return fail(c.error());
  const uint32_t width = be32(b, 200);
  if (auto c = need(208, "the lines per image"); !c) return fail(c.error());
  const uint32_t height = be32(b, 204);
  const ColorModel model = channels == 1 ? ColorModel::Gray : ColorModel::Rgb;
  if (auto c = image_check_raw_size(limits, width, height, model, SampleType::U16); !c) return fail(c.error());
  if (offset > b.size()) return fail(bad("the image data offset is past the end of the file"));
  const uint64_t n = uint64_t(channels) * width;
  const uint64_t line = (n + 2) / 3 * 4;
  const unsigned __int128 total = (unsigned __int128)line * height;
  if (total > UINT64_MAX) return fail(CodecError::limit("image too large"));
  if (total > b.size() - offset) return fail(bad("truncated image data"));
  std::vector<uint16_t> samples(n * height);
  for (uint64_t y = 0; y < height; ++y)
    if (auto c = dpx_unpack_line(b.subspan(offset + y * line, line), false, 10, 1, std::span(samples).subspan(y * n, n),
                                 ImageFormat::Cineon);
        !c)
      return fail(c.error());
  std::vector<uint8_t> pixels(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const uint32_t v = std::min<uint32_t>((uint32_t(samples[i]) * 131070 + 1022) / 2046, 65535);
    pixels[2 * i] = uint8_t(v), pixels[2 * i + 1] = uint8_t(v >> 8);
  }
  return image_from_raw_buffer(width, height, model, SampleType::U16, std::move(pixels));
}

CodecResult<ImageBuffer> cineon_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  uint8_t code = 0;
  auto image = cineon_read_image(bytes, limits, &code);
  if (!image || limits.keep_orientation || code == 0 || code > 7) return image;
  static constexpr uint16_t kExif[] = {1, 2, 4, 3, 5, 6, 8, 7};
  return image_apply_orientation(std::move(*image), kExif[code]);
}

CodecResult<std::vector<uint8_t>> cineon_write_image(const ImageBuffer& source, SampleType type, ColorModel model) {
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  const ColorModel m = image->color_model;
  if (m != ColorModel::Gray && m != ColorModel::Rgb) return fail(failed(fmt::format("Cineon cannot store {}", color_model_name(m))));
  if (image->sample_type != SampleType::U16)
    return fail(failed(fmt::format("cannot write {} samples at 10 bits", sample_type_name(image->sample_type))));
  const unsigned channels = m == ColorModel::Gray ? 1 : 3;
  const uint64_t n = uint64_t(channels) * image->width;
  const unsigned __int128 count = (unsigned __int128)n * image->height;
  if (count > UINT64_MAX / 2) return fail(failed("image too large"));
  if (image->pixels.size() != uint64_t(count) * 2) return fail(failed("the image has the wrong number of samples"));
  const uint64_t line = (n + 2) / 3 * 4;
  const unsigned __int128 data = (unsigned __int128)line * image->height;
  auto started = film_file_start(ImageFormat::Cineon, "Cineon", kCineonHeader, data);
  if (!started) return fail(started.error());
  std::vector<uint8_t> out = std::move(*started);
  auto put32 = [&](uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * (3 - i)));
  };
  std::memcpy(out.data(), kMagic, 4);
  put32(4, kCineonHeader), put32(8, 1024), put32(12, 1024), put32(16, 0), put32(20, uint32_t(kCineonHeader + data));
  const auto version = dpx_header_text("V4.5", 7);
  std::memcpy(out.data() + 24, version.data(), version.size());
  out[193] = uint8_t(channels);
  for (unsigned k = 0; k < 8; ++k) {
    const uint64_t d = 196 + 28 * k;
    if (k >= channels) {
      std::memset(out.data() + d, 0xFF, 28);
      continue;
    }
    out[d + 1] = m == ColorModel::Gray ? 0 : uint8_t(k + 1);
    out[d + 2] = 10;
    put32(d + 4, image->width), put32(d + 8, image->height), put32(d + 20, 0x447FC000), put32(d + 24, 0x4003126F);
  }
  out[681] = 5;
  std::memset(out.data() + 972, 0xFF, 12);
  std::memset(out.data() + 1024, 0xFF, 12);
  std::memset(out.data() + 1068, 0xFF, 8);
  const auto& px = image->pixels;
  auto scaled = [&](uint64_t i) { return (2046 * uint32_t(px[2 * i] | (px[2 * i + 1] << 8)) + 65534) / 131070; };
  for (uint64_t y = 0; y < image->height; ++y)
    for (uint64_t i = 0; i < n; i += 3) {
      uint32_t word = 0;
      for (uint64_t k = 0; k < 3 && i + k < n; ++k) word |= scaled(y * n + i + k) << (22 - 10 * k);
      for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(word >> s));
    }
  return out;
}

}  // namespace loom::image_codecs
