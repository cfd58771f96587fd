// The probe and decode dispatch: pick the codec by format, run it, then the finishing steps
// every result shares (resolution fill-in, limits on the result, orientation).
#include "loom/image_codecs/picture.hpp"

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "backend.hpp"
#include "loom/image_codecs/jpeg_header.hpp"
#include "loom/image_codecs/limits.hpp"
#include "loom/image_codecs/png.hpp"
#include "loom/image_codecs/small_formats.hpp"
#include "loom/image_codecs/dds_bridge.hpp"
#include "loom/image_codecs/dpx.hpp"
#include "loom/image_codecs/fits.hpp"
#include "loom/image_codecs/dicom.hpp"
#include "loom/image_codecs/jpegls.hpp"
#include "loom/image_codecs/iff.hpp"
#include "loom/image_codecs/jp2.hpp"
#include "loom/image_codecs/exr_read.hpp"
#include "loom/image_metadata/metadata.hpp"

namespace loom::image_codecs {
namespace {

const DecodeLimits kProbeLimits{limits::kProbeMaxPixels, limits::kProbeMaxAlloc, limits::kProbeMaxSide,
                                limits::kProbeMaxSide, false};

CodecError not_in_build(ImageFormat f) {
  return CodecError::unsupported(f, fmt::format("this build leaves out the {} feature",
                                                f == ImageFormat::SunRaster ? "sunraster" : "sgi"));
}

uint16_t exif_orientation(const std::optional<std::vector<uint8_t>>& exif) {
  return exif ? image_metadata::exif_read_orientation(*exif) : 1;
}

}  // namespace

CodecResult<Size> image_probe_dimensions(std::span<const uint8_t> bytes) {
  auto format = image_format_sniff(bytes);
  if (!format) return fail(CodecError::unknown_format());
  uint32_t w = 0, h = 0;
  uint16_t orientation = 1;
  using F = ImageFormat;
  switch (*format) {
    case F::Png: {
      auto p = png_probe_dimensions(bytes, kProbeLimits);
      if (!p) return fail(p.error());
      w = p->width, h = p->height, orientation = exif_orientation(p->exif);
      break;
    }
    case F::Jpeg: {
      auto p = jpeg_probe(bytes, kProbeLimits);
      if (!p) return fail(p.error());
      w = p->width, h = p->height, orientation = exif_orientation(p->exif);
      break;
    }
    case F::Tiff:
    case F::WebP: {
      auto p = *format == F::Tiff ? tiff_probe_header(bytes, kProbeLimits) : webp_probe(bytes, kProbeLimits);
      if (!p) return fail(p.error());
      w = p->width, h = p->height;
      orientation = *format == F::Tiff ? p->orientation : exif_orientation(p->exif);
      break;
    }
    case F::Gif:
    case F::Bmp:
    case F::Tga:
    case F::Ico:
    case F::Qoi:
    case F::Hdr: {
      auto p = *format == F::Gif   ? gif_probe(bytes, kProbeLimits)
               : *format == F::Bmp ? bmp_probe(bytes, kProbeLimits)
               : *format == F::Tga ? tga_probe(bytes, kProbeLimits)
               : *format == F::Ico ? ico_probe(bytes, kProbeLimits)
               : *format == F::Qoi ? qoi_probe(bytes, kProbeLimits)
                                   : hdr_probe(bytes, kProbeLimits);
      if (!p) return fail(p.error());
      w = p->width, h = p->height, orientation = exif_orientation(p->exif);
      break;
    }
    case F::OpenExr: {
      // Read as stored: the format carries no orientation.
      auto p = exr_probe_dimensions(bytes, kProbeLimits);
      if (!p) return fail(p.error());
      w = p->first, h = p->second;
      break;
    }
    case F::Avif:
    case F::Heif:
    case F::Jxl:
      return fail(CodecError::unsupported(*format, "decoding is not available for this format"));
    case F::SunRaster:
    case F::Sgi:
      return fail(not_in_build(*format));
    default:
      return fail(CodecError::unsupported(*format, "no header-only size probe"));
  }
  if (orientation >= 5 && orientation <= 8) std::swap(w, h);
  return Size{w, h};
}

CodecResult<ImageBuffer> image_finish_decode(ImageBuffer image, uint16_t orientation, const DecodeLimits& limits) {
  auto check = [&](uint32_t w, uint32_t h) -> CodecResult<void> {
    if (auto c = image_check_dimensions(limits, w, h); !c) return c;
    uint64_t size = saturating_mul(uint64_t(w) * h, image.bytes_per_pixel());
    if (size > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", size, limits.max_alloc)));
    return {};
  };
  if (auto c = check(image.width, image.height); !c) return fail(c.error());
  if (limits.keep_orientation) return image;
  if (orientation >= 5 && orientation <= 8)
    if (auto c = check(image.height, image.width); !c) return fail(c.error());
  return image_apply_orientation(std::move(image), orientation);
}

void bmp_resolution_read(std::span<const uint8_t> b, ImageBuffer& image) {
  image.metadata.resolution.reset();
  if (b.size() < 46 || b[0] != 'B' || b[1] != 'M') return;
  auto le32 = [&](std::size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
  };
  if (le32(14) < 40) return;
  int32_t ppm[2] = {int32_t(le32(38)), int32_t(le32(42))};
  if (ppm[0] <= 0 || ppm[1] <= 0) return;
  const double metre = double(0.0254f);
  float axis[2];
  for (int i = 0; i < 2; ++i) {
    double dpi = ppm[i] * metre;
    double r = std::round(dpi);
    axis[i] = std::llround(r / metre) == ppm[i] ? float(r) : float(dpi);
  }
  image.metadata.resolution = Resolution{axis[0], axis[1]};
}

CodecResult<ImageBuffer> image_decode_by_format(ImageFormat format, std::span<const uint8_t> bytes,
                                                const DecodeLimits& limits) {
  using F = ImageFormat;
  CodecResult<ImageBuffer> decoded = fail(CodecError::unknown_format());
  uint16_t tiff_orientation = 1;
  switch (format) {
    case F::Png: decoded = png_decode(bytes, limits); break;
    case F::Jpeg: decoded = jpeg_read_image(bytes, limits); break;
    case F::Tiff: decoded = tiff_decode(bytes, limits, std::nullopt, &tiff_orientation); break;
    case F::WebP: decoded = webp_decode(bytes, limits); break;
    case F::Gif: decoded = gif_decode(bytes, limits); break;
    case F::Bmp:
      decoded = bmp_decode(bytes, limits);
      if (decoded) bmp_resolution_read(bytes, *decoded);
      break;
    case F::Tga: decoded = tga_decode(bytes, limits); break;
    case F::Qoi: decoded = qoi_decode(bytes, limits); break;
    case F::Hdr: decoded = hdr_decode(bytes, limits); break;
    case F::Ico: decoded = ico_decode(bytes, limits); break;
    case F::Pnm: decoded = pnm_decode(bytes, limits); break;
    case F::Xpm: decoded = xpm_decode(bytes, limits); break;
    case F::Pcx: decoded = pcx_decode(bytes, limits); break;
    case F::Dds: decoded = dds_decode_image(bytes, limits); break;
    case F::Dpx: decoded = dpx_decode(bytes, limits); break;
    case F::Cineon: decoded = cineon_decode(bytes, limits); break;
    case F::Fits: decoded = fits_decode(bytes, limits); break;
    case F::Dicom: decoded = dicom_read_image(bytes, limits); break;
    case F::JpegLs: decoded = jpeg_ls_decode(bytes, limits); break;
    case F::Iff: decoded = iff_decode(bytes, limits); break;
    case F::Jp2: decoded = jp2_read_image(bytes, limits); break;
    case F::OpenExr: decoded = exr_decode(bytes, limits); break;
    case F::Heif: return fail(CodecError::unsupported(format, "HEIC/HEIF support isn't included in this build"));
    case F::Jxl: return fail(CodecError::unsupported(format, "JPEG XL support isn't included in this build"));
    case F::SunRaster:
    case F::Sgi: return fail(not_in_build(format));
    default: return fail(CodecError::unsupported(format, "decoding is not available for this format"));
  }
  if (!decoded) return decoded;
  ImageBuffer& image = *decoded;
  if (!image.metadata.resolution && format != F::Tiff) {
    std::optional<image_metadata::Resolution> r;
    if (image.metadata.xmp) r = image_metadata::xmp_read_resolution(*image.metadata.xmp);
    if (!r && image.metadata.exif) r = image_metadata::exif_read_resolution(*image.metadata.exif);
    if (r) image.metadata.resolution = Resolution{r->x, r->y};
  }
  uint16_t orientation = format == F::Tiff ? tiff_orientation : exif_orientation(image.metadata.exif);
  return image_finish_decode(std::move(image), orientation, limits);
}

CodecResult<ImageBuffer> image_decode_tiff_page(std::span<const uint8_t> bytes, uint32_t page,
                                                const DecodeLimits& limits) {
  uint16_t orientation = 1;
  auto decoded = tiff_decode(bytes, limits, page, &orientation);
  if (!decoded) return decoded;
  return image_finish_decode(std::move(*decoded), orientation, limits);
}

}  // namespace loom::image_codecs
