#pragma once
// The front of the picture codecs: probing a picture's size without decoding its pixels,
// decoding by format under a DecodeLimits, and encoding by format. Every raster picture of a
// document passes here.
//
// Probe: the format is sniffed from the bytes, the header read under fixed generous limits, and
// the size corrected for an orientation that exchanges the axes. Decode: the codec runs under
// the caller's limits (each codec checks them before reserving pixel memory), then resolution
// is filled in from XMP or Exif when the codec set none, the limits are checked again on the
// result, and the stored orientation is applied unless the caller keeps it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"
#include "loom/image_codecs/image_format.hpp"

namespace loom::image_codecs {

struct Size {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

CodecResult<Size> image_probe_dimensions(std::span<const uint8_t> bytes);
CodecResult<ImageBuffer> image_decode_by_format(ImageFormat format, std::span<const uint8_t> bytes,
                                                const DecodeLimits& limits);
CodecResult<ImageBuffer> image_decode_tiff_page(std::span<const uint8_t> bytes, uint32_t page,
                                                const DecodeLimits& limits);
CodecResult<ImageBuffer> image_finish_decode(ImageBuffer image, uint16_t orientation, const DecodeLimits& limits);
// Whether a WebP picture carries alpha, from its first chunk header alone.
CodecResult<bool> webp_alpha_probe(std::span<const uint8_t> bytes);
// The BMP header's pixels-per-metre as dots per inch (whole numbers where they round-trip).
void bmp_resolution_read(std::span<const uint8_t> bytes, ImageBuffer& image);

struct EncodeOptions {
  bool interlace = false;
  bool embed_icc = true;
  bool write_metadata = true;
  uint8_t stereo_mode = 2;      // sTER mode 0 or 1; 2 writes none
  uint8_t png_compression = 2;  // 0 stored, 1 fastest, 2 level 6, 3 level 9
  uint8_t jpeg_quality = 90;    // 0 acts as 1, above 100 as 100
  bool jpeg_chroma_420 = true;
  bool webp_lossless = true;
  uint8_t webp_quality = 80;
  bool tiff_force_bigtiff = false;
  bool tiff_pyramid = false;
  uint8_t tiff_compression = 0;  // 0 none, 1 LZW, 2 Deflate, 3 PackBits
  bool dds_mipmaps = false;
  uint8_t dds_compression = 0;   // DdsCompression code
  uint8_t dpx_bit_depth = 255;   // 0, 1, 2, 3: 8, 10, 12, 16 bits; 255 follows the picture
  uint8_t exr_compression = 3;   // OpenEXR compression code; 3 is ZIP
  // The OpenEXR header's chromaticities (red, green, blue and white x, y), written when present.
  std::optional<std::array<float, 8>> exr_chromaticities;
};

struct LayoutChoice {
  SampleType sample_type;
  ColorModel color_model;
};
LayoutChoice encode_target_layout(const ImageBuffer& image, ImageFormat format, const EncodeOptions& options);
CodecResult<std::vector<uint8_t>> image_encode_by_format(const ImageBuffer& image, ImageFormat format,
                                                         const EncodeOptions& options);
// Converts the picture to another colour model and sample type (a copy when it already has it).
ImageBuffer image_convert_layout(const ImageBuffer& image, ColorModel model, SampleType type);

}  // namespace loom::image_codecs
