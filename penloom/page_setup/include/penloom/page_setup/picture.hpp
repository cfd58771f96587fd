#pragma once
// The gate in front of every raster picture a document embeds: recognise PNG, JPEG, GIF, WebP,
// BMP or TIFF, read the header only and estimate what a decode will take, so that a caller can
// refuse a picture past its memory budget or its largest side before any pixel is decoded;
// then decode under that budget, and encode.
//
// Every size computation is checked for overflow: a header that claims huge sides gives
// TooLarge, never an allocation.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"

namespace penloom::page_setup {

enum class PictureFormat : uint8_t {
  Png, Jpeg, Gif, WebP, Pnm, Tiff, Tga, Dds, Bmp, Ico, Hdr, OpenExr, Farbfeld, Avif, Qoi, Pcx,
};
const char* picture_format_name(PictureFormat format);

// The budget the engine's picture commands and page rendering decode with, and the largest
// area the bounded dimensions accept.
inline constexpr uint64_t kPictureDecodeBudget = 536'870'912;
inline constexpr uint64_t kBoundedArea = uint64_t{1} << 26;
// Estimates from 2^61 pixels up are refused outright (bytes per pixel would overflow them).
inline constexpr uint64_t kMaxEstimatedPixels = uint64_t{1} << 61;

struct PictureProbe {
  std::span<const uint8_t> bytes;
  uint64_t decode_estimate = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool has_alpha = false;
  PictureFormat format = PictureFormat::Png;
};

struct PictureError {
  enum class Kind : uint8_t { NotSupported, Unreadable, TooLarge, Damaged };
  Kind kind = Kind::NotSupported;
  std::string text;  // Unreadable, Damaged
  uint32_t width = 0, height = 0;  // TooLarge
  std::string message() const;
};

enum class PixelLayout : uint8_t { Gray8, GrayAlpha8, Rgb8, Rgba8, Gray16, GrayAlpha16, Rgb16, Rgba16, Rgb32F, Rgba32F };

struct DecodedPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelLayout layout = PixelLayout::Rgba8;
  std::vector<uint8_t> pixels;  // 16-bit samples and floats little-endian
};

enum class PictureClass : uint8_t { Undecodable = 0, UnsupportedFormat = 1, Decodable = 2 };

loom::Result<PictureProbe, PictureError> picture_probe(std::span<const uint8_t> bytes);
loom::Result<DecodedPicture, PictureError> picture_decode(const PictureProbe& probe, uint64_t budget);
loom::Result<DecodedPicture, PictureError> picture_decode_bytes(std::span<const uint8_t> bytes, uint64_t budget,
                                                                uint32_t max_side);
PictureClass picture_classify(std::span<const uint8_t> bytes, uint32_t max_side);
std::optional<std::pair<uint32_t, uint32_t>> picture_dimensions(std::span<const uint8_t> bytes);
std::optional<std::pair<uint32_t, uint32_t>> picture_dimensions_bounded(std::span<const uint8_t> bytes);
loom::Result<std::vector<uint8_t>, std::string> picture_encode(const DecodedPicture& picture, PictureFormat format);

}  // namespace penloom::page_setup
