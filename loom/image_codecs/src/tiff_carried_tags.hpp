// Descriptive IFD0 tags and the Exif and GPS directories of a TIFF structure, gathered so they can
// travel with a decoded picture as a small self-contained Exif block.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace loom::image_codecs {

struct TiffTagEntry {
  std::vector<uint8_t> value;  // count x type size bytes, in the source's byte order
  uint32_t count = 0;
  uint16_t tag = 0;
  uint16_t value_type = 0;
};

struct TiffCarriedTags {
  std::vector<TiffTagEntry> tags, exif, gps;
  bool little_endian = true;
};

// From a whole TIFF structure ("II" or "MM" header); none for anything else and for BigTIFF.
std::optional<TiffCarriedTags> tiff_parse_metadata_block(std::span<const uint8_t> bytes);
std::optional<TiffCarriedTags> tiff_collect_carried_tags(std::span<const uint8_t> bytes, bool little_endian,
                                                         bool big_tiff, uint64_t ifd0);
// A new classic TIFF structure: IFD0 with the descriptive tags and pointers, then Exif, then GPS.
std::vector<uint8_t> tiff_write_metadata_block(const TiffCarriedTags& carried);

}  // namespace loom::image_codecs
