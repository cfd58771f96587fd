// The encode dispatch: formats this build cannot write are refused, empty and oversized pictures
// too, the target layout is chosen, then the writer runs.
#include <cmath>
#include <csetjmp>
#include <cstring>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <webp/encode.h>
#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"
#include "loom/image_codecs/small_formats.hpp"
#include "loom/image_codecs/dds_bridge.hpp"
#include "loom/image_codecs/dpx.hpp"
#include "loom/image_codecs/fits.hpp"
#include "loom/image_codecs/jpegls.hpp"
#include "loom/image_codecs/iff.hpp"
#include "loom/image_codecs/jxl.hpp"
#include "loom/image_codecs/backend_write.hpp"
#include "loom/image_codecs/exr_write.hpp"
#include "loom/image_codecs/tiff_write.hpp"
#include "loom/image_codecs/vp8.hpp"
#include "loom/image_metadata/metadata.hpp"

namespace loom::image_codecs {
namespace {

using F = ImageFormat;
using CM = ColorModel;
using ST = SampleType;

ColorModel drop_alpha(ColorModel m) {
  if (m == CM::Rgba) return CM::Rgb;
  if (m == CM::CmykA) return CM::Cmyk;
  if (m == CM::LabA) return CM::Lab;
  return m;
}

ColorModel choose_model(ColorModel m, std::initializer_list<ColorModel> accepted) {
  auto ok = [&](ColorModel x) { return std::find(accepted.begin(), accepted.end(), x) != accepted.end(); };
  if (ok(m)) return m;
  ColorModel rgb = has_alpha(m) ? CM::Rgba : CM::Rgb;
  if (ok(rgb)) return rgb;
  if (ok(CM::Rgba)) return CM::Rgba;
  if (ok(CM::Rgb)) return CM::Rgb;
  return *accepted.begin();
}
SampleType choose_sample(SampleType s, std::initializer_list<SampleType> accepted) {
  auto ok = [&](SampleType x) { return std::find(accepted.begin(), accepted.end(), x) != accepted.end(); };
  if (ok(s)) return s;
  static const std::initializer_list<SampleType> kPreference[4] = {
      {ST::U16, ST::F32, ST::F16}, {ST::F32, ST::U8, ST::F16}, {ST::F32, ST::U16, ST::U8}, {ST::F16, ST::U16, ST::U8}};
  for (SampleType x : kPreference[static_cast<unsigned>(s)])
    if (ok(x)) return x;
  return *accepted.begin();
}

CodecError failed(ImageFormat f, std::string text) { return CodecError::encode_failed(f, std::move(text)); }

struct JpegErr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};
void jpeg_on_error(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegErr*>(c->err);
  (*c->err->format_message)(c, e->text);
  std::longjmp(e->jump, 1);
}
struct JpegOut {
  jpeg_compress_struct c{};
  JpegErr err{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~JpegOut() {
    if (created) jpeg_destroy_compress(&c);
    std::free(buffer);
  }
};
bool jpeg_run(JpegOut& j, const ImageBuffer& image, int quality, bool chroma_420,
              const std::optional<std::vector<uint8_t>>& exif, const std::optional<std::vector<uint8_t>>& icc) {
  j.c.err = jpeg_std_error(&j.err.pub);
  j.err.pub.error_exit = jpeg_on_error;
  if (setjmp(j.err.jump)) return false;
  jpeg_create_compress(&j.c);
  j.created = true;
  jpeg_mem_dest(&j.c, &j.buffer, &j.size);
  j.c.image_width = image.width;
  j.c.image_height = image.height;
  j.c.input_components = int(channel_count(image.color_model));
  j.c.in_color_space = image.color_model == CM::Gray ? JCS_GRAYSCALE : image.color_model == CM::Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&j.c);
  jpeg_set_quality(&j.c, quality, TRUE);
  if (image.color_model == CM::Rgb && !chroma_420) {
    j.c.comp_info[0].h_samp_factor = j.c.comp_info[0].v_samp_factor = 1;
  }
  jpeg_start_compress(&j.c, TRUE);
  if (exif) {
    std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), exif->begin(), exif->end());
    if (app1.size() <= 65533) jpeg_write_marker(&j.c, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
  }
  if (icc) jpeg_write_icc_profile(&j.c, icc->data(), unsigned(icc->size()));
  const uint64_t stride = uint64_t(image.width) * channel_count(image.color_model);
  while (j.c.next_scanline < j.c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(image.pixels.data()) + j.c.next_scanline * stride;
    jpeg_write_scanlines(&j.c, &row, 1);
  }
  jpeg_finish_compress(&j.c);
  return true;
}

