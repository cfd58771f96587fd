#include "loom/image_codecs/image_buffer.hpp"

#include <cstring>
#include <new>

#include <fmt/format.h>

#include "loom/image_codecs/limits.hpp"
#include "loom/image_metadata/metadata.hpp"

namespace loom::image_codecs {

std::string_view color_model_name(ColorModel m) {
  static constexpr std::string_view kNames[] = {"Gray", "GrayA", "Rgb", "Rgba", "Cmyk", "CmykA", "Lab", "LabA"};
  return kNames[static_cast<unsigned>(m) & 7];
}
std::string_view sample_type_name(SampleType t) {
  static constexpr std::string_view kNames[] = {"U8", "U16", "F16", "F32"};
  return kNames[static_cast<unsigned>(t) & 3];
}
unsigned channel_count(ColorModel m) {
  static constexpr unsigned kChannels[] = {1, 2, 3, 4, 4, 5, 3, 4};
  return kChannels[static_cast<unsigned>(m) & 7];
}
unsigned sample_bytes(SampleType t) {
  static constexpr unsigned kBytes[] = {1, 2, 2, 4};
  return kBytes[static_cast<unsigned>(t) & 3];
}


CodecResult<ImageBuffer> image_from_raw_buffer(uint32_t width, uint32_t height, ColorModel model, SampleType type,
                                               std::vector<uint8_t> pixels) {
  uint64_t expected;
  if (__builtin_mul_overflow(uint64_t(width) * height, uint64_t(channel_count(model)) * sample_bytes(type), &expected) ||
      expected > SIZE_MAX)
    return fail(CodecError::invalid_image("image size overflows usize"));
  if (pixels.size() != expected)
    return fail(CodecError::invalid_image(fmt::format("buffer has {} bytes, expected {} for {}x{} {} {}", pixels.size(),
                                                      expected, width, height, color_model_name(model),
                                                      sample_type_name(type))));
  ImageBuffer image;
  image.pixels = std::move(pixels);
  image.width = width;
  image.height = height;
  image.color_model = model;
  image.sample_type = type;
  return image;
}

namespace {
template <class T>
CodecResult<ImageBuffer> from_samples(uint32_t w, uint32_t h, ColorModel m, SampleType t, std::span<const T> s) {
  std::vector<uint8_t> bytes(s.size() * sizeof(T));
  for (std::size_t i = 0; i < s.size(); ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &s[i], sizeof(T));
    for (std::size_t k = 0; k < sizeof(T); ++k) bytes[i * sizeof(T) + k] = uint8_t(bits >> (8 * k));
  }
  return image_from_raw_buffer(w, h, m, t, std::move(bytes));
}
template <class T> std::optional<std::vector<T>> samples_of(const ImageBuffer& image, SampleType t) {
  if (image.sample_type != t) return std::nullopt;
  std::vector<T> out(image.pixels.size() / sizeof(T));
  for (std::size_t i = 0; i < out.size(); ++i) {
    uint32_t bits = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k) bits |= uint32_t(image.pixels[i * sizeof(T) + k]) << (8 * k);
    std::memcpy(&out[i], &bits, sizeof(T));
  }
  return out;
}
}  // namespace

CodecResult<ImageBuffer> image_from_u16_samples(uint32_t w, uint32_t h, ColorModel m, std::span<const uint16_t> s) {
  return from_samples(w, h, m, SampleType::U16, s);
}
CodecResult<ImageBuffer> image_from_f16_samples(uint32_t w, uint32_t h, ColorModel m, std::span<const uint16_t> s) {
  return from_samples(w, h, m, SampleType::F16, s);
}
CodecResult<ImageBuffer> image_from_f32_samples(uint32_t w, uint32_t h, ColorModel m, std::span<const float> s) {
  return from_samples(w, h, m, SampleType::F32, s);
}
std::optional<std::vector<uint16_t>> image_samples_u16(const ImageBuffer& i) { return samples_of<uint16_t>(i, SampleType::U16); }
std::optional<std::vector<uint16_t>> image_samples_f16(const ImageBuffer& i) { return samples_of<uint16_t>(i, SampleType::F16); }
std::optional<std::vector<float>> image_samples_f32(const ImageBuffer& i) { return samples_of<float>(i, SampleType::F32); }

