#pragma once
// Metafile pictures (EMF, WMF, PICT) written as PDF vector content: the decoded drawing is mapped
// into the picture's box by the metafile painter, and every command becomes paths, clips and
// images of the page. Bitmaps inside the picture become PDF images once per picture; a bitmap
// that many fills share (a pattern brush) is converted and averaged once, and its fills are drawn
// in its average colour.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <loom/metafile/drawing.hpp>
#include <loom/metafile/painter.hpp>
#include <loom/pdf/writer.hpp>

namespace penloom::pdf {

// Owned bitmaps larger than this a side are not embedded.
inline constexpr uint32_t MAX_METAFILE_BITMAP_SIDE = 30000;

// Per decoded metafile: a shared bitmap's image and average colour by the bitmap's identity. The
// entry holds the bitmap too, so that its address is never reused while the cache lives.
struct MetafileBitmapEntry {
  loom::Arc<loom::metafile::PatternImage> bitmap;
  std::optional<loom::Arc<loom::pdf::Image>> image;
  uint32_t colour = 0;
};
using MetafileBitmapCache = std::map<const loom::metafile::PatternImage*, MetafileBitmapEntry>;

// The item's PDF image (or none) and, for shared bitmaps, their average colour (red | green << 8 |
// blue << 16 | alpha << 24; 0 for other items).
std::pair<std::optional<loom::Arc<loom::pdf::Image>>, uint32_t> pdf_metafile_item_image(
    MetafileBitmapCache& cache, const loom::metafile::DrawingItem& item);

struct MetafileImages {
  std::vector<std::optional<loom::Arc<loom::pdf::Image>>> images;  // one per item
  std::vector<uint32_t> colours;                                   // one per item
};
MetafileImages pdf_metafile_images(const loom::metafile::MetafileDrawing& drawing);

// Draws one text record of the picture (the caller owns fonts); called inside the command's clip.
using MetafileTextPainter = std::function<void(const loom::metafile::TextRun&, const loom::metafile::PaintText&)>;

// Draws the picture into the box with a crop (fractions left, top, right, bottom) and opacity.
void pdf_paint_metafile(loom::pdf::Canvas& canvas, const loom::metafile::MetafileDrawing& drawing,
                        const MetafileImages& images, double x, double y, double w, double h,
                        const std::array<float, 4>& crop, float opacity, const MetafileTextPainter& text = {});

}  // namespace penloom::pdf
