#pragma once
// Picture formats and their recognition by content. Sniffing looks only at the bytes (the first
// ones, and for Targa the last ones): no file name or declared content type takes part, so a
// picture whose extension lies is still read as what it is. It allocates nothing, never fails
// and reads no byte past the slice.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace loom::image_codecs {

enum class ImageFormat : uint8_t {
  Png, Jpeg, Tiff, WebP, Gif, Bmp, Tga, Ico, Pnm, Pcx, Xpm, Dds, Qoi, OpenExr, Hdr, Avif, Heif,
  Fits, Dpx, Jxl, Cineon, Dicom, Iff, Jp2, SunRaster, Sgi, JpegLs,
};
inline constexpr int kImageFormatCount = 27;

// The variant name, as diagnostics print it ("Png", "JpegLs").
std::string_view image_format_name(ImageFormat format);

using Bytes = std::span<const uint8_t>;

std::optional<ImageFormat> image_format_sniff(Bytes bytes);

bool avif_brand_sniff(Bytes bytes);
bool heif_brand_sniff(Bytes bytes);
bool iff_form_sniff(Bytes bytes);
bool tga_header_sniff(Bytes bytes);
bool pcx_header_sniff(Bytes bytes);

enum class JpegLsWalk : uint8_t { NoStartOfImage, Found, NotJpegLs, NeedMore };
// Walks JPEG markers from `position` (0 to begin) looking for the JPEG-LS frame marker; leaves
// in `position` the offset of the marker it stopped at.
JpegLsWalk jpeg_ls_marker_walk(Bytes bytes, uint64_t& position);

}  // namespace loom::image_codecs
