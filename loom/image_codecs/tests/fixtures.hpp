#pragma once
// Small pictures made by the tests themselves through the libraries.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// A w x h RGB picture whose every pixel differs: (x * 40, y * 60, x + 10 * y).
Bytes asymmetric_rgb(uint32_t w, uint32_t h);

struct PngOptions {
  std::optional<Bytes> exif;
  std::optional<std::string> xmp;  // written as an iTXt "XML:com.adobe.xmp"
  std::optional<std::pair<uint32_t, uint32_t>> phys_ppm;
  bool interlace = false;
};
Bytes png_rgb(uint32_t w, uint32_t h, const Bytes& rgb, const PngOptions& options = {});

// A little-endian Exif block (no prefix) with Orientation, and optionally X/Y resolution with
// a unit (0: no ResolutionUnit entry).
Bytes exif_block(uint16_t orientation, std::optional<std::pair<uint32_t, uint32_t>> resolution = std::nullopt,
                 uint16_t unit = 0);

Bytes gif_frames(uint32_t w, uint32_t h, unsigned frames, bool trailer = true);
Bytes webp_lossless_rgb(uint32_t w, uint32_t h, const Bytes& rgb);
Bytes tiff_rgb(uint32_t w, uint32_t h, const Bytes& rgb, uint16_t orientation = 1);
Bytes jpeg_rgb(uint32_t w, uint32_t h, const Bytes& rgb, int quality = 95, bool progressive = false,
               const std::optional<Bytes>& exif = std::nullopt, bool arithmetic = false);

}  // namespace fixtures