CodecResult<void> image_check_dimensions(const DecodeLimits& l, uint32_t w, uint32_t h) {
  if (w == 0 || h == 0) return fail(CodecError::invalid_image(fmt::format("zero-sized image {}x{}", w, h)));
  if (w > l.max_width || h > l.max_height)
    return fail(CodecError::limit(fmt::format("dimensions {}x{} exceed max {}x{}", w, h, l.max_width, l.max_height)));
  uint64_t pixels = uint64_t(w) * h;
  if (pixels > l.max_pixels) return fail(CodecError::limit(fmt::format("{} pixels exceed max {}", pixels, l.max_pixels)));
  return {};
}

CodecResult<void> image_check_allocation(const DecodeLimits& l, uint32_t w, uint32_t h, uint64_t bytes_per_pixel) {
  if (auto r = image_check_dimensions(l, w, h); !r) return r;
  uint64_t need = saturating_mul(uint64_t(w) * h, bytes_per_pixel);
  if (need > l.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", need, l.max_alloc)));
  return {};
}

CodecResult<void> image_check_raw_size(const DecodeLimits& l, uint32_t w, uint32_t h, ColorModel m, SampleType t) {
  return image_check_allocation(l, w, h, uint64_t(channel_count(m)) * sample_bytes(t));
}

CodecResult<void> image_check_file_capacity(uint64_t needed, uint64_t input_length, uint64_t ratio) {
  uint64_t allowed = saturating_add(saturating_mul(input_length, ratio), limits::kFileCapacitySlack);
  if (needed > allowed)
    return fail(CodecError::limit(fmt::format("a {} byte file cannot hold {} bytes of image data", input_length, needed)));
  return {};
}

CodecResult<std::vector<uint8_t>> image_alloc_zeroed(uint64_t n) {
  std::vector<uint8_t> out;
  if (n == 0) return out;
  try {
    if (n > out.max_size() || n > limits::kMaxAddressable) throw std::bad_alloc();
    out.resize(n);
  } catch (const std::bad_alloc&) {
    return fail(CodecError::limit(fmt::format("cannot allocate {} elements for the image", n)));
  } catch (const std::length_error&) {
    return fail(CodecError::limit(fmt::format("cannot allocate {} elements for the image", n)));
  }
  return out;
}

namespace {

// One output pixel's source index for an orientation code, or UINT64_MAX when it lies outside.
inline uint64_t source_index(uint16_t o, uint64_t x, uint64_t y, uint64_t a, uint64_t b) {
  switch (o) {
    case 2: return y * a + (a - 1 - x);
    case 3: return (b - 1 - y) * a + (a - 1 - x);
    case 4: return (b - 1 - y) * a + x;
    case 5: return x * a + y;
    case 6: return (b - 1 - x) * a + y;
    case 7: return (b - 1 - x) * a + (a - 1 - y);
    case 8: return x * a + (a - 1 - y);
    default: return y * a + x;
  }
}

template <unsigned N>
void remap(const uint8_t* src, uint64_t src_pixels, uint8_t* dst, uint64_t dst_pixels, uint16_t o, uint64_t a,
           uint64_t b, uint64_t out_w, uint64_t pixel_size) {
  const uint64_t n = N ? N : pixel_size;
  const uint64_t rows = (dst_pixels + out_w - 1) / out_w;
  for (uint64_t ty = 0; ty < rows; ty += limits::kOrientTile) {
    for (uint64_t tx = 0; tx < out_w; tx += limits::kOrientTile) {
      for (uint64_t y = ty; y < std::min(rows, ty + limits::kOrientTile); ++y) {
        for (uint64_t x = tx; x < std::min(out_w, tx + limits::kOrientTile); ++x) {
          uint64_t d = y * out_w + x;
          if (d >= dst_pixels) break;
          uint64_t s = source_index(o, x, y, a, b);
          // Wrapped arithmetic from sizes that do not match the bytes lands far out of range.
          if (s >= src_pixels) continue;
          std::memcpy(dst + d * n, src + s * n, n);
        }
      }
    }
  }
}

}  // namespace

CodecResult<std::vector<uint8_t>> image_reorient_pixels(std::span<const uint8_t> source, uint64_t pixel_size,
                                                        uint16_t orientation, uint64_t source_width,
                                                        uint64_t source_height, uint64_t output_width) {
  std::vector<uint8_t> out;
  try {
    out.resize(source.size());
  } catch (const std::bad_alloc&) {
    return fail(CodecError::limit(fmt::format("cannot allocate {} bytes to orient the image", source.size())));
  }
  if (source.empty() || pixel_size == 0) return out;
  uint64_t pixels = source.size() / pixel_size;
  uint64_t out_w = std::max<uint64_t>(output_width, 1);
  if (orientation < 1 || orientation > 8) orientation = 1;
  auto* s = source.data();
  auto* d = out.data();
  switch (pixel_size) {
    case 1: remap<1>(s, pixels, d, pixels, orientation, source_width, source_height, out_w, 1); break;
    case 2: remap<2>(s, pixels, d, pixels, orientation, source_width, source_height, out_w, 2); break;
    case 3: remap<3>(s, pixels, d, pixels, orientation, source_width, source_height, out_w, 3); break;
    case 4: remap<4>(s, pixels, d, pixels, orientation, source_width, source_height, out_w, 4); break;
    case 6: remap<6>(s, pixels, d, pixels, orientation, source_width, source_height, out_w, 6); break;
    case 8: remap<8>(s, pixels, d, pixels, orientation, source_width, source_height, out_w, 8); break;
    default: remap<0>(s, pixels, d, pixels, orientation, source_width, source_height, out_w, pixel_size); break;
  }
  return out;
}

CodecResult<ImageBuffer> image_apply_orientation(ImageBuffer image, uint16_t orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const unsigned bpp = image.bytes_per_pixel();
  static constexpr unsigned kSizes[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20};
  bool known = false;
  for (unsigned s : kSizes) known |= s == bpp;
  if (image.width == 0 || image.height == 0 || !known)
    return fail(CodecError::invalid_image(fmt::format("cannot orient {} {} {}x{}", color_model_name(image.color_model),
                                                      sample_type_name(image.sample_type), image.width, image.height)));
  const bool swap = orientation >= 5;
  const uint32_t new_w = swap ? image.height : image.width;
  const uint32_t new_h = swap ? image.width : image.height;
  auto pixels = image_reorient_pixels(image.pixels, bpp, orientation, image.width, image.height, new_w);
  if (!pixels) return fail(std::move(pixels.error()));
  const uint64_t plane_bytes = uint64_t(image.width) * image.height * sample_bytes(image.sample_type);
  for (ExtraPlane& plane : image.metadata.extra_planes) {
    if (plane.samples.size() != plane_bytes) continue;
    auto turned = image_reorient_pixels(plane.samples, sample_bytes(image.sample_type), orientation, image.width,
                                        image.height, new_w);
    if (!turned) return fail(std::move(turned.error()));
    plane.samples = std::move(*turned);
  }
  if (image.metadata.exif)
    if (auto reset = image_metadata::exif_reset_orientation(*image.metadata.exif)) image.metadata.exif = std::move(*reset);
  if (image.metadata.xmp)
    if (auto reset = image_metadata::xmp_reset_orientation(*image.metadata.xmp)) image.metadata.xmp = std::move(*reset);
  if (swap && image.metadata.resolution) std::swap(image.metadata.resolution->x, image.metadata.resolution->y);
  auto result = image_from_raw_buffer(new_w, new_h, image.color_model, image.sample_type, std::move(*pixels));
  if (!result) return result;
  result->metadata = std::move(image.metadata);
  result->notes = std::move(image.notes);
  result->icc_profile = std::move(image.icc_profile);
  result->cicp = image.cicp;
  return result;
}

}  // namespace loom::image_codecs
