#include "tiff_samples.hpp"
#include "tiff_ycbcr.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/sample_conversions.hpp"

namespace loom::image_codecs {
namespace {

enum class Kind { Packed, U8, U16, U32, U64, F16, F32, F64 };

CodecError malformed(std::string text) { return CodecError::malformed(ImageFormat::Tiff, std::move(text)); }

unsigned stored_size(Kind k) {
  switch (k) {
    case Kind::Packed: case Kind::U8: return 1;
    case Kind::U16: case Kind::F16: return 2;
    case Kind::U32: case Kind::F32: return 4;
    default: return 8;
  }
}

SampleType output_type(Kind k) {
  switch (k) {
    case Kind::Packed: case Kind::U8: return SampleType::U8;
    case Kind::U16: case Kind::U32: case Kind::U64: return SampleType::U16;
    case Kind::F16: return SampleType::F16;
    default: return SampleType::F32;
  }
}

unsigned type_bytes(SampleType t) { return t == SampleType::U8 ? 1 : t == SampleType::F32 ? 4 : 2; }

// One stored sample (host byte order: libtiff swabs) written as the output type.
void convert(Kind k, const uint8_t* src, uint8_t* dst) {
  switch (k) {
    case Kind::Packed: case Kind::U8: *dst = *src; return;
    case Kind::U16: case Kind::F16: case Kind::F32: std::memcpy(dst, src, stored_size(k)); return;
    case Kind::U32: { uint32_t v; std::memcpy(&v, src, 4); uint16_t o = uint16_t(v >> 16); std::memcpy(dst, &o, 2); return; }
    case Kind::U64: { uint64_t v; std::memcpy(&v, src, 8); uint16_t o = uint16_t(v >> 48); std::memcpy(dst, &o, 2); return; }
    case Kind::F64: { double v; std::memcpy(&v, src, 8); float o = float(v); std::memcpy(dst, &o, 4); return; }
  }
}

unsigned channels_of(ColorModel m) {
  switch (m) {
    case ColorModel::Gray: return 1;
    case ColorModel::GrayA: return 2;
    case ColorModel::Rgb: case ColorModel::Lab: return 3;
    case ColorModel::Rgba: case ColorModel::Cmyk: case ColorModel::LabA: return 4;
    case ColorModel::CmykA: return 5;
  }
  return 1;
}

// Inversion of WhiteIsZero grey, then division of associated alpha, on each whole pixel.
void finish(std::vector<uint8_t>& px, unsigned c, bool alpha, SampleType t, bool invert, bool unpremultiply) {
  if (!invert && !unpremultiply) return;
  const unsigned s = type_bytes(t), colours = alpha ? c - 1 : c;
  for (std::size_t at = 0; at + c * s <= px.size(); at += c * s) {
    uint8_t* p = px.data() + at;
    if (t == SampleType::U8 || t == SampleType::U16) {
      const uint32_t top = t == SampleType::U8 ? 255 : 65535;
      auto get = [&](unsigned i) -> uint32_t {
        if (s == 1) return p[i];
        uint16_t v; std::memcpy(&v, p + 2 * i, 2); return v;
      };
      auto put = [&](unsigned i, uint32_t v) {
        if (s == 1) p[i] = uint8_t(v);
        else { uint16_t o = uint16_t(v); std::memcpy(p + 2 * i, &o, 2); }
      };
      if (invert) put(0, top - get(0));
      if (unpremultiply) {
        const uint32_t a = get(c - 1);
        for (unsigned i = 0; i < colours; ++i)
          put(i, a == 0 ? 0 : std::min<uint64_t>((uint64_t(get(i)) * top + a / 2) / a, top));
      }
    } else {
      auto get = [&](unsigned i) -> float {
        if (s == 4) { float v; std::memcpy(&v, p + 4 * i, 4); return v; }
        uint16_t h; std::memcpy(&h, p + 2 * i, 2); return f16_to_f32(h);
      };
      auto put = [&](unsigned i, float v) {
        if (s == 4) std::memcpy(p + 4 * i, &v, 4);
        else { uint16_t h = f32_to_f16(v); std::memcpy(p + 2 * i, &h, 2); }
      };
      if (invert) put(0, 1.0f - get(0));
      if (unpremultiply) {
        const float a = get(c - 1);
        if (a > 0)
          for (unsigned i = 0; i < colours; ++i) put(i, get(i) / a);
      }
    }
  }
}

}  // namespace

void tiff_lab_convert_ab(std::span<uint8_t> px, unsigned c, SampleType t, bool cielab, bool to_file) {
  if (c < 3) return;
  if (t == SampleType::U8) {
    if (cielab)
      for (std::size_t at = 0; at + c <= px.size(); at += c) px[at + 1] ^= 0x80, px[at + 2] ^= 0x80;
    return;
  }
  if (t != SampleType::U16) return;
  for (std::size_t at = 0; at + 2 * c <= px.size(); at += 2 * c)
    for (unsigned i = 1; i <= 2; ++i) {
      uint16_t v;
      std::memcpy(&v, px.data() + at + 2 * i, 2);
      double out;
      if (!to_file) {
        const double x = cielab ? double(int16_t(v)) : double(v) - 32768;
        out = std::clamp(std::round(x * 257 * 0.00390625 + 32896), 0.0, 65535.0);
      } else {
        const double x = std::clamp(std::round((double(v) - 32896) * 256 / 257), -32768.0, 32767.0);
        out = cielab ? double(uint16_t(int16_t(x))) : std::clamp(x + 32768, 0.0, 65535.0);
      }
      v = uint16_t(out);
      std::memcpy(px.data() + at + 2 * i, &v, 2);
    }
}

std::optional<CodecResult<ImageBuffer>> tiff_decode_samples(TIFF* tif, const DecodeLimits& limits) {
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 1, format = SAMPLEFORMAT_UINT, photometric = 0, planar = PLANARCONFIG_CONTIG;
  uint16_t compression = COMPRESSION_NONE, inkset = INKSET_CMYK;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return std::nullopt;
  uint16_t extra_count = 0;
  uint16_t* extra = nullptr;
  TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);

