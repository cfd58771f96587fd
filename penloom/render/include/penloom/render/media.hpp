#pragma once
// Pictures of the document's media store as the page painter draws them: raster pictures decoded
// into premultiplied pixmaps (adjusted, reduced when huge) and metafiles prepared for vector
// drawing, each kept in a process-wide cache that recognises a media entry by a weak reference,
// so an entry the document dropped is never matched again. Failures are cached too.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/geometry/path.hpp"
#include "loom/metafile/drawing.hpp"
#include "penloom/render/canvas.hpp"
#include "penloom/render/painter.hpp"

namespace penloom::doc {
struct PagePicture;
}

namespace penloom::render {

inline constexpr uint64_t PICTURE_DECODE_BUDGET = 536'870'912;  // bytes
inline constexpr uint32_t PICTURE_LARGEST_SIDE = 65'535;
inline constexpr uint64_t PICTURE_REDUCE_THRESHOLD = 33'554'432;  // pixels
inline constexpr uint64_t PICTURE_REDUCE_TARGET = 16'777'216;     // pixels
inline constexpr size_t MEDIA_CACHE_ENTRIES = 256;
inline constexpr uint64_t MEDIA_CACHE_BYTES = 134'217'728;
inline constexpr uint64_t METAFILE_PIXEL_BUDGET = 268'435'456;
inline constexpr uint64_t PAGE_PICTURE_PIXEL_LIMIT = 67'108'864;

struct PictureNotFound {};
struct PictureTooLarge {
  uint32_t width = 0, height = 0;
};
struct PictureFailed {
  std::string message;
};
using PictureLookup = std::variant<loom::Arc<Pixmap>, PictureNotFound, PictureTooLarge, PictureFailed>;

// The named picture as a pixmap with brightness and contrast applied (thousandths of a percent).
PictureLookup media_picture_pixmap(const MediaStore& media, const std::string& name, int32_t brightness,
                                   int32_t contrast);
// A box-filtered copy with at most `max_pixels` pixels; nothing when it already fits or n is 0.
std::optional<Pixmap> media_reduce_pixmap(const Pixmap& pixmap, uint64_t max_pixels);
// Drops every cached picture and metafile (tests and memory pressure).
void media_caches_clear();

// EMF or WMF by their header values.
enum class MetafileKind : uint8_t { Emf, Wmf };
std::optional<MetafileKind> metafile_kind(std::span<const uint8_t> bytes);

struct PreparedMetafile {
  loom::metafile::MetafileDrawing drawing;
  std::vector<std::optional<loom::Arc<Pixmap>>> pixmaps;  // one per drawing item
  std::vector<std::array<uint8_t, 4>> average_colours;     // one per drawing item (RGBA)
};
std::optional<loom::Arc<PreparedMetafile>> media_prepared_metafile(const MediaStore& media, const std::string& name);
// Natural size in points (capped at 1584 a side) and format name, or nothing.
struct MetafileProbe {
  float width = 0, height = 0;
  const char* format = "";
};
std::optional<MetafileProbe> media_metafile_probe(std::span<const uint8_t> bytes);

// Draws a prepared metafile into the box (page points) with a crop (fractions) and an opacity.
void media_paint_metafile(PaintCall& call, const PreparedMetafile& metafile, const loom::geometry::Rect& box,
                          const std::array<float, 4>& crop, float opacity, const loom::geometry::Affine& transform);

// The document's page background picture, under everything else on the page.
void media_page_background(PaintCall& call, const doc::PagePicture& picture, float page_width, float page_height,
                           const loom::geometry::Affine& transform);

}  // namespace penloom::render
