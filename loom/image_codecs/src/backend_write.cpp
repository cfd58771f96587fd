// The writers of GIF (giflib, colours quantised to a palette), ICO (one PNG image), QOI and
// Radiance HDR (our own), and the hand-over of Targa to its writer.
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <gif_lib.h>

#include "loom/image_codecs/backend_write.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"
#include "loom/image_codecs/small_formats.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

using F = ImageFormat;
using CM = ColorModel;
using ST = SampleType;

CodecError failed(F f, std::string m) { return CodecError::encode_failed(f, std::move(m)); }

CodecResult<std::vector<uint8_t>> qoi_write(const ImageBuffer& image) {
  const unsigned channels = image.color_model == CM::Rgba ? 4 : 3;
  std::vector<uint8_t> out = {'q', 'o', 'i', 'f'};
  for (uint32_t v : {image.width, image.height})
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
  out.push_back(uint8_t(channels));
  out.push_back(0);
  std::array<std::array<uint8_t, 4>, 64> index{};
  std::array<uint8_t, 4> prev{0, 0, 0, 255};
  unsigned run = 0;
  const uint64_t n = uint64_t(image.width) * image.height;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t* p = image.pixels.data() + i * channels;
    std::array<uint8_t, 4> px{p[0], p[1], p[2], channels == 4 ? p[3] : uint8_t(255)};
    if (px == prev) {
      if (++run == 62 || i + 1 == n) out.push_back(uint8_t(0xC0 | (run - 1))), run = 0;
      continue;
    }
    if (run) out.push_back(uint8_t(0xC0 | (run - 1))), run = 0;
    const unsigned h = (px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64;
    if (index[h] == px) {
      out.push_back(uint8_t(h));
    } else {
      index[h] = px;
      if (px[3] == prev[3]) {
        const int dr = int8_t(px[0] - prev[0]), dg = int8_t(px[1] - prev[1]), db = int8_t(px[2] - prev[2]);
        const int dr_dg = dr - dg, db_dg = db - dg;
        if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
          out.push_back(uint8_t(0x40 | ((dr + 2) << 4) | ((dg + 2) << 2) | (db + 2)));
        } else if (dg >= -32 && dg <= 31 && dr_dg >= -8 && dr_dg <= 7 && db_dg >= -8 && db_dg <= 7) {
          out.push_back(uint8_t(0x80 | (dg + 32)));
          out.push_back(uint8_t(((dr_dg + 8) << 4) | (db_dg + 8)));
        } else {
          out.insert(out.end(), {0xFE, px[0], px[1], px[2]});
        }
      } else {
        out.insert(out.end(), {0xFF, px[0], px[1], px[2], px[3]});
      }
    }
    prev = px;
  }
  out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  return out;
}

// Radiance RGBE, flat scanlines (readers accept them beside the run-length form).
CodecResult<std::vector<uint8_t>> hdr_write(const ImageBuffer& image) {
  if (image.sample_type != ST::F32 || image.color_model != CM::Rgb)
    return fail(failed(F::Hdr, "the Radiance HDR encoder takes 32-bit float RGB pixels"));
  const std::string header = fmt::format("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y {} +X {}\n", image.height, image.width);
  std::vector<uint8_t> out(header.begin(), header.end());
  const uint64_t n = uint64_t(image.width) * image.height;
  out.reserve(out.size() + n * 4);
  for (uint64_t i = 0; i < n; ++i) {
    float c[3];
    std::memcpy(c, image.pixels.data() + i * 12, 12);
    for (float& v : c) v = std::isfinite(v) && v > 0 ? v : 0.0f;
    const float m = std::max({c[0], c[1], c[2]});
    if (m < 1e-32f) {
      out.insert(out.end(), {0, 0, 0, 0});
      continue;
    }
    int e;
    const float scale = std::frexp(m, &e) * 256.0f / m;
    out.insert(out.end(), {uint8_t(c[0] * scale), uint8_t(c[1] * scale), uint8_t(c[2] * scale), uint8_t(e + 128)});
  }
  return out;
}

CodecResult<std::vector<uint8_t>> ico_write(const ImageBuffer& image) {
  auto png = png_encode(image, ST::U8, CM::Rgba, EncodeOptions{});
  if (!png) return fail(failed(F::Ico, png.error().message()));
  std::vector<uint8_t> out = {0, 0, 1, 0, 1, 0, uint8_t(image.width == 256 ? 0 : image.width),
                              uint8_t(image.height == 256 ? 0 : image.height), 0, 0, 1, 0, 32, 0};
  for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(png->size() >> s));
  for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(22u >> s));
  out.insert(out.end(), png->begin(), png->end());
  return out;
}

