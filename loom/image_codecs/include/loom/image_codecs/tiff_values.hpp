#pragma once
// TIFF directory entries turned into value lists, for the TIFF reader's per-tag questions
// (bits per sample, extra samples, colour maps, YCbCr coefficients and reference levels). A
// value that cannot be read makes the whole result absent; the caller chooses the message.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace loom::image_codecs {

struct TiffFileView {
  std::span<const uint8_t> bytes;
  bool little_endian = true;
};

struct TiffDirEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint64_t count = 0;
  uint64_t value_offset = 0;  // where the values start in the file (inline or not)
};

// One value of an entry: BYTE, SHORT, LONG, IFD, LONG8 and IFD8 give a number.
std::optional<uint64_t> tiff_read_tag_value(const TiffFileView& file, const TiffDirEntry& entry, uint64_t index);
// As above, plus RATIONAL (nothing for a zero denominator), FLOAT and DOUBLE.
std::optional<double> tiff_read_tag_real(const TiffFileView& file, const TiffDirEntry& entry, uint64_t index);

std::optional<std::vector<uint64_t>> tiff_collect_tag_ints(const TiffFileView& file, const TiffDirEntry& entry,
                                                           uint64_t first, uint64_t end);
std::optional<std::vector<double>> tiff_collect_tag_reals(const TiffFileView& file, const TiffDirEntry& entry,
                                                          uint64_t first, uint64_t end);
struct ColorMapEntry {
  uint16_t red = 0, green = 0, blue = 0;
};
std::optional<std::vector<ColorMapEntry>> tiff_collect_color_map(const TiffFileView& file, const TiffDirEntry& entry,
                                                                 uint64_t n);
std::vector<uint64_t> zero_byte_positions(std::vector<uint8_t> bytes, uint64_t base);
struct ExtraSampleKind {
  uint16_t kind = 0;   // 0 unspecified, 1 associated alpha, 2 unassociated alpha, 3 other
  uint16_t value = 0;  // the value, clamped to 65,535
};
std::vector<ExtraSampleKind> tiff_extra_sample_kinds(std::vector<uint64_t> values);
std::vector<double> ycbcr_reference_table(uint32_t first, uint32_t last, double black, double range, double white);

}  // namespace loom::image_codecs