  // Which pages keep their samples; the rest go to the RGBA reader as before.
  unsigned colours;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE: case PHOTOMETRIC_MINISBLACK: case PHOTOMETRIC_PALETTE: colours = 1; break;
    case PHOTOMETRIC_RGB: case PHOTOMETRIC_CIELAB: case PHOTOMETRIC_ICCLAB: colours = 3; break;
    case PHOTOMETRIC_SEPARATED: if (inkset != INKSET_CMYK) return std::nullopt; colours = 4; break;
    case PHOTOMETRIC_YCBCR: colours = 3; break;
    default: return std::nullopt;
  }
  const bool ycbcr = photometric == PHOTOMETRIC_YCBCR;
  if (ycbcr) {
    // JPEG pages come out of the codec as RGB (the JPEG colour transform is the default one).
    // Other pages keep Y, Cb, Cr per pixel; chroma stored at a lower resolution still needs the
    // RGBA reader's upsampling, and so do sample kinds other than 8 and 16-bit integers.
    if (format != SAMPLEFORMAT_UINT || (bits != 8 && bits != 16)) return std::nullopt;
    if (compression == COMPRESSION_JPEG) {
      if (planar != PLANARCONFIG_CONTIG || !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return std::nullopt;
    } else {
      uint16_t sub_h = 2, sub_v = 2;
      TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &sub_h, &sub_v);
      if (sub_h != 1 || sub_v != 1) return std::nullopt;
    }
  }
  Kind kind;
  if (format == SAMPLEFORMAT_UINT && (bits == 1 || bits == 2 || bits == 4)) kind = Kind::Packed;
  else if (format == SAMPLEFORMAT_UINT && bits == 8) kind = Kind::U8;
  else if (format == SAMPLEFORMAT_UINT && bits == 16) kind = Kind::U16;
  else if (format == SAMPLEFORMAT_UINT && bits == 32) kind = Kind::U32;
  else if (format == SAMPLEFORMAT_UINT && bits == 64) kind = Kind::U64;
  else if (format == SAMPLEFORMAT_IEEEFP && bits == 16) kind = Kind::F16;
  else if (format == SAMPLEFORMAT_IEEEFP && bits == 32) kind = Kind::F32;
  else if (format == SAMPLEFORMAT_IEEEFP && bits == 64) kind = Kind::F64;
  else if (format == SAMPLEFORMAT_INT) return fail(CodecError::unsupported(ImageFormat::Tiff, "signed integer samples"));
  else return fail(CodecError::unsupported(ImageFormat::Tiff, fmt::format("{}-bit samples (sample format {})", bits, format)));
  if (samples < 1 || samples > 64) return fail(CodecError::unsupported(ImageFormat::Tiff, fmt::format("{} samples per pixel", samples)));
  const bool palette = photometric == PHOTOMETRIC_PALETTE;
  uint16_t *map_r = nullptr, *map_g = nullptr, *map_b = nullptr;
  if (palette) {
    if (samples != 1 || !(kind == Kind::Packed || kind == Kind::U8 || kind == Kind::U16))
      return fail(CodecError::unsupported(ImageFormat::Tiff, fmt::format("palette image with {} samples of {} bits", samples, bits)));
    if (planar == PLANARCONFIG_SEPARATE) return fail(malformed("fewer samples than the colour type needs"));
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &map_r, &map_g, &map_b) || !map_r || !map_g || !map_b)
      return fail(malformed("palette image without a valid ColorMap"));
  } else if (kind == Kind::Packed && !(colours == 1 && samples == 1)) {
    return fail(CodecError::unsupported(ImageFormat::Tiff, fmt::format("{}-bit samples with {} samples per pixel", bits, samples)));
  }
  // Palette indices only: palettes hold 16-bit samples at most.
  const uint64_t entries = palette ? uint64_t{1} << bits : 0;
  // Old-style JPEG needs the RGBA reader's conversions.
  if (compression == COMPRESSION_OJPEG) return std::nullopt;
  if (samples < colours) return std::nullopt;
  // Alpha: the first extra sample marked associated (1) or unassociated (2), or, with no
  // ExtraSamples tag, the one sample past the colours.
  std::optional<unsigned> alpha;
  bool associated = false;
  if (extra_count > 0) {
    // The first alpha entry, wherever it sits among the extra samples.
    for (unsigned i = 0; i < extra_count && i < 64 && !alpha; ++i)
      if ((extra[i] == EXTRASAMPLE_ASSOCALPHA || extra[i] == EXTRASAMPLE_UNASSALPHA) && colours + i < samples)
        alpha = colours + i, associated = extra[i] == EXTRASAMPLE_ASSOCALPHA;
  } else if (samples == colours + 1) {
    alpha = colours;
  }
  if (palette) alpha.reset();
  // Past every sample when there is no alpha.
  const unsigned alpha_sample = alpha.has_value() ? alpha.value() : ~0u;
  ColorModel model;
  switch (palette ? uint16_t(PHOTOMETRIC_RGB) : photometric) {
    case PHOTOMETRIC_RGB: case PHOTOMETRIC_YCBCR: model = alpha ? ColorModel::Rgba : ColorModel::Rgb; break;
    case PHOTOMETRIC_SEPARATED: model = alpha ? ColorModel::CmykA : ColorModel::Cmyk; break;
    case PHOTOMETRIC_CIELAB: case PHOTOMETRIC_ICCLAB: model = alpha ? ColorModel::LabA : ColorModel::Lab; break;
    default: model = alpha ? ColorModel::GrayA : ColorModel::Gray; break;
  }
  const SampleType type = palette && kind == Kind::Packed ? SampleType::U8 : output_type(kind);
  const unsigned c = channels_of(model), out_size = type_bytes(type), in_size = stored_size(kind);
  if (auto check = image_check_raw_size(limits, width, height, model, type); !check) return fail(check.error());

  const bool tiled = TIFFIsTiled(tif);
  uint32_t chunk_w = width, chunk_h = height;
  if (tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &chunk_w);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &chunk_h);
  } else {
    uint32_t rows = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    chunk_h = rows == 0 || rows > height ? height : rows;
  }
  if (chunk_w == 0 || chunk_h == 0) return fail(malformed("zero tile or strip size"));
  const bool separate = planar == PLANARCONFIG_SEPARATE;
  const uint64_t across = (uint64_t(width) + chunk_w - 1) / chunk_w, down = (uint64_t(height) + chunk_h - 1) / chunk_h;
  const uint64_t per_plane = across * down;
  const uint64_t chunk_bytes = tiled ? uint64_t(TIFFTileSize64(tif)) : uint64_t(TIFFStripSize64(tif));
  const uint64_t stride_pixels = separate ? 1 : samples;
  // Rows start on a byte: packed samples round each row up.
  const uint64_t row_bytes = kind == Kind::Packed ? (uint64_t(chunk_w) * bits + 7) / 8 : uint64_t(chunk_w) * stride_pixels * in_size;
  if (chunk_bytes == 0 || chunk_bytes < (tiled ? row_bytes * chunk_h : row_bytes))
    return fail(malformed("empty chunk row"));
  if (chunk_bytes > limits.max_alloc)
    return fail(CodecError::limit(fmt::format("a {} byte strip or tile", chunk_bytes)));

  // A few bytes cannot decode into a huge picture: refuse before reserving it.
  {
    const uint64_t file_size = uint64_t(TIFFGetSizeProc(tif)(TIFFClientdata(tif)));
    const uint64_t chunks = per_plane * (separate ? samples : 1);
    uint64_t allowance = 4096;
    if (compression == COMPRESSION_PACKBITS) allowance = 130;
    else if (compression == COMPRESSION_CCITTFAX4) allowance = std::min<uint64_t>(std::max<uint64_t>(chunk_w, 4096), 65535);
    else if (compression == COMPRESSION_NONE) allowance = 4;
    uint64_t available = 0;
    for (uint64_t k = 0; k < chunks && available < file_size; ++k) {
      const uint64_t offset = TIFFGetStrileOffset(tif, uint32_t(k));
      const uint64_t count = TIFFGetStrileByteCount(tif, uint32_t(k));
      available = saturating_add(available, std::min(count, offset < file_size ? file_size - offset : 0));
    }
    available = std::min(available, file_size);
    const uint64_t decoded_size = saturating_mul(uint64_t(width) * height, uint64_t(c) * out_size);
    if (saturating_add(saturating_mul(available, allowance), limits::kTiffPlausibilitySlack) < decoded_size)
      return fail(malformed(fmt::format("the strips or tiles in this file hold {} bytes, too few for a {}x{} image", available,
                                        width, height)));
  }
  auto pixels = image_alloc_zeroed(uint64_t(width) * height * c * out_size);
  if (!pixels) return fail(pixels.error());
  auto scratch = image_alloc_zeroed(chunk_bytes);
  if (!scratch) return fail(scratch.error());
  // Samples that are neither colour nor the alpha channel become extra planes: the first
  // sixteen, and none at all when they would break the memory budget.
  std::vector<unsigned> extras;
  uint64_t over_sixteen = 0, over_memory = 0;
  for (unsigned k = std::min<unsigned>(colours, samples); k < samples && !palette; ++k) {
    if (k == alpha_sample) continue;
    if (extras.size() < limits::kTiffMaxExtraPlanes) extras.push_back(k);
    else ++over_sixteen;
  }
  const uint64_t plane_bytes = uint64_t(width) * height * out_size;
  if (!extras.empty() &&
      saturating_mul(plane_bytes, c + 2 * extras.size()) > limits.max_alloc) {
    over_memory = extras.size();
    extras.clear();
  }
  std::vector<std::vector<uint8_t>> extra_planes;
  for (std::size_t m = 0; m < extras.size(); ++m) {
    auto plane = image_alloc_zeroed(plane_bytes);
    if (!plane) return fail(plane.error());
    extra_planes.push_back(std::move(*plane));
  }
  uint64_t decoded = 0, truncated = 0;
  // Planar pages: the model's channels, then each extra sample's own plane.
  const unsigned planes = separate ? c + unsigned(extras.size()) : 1;
  for (unsigned k = 0; k < planes; ++k) {
    // In a planar page the alpha channel comes from the alpha sample's own plane.
    const unsigned plane = !separate ? 0 : k >= c ? extras[k - c] : alpha && k + 1 == c ? *alpha : k;
    for (uint64_t row = 0; row < down; ++row)
      for (uint64_t col = 0; col < across; ++col) {
        const uint64_t index = (separate ? plane * per_plane : 0) + row * across + col;
        const tmsize_t got = tiled ? TIFFReadEncodedTile(tif, uint32_t(index), scratch->data(), tmsize_t(chunk_bytes))
                                   : TIFFReadEncodedStrip(tif, uint32_t(index), scratch->data(), tmsize_t(chunk_bytes));
        if (got < 0) {
          ++truncated;  // its area stays zero
          continue;
        }
        ++decoded;
        const uint64_t x0 = col * chunk_w, y0 = row * chunk_h;
        const uint64_t w = std::min<uint64_t>(chunk_w, width - x0);
        const uint64_t rows = std::min<uint64_t>({uint64_t(got) / row_bytes, chunk_h, height - y0});
        for (uint64_t t = 0; t < rows; ++t) {
          const uint8_t* src = scratch->data() + t * row_bytes;
          uint8_t* dst = pixels->data() + ((y0 + t) * width + x0) * c * out_size;
          for (uint64_t x = 0; x < w; ++x) {
            if (kind == Kind::Packed || palette) {
              // One sample a pixel: a packed grey level or a palette index.
              uint32_t v;
              if (kind == Kind::Packed) v = (src[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1u << bits) - 1);
              else if (kind == Kind::U8) v = src[x];
              else { uint16_t u; std::memcpy(&u, src + 2 * x, 2); v = u; }
              if (!palette) {
                dst[x] = uint8_t(v * 255 / ((1u << bits) - 1));
              } else if (v < entries) {
                const uint16_t rgb[3] = {map_r[v], map_g[v], map_b[v]};
                for (unsigned q = 0; q < 3; ++q) {
                  if (type == SampleType::U16) std::memcpy(dst + (x * 3 + q) * 2, &rgb[q], 2);
                  else dst[x * 3 + q] = uint8_t(rgb[q] >> 8);
                }
              }
              continue;
            }
            const uint64_t at = (y0 + t) * width + x0 + x;
            if (separate) {
              if (k < c) convert(kind, src + x * in_size, dst + (x * c + k) * out_size);
              else convert(kind, src + x * in_size, extra_planes[k - c].data() + at * out_size);
              continue;
            }
            for (unsigned q = 0; q < c; ++q) {
              const unsigned from = alpha && q + 1 == c ? *alpha : q;
              convert(kind, src + (x * samples + from) * in_size, dst + (x * c + q) * out_size);
            }
            for (std::size_t m = 0; m < extras.size(); ++m)
              convert(kind, src + (x * samples + extras[m]) * in_size, extra_planes[m].data() + at * out_size);
          }
        }
      }
  }
  if (decoded == 0 && truncated > 0) return fail(malformed("the image data is missing (cut off or past the end of the file)"));
  finish(*pixels, c, alpha.has_value(), type, photometric == PHOTOMETRIC_MINISWHITE, alpha && associated);
  if (photometric == PHOTOMETRIC_CIELAB || photometric == PHOTOMETRIC_ICCLAB)
    tiff_lab_convert_ab(*pixels, c, type, photometric == PHOTOMETRIC_CIELAB, false);
  if (ycbcr && compression != COMPRESSION_JPEG)
    tiff_ycbcr_to_rgb(tiff_ycbcr_params(tif, compression, type == SampleType::U16 ? 65535 : 255), *pixels, c, type);
  auto image = image_from_raw_buffer(width, height, model, type, std::move(*pixels));
  if (!image) return image;
  for (std::size_t m = 0; m < extras.size(); ++m) {
    const unsigned at = extras[m] - colours;
    const uint16_t code = extras[m] >= colours && at < extra_count && extra[at] <= 2 ? extra[at] : 0;
    image->metadata.extra_planes.push_back(ExtraPlane{std::move(extra_planes[m]), code});
  }
  auto clamp32 = [](uint64_t v) { return uint32_t(std::min<uint64_t>(v, UINT32_MAX)); };
  if (over_sixteen > 0)
    image->notes.push_back(DecodeNote{uint8_t(DecodeNoteKind::ExtraSamplesOverSixteen), 0, clamp32(over_sixteen)});
  if (over_memory > 0)
    image->notes.push_back(DecodeNote{uint8_t(DecodeNoteKind::ExtraSamplesOverMemory), 0, clamp32(over_memory)});
  if (truncated > 0) image->notes.push_back(DecodeNote{uint8_t(DecodeNoteKind::IncompleteData), 0, uint32_t(std::min<uint64_t>(truncated, UINT32_MAX))});
  return image;
}

}  // namespace loom::image_codecs