int gif_out(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + n);
  return n;
}

CodecResult<std::vector<uint8_t>> gif_write(const ImageBuffer& image) {
  const uint64_t n = uint64_t(image.width) * image.height;
  std::vector<GifByteType> r(n), g(n), b(n), indices(n);
  bool transparent = false;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t* p = image.pixels.data() + i * 4;
    r[i] = p[0], g[i] = p[1], b[i] = p[2];
    transparent |= p[3] < 128;
  }
  int colours = transparent ? 255 : 256;
  std::vector<GifColorType> palette(256);
  if (GifQuantizeBuffer(image.width, image.height, &colours, r.data(), g.data(), b.data(), indices.data(), palette.data()) == GIF_ERROR)
    return fail(failed(F::Gif, "colour quantisation failed"));
  const int transparent_index = transparent ? 255 : -1;
  if (transparent)
    for (uint64_t i = 0; i < n; ++i)
      if (image.pixels[i * 4 + 3] < 128) indices[i] = 255;
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gif_out, &error);
  if (!gif) return fail(failed(F::Gif, GifErrorString(error)));
  ColorMapObject* map = GifMakeMapObject(256, palette.data());
  bool ok = map && EGifPutScreenDesc(gif, int(image.width), int(image.height), 8, 0, map) != GIF_ERROR;
  if (ok && transparent) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparent_index};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, int(image.width), int(image.height), false, nullptr) != GIF_ERROR;
  for (uint64_t y = 0; ok && y < image.height; ++y)
    ok = EGifPutLine(gif, indices.data() + y * image.width, int(image.width)) != GIF_ERROR;
  const int last = gif->Error;
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) == GIF_ERROR || !ok) return fail(failed(F::Gif, GifErrorString(ok ? error : last)));
  return out;
}

}  // namespace

CodecResult<std::vector<uint8_t>> image_backend_encode(ImageFormat format, const ImageBuffer& source, SampleType type,
                                                       ColorModel model) {
  if (format != F::Gif && format != F::Bmp && format != F::Tga && format != F::Ico && format != F::Qoi && format != F::Hdr)
    return fail(CodecError::unsupported(format, "not handled by image backend"));
  const uint32_t cap = format == F::Gif ? 65535 : format == F::Ico ? 256 : 0;
  if (cap && (source.width > cap || source.height > cap)) return fail(failed(format, fmt::format("dimensions exceed {}x{}", cap, cap)));
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  if (format == F::Tga) return tga_encode(*image);
  const CM m = image->color_model;
  const ST t = image->sample_type;
  if (format == F::Qoi && !((m == CM::Rgb || m == CM::Rgba) && t == ST::U8))
    return fail(CodecError::invalid_image("QOI requires RGB8 or RGBA8 pixels"));
  const bool mapped = (m == CM::Rgb || m == CM::Rgba) ? (t == ST::U8 || t == ST::F32) : (m == CM::Gray || m == CM::GrayA) && t == ST::U8;
  if (!mapped)
    return fail(CodecError::invalid_image(fmt::format("the picture library has no layout for {} {} pixels", color_model_name(m),
                                                      sample_type_name(t))));
  if (image->pixels.size() < uint64_t(image->width) * image->height * image->bytes_per_pixel())
    return fail(CodecError::invalid_image("buffer size mismatch"));
  switch (format) {
    case F::Qoi: {
      auto out = qoi_write(*image);
      if (!out) return out;
      const bool has_icc = source.icc_profile || image->icc_profile;
      const auto& cicp = (source.color_model == CM::Gray || source.color_model == CM::GrayA) ? source.cicp : image->cicp;
      if (!has_icc && cicp && cicp->transfer == 8 && cicp->matrix == 0 && cicp->full_range) {
        if (out->size() <= 13) return fail(failed(F::Qoi, "missing QOI colour-space field"));
        (*out)[13] = 1;
      }
      return out;
    }
    case F::Hdr: return hdr_write(*image);
    case F::Ico: {
      if (m != CM::Rgba || t != ST::U8) return ico_write(image_convert_layout(*image, CM::Rgba, ST::U8));
      return ico_write(*image);
    }
    case F::Gif: {
      if (m != CM::Rgba || t != ST::U8) return gif_write(image_convert_layout(*image, CM::Rgba, ST::U8));
      return gif_write(*image);
    }
    default: return fail(CodecError::unsupported(format, "not handled by image backend"));
  }
}

}  // namespace loom::image_codecs
