// DDS textures through the picture codecs: the texture's pixel format picks the colour model
// and sample type, the caller's limits are checked before the DDS decoder allocates, and its
// errors become codec errors of the format Dds.
#include <fmt/format.h>

#include "loom/dds/dds.hpp"
#include "loom/image_codecs/dds_bridge.hpp"
#include "loom/image_codecs/picture.hpp"

namespace loom::image_codecs {

CodecError dds_error_map(const dds::DdsError& e) {
  using K = dds::DdsError::Kind;
  switch (e.kind) {
    case K::Malformed: return CodecError::malformed(ImageFormat::Dds, e.text);
    case K::Unsupported: return CodecError::unsupported(ImageFormat::Dds, e.text);
    case K::EncodeFailed: return CodecError::encode_failed(ImageFormat::Dds, e.text);
    case K::AllocationFailed: return CodecError::limit(fmt::format("cannot allocate {} elements for the image", e.needed));
    case K::TooLarge: return CodecError::limit(e.message());
  }
  return CodecError::malformed(ImageFormat::Dds, e.message());
}

CodecResult<ImageBuffer> dds_decode_image(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  auto header = dds::dds_parse_header(bytes);
  if (!header) return fail(dds_error_map(header.error()));
  static constexpr ColorModel kModels[] = {ColorModel::Gray, ColorModel::GrayA, ColorModel::Rgb, ColorModel::Rgba};
  const ColorModel model = kModels[unsigned(dds::dds_output_layout(*header))];
  const bool wide = dds::dds_has_wide_channel(*header);
  const SampleType type = wide ? SampleType::U16 : SampleType::U8;
  if (auto r = image_check_dimensions(limits, header->width, header->height); !r) return fail(r.error());
  const uint64_t need = saturating_mul(saturating_mul(header->width, header->height), channel_count(model) * sample_bytes(type));
  if (need > limits.max_alloc) return fail(CodecError::limit(fmt::format("{} bytes exceed max_alloc {}", need, limits.max_alloc)));
  std::vector<uint8_t> pixels;
  if (wide) {
    auto samples = dds::dds_decode_u16(*header, limits.max_alloc);
    if (!samples) return fail(dds_error_map(samples.error()));
    pixels.resize(samples->size() * 2);
    for (std::size_t i = 0; i < samples->size(); ++i) pixels[2 * i] = uint8_t((*samples)[i]), pixels[2 * i + 1] = uint8_t((*samples)[i] >> 8);
  } else {
    auto samples = dds::dds_decode_u8(*header, limits.max_alloc);
    if (!samples) return fail(dds_error_map(samples.error()));
    pixels = std::move(*samples);
  }
  return image_from_raw_buffer(header->width, header->height, model, type, std::move(pixels));
}

CodecResult<std::vector<uint8_t>> dds_encode_image(const ImageBuffer& source, ColorModel model, const EncodeOptions& options) {
  const ImageBuffer* image = &source;
  ImageBuffer converted;
  if (source.color_model != model || source.sample_type != SampleType::U8) {
    converted = image_convert_layout(source, model, SampleType::U8);
    image = &converted;
  }
  const auto compression = dds::DdsCompression(std::min<uint8_t>(options.dds_compression, 5));
  if (image->sample_type != SampleType::U8)
    return fail(CodecError::encode_failed(ImageFormat::Dds, "the image was not converted to 8 bits per channel"));
  const ColorModel m = image->color_model;
  if (m != ColorModel::Gray && m != ColorModel::GrayA && m != ColorModel::Rgb && m != ColorModel::Rgba)
    return fail(CodecError::encode_failed(ImageFormat::Dds, fmt::format("{} pixels can't be written as `{}`", color_model_name(m),
                                                                        dds::dds_compression_name(compression))));
  static constexpr dds::DdsLayout kLayouts[] = {dds::DdsLayout::Gray, dds::DdsLayout::GrayA, dds::DdsLayout::Rgb, dds::DdsLayout::Rgba};
  auto out = dds::dds_encode(image->width, image->height, kLayouts[unsigned(m)], image->pixels, options.dds_mipmaps, compression);
  if (!out) return fail(dds_error_map(out.error()));
  return std::move(*out);
}

}  // namespace loom::image_codecs
