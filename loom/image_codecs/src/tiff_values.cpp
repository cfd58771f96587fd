#include "loom/image_codecs/tiff_values.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace loom::image_codecs {
namespace {

std::optional<uint64_t> raw(const TiffFileView& f, const TiffDirEntry& e, uint64_t index, unsigned size) {
  if (index >= e.count) return std::nullopt;
  uint64_t at;
  if (__builtin_mul_overflow(index, uint64_t(size), &at) || __builtin_add_overflow(at, e.value_offset, &at))
    return std::nullopt;
  if (at > f.bytes.size() || f.bytes.size() - at < size) return std::nullopt;
  uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) {
    unsigned shift = f.little_endian ? 8 * i : 8 * (size - 1 - i);
    v |= uint64_t(f.bytes[at + i]) << shift;
  }
  return v;
}

}  // namespace

std::optional<uint64_t> tiff_read_tag_value(const TiffFileView& f, const TiffDirEntry& e, uint64_t index) {
  switch (e.type) {
    case 1: return raw(f, e, index, 1);
    case 3: return raw(f, e, index, 2);
    case 4:
    case 13: return raw(f, e, index, 4);
    case 16:
    case 18: return raw(f, e, index, 8);
    default: return std::nullopt;
  }
}

std::optional<double> tiff_read_tag_real(const TiffFileView& f, const TiffDirEntry& e, uint64_t index) {
  switch (e.type) {
    case 5: {
      auto v = raw(f, e, index, 8);
      if (!v) return std::nullopt;
      // Numerator first: in the file's byte order the 64-bit read puts it high (big-endian)
      // or low (little-endian).
      uint32_t num = f.little_endian ? uint32_t(*v) : uint32_t(*v >> 32);
      uint32_t den = f.little_endian ? uint32_t(*v >> 32) : uint32_t(*v);
      if (den == 0) return std::nullopt;
      return double(num) / double(den);
    }
    case 11: {
      auto v = raw(f, e, index, 4);
      if (!v) return std::nullopt;
      return double(std::bit_cast<float>(uint32_t(*v)));
    }
    case 12: {
      auto v = raw(f, e, index, 8);
      if (!v) return std::nullopt;
      return std::bit_cast<double>(*v);
    }
    default: {
      auto v = tiff_read_tag_value(f, e, index);
      if (!v) return std::nullopt;
      return double(*v);
    }
  }
}

std::optional<std::vector<uint64_t>> tiff_collect_tag_ints(const TiffFileView& f, const TiffDirEntry& e,
                                                           uint64_t first, uint64_t end) {
  std::vector<uint64_t> out;
  for (uint64_t i = first; i < end; ++i) {
    auto v = tiff_read_tag_value(f, e, i);
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

std::optional<std::vector<double>> tiff_collect_tag_reals(const TiffFileView& f, const TiffDirEntry& e,
                                                          uint64_t first, uint64_t end) {
  std::vector<double> out;
  for (uint64_t i = first; i < end; ++i) {
    auto v = tiff_read_tag_real(f, e, i);
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

std::optional<std::vector<ColorMapEntry>> tiff_collect_color_map(const TiffFileView& f, const TiffDirEntry& e,
                                                                 uint64_t n) {
  std::vector<ColorMapEntry> out;
  for (uint64_t i = 0; i < n; ++i) {
    auto r = tiff_read_tag_value(f, e, i), g = tiff_read_tag_value(f, e, i + n), b = tiff_read_tag_value(f, e, i + 2 * n);
    if (!r || !g || !b || *r > 65535 || *g > 65535 || *b > 65535) return std::nullopt;
    out.push_back({uint16_t(*r), uint16_t(*g), uint16_t(*b)});
  }
  return out;
}

std::vector<uint64_t> zero_byte_positions(std::vector<uint8_t> bytes, uint64_t base) {
  std::vector<uint64_t> out;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == 0) out.push_back(base + i);
  return out;
}

std::vector<ExtraSampleKind> tiff_extra_sample_kinds(std::vector<uint64_t> values) {
  std::vector<ExtraSampleKind> out;
  out.reserve(values.size());
  for (uint64_t v : values) {
    uint16_t value = uint16_t(std::min<uint64_t>(v, 65535));
    out.push_back({std::min<uint16_t>(value, 3), value});
  }
  return out;
}

std::vector<double> ycbcr_reference_table(uint32_t first, uint32_t last, double black, double range, double white) {
  std::vector<double> out;
  if (last < first) return out;
  out.reserve(uint64_t(last) - first + 1);
  for (uint64_t c = first; c <= last; ++c) out.push_back((double(c) - black) * range / (white - black));
  return out;
}

}  // namespace loom::image_codecs
