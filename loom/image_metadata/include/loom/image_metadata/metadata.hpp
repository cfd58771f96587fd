#pragma once
// Resolution and orientation as pictures record them in their metadata blocks: Exif/TIFF
// blocks (with or without the "Exif\0\0" prefix), XMP packets and Photoshop image resources.
//
// Works on the block alone and never sees the container or the pixels. Nothing here reports an
// error: malformed, truncated or contradictory metadata reads as absent (orientation 1) and is
// left unedited. Every read is bounds-checked. Editors never modify their input and answer
// `std::nullopt` (unchanged) when there is nothing to change, so callers keep their own block
// without a copy.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loom::image_metadata {

using Bytes = std::span<const uint8_t>;

// Horizontal and vertical dots per inch; each value is valid when finite, above 0 and at most
// 1,000,000 (kMaxResolution).
struct Resolution {
  float x = 0;
  float y = 0;
};
inline constexpr double kMaxResolution = 1'000'000;
// Two resolutions match when both axes differ by less than this.
inline constexpr double kResolutionTolerance = 0.001;

std::optional<Resolution> xmp_read_resolution(std::string_view xmp);
std::optional<Resolution> exif_read_resolution(Bytes exif);
std::optional<Resolution> photoshop_resources_read_resolution(Bytes resources);

// Replaces the tiff:XResolution, tiff:YResolution and tiff:ResolutionUnit values present in the
// packet (nothing is inserted); unchanged when the request is invalid or already stated.
std::optional<std::string> image_metadata_write_resolution(std::string_view xmp, float x_dpi, float y_dpi);

// The Exif Orientation (tag 274) of the first directory, 1 to 8; 1 when absent or unusable.
uint16_t exif_read_orientation(Bytes exif);
// Every usable orientation value of the first directory set to 1.
std::optional<std::vector<uint8_t>> exif_reset_orientation(Bytes exif);
// Every tiff:Orientation value in the packet set to 1, all other bytes kept.
std::optional<std::string> xmp_reset_orientation(std::string_view xmp);

// Writes a resolution into an Exif block: replaces the XResolution, YResolution and
// ResolutionUnit values in place; with `add_missing`, appends a new first directory holding them
// when the block lacks usable ones (an empty block becomes a minimal one).
std::optional<std::vector<uint8_t>> exif_write_resolution(Bytes exif, float x_dpi, float y_dpi, bool add_missing);

// Metadata for a re-encoded picture: orientation reset to upright, the thumbnail directory
// (IFD1) unlinked (its bytes zeroed when nothing else can be using them), and the picture's
// current resolution written.
std::optional<std::vector<uint8_t>> exif_prepare_for_writing(Bytes exif, std::optional<Resolution> resolution = {},
                                                             bool add_missing = false);
std::optional<std::string> xmp_prepare_for_writing(std::string_view xmp, std::optional<Resolution> resolution);

// The (start, end) byte ranges of a property's values in an XMP packet, found by scanning for
// its qualified name (attribute and element forms).
std::vector<std::pair<uint64_t, uint64_t>> xmp_find_property_values(std::string_view xmp, std::string_view name);
std::optional<double> xmp_parse_number(std::string_view text);
struct XmpEdit {
  uint64_t start = 0;
  uint64_t end = 0;
  std::string replacement;
};
std::string xmp_apply_edits(std::string_view xmp, std::vector<XmpEdit> edits);

// Where the first directory of a TIFF structure (prefix removed) lies.
struct TiffDirectoryLocation {
  uint64_t entries_offset = 0;
  uint64_t entry_count = 0;
  uint64_t entry_size = 12;
  bool big_endian = false;
  bool big_tiff = false;
};
std::optional<TiffDirectoryLocation> tiff_locate_first_directory(Bytes tiff);
// The block without its optional "Exif\0\0" prefix, and the prefix length.
Bytes exif_strip_prefix(Bytes exif, std::size_t* prefix_length = nullptr);

}  // namespace loom::image_metadata
