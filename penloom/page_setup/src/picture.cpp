#include "penloom/page_setup/picture.hpp"

#include <fmt/format.h>

#include "loom/image_codecs/header_info.hpp"
#include "loom/image_codecs/jpeg_header.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/png.hpp"

namespace penloom::page_setup {
namespace ic = loom::image_codecs;
using loom::fail;

namespace {

PictureError not_supported() { return {PictureError::Kind::NotSupported, {}, 0, 0}; }
PictureError damaged(std::string text) { return {PictureError::Kind::Damaged, std::move(text), 0, 0}; }
PictureError too_large(uint32_t w, uint32_t h) { return {PictureError::Kind::TooLarge, {}, w, h}; }
constexpr const char* kTiffUnreadable = "TIFF pictures with JPEG or an unknown compression can't be read";

std::optional<PictureFormat> handled(std::span<const uint8_t> bytes) {
  auto f = ic::image_format_sniff(bytes);
  if (!f) return std::nullopt;
  switch (*f) {
    case ic::ImageFormat::Png: return PictureFormat::Png;
    case ic::ImageFormat::Jpeg: return PictureFormat::Jpeg;
    case ic::ImageFormat::Gif: return PictureFormat::Gif;
    case ic::ImageFormat::WebP: return PictureFormat::WebP;
    case ic::ImageFormat::Tiff: return PictureFormat::Tiff;
    case ic::ImageFormat::Bmp: return PictureFormat::Bmp;
    default: return std::nullopt;
  }
}
ic::ImageFormat codec_format(PictureFormat f) {
  switch (f) {
    case PictureFormat::Png: return ic::ImageFormat::Png;
    case PictureFormat::Jpeg: return ic::ImageFormat::Jpeg;
    case PictureFormat::Gif: return ic::ImageFormat::Gif;
    case PictureFormat::WebP: return ic::ImageFormat::WebP;
    case PictureFormat::Tiff: return ic::ImageFormat::Tiff;
    default: return ic::ImageFormat::Bmp;
  }
}
bool decodable(PictureFormat f) {
  return f == PictureFormat::Png || f == PictureFormat::Jpeg || f == PictureFormat::Gif || f == PictureFormat::WebP ||
         f == PictureFormat::Tiff || f == PictureFormat::Bmp;
}

std::optional<uint64_t> mul(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

loom::Result<DecodedPicture, PictureError> convert(ic::ImageBuffer image) {
  const uint64_t pixels = uint64_t(image.width) * image.height;
  DecodedPicture out{image.width, image.height, PixelLayout::Rgba8, {}};
  if (image.sample_type == ic::SampleType::U8) {
    switch (image.color_model) {
      case ic::ColorModel::Gray: out.layout = PixelLayout::Gray8; break;
      case ic::ColorModel::GrayA: out.layout = PixelLayout::GrayAlpha8; break;
      case ic::ColorModel::Rgb: out.layout = PixelLayout::Rgb8; break;
      case ic::ColorModel::Rgba: out.layout = PixelLayout::Rgba8; break;
      default:
        // CMYK and Lab pictures (CMYK JPEGs are common in print documents) are converted to
        // RGBA rather than refused.
        image = ic::image_convert_layout(image, ic::ColorModel::Rgba, ic::SampleType::U8);
        out.layout = PixelLayout::Rgba8;
    }
  } else {
    image = ic::image_convert_layout(image, ic::ColorModel::Rgba, ic::SampleType::U8);
  }
  auto need = mul(pixels, ic::channel_count(image.color_model));
  if (!need || image.pixels.size() < *need) return fail(damaged("decoded image buffer size mismatch"));
  out.pixels = std::move(image.pixels);
  return out;
}

loom::Result<DecodedPicture, PictureError> decode_with(std::span<const uint8_t> bytes, PictureFormat format,
                                                       const ic::DecodeLimits& limits, uint32_t w, uint32_t h) {
  auto image = ic::image_decode_by_format(codec_format(format), bytes, limits);
  if (!image) {
    if (image.error().kind == ic::CodecError::Kind::LimitExceeded) return fail(too_large(w, h));
    return fail(damaged(image.error().message()));
  }
  return convert(std::move(*image));
}

}  // namespace

const char* picture_format_name(PictureFormat f) {
  static const char* kNames[] = {"Png", "Jpeg", "Gif", "WebP", "Pnm", "Tiff", "Tga", "Dds",
                                 "Bmp", "Ico", "Hdr", "OpenExr", "Farbfeld", "Avif", "Qoi", "Pcx"};
  return kNames[static_cast<unsigned>(f)];
}

std::string PictureError::message() const {
  switch (kind) {
    case Kind::NotSupported: return "not a supported picture (PNG, JPEG, GIF, WebP, BMP or TIFF)";
    case Kind::Unreadable: return text;
    case Kind::TooLarge: return fmt::format("the picture is too large ({} \u00D7 {} pixels)", width, height);
    case Kind::Damaged: return fmt::format("the picture is damaged ({})", text);
  }
  return text;
}

loom::Result<PictureProbe, PictureError> picture_probe(std::span<const uint8_t> bytes) {
  auto format = handled(bytes);
  if (!format) return fail(not_supported());
  PictureProbe probe{bytes, 0, 0, 0, false, *format};
  uint64_t bpp = 0, extra = 0;
  if (*format == PictureFormat::Png) {
    auto h = ic::png_header_probe(bytes);
    if (!h) return fail(damaged("its PNG header can't be read"));
    static constexpr uint64_t kBpp[7] = {1, 0, 3, 3, 2, 0, 4};
    bpp = h->color_type < 7 ? kBpp[h->color_type] : 0;
    if (h->transparency && (h->color_type == 0 || h->color_type == 2 || h->color_type == 3)) bpp += 1;
    if (h->bit_depth == 16) bpp *= 2;
    probe.has_alpha = h->transparency || h->color_type == 4 || h->color_type == 6;
    probe.width = h->width, probe.height = h->height;
  } else if (*format == PictureFormat::WebP) {
    auto size = ic::image_probe_dimensions(bytes);
    if (!size) return fail(damaged(size.error().message()));
    auto alpha = ic::webp_alpha_probe(bytes);
    probe.has_alpha = alpha && *alpha;
    probe.width = size->width, probe.height = size->height;
  } else {
    if (*format == PictureFormat::Tiff) {
      auto compression = ic::tiff_first_compression(bytes);
      const bool readable = compression && (*compression == 1 || *compression == 4 || *compression == 5 ||
                                            *compression == 8 || *compression == 32773 || *compression == 32946);
      if (!readable) return fail(PictureError{PictureError::Kind::Unreadable, kTiffUnreadable, 0, 0});
    }
    auto info = ic::picture_header_info(bytes);
    if (!info) return fail(damaged(info.error().message()));
    if (!*info) return fail(damaged("its header can't be read"));
    const auto& i = **info;
    bpp = uint64_t(std::max<uint8_t>(i.channels, 1)) * (std::max<uint8_t>(i.bits_per_sample, 8) / 8);
    probe.has_alpha = i.color_kind == 2 || i.color_kind == 5 || i.color_kind == 7 || i.has_transparent_index;
    if (*format == PictureFormat::Jpeg) extra = ic::jpeg_decode_memory_estimate(bytes);
    probe.width = i.width, probe.height = i.height;
  }
  if (probe.width == 0 || probe.height == 0) return fail(damaged("it has no pixels"));
  const uint64_t p = uint64_t(probe.width) * probe.height;
  if (p >= kMaxEstimatedPixels) return fail(too_large(probe.width, probe.height));
  std::optional<uint64_t> estimate;
  if (*format == PictureFormat::Png) {
    estimate = mul(p, std::max<uint64_t>(bpp + 4, 8));
  } else if (*format == PictureFormat::WebP) {
    estimate = mul(p, 8);
  } else {
    auto a = mul(p, bpp), b = mul(p, bpp + 4), c = mul(p, 8);
    if (a && *a + extra >= *a) {
      uint64_t first = *a + extra;
      if (b && c) estimate = std::max({first, *b, *c});
    }
  }
  if (!estimate) return fail(too_large(probe.width, probe.height));
  probe.decode_estimate = *estimate;
  return probe;
}

loom::Result<DecodedPicture, PictureError> picture_decode(const PictureProbe& probe, uint64_t budget) {
  if (probe.decode_estimate > budget) return fail(too_large(probe.width, probe.height));
  if (!decodable(probe.format)) return fail(not_supported());
  ic::DecodeLimits limits{uint64_t(probe.width) * probe.height, budget, probe.width, probe.height, true};
  return decode_with(probe.bytes, probe.format, limits, probe.width, probe.height);
}

loom::Result<DecodedPicture, PictureError> picture_decode_bytes(std::span<const uint8_t> bytes, uint64_t budget,
                                                                uint32_t max_side) {
  auto probe = picture_probe(bytes);
  if (!probe) return fail(probe.error());
  const char* kSide = "it has no pixels or a side past the limit";
  if (probe->width > max_side || probe->height > max_side) return fail(damaged(kSide));
  if (probe->decode_estimate > budget) return fail(too_large(probe->width, probe->height));
  if (!decodable(probe->format)) return fail(not_supported());
  ic::DecodeLimits limits{uint64_t(max_side) * max_side, budget, max_side, max_side, true};
  auto decoded = decode_with(bytes, probe->format, limits, probe->width, probe->height);
  if (!decoded) return decoded;
  if (decoded->width == 0 || decoded->height == 0 || decoded->width > max_side || decoded->height > max_side)
    return fail(damaged(kSide));
  return decoded;
}

PictureClass picture_classify(std::span<const uint8_t> bytes, uint32_t max_side) {
  auto from = [](const PictureError& e) {
    return e.kind == PictureError::Kind::NotSupported || e.kind == PictureError::Kind::Unreadable
               ? PictureClass::UnsupportedFormat
               : PictureClass::Undecodable;
  };
  auto probe = picture_probe(bytes);
  if (!probe) return from(probe.error());
  if (probe->decode_estimate > kPictureDecodeBudget) return PictureClass::Undecodable;
  auto decoded = picture_decode_bytes(bytes, kPictureDecodeBudget, max_side);
  return decoded ? PictureClass::Decodable : from(decoded.error());
}

std::optional<std::pair<uint32_t, uint32_t>> picture_dimensions(std::span<const uint8_t> bytes) {
  auto format = handled(bytes);
  if (!format) return std::nullopt;
  if (*format == PictureFormat::Png) {
    auto h = ic::png_header_probe(bytes);
    if (!h) return std::nullopt;
    return std::pair{h->width, h->height};
  }
  if (*format == PictureFormat::WebP) {
    auto size = ic::image_probe_dimensions(bytes);
    if (!size) return std::nullopt;
    return std::pair{size->width, size->height};
  }
  auto info = ic::picture_header_info(bytes);
  if (!info || !*info) return std::nullopt;
  return std::pair{(*info)->width, (*info)->height};
}

std::optional<std::pair<uint32_t, uint32_t>> picture_dimensions_bounded(std::span<const uint8_t> bytes) {
  auto d = picture_dimensions(bytes);
  if (!d || d->first == 0 || d->second == 0 || uint64_t(d->first) * d->second > kBoundedArea) return std::nullopt;
  return d;
}

loom::Result<std::vector<uint8_t>, std::string> picture_encode(const DecodedPicture& picture, PictureFormat format) {
  using CM = ic::ColorModel;
  using ST = ic::SampleType;
  static constexpr std::pair<CM, ST> kLayouts[] = {{CM::Gray, ST::U8},  {CM::GrayA, ST::U8},  {CM::Rgb, ST::U8},
                                                   {CM::Rgba, ST::U8},  {CM::Gray, ST::U16},  {CM::GrayA, ST::U16},
                                                   {CM::Rgb, ST::U16},  {CM::Rgba, ST::U16},  {CM::Rgb, ST::F32},
                                                   {CM::Rgba, ST::F32}};
  auto [model, type] = kLayouts[static_cast<unsigned>(picture.layout)];
  auto image = ic::image_from_raw_buffer(picture.width, picture.height, model, type, picture.pixels);
  if (!image) return fail(image.error().message());
  if (type == ST::F32) *image = ic::image_convert_layout(*image, CM::Rgba, ST::U8);
  if (!decodable(format)) return fail(std::string("unsupported format: ") + picture_format_name(format));
  ic::EncodeOptions options;
  options.jpeg_quality = 90;
  options.webp_quality = 80;
  auto bytes = ic::image_encode_by_format(*image, codec_format(format), options);
  if (!bytes) return fail(bytes.error().message());
  return std::move(*bytes);
}

}  // namespace penloom::page_setup
