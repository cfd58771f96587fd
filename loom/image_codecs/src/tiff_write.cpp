// The TIFF encode: the layout of each directory, the metadata carried into tags, the choice of
// classic TIFF or BigTIFF (with one BigTIFF retry when a classic file outgrows its offsets) and
// the reduced-resolution levels that follow the main image.
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/tiff_write.hpp"
#include "loom/image_metadata/metadata.hpp"
#include "tiff_encoder.hpp"

namespace loom::image_codecs {
namespace {

constexpr std::size_t kTiffMaxExtraPlanes = 16;
// Limits on the Exif block carried into the file: entries per directory and value bytes in all.
constexpr uint64_t kExifMaxEntries = 1024;
constexpr uint64_t kExifMaxValueBytes = 4'194'304;
constexpr uint64_t kEstimateSlack = 1'048'576;

CodecError failed(std::string text) { return CodecError::encode_failed(ImageFormat::Tiff, std::move(text)); }
TiffEncodeError io(std::string text) { return {TiffEncodeError::Kind::Io, std::move(text)}; }

struct ParsedExif {
  std::vector<TiffRawEntry> main, exif, gps;
  bool little_endian = true;
};

struct TiffImageMeta {
  std::vector<std::pair<uint16_t, std::string>> text_tags;
  std::optional<ParsedExif> exif;
  std::vector<uint16_t> extra_sample_values;
  const std::vector<uint8_t>* icc_profile = nullptr;
  std::optional<std::string> xmp_packet;
  const std::vector<uint8_t>* photoshop_resources = nullptr;
  const std::vector<uint8_t>* image_source_data = nullptr;
  std::optional<std::pair<float, float>> resolution_dpi;
  bool reduced_level = false;
};

// Exif: the TIFF structure's entries, values turned to the file's little-endian order.
std::optional<ParsedExif> exif_parse(std::span<const uint8_t> b) {
  if (b.size() < 8) return std::nullopt;
  const bool le = b[0] == 'I' && b[1] == 'I';
  if (!le && !(b[0] == 'M' && b[1] == 'M')) return std::nullopt;
  auto rd = [&](uint64_t at, int n) -> std::optional<uint64_t> {
    if (at > b.size() || b.size() - at < uint64_t(n)) return std::nullopt;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(b[at + (le ? i : n - 1 - i)]) << (8 * i);
    return v;
  };
  const uint64_t magic = *rd(2, 2);
  bool big = false;
  uint64_t first;
  if (magic == 42) {
    first = *rd(4, 4);
  } else if (magic == 43 && b.size() >= 16 && *rd(4, 2) == 8 && *rd(6, 2) == 0) {
    big = true;
    first = *rd(8, 8);
  } else {
    return std::nullopt;
  }
  uint64_t budget = kExifMaxValueBytes;
  auto read_dir = [&](uint64_t at, bool main_only, std::vector<TiffRawEntry>& out, uint64_t* exif_at, uint64_t* gps_at) {
    auto count = rd(at, big ? 8 : 2);
    if (!count || *count > kExifMaxEntries) return;
    const unsigned esize = big ? 20 : 12, inl = big ? 8 : 4;
    for (uint64_t i = 0; i < *count; ++i) {
      const uint64_t e = at + (big ? 8 : 2) + i * esize;
      auto tag = rd(e, 2), type = rd(e + 2, 2), n = rd(e + 4, big ? 8 : 4);
      if (!tag || !type || !n) return;
      if (exif_at && *tag == 34665) *exif_at = rd(e + 4 + inl, inl).value_or(0);
      if (gps_at && *tag == 34853) *gps_at = rd(e + 4 + inl, inl).value_or(0);
      if (main_only) {
        static constexpr uint16_t kKept[] = {270, 271, 272, 305, 306, 315, 33432};
        if (std::find(std::begin(kKept), std::end(kKept), *tag) == std::end(kKept)) continue;
      }
      if (!((*type >= 1 && *type <= 13) || (*type >= 16 && *type <= 18)) || *n >= (uint64_t{1} << 32)) continue;
      const unsigned size = tiff_type_size(uint16_t(*type));
      const uint64_t length = *n * size;
      if (length > budget) continue;
      uint64_t value_at = e + 4 + inl;
      if (length > inl) {
        auto off = rd(value_at, inl);
        if (!off) continue;
        value_at = *off;
      }
      if (value_at > b.size() || b.size() - value_at < length) continue;
      budget -= length;
      TiffRawEntry entry{uint16_t(*tag), uint16_t(*type), *n, std::vector<uint8_t>(b.begin() + value_at, b.begin() + value_at + length)};
      // Elements swapped to little-endian; RATIONAL halves swapped separately.
      const uint16_t t = entry.type;
      if (!le && t != 1 && t != 2 && t != 6 && t != 7) {
        const unsigned el = (t == 3 || t == 8) ? 2 : (t == 12 || t == 16 || t == 17 || t == 18) ? 8 : 4;
        for (uint64_t k = 0; k + el <= entry.value.size(); k += el) std::reverse(entry.value.begin() + k, entry.value.begin() + k + el);
      }
      out.push_back(std::move(entry));
    }
  };
  ParsedExif parsed;
  parsed.little_endian = le;
  uint64_t exif_at = 0, gps_at = 0;
  read_dir(first, true, parsed.main, &exif_at, &gps_at);
  if (exif_at) read_dir(exif_at, false, parsed.exif, nullptr, nullptr);
  if (gps_at) read_dir(gps_at, false, parsed.gps, nullptr, nullptr);
  return parsed;
}

bool ascii_ok(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::pair<uint16_t, std::string>> text_tags(const std::vector<TextEntry>& entries) {
  static constexpr struct {
    std::string_view key;
    uint16_t tag;
  } kKeys[] = {{"Description", 270}, {"Make", 271},    {"Model", 272},      {"Software", 305},
               {"DateTime", 306},    {"Artist", 315}, {"Copyright", 33432}};
  std::vector<std::pair<uint16_t, std::string>> out;
  for (const auto& e : entries)
    for (const auto& k : kKeys)
      if (k.key.size() == e.key.size() &&
          std::equal(k.key.begin(), k.key.end(), e.key.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        if (ascii_ok(e.value)) out.emplace_back(k.tag, e.value);
        break;
      }
  return out;
}

CodecResult<void> check_extra_planes(const ImageBuffer& image) {
  const unsigned bytes = sample_bytes(image.sample_type);
  unsigned __int128 need = (unsigned __int128)image.width * image.height * bytes;
  if (need > UINT64_MAX) return fail(failed(fmt::format("the extra-sample size of a {}x{} image overflows", image.width, image.height)));
  for (std::size_t i = 0; i < image.metadata.extra_planes.size(); ++i) {
    const auto& p = image.metadata.extra_planes[i];
    if (p.samples.size() != uint64_t(need))
      return fail(failed(fmt::format("extra sample {} is {} bytes; a {}x{} {} image needs exactly {} (one sample per pixel)", i,
                                     p.samples.size(), image.width, image.height, sample_type_name(image.sample_type),
                                     uint64_t(need))));
  }
  return {};
}

uint16_t photometric(ColorModel m) {
  switch (m) {
    case ColorModel::Gray: case ColorModel::GrayA: return 1;
    case ColorModel::Rgb: case ColorModel::Rgba: return 2;
    case ColorModel::Cmyk: case ColorModel::CmykA: return 5;
    default: return 8;
  }
}

TiffEncodeResult<void> write_image(TiffFileWriter& file, uint16_t compression, uint16_t predictor,
                                   const ImageBuffer& source, const TiffImageMeta& meta) {
  const ImageBuffer* image = &source;
  ImageBuffer lab;
  const bool is_lab = source.color_model == ColorModel::Lab || source.color_model == ColorModel::LabA;
  const std::size_t n = source.metadata.extra_planes.size();
  if (is_lab) {
    const SampleType t = source.sample_type == SampleType::U8 ? SampleType::U8 : SampleType::U16;
    lab = t == source.sample_type ? source : image_convert_layout(source, source.color_model, t);
    const unsigned c = channel_count(lab.color_model);
    tiff_lab_chroma_to_signed(lab.pixels, c, t == SampleType::U8 ? 8 : 16);
    image = &lab;
  } else if (image->sample_type == SampleType::F16) {
    if (n == 0) return fail(io(fmt::format("unsupported {} {}", color_model_name(image->color_model), sample_type_name(image->sample_type))));
    return fail(io(fmt::format("unsupported extra samples ({})", n)));
  }
  if (n > kTiffMaxExtraPlanes) return fail(io(fmt::format("unsupported extra samples ({})", n)));
  const unsigned c = channel_count(image->color_model), s = sample_bytes(image->sample_type);
  TiffSampleLayout layout{photometric(image->color_model), uint16_t(c + n), uint16_t(s * 8),
                          uint16_t(image->sample_type == SampleType::F32 ? 3 : 1)};
  std::vector<uint8_t> interleaved;
  std::span<const uint8_t> samples = image->pixels;
  if (n > 0) {
    const uint64_t pixels = uint64_t(image->width) * image->height;
    const uint64_t pixel_bytes = (c + n) * s;
    if (pixels != 0 && (pixel_bytes > UINT64_MAX / pixels)) return fail(io("image size overflows"));
    try {
      interleaved.resize(pixels * pixel_bytes);
    } catch (const std::bad_alloc&) {
      return fail(io(fmt::format("cannot allocate {} samples for the extra samples", pixels * (c + n))));
    }
    uint8_t* out = interleaved.data();
    for (uint64_t p = 0; p < pixels; ++p) {
      if (image->pixels.size() < (p + 1) * c * s) return fail(io("image buffer is shorter than its dimensions"));
      std::memcpy(out, image->pixels.data() + p * c * s, c * s);
      out += c * s;
      for (std::size_t k = 0; k < n; ++k) {
        const auto& plane = image->metadata.extra_planes[k].samples;
        if (plane.size() < (p + 1) * s) return fail(io(fmt::format("extra sample {} is shorter than the image", k)));
        std::memcpy(out, plane.data() + p * s, s);
        out += s;
      }
    }
    samples = interleaved;
  }
  // Exif and GPS directories go before the image directory.
  std::optional<uint64_t> exif_at, gps_at;
  if (meta.exif && !meta.exif->exif.empty()) {
    auto at = file.write_raw_directory(meta.exif->exif);
    if (!at) return fail(at.error());
    exif_at = *at;
  }
  if (meta.exif && !meta.exif->gps.empty()) {
    auto at = file.write_raw_directory(meta.exif->gps);
    if (!at) return fail(at.error());
    gps_at = *at;
  }
  file.begin_image(image->width, image->height, layout, compression, predictor);
  if (meta.resolution_dpi) {
    auto rational = [](float v) {
      double r = std::round(double(v) * 1000);
      return uint32_t(std::clamp(r, 0.0, 4294967295.0));
    };
    file.set_short(296, 2);
    file.set_rational(282, rational(meta.resolution_dpi->first), 1000);
    file.set_rational(283, rational(meta.resolution_dpi->second), 1000);
  }
  if (meta.reduced_level) file.set_long(254, 1);
  if (!meta.extra_sample_values.empty()) file.set_shorts(338, meta.extra_sample_values);
  if (meta.icc_profile) file.set_bytes(34675, kTiffUndefined, *meta.icc_profile);
  if (meta.xmp_packet)
    file.set_bytes(700, kTiffByte, std::span(reinterpret_cast<const uint8_t*>(meta.xmp_packet->data()), meta.xmp_packet->size()));
  for (const auto& [tag, value] : meta.text_tags) file.set_ascii(tag, value);
  if (meta.exif)
    for (const auto& e : meta.exif->main) {
      bool shadowed = std::any_of(meta.text_tags.begin(), meta.text_tags.end(), [&](const auto& t) { return t.first == e.tag; });
      if (!shadowed && e.type != 14 && e.type != 15) file.set_tag(e);
    }
  if (exif_at) file.set_offset(34665, *exif_at);
  if (gps_at) file.set_offset(34853, *gps_at);
  if (meta.photoshop_resources) file.set_bytes(34377, kTiffByte, *meta.photoshop_resources);
  if (meta.image_source_data) file.set_bytes(37724, kTiffUndefined, *meta.image_source_data);
  return file.finish_image(samples);
}

TiffEncodeResult<std::vector<uint8_t>> write_file(const EncodeOptions& options, uint64_t estimate, uint16_t compression,
                                                  uint16_t predictor, const ImageBuffer& image, const TiffImageMeta& main,
                                                  const TiffImageMeta& level, bool big) {
  std::vector<uint8_t> buffer;
  if (compression == 1 && estimate != 0) {
    try {
      buffer.reserve(std::max<uint64_t>(estimate, 8));
    } catch (const std::exception&) {
    }
  }
  TiffFileWriter file(big, std::move(buffer));
  if (auto r = write_image(file, compression, predictor, image, main); !r) return fail(r.error());
  if (options.tiff_pyramid) {
    std::optional<ImageBuffer> current;
    const ImageBuffer* from = &image;
    while (std::max(from->width, from->height) >= 65) {
      auto next = tiff_reduce_level(*from);
      if (!next) return fail(io(next.error().message()));
      if (auto r = write_image(file, compression, predictor, *next, level); !r) return fail(r.error());
      current = std::move(*next);
      from = &*current;
    }
  }
  auto out = file.take();
  if (out.capacity() - out.size() > out.size() / 8) out.shrink_to_fit();
  return out;
}

}  // namespace

void tiff_lab_chroma_to_signed(std::vector<uint8_t>& samples, unsigned channels, unsigned bits) {
  if (channels < 3) return;
  if (bits == 8) {
    for (std::size_t p = 0; p + channels <= samples.size(); p += channels)
      for (int k = 1; k <= 2; ++k) samples[p + k] = uint8_t(samples[p + k] - 128);
    return;
  }
  const std::size_t stride = std::size_t(channels) * 2;
  for (std::size_t p = 0; p + stride <= samples.size(); p += stride)
    for (int k = 1; k <= 2; ++k) {
      uint8_t* s = samples.data() + p + 2 * k;
      const double v = (double(s[0] | (s[1] << 8)) - 32896.0) * 256.0 / 257.0;
      const int32_t r = int32_t(std::clamp(std::round(v), -32768.0, 32767.0));
      const uint16_t u = uint16_t(int16_t(r));
      s[0] = uint8_t(u), s[1] = uint8_t(u >> 8);
    }
}

CodecResult<std::vector<uint8_t>> tiff_encode(const ImageBuffer& source, SampleType type, ColorModel model,
                                              const EncodeOptions& options) {
  if (auto r = check_extra_planes(source); !r) return fail(r.error());
  ImageBuffer converted;
  const ImageBuffer* image = &source;
  if (source.color_model != model || source.sample_type != type) {
    converted = image_convert_layout(source, model, type);
    image = &converted;
  }
  const uint16_t compression = options.tiff_compression == 1 ? 5 : options.tiff_compression == 2 ? 8
                               : options.tiff_compression == 3 ? 32773 : 1;
  const bool integer = image->sample_type == SampleType::U8 || image->sample_type == SampleType::U16;
  const uint16_t predictor = (compression == 5 || compression == 8) && integer ? 2 : 1;
  TiffImageMeta main;
  const auto& md = image->metadata;
  if (options.write_metadata) {
    main.text_tags = text_tags(md.text_entries);
    if (md.xmp) {
      std::string xmp = image_metadata::xmp_reset_orientation(*md.xmp).value_or(*md.xmp);
      if (md.resolution)
        xmp = image_metadata::image_metadata_write_resolution(xmp, md.resolution->x, md.resolution->y).value_or(xmp);
      main.xmp_packet = std::move(xmp);
    }
  }
  if (md.extra_planes.size() > kTiffMaxExtraPlanes)
    return fail(failed(fmt::format("TIFF stores at most {} extra samples", kTiffMaxExtraPlanes)));
  if (auto r = check_extra_planes(*image); !r) return fail(r.error());
  if (has_alpha(image->color_model)) main.extra_sample_values.push_back(2);
  for (const auto& p : md.extra_planes) main.extra_sample_values.push_back(p.code <= 2 ? p.code : 0);
  if (options.embed_icc && image->icc_profile) main.icc_profile = &*image->icc_profile;
  if (options.write_metadata && md.exif) {
    std::span<const uint8_t> block = *md.exif;
    if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0) block = block.subspan(6);
    main.exif = exif_parse(block);
  }
  if (options.write_metadata && md.resolution && md.resolution->x > 0 && md.resolution->y > 0)
    main.resolution_dpi = std::pair{md.resolution->x, md.resolution->y};
  if (md.photoshop_resources && !md.photoshop_resources->empty()) main.photoshop_resources = &*md.photoshop_resources;
  if (md.image_source_data && !md.image_source_data->empty()) main.image_source_data = &*md.image_source_data;
  TiffImageMeta level;
  if (has_alpha(image->color_model)) level.extra_sample_values.push_back(2);
  level.icc_profile = main.icc_profile;
  level.reduced_level = true;

  const uint64_t pixel_bytes = image->pixels.size();
  uint64_t estimate = pixel_bytes;
  for (const auto& p : md.extra_planes) estimate = saturating_add(estimate, p.samples.size());
  for (const auto* v : {main.photoshop_resources, main.image_source_data, main.icc_profile})
    if (v) estimate = saturating_add(estimate, v->size());
  if (main.xmp_packet) estimate = saturating_add(estimate, main.xmp_packet->size());
  for (const auto& t : main.text_tags) estimate = saturating_add(estimate, t.second.size());
  if (main.exif)
    for (const auto* list : {&main.exif->main, &main.exif->exif, &main.exif->gps})
      for (const auto& e : *list) estimate = saturating_add(estimate, e.value.size() + 12);
  estimate = saturating_add(estimate, saturating_add(16 * (pixel_bytes / 1'048'576), 16));
  estimate = saturating_add(estimate, kEstimateSlack);
  if (options.tiff_pyramid) estimate = saturating_add(estimate, pixel_bytes / 3);
  const bool big = tiff_choose_bigtiff(estimate, options.tiff_force_bigtiff);

  auto out = write_file(options, estimate, compression, predictor, *image, main, level, big);
  if (!out && !big && out.error().kind == TiffEncodeError::Kind::Size)
    out = write_file(options, estimate, compression, predictor, *image, main, level, true);
  if (!out) return fail(failed(out.error().text));
  return std::move(*out);
}

bool tiff_choose_bigtiff(uint64_t estimate, bool force) { return force || estimate >= (uint64_t{1} << 32); }

}  // namespace loom::image_codecs
