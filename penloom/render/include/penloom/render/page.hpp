#pragma once
// The raster page entry: a laid-out page becomes premultiplied RGBA8 pixels (paper, background
// picture, watermark, then the page's two display layers through the page painter), optionally
// with sub-pixel text, and pixels become a PNG file.
//
// Every input gives an image: scales and sizes out of range are corrected (at most 16000 pixels a
// side and 100,000,000 pixels in all), and undrawable items are skipped by their painters.

#include <array>
#include <cstdint>
#include <vector>

#include "loom/geometry/path.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/fonts/font_database.hpp"
#include "penloom/render/display_list.hpp"
#include "penloom/render/render_options.hpp"

namespace penloom::render {

inline constexpr uint32_t PAGE_MAX_SIDE = 16'000;
inline constexpr uint64_t PAGE_MAX_AREA = 100'000'000;
inline constexpr float PAGE_HEIGHT_CAP = 1'000'000;
inline constexpr double VISIBLE_MARGIN = 40;

// What the renderer needs of a laid-out page: its size, the parts the watermark reads, and its
// two display layers (built by layout for this page).
struct RenderPage {
  float width = 0, height = 0;
  float side_area_width = 0;
  std::array<float, 4> centre_box{};  // x, y, width, height
  PageLayers layers;
};

struct PageRaster {
  std::vector<uint8_t> pixels;  // premultiplied RGBA8, rows without gaps
  uint32_t width = 0, height = 0;
};

// A requested size within the area limit: (width, height) kept, or shrunk with the same aspect.
std::pair<uint32_t, uint32_t> page_area_fit(uint32_t width, uint32_t height);
// Pixel size of a page at a scale (a scale that is not a positive finite number counts as 1).
std::pair<uint32_t, uint32_t> page_pixel_size(float page_width, float page_height, float scale);

PageRaster render_page_at_scale(const doc::Document& doc, const RenderPage& page, float scale,
                                const RenderOptions& options);
PageRaster render_page_pixels(const doc::Document& doc, const RenderPage& page, uint32_t width, uint32_t height,
                              const loom::geometry::Affine& transform, const RenderOptions& options);
std::vector<uint8_t> render_page_pass(const doc::Document& doc, const RenderPage& page, uint16_t width,
                                      uint16_t height, const loom::geometry::Affine& transform,
                                      const RenderOptions& options, bool& text_drawn, double text_shift);
// The PNG file of a raster (colour type RGBA, 8 bits), or empty on failure. `threads` 0 uses the
// machine's processors; the bytes do not depend on it.
std::vector<uint8_t> render_encode_png(const PageRaster& raster, unsigned threads = 0);

// The document's text watermark, under the page content.
class RasterCanvas;
void paint_watermark(RasterCanvas& canvas, fonts::FontDatabase& db, const doc::Watermark& watermark,
                     const RenderPage& page, const loom::geometry::Affine& transform, const RenderOptions& options);

}  // namespace penloom::render
