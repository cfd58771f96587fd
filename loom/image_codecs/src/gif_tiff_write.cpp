// GIF writing (colours reduced by giflib's quantiser; transparent pixels get an index of their
// own) and TIFF writing through libtiff into memory.
#include <cstdarg>
#include <cstring>

#include <gif_lib.h>
#include <tiffio.h>
#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/picture.hpp"

namespace loom::image_codecs {
namespace {

// Pixels whose alpha is below this are written as the transparent index.
constexpr uint8_t kGifTransparentBelow = 128;
constexpr int kGifColours = 256;

int gif_out(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

struct TiffOut {
  std::vector<uint8_t> bytes;
  uint64_t position = 0;
  std::string error;
};
tmsize_t t_read(thandle_t h, void* out, tmsize_t n) {
  auto* m = static_cast<TiffOut*>(h);
  uint64_t take = std::min<uint64_t>(uint64_t(n), m->position < m->bytes.size() ? m->bytes.size() - m->position : 0);
  if (take) std::memcpy(out, m->bytes.data() + m->position, take);
  m->position += take;
  return tmsize_t(take);
}
tmsize_t t_write(thandle_t h, void* in, tmsize_t n) {
  auto* m = static_cast<TiffOut*>(h);
  if (m->position + uint64_t(n) > m->bytes.size()) m->bytes.resize(m->position + uint64_t(n));
  if (n) std::memcpy(m->bytes.data() + m->position, in, size_t(n));
  m->position += uint64_t(n);
  return n;
}
toff_t t_seek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffOut*>(h);
  uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->bytes.size() : 0;
  m->position = base + off;
  return m->position;
}
int t_close(thandle_t) { return 0; }
toff_t t_size(thandle_t h) { return static_cast<TiffOut*>(h)->bytes.size(); }
int t_map(thandle_t, void**, toff_t*) { return 0; }
void t_unmap(thandle_t, void*, toff_t) {}
int t_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* m = static_cast<TiffOut*>(user);
  if (m->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    m->error = text;
  }
  return 1;
}
int t_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

CodecResult<std::vector<uint8_t>> gif_encode(const ImageBuffer& source) {
  const ImageBuffer image = image_convert_layout(source, ColorModel::Rgba, SampleType::U8);
  const uint64_t n = uint64_t(image.width) * image.height;
  std::vector<GifByteType> r(n), g(n), b(n), indices(n);
  bool transparent = false;
  for (uint64_t i = 0; i < n; ++i) {
    r[i] = image.pixels[4 * i], g[i] = image.pixels[4 * i + 1], b[i] = image.pixels[4 * i + 2];
    transparent |= image.pixels[4 * i + 3] < kGifTransparentBelow;
  }
  int colours = transparent ? kGifColours / 2 : kGifColours;
  std::vector<GifColorType> map(kGifColours);
  if (GifQuantizeBuffer(image.width, image.height, &colours, r.data(), g.data(), b.data(), indices.data(), map.data()) ==
      GIF_ERROR)
    return fail(CodecError::encode_failed(ImageFormat::Gif, "the colours cannot be reduced"));
  int transparent_index = -1;
  if (transparent) {
    transparent_index = colours;
    map[size_t(colours)] = {0, 0, 0};
    for (uint64_t i = 0; i < n; ++i)
      if (image.pixels[4 * i + 3] < kGifTransparentBelow) indices[i] = GifByteType(transparent_index);
  }
  int used = 2;
  while (used < colours + (transparent ? 1 : 0)) used *= 2;
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gif_out, &error);
  if (!gif) return fail(CodecError::encode_failed(ImageFormat::Gif, "cannot start the file"));
  ColorMapObject* object = GifMakeMapObject(used, map.data());
  bool ok = object && EGifPutScreenDesc(gif, int(image.width), int(image.height), 8, 0, object) != GIF_ERROR;
  if (ok && transparent) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparent_index};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, int(image.width), int(image.height), false, nullptr) != GIF_ERROR;
  for (uint32_t y = 0; ok && y < image.height; ++y)
    ok = EGifPutLine(gif, indices.data() + uint64_t(y) * image.width, int(image.width)) != GIF_ERROR;
  EGifCloseFile(gif, &error);
  GifFreeMapObject(object);
  if (!ok) return fail(CodecError::encode_failed(ImageFormat::Gif, "the image data cannot be written"));
  return out;
}

CodecResult<std::vector<uint8_t>> tiff_encode(const ImageBuffer& source, SampleType type, ColorModel model,
                                              const EncodeOptions& options) {
  // CIELab needs signed chroma this writer does not produce: Lab pictures go out as RGB.
  if (model == ColorModel::Lab) model = ColorModel::Rgb;
  if (model == ColorModel::LabA) model = ColorModel::Rgba;
  const ImageBuffer image = image_convert_layout(source, model, type);
  TiffOut out;
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, t_error, &out);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, t_warning, nullptr);
  TIFF* t = TIFFClientOpenExt("memory", "wl", &out, t_read, t_write, t_seek, t_close, t_size, t_map, t_unmap, opts);
  TIFFOpenOptionsFree(opts);
  if (!t) return fail(CodecError::encode_failed(ImageFormat::Tiff, out.error.empty() ? "cannot start the file" : out.error));
  const unsigned channels = channel_count(model), bytes = sample_bytes(type);
  const uint16_t photometric = (model == ColorModel::Gray || model == ColorModel::GrayA) ? PHOTOMETRIC_MINISBLACK
                               : (model == ColorModel::Cmyk || model == ColorModel::CmykA) ? PHOTOMETRIC_SEPARATED
                                                                                          : PHOTOMETRIC_RGB;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bytes * 8);
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, type == SampleType::F32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  if (has_alpha(model)) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (options.write_metadata && image.metadata.resolution) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, image.metadata.resolution->x);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, image.metadata.resolution->y);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  if (options.embed_icc && image.icc_profile)
    TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(image.icc_profile->size()), image.icc_profile->data());
  const uint64_t stride = uint64_t(image.width) * channels * bytes;
  std::vector<uint8_t> row(stride);
  bool ok = true;
  for (uint32_t y = 0; ok && y < image.height; ++y) {
    // Samples are little-endian in the picture and in this little-endian file.
    std::memcpy(row.data(), image.pixels.data() + y * stride, stride);
    ok = TIFFWriteScanline(t, row.data(), y, 0) == 1;
  }
  ok = ok && TIFFWriteDirectory(t);
  TIFFClose(t);
  if (!ok) return fail(CodecError::encode_failed(ImageFormat::Tiff, out.error.empty() ? "cannot write the image" : out.error));
  return std::move(out.bytes);
}

}  // namespace loom::image_codecs
