#pragma once
// The decoded picture, the limits every decode runs under, and the checks readers make against
// those limits before they reserve pixel memory.
//
// Pixels are interleaved, rows top to bottom, 16-bit samples and 32-bit reals little-endian;
// the invariant of every ImageBuffer is pixels.size() == width * height * channels * sample
// bytes. Operations that take an ImageBuffer by value consume it, also when they fail.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/base/saturating.hpp"
#include "loom/image_codecs/codec_error.hpp"

namespace loom::image_codecs {

enum class ColorModel : uint8_t { Gray, GrayA, Rgb, Rgba, Cmyk, CmykA, Lab, LabA };
enum class SampleType : uint8_t { U8, U16, F16, F32 };

std::string_view color_model_name(ColorModel model);
std::string_view sample_type_name(SampleType type);
unsigned channel_count(ColorModel model);
unsigned sample_bytes(SampleType type);
inline bool has_alpha(ColorModel model) { return (static_cast<unsigned>(model) & 1) != 0; }

struct TextEntry {
  std::string key;
  std::string value;
};
struct ExtraPlane {
  std::vector<uint8_t> samples;
  uint16_t code = 0;  // TIFF ExtraSamples: 0 unspecified, 1 associated alpha, 2 unassociated
};
struct Resolution {
  float x = 0;
  float y = 0;
};
struct ContentLightLevel {
  uint32_t max_cll = 0;
  uint32_t max_fall = 0;
};
struct Cicp {
  uint16_t primaries = 0;
  uint16_t transfer = 0;
  uint16_t matrix = 0;
  bool full_range = false;
};

struct ImageMetadata {
  std::vector<TextEntry> text_entries;
  std::vector<ExtraPlane> extra_planes;
  std::optional<std::vector<uint8_t>> exif;
  std::optional<std::string> xmp;
  std::optional<std::vector<uint8_t>> photoshop_resources;
  std::optional<std::vector<uint8_t>> image_source_data;
  std::optional<Resolution> resolution;
  std::optional<ContentLightLevel> content_light_level;
};

enum class DecodeNoteKind : uint8_t { FrameCount = 0, PartCount = 2, CanvasPlacement = 3, IncompleteData = 4,
                                      DeepSampleCount = 5, ExtraSamplesOverMemory = 8, ExtraSamplesOverSixteen = 9 };
struct DecodeNote {
  uint8_t kind = 0;
  uint8_t extra = 0;
  uint32_t a = 0, b = 0, c = 0, d = 0;
};

struct ImageBuffer {
  std::vector<uint8_t> pixels;
  ImageMetadata metadata;
  std::vector<DecodeNote> notes;
  std::optional<std::vector<uint8_t>> icc_profile;
  std::optional<Cicp> cicp;
  uint32_t width = 0;
  uint32_t height = 0;
  SampleType sample_type = SampleType::U8;
  ColorModel color_model = ColorModel::Rgb;

  unsigned bytes_per_pixel() const { return channel_count(color_model) * sample_bytes(sample_type); }
};

struct DecodeLimits {
  uint64_t max_pixels = 0;
  uint64_t max_alloc = 0;
  uint32_t max_width = 0;
  uint32_t max_height = 0;
  bool keep_orientation = false;
};

template <class T> using CodecResult = Result<T, CodecError>;

CodecResult<ImageBuffer> image_from_raw_buffer(uint32_t width, uint32_t height, ColorModel model, SampleType type,
                                               std::vector<uint8_t> pixels);
CodecResult<ImageBuffer> image_from_u16_samples(uint32_t width, uint32_t height, ColorModel model,
                                                std::span<const uint16_t> samples);
CodecResult<ImageBuffer> image_from_f16_samples(uint32_t width, uint32_t height, ColorModel model,
                                                std::span<const uint16_t> samples);
CodecResult<ImageBuffer> image_from_f32_samples(uint32_t width, uint32_t height, ColorModel model,
                                                std::span<const float> samples);
std::optional<std::vector<uint16_t>> image_samples_u16(const ImageBuffer& image);
std::optional<std::vector<uint16_t>> image_samples_f16(const ImageBuffer& image);
std::optional<std::vector<float>> image_samples_f32(const ImageBuffer& image);

// An overflowing sum or product counts as the largest value.
using loom::saturating_add;
using loom::saturating_mul;

CodecResult<void> image_check_dimensions(const DecodeLimits& limits, uint32_t width, uint32_t height);
CodecResult<void> image_check_allocation(const DecodeLimits& limits, uint32_t width, uint32_t height,
                                         uint64_t bytes_per_pixel);
CodecResult<void> image_check_raw_size(const DecodeLimits& limits, uint32_t width, uint32_t height, ColorModel model,
                                       SampleType type);
// A decode of `needed` bytes from `input_length` bytes of file is plausible when needed is at
// most input_length * ratio plus the slack of limits.hpp.
CodecResult<void> image_check_file_capacity(uint64_t needed, uint64_t input_length, uint64_t ratio);

// A zero-filled byte vector of n bytes, or LimitExceeded when the memory cannot be had.
CodecResult<std::vector<uint8_t>> image_alloc_zeroed(uint64_t n);

// Turns and mirrors the pixels as the EXIF orientation prescribes, resets the orientation
// recorded in its EXIF and XMP, and exchanges the resolution axes for the transposing codes.
CodecResult<ImageBuffer> image_apply_orientation(ImageBuffer image, uint16_t orientation);

// The pixels turned as an EXIF orientation code prescribes, for any pixel size; output pixels
// whose source lies outside the bytes stay zero.
CodecResult<std::vector<uint8_t>> image_reorient_pixels(std::span<const uint8_t> source, uint64_t pixel_size,
                                                        uint16_t orientation, uint64_t source_width,
                                                        uint64_t source_height, uint64_t output_width);

}  // namespace loom::image_codecs
