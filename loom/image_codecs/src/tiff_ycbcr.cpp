#include "tiff_ycbcr.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "loom/image_codecs/tiff_values.hpp"

namespace loom::image_codecs {
namespace {

// Pixels converted as one piece.
constexpr uint64_t kYcbcrPiecePixels = 16384;
// Black and white levels closer than this cannot scale anything.
constexpr double kYcbcrLevelEpsilon = 2.220446049250313e-16;

double limit(double v, uint32_t max) { return std::clamp(std::round(v), 0.0, double(max)); }

template <typename Sample>
void convert_piece(const TiffYcbcrTables& t, unsigned pixel_size, std::span<uint8_t> piece) {
  const auto read = [&](const std::vector<double>& table, Sample code) { return code < table.size() ? table[code] : 0.0; };
  for (std::size_t at = 0; at + pixel_size <= piece.size(); at += pixel_size) {
    Sample s[3];
    std::memcpy(s, piece.data() + at, sizeof s);
    const double y = read(t.y, s[0]);
    const Sample rgb[3] = {Sample(limit(y + read(t.cr_red, s[2]), t.max)),
                           Sample(limit((read(t.cr_green, s[2]) + y) + read(t.cb_green, s[1]), t.max)),
                           Sample(limit(read(t.cb_blue, s[1]) + y, t.max))};
    std::memcpy(piece.data() + at, rgb, sizeof rgb);
  }
}

}  // namespace

TiffYcbcrParams tiff_ycbcr_params(std::optional<std::span<const double>> coefficients,
                                  std::optional<std::span<const double>> reference, uint16_t compression, double max) {
  const double mid = (1 + max) * 0.5;
  TiffYcbcrParams p{{0, max, mid, max, mid, max}, {0.299, 0.587, 0.114}};
  if (compression == COMPRESSION_JPEG) return p;
  if (coefficients && coefficients->size() == 3 &&
      std::all_of(coefficients->begin(), coefficients->end(), [](double v) { return std::isfinite(v) && v > 0 && v < 1; }))
    std::copy(coefficients->begin(), coefficients->end(), p.luma.begin());
  if (reference && reference->size() == 6 &&
      std::all_of(reference->begin(), reference->end(), [](double v) { return std::isfinite(v); })) {
    const auto& r = *reference;
    if (std::abs(r[1] - r[0]) > kYcbcrLevelEpsilon && std::abs(r[3] - r[2]) > kYcbcrLevelEpsilon &&
        std::abs(r[5] - r[4]) > kYcbcrLevelEpsilon)
      std::copy(r.begin(), r.end(), p.reference.begin());
  }
  return p;
}

TiffYcbcrParams tiff_ycbcr_params(TIFF* tif, uint16_t compression, double max) {
  // libtiff checks both tags' counts as it reads the directory: a tag with another count is dropped.
  std::optional<std::vector<double>> coefficients, reference;
  float* values = nullptr;
  if (TIFFGetField(tif, TIFFTAG_YCBCRCOEFFICIENTS, &values) && values) coefficients.emplace(values, values + 3);
  values = nullptr;
  if (TIFFGetField(tif, TIFFTAG_REFERENCEBLACKWHITE, &values) && values) reference.emplace(values, values + 6);
  auto as_span = [](const std::optional<std::vector<double>>& v) {
    return v ? std::optional<std::span<const double>>(*v) : std::nullopt;
  };
  return tiff_ycbcr_params(as_span(coefficients), as_span(reference), compression, max);
}

TiffYcbcrTables ycbcr_build_tables(const TiffYcbcrParams& params, uint32_t max) {
  const auto& r = params.reference;
  const double lr = params.luma[0], lg = params.luma[1], lb = params.luma[2];
  const double c = (double(max) + 1) * 0.5 - 1;
  TiffYcbcrTables t;
  t.max = max;
  t.y = ycbcr_reference_table(0, max, r[0], double(max), r[1]);
  const std::vector<double> cb = ycbcr_reference_table(0, max, r[2], c, r[3]);
  const std::vector<double> cr = ycbcr_reference_table(0, max, r[4], c, r[5]);
  const double red_factor = 2 - lr * 2, blue_factor = 2 - lb * 2;
  const double cr_green_factor = (2 - lr * 2) * (-lr), cb_green_factor = (2 - lb * 2) * (-lb);
  for (uint32_t v = 0; v <= max; ++v) {
    t.cr_red.push_back(cr[v] * red_factor);
    t.cr_green.push_back(cr[v] * cr_green_factor / lg);
    t.cb_green.push_back(cb[v] * cb_green_factor / lg);
    t.cb_blue.push_back(cb[v] * blue_factor);
  }
  return t;
}

void tiff_ycbcr_to_rgb(const TiffYcbcrParams& params, std::span<uint8_t> pixels, unsigned channels, SampleType type) {
  if (channels < 3 || !(type == SampleType::U8 || type == SampleType::U16)) return;
  const bool wide = type == SampleType::U16;
  const unsigned pixel_size = channels * (wide ? 2 : 1);
  const TiffYcbcrTables tables = ycbcr_build_tables(params, wide ? 65535 : 255);
  const uint64_t piece_bytes = kYcbcrPiecePixels * pixel_size;
  for (uint64_t at = 0; at < pixels.size(); at += piece_bytes) {
    auto piece = pixels.subspan(at, std::min<uint64_t>(piece_bytes, pixels.size() - at));
    if (wide) convert_piece<uint16_t>(tables, pixel_size, piece);
    else convert_piece<uint8_t>(tables, pixel_size, piece);
  }
}

}  // namespace loom::image_codecs
