// TIFF YCbCr pages: the stored Y, Cb, Cr samples rewritten in place as red, green and blue, with
// ReferenceBlackWhite scaling the codes and YCbCrCoefficients giving the luma weights.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <tiffio.h>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

struct TiffYcbcrParams {
  std::array<double, 6> reference{};  // Y black, Y white, Cb black, Cb white, Cr black, Cr white
  std::array<double, 3> luma{};       // red, green, blue weights
};

struct TiffYcbcrTables {
  uint32_t max = 255;
  std::vector<double> y, cr_red, cr_green, cb_green, cb_blue;  // each max + 1 entries, by code
};

// The parameters from the two tags' values as read (none when the tag is absent). `max` is 255
// or 65535. JPEG pages (compression 7) always take the defaults.
TiffYcbcrParams tiff_ycbcr_params(std::optional<std::span<const double>> coefficients,
                                  std::optional<std::span<const double>> reference, uint16_t compression, double max);
// The same, from the current directory of `tif`.
TiffYcbcrParams tiff_ycbcr_params(TIFF* tif, uint16_t compression, double max);

TiffYcbcrTables ycbcr_build_tables(const TiffYcbcrParams& params, uint32_t max);

// Rewrites samples 0..2 of every pixel; U8 and U16 buffers only, and only with three or more
// channels. Later samples (alpha) are left alone.
void tiff_ycbcr_to_rgb(const TiffYcbcrParams& params, std::span<uint8_t> pixels, unsigned channels, SampleType type);

}  // namespace loom::image_codecs