CodecResult<std::vector<uint8_t>> jpeg_encode(const ImageBuffer& source, ST type, CM model, const EncodeOptions& o) {
  ImageBuffer image = image_convert_layout(source, model, type);
  if (model == CM::Cmyk)  // Adobe CMYK JPEGs store inverted ink amounts
    for (auto& v : image.pixels) v = uint8_t(255 - v);
  int quality = std::clamp<int>(o.jpeg_quality, 1, 100);
  std::optional<std::vector<uint8_t>> exif;
  if (o.write_metadata && image.metadata.exif) {
    std::optional<image_metadata::Resolution> r;
    if (image.metadata.resolution) r = image_metadata::Resolution{image.metadata.resolution->x, image.metadata.resolution->y};
    auto prepared = image_metadata::exif_prepare_for_writing(*image.metadata.exif, r, model == CM::Cmyk);
    exif = prepared ? std::move(*prepared) : *image.metadata.exif;
  }
  JpegOut j;
  if (!jpeg_run(j, image, quality, o.jpeg_chroma_420, exif, o.embed_icc ? image.icc_profile : std::nullopt))
    return fail(failed(F::Jpeg, j.err.text));
  return std::vector<uint8_t>(j.buffer, j.buffer + j.size);
}

void riff_push_chunk(std::vector<uint8_t>& out, std::string_view code, std::span<const uint8_t> payload) {
  out.insert(out.end(), code.begin(), code.end());
  const auto n = uint32_t(payload.size());
  out.insert(out.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
  out.insert(out.end(), payload.begin(), payload.end());
  if (n % 2) out.push_back(0);
}

// The lossy road: one VP8 key frame of our own encoder, alpha uncompressed beside it, the
// metadata behind a VP8X header.
CodecResult<std::vector<uint8_t>> webp_encode_lossy(const ImageBuffer& source, const EncodeOptions& o) {
  if (source.width > kVp8MaxSide || source.height > kVp8MaxSide)
    return fail(failed(F::WebP, fmt::format("lossy WebP holds at most {} pixels per side", kVp8MaxSide)));
  const bool alpha = has_alpha(source.color_model);
  const ImageBuffer image = image_convert_layout(source, alpha ? CM::Rgba : CM::Rgb, ST::U8);
  const unsigned bpp = alpha ? 4 : 3;
  const Yuv420Image yuv = rgb_to_yuv420(image.pixels, image.width, image.height, bpp);
  auto frame = vp8_encode_frame(yuv, std::min<uint8_t>(o.webp_quality, 100));
  if (!frame) {
    switch (frame.error()) {
      case Vp8EncodeError::Dimensions:
        return fail(failed(F::WebP, fmt::format("VP8 frames are 1 to {} pixels per side", kVp8MaxSide)));
      case Vp8EncodeError::PlaneSizes: return fail(failed(F::WebP, "plane sizes do not match the dimensions"));
      case Vp8EncodeError::FirstPartitionTooLarge:
        return fail(failed(F::WebP, "the picture's modes do not fit in one VP8 frame"));
    }
  }
  std::vector<uint8_t> alpha_plane;
  if (alpha) {
    alpha_plane.reserve(uint64_t(image.width) * image.height + 1);
    alpha_plane.push_back(0);  // uncompressed, unfiltered
    bool opaque = true;
    for (uint64_t i = 3; i < image.pixels.size(); i += 4) {
      alpha_plane.push_back(image.pixels[i]);
      opaque = opaque && image.pixels[i] == 255;
    }
    if (opaque) alpha_plane.clear();
  }
  std::optional<std::vector<uint8_t>> icc;
  if (o.embed_icc && image.icc_profile) icc = *image.icc_profile;
  std::optional<std::vector<uint8_t>> exif;
  std::optional<std::string> xmp;
  if (o.write_metadata) {
    std::optional<image_metadata::Resolution> r;
    if (image.metadata.resolution) r = image_metadata::Resolution{image.metadata.resolution->x, image.metadata.resolution->y};
    const bool has_exif = image.metadata.exif && !image.metadata.exif->empty();
    const bool odd_resolution = r && (std::abs(r->x - 72) >= 0.01f || std::abs(r->y - 72) >= 0.01f);
    if (has_exif || odd_resolution) {
      auto prepared = image_metadata::exif_prepare_for_writing(has_exif ? *image.metadata.exif : std::vector<uint8_t>{}, r, true);
      if (prepared && !prepared->empty()) exif = std::move(*prepared);
    }
    if (image.metadata.xmp) {
      std::string packet = image_metadata::xmp_reset_orientation(*image.metadata.xmp).value_or(*image.metadata.xmp);
      if (r)
        if (auto with = image_metadata::image_metadata_write_resolution(packet, r->x, r->y)) packet = std::move(*with);
      xmp = std::move(packet);
    }
  }
  std::vector<uint8_t> body = {'W', 'E', 'B', 'P'};
  if (icc || !alpha_plane.empty() || exif || xmp) {
    const uint32_t w1 = image.width - 1, h1 = image.height - 1;
    const uint8_t flags = uint8_t((icc ? 0x20 : 0) | (!alpha_plane.empty() ? 0x10 : 0) | (exif ? 0x08 : 0) | (xmp ? 0x04 : 0));
    const uint8_t vp8x[10] = {flags, 0, 0, 0, uint8_t(w1), uint8_t(w1 >> 8), uint8_t(w1 >> 16), uint8_t(h1), uint8_t(h1 >> 8),
                              uint8_t(h1 >> 16)};
    riff_push_chunk(body, "VP8X", vp8x);
  }
  if (icc) riff_push_chunk(body, "ICCP", *icc);
  if (!alpha_plane.empty()) riff_push_chunk(body, "ALPH", alpha_plane);
  riff_push_chunk(body, "VP8 ", *frame);
  if (exif) riff_push_chunk(body, "EXIF", *exif);
  if (xmp) riff_push_chunk(body, "XMP ", std::span(reinterpret_cast<const uint8_t*>(xmp->data()), xmp->size()));
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  const auto n = uint32_t(body.size());
  out.insert(out.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

CodecResult<std::vector<uint8_t>> webp_encode(const ImageBuffer& source, ST type, CM model, const EncodeOptions& o) {
  if (!o.webp_lossless) return webp_encode_lossy(source, o);
  ImageBuffer image = image_convert_layout(source, model, type);
  uint8_t* out = nullptr;
  const int stride = int(image.width * channel_count(model));
  std::size_t size;
  const float quality = float(std::min<uint8_t>(o.webp_quality, 100));
  if (model == CM::Rgba)
    size = o.webp_lossless ? WebPEncodeLosslessRGBA(image.pixels.data(), int(image.width), int(image.height), stride, &out)
                           : WebPEncodeRGBA(image.pixels.data(), int(image.width), int(image.height), stride, quality, &out);
  else
    size = o.webp_lossless ? WebPEncodeLosslessRGB(image.pixels.data(), int(image.width), int(image.height), stride, &out)
                           : WebPEncodeRGB(image.pixels.data(), int(image.width), int(image.height), stride, quality, &out);
  if (size == 0 || !out) return fail(failed(F::WebP, "the encoder failed"));
  std::vector<uint8_t> bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

CodecResult<std::vector<uint8_t>> bmp_encode(const ImageBuffer& source, ST type, CM model) {
  ImageBuffer image = image_convert_layout(source, model, type);
  const unsigned bpp = model == CM::Rgba ? 4 : 3;
  const uint64_t stride = ((uint64_t(image.width) * bpp * 8 + 31) / 32) * 4;
  const uint64_t header = model == CM::Rgba ? 14 + 108 : 14 + 40;
  const uint64_t size = header + stride * image.height;
  if (size > UINT32_MAX) return fail(failed(F::Bmp, "the image is too large for a BMP file"));
  std::vector<uint8_t> out(size, 0);
  auto put = [&](uint64_t at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put(2, size, 4);
  put(10, header, 4);
  put(14, header - 14, 4);
  put(18, image.width, 4);
  put(22, image.height, 4);
  put(26, 1, 2);
  put(28, bpp * 8, 2);
  put(30, model == CM::Rgba ? 3 : 0, 4);
  put(34, stride * image.height, 4);
  put(38, 2835, 4);
  put(42, 2835, 4);
  if (model == CM::Rgba) {
    put(54, 0x00FF0000, 4), put(58, 0x0000FF00, 4), put(62, 0x000000FF, 4), put(66, 0xFF000000, 4);
    put(70, 0x73524742, 4);  // sRGB
  }
  for (uint64_t y = 0; y < image.height; ++y) {
    const uint8_t* src = image.pixels.data() + (image.height - 1 - y) * uint64_t(image.width) * bpp;
    uint8_t* dst = out.data() + header + y * stride;
    for (uint64_t x = 0; x < image.width; ++x) {
      dst[x * bpp] = src[x * bpp + 2], dst[x * bpp + 1] = src[x * bpp + 1], dst[x * bpp + 2] = src[x * bpp];
      if (bpp == 4) dst[x * bpp + 3] = src[x * bpp + 3];
    }
  }
  return out;
}

void bmp_resolution_write(std::vector<uint8_t>& b, const ImageBuffer& image) {
  if (!image.metadata.resolution) return;
  double v[2] = {std::round(double(image.metadata.resolution->x) / 0.0254),
                 std::round(double(image.metadata.resolution->y) / 0.0254)};
  for (double x : v)
    if (!(x >= 1) || !std::isfinite(x)) return;
  if (b.size() < 46 || b[0] != 'B' || b[1] != 'M') return;
  uint32_t header = uint32_t(b[14]) | (uint32_t(b[15]) << 8) | (uint32_t(b[16]) << 16) | (uint32_t(b[17]) << 24);
  if (header < 40) return;
  for (int i = 0; i < 2; ++i) {
    uint32_t value = uint32_t(std::min(v[i], 2147483647.0));
    for (int k = 0; k < 4; ++k) b[38 + 4 * i + k] = uint8_t(value >> (8 * k));
  }
}

}  // namespace

LayoutChoice encode_target_layout(const ImageBuffer& image, ImageFormat format, const EncodeOptions& options) {
  const CM m = image.color_model;
  const ST s = image.sample_type;
  switch (format) {
    case F::Png: return {choose_sample(s, {ST::U8, ST::U16}), choose_model(m, {CM::Gray, CM::GrayA, CM::Rgb, CM::Rgba})};
    case F::Jpeg: return {choose_sample(s, {ST::U8}), choose_model(drop_alpha(m), {CM::Gray, CM::Rgb, CM::Cmyk})};
    case F::WebP:
    case F::Bmp: return {choose_sample(s, {ST::U8}), choose_model(m, {CM::Rgb, CM::Rgba})};
    case F::Gif:
    case F::Ico: return {choose_sample(s, {ST::U8}), choose_model(m, {CM::Rgba})};
    case F::Jxl: return {choose_sample(s, {ST::U8, ST::U16}), choose_model(m, {CM::Gray, CM::Rgb, CM::Rgba})};
    case F::Iff: return {ST::U8, has_alpha(m) ? CM::Rgba : CM::Rgb};
    case F::JpegLs:
      return {choose_sample(s, {ST::U8, ST::U16}), m == CM::Gray || m == CM::GrayA ? CM::Gray : CM::Rgb};
    case F::Fits: return {choose_sample(s, {ST::U8, ST::U16, ST::F32}), m == CM::Gray || m == CM::GrayA ? CM::Gray : CM::Rgb};
    case F::Cineon: return {ST::U16, m == CM::Gray || m == CM::GrayA ? CM::Gray : CM::Rgb};
    case F::Dpx: {
      const ST t = options.dpx_bit_depth == 0 || (options.dpx_bit_depth == 255 && s == ST::U8) ? ST::U8 : ST::U16;
      const CM model = m == CM::Gray || m == CM::GrayA ? CM::Gray : m == CM::Rgb || m == CM::Rgba ? m
                       : has_alpha(m) ? CM::Rgba : CM::Rgb;
      return {t, model};
    }
    case F::Hdr: return {ST::F32, CM::Rgb};
    case F::OpenExr: return {choose_sample(s, {ST::F16, ST::F32}), choose_model(m, {CM::Gray, CM::GrayA, CM::Rgb, CM::Rgba})};
    case F::Dds: {
      const uint8_t c = options.dds_compression;
      if (c >= 1 && c <= 3) return {ST::U8, CM::Rgba};
      if (c == 4) return {ST::U8, CM::Gray};
      if (c == 5) return {ST::U8, CM::Rgb};
      return {ST::U8, choose_model(m, {CM::Gray, CM::GrayA, CM::Rgb, CM::Rgba})};
    }
    case F::Tga: return {choose_sample(s, {ST::U8}), choose_model(m, {CM::Gray, CM::GrayA, CM::Rgb, CM::Rgba})};
    case F::Pnm:
      if (s == ST::F16 || s == ST::F32) return {ST::F32, m == CM::Gray || m == CM::GrayA ? CM::Gray : CM::Rgb};
      return {s, choose_model(m, {CM::Gray, CM::GrayA, CM::Rgb, CM::Rgba, CM::Cmyk, CM::CmykA})};
    case F::Tiff:
      if ((m == CM::Lab || m == CM::LabA) && (s == ST::F16 || s == ST::F32)) return {ST::U16, m};
      return {choose_sample(s, {ST::U8, ST::U16, ST::F32}), m};
    default: return {choose_sample(s, {ST::U8}), choose_model(m, {CM::Rgb, CM::Rgba})};
  }
}

CodecResult<std::vector<uint8_t>> image_encode_by_format(const ImageBuffer& image, ImageFormat format,
                                                         const EncodeOptions& options) {
  switch (format) {
    case F::Pcx: case F::Xpm: case F::Avif: case F::Heif: case F::Dicom: case F::Jp2:
      return fail(CodecError::unsupported(format, "encoding is not available in this build"));
    case F::SunRaster:
    case F::Sgi:
      return fail(CodecError::unsupported(format, fmt::format("this build leaves out the {} feature",
                                                              format == F::SunRaster ? "sunraster" : "sgi")));
    default: break;
  }
  if (image.width == 0 || image.height == 0) return fail(CodecError::invalid_image("cannot encode an empty image"));
  uint32_t cap = 0;
  if (format == F::Jpeg || format == F::Gif || format == F::Iff || format == F::JpegLs) cap = limits::kJpegMaxSide;
  if (format == F::WebP) cap = limits::kWebpMaxSide;
  if (format == F::Ico) cap = limits::kIcoMaxSide;
  if (cap && (image.width > cap || image.height > cap))
    return fail(failed(format, fmt::format("dimensions exceed {}x{}", cap, cap)));
  auto [type, model] = encode_target_layout(image, format, options);
  switch (format) {
    case F::Png: return png_encode(image, type, model, options);
    case F::Jpeg: return jpeg_encode(image, type, model, options);
    case F::WebP: return webp_encode(image, type, model, options);
    case F::Tiff: return tiff_encode(image, type, model, options);
    case F::Bmp: {
      auto out = bmp_encode(image, type, model);
      if (out) bmp_resolution_write(*out, image);
      return out;
    }
    case F::Pnm: return pnm_encode(image, type, model);
    case F::Dds: return dds_encode_image(image, model, options);
    case F::Dpx: return dpx_write_image(image, type, model, options);
    case F::Cineon: return cineon_write_image(image, type, model);
    case F::Fits: return fits_encode(image, type, model, options);
    case F::JpegLs: return jpeg_ls_encode(image, type, model);
    case F::Iff: return iff_encode(image, type, model);
    case F::Jxl: return jxl_encode(image, type, model);
    case F::OpenExr: return exr_encode(image, type, model, options);
    case F::Tga:
    case F::Gif:
    case F::Ico:
    case F::Qoi:
    case F::Hdr: return image_backend_encode(format, image, type, model);
    default: return fail(CodecError::unsupported(format, "encoding is not available in this build"));
  }
}

}  // namespace loom::image_codecs
