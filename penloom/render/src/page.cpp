#include "penloom/render/page.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fmt/format.h"
#include "loom/base/log.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/image_codecs/png.hpp"
#include "penloom/doc/watermark_size.hpp"
#include "penloom/fonts/resolve.hpp"
#include "penloom/layout/shaping.hpp"
#include "penloom/render/context_pool.hpp"
#include "penloom/render/media.hpp"
#include "penloom/render/painter.hpp"

namespace penloom::render {

namespace lg = loom::geometry;

namespace {

uint32_t saturate_u32(float v) {
  if (std::isnan(v) || v < 0) return 0;
  if (v >= 4294967295.0f) return 4294967295u;
  return uint32_t(v);
}

uint32_t clamp_side(uint32_t v) { return v == 0 ? 1 : std::min(v, PAGE_MAX_SIDE); }

}  // namespace

std::pair<uint32_t, uint32_t> page_pixel_size(float page_width, float page_height, float scale) {
  if (!(std::isfinite(scale) && scale > 0)) scale = 1;
  uint32_t w = saturate_u32(std::ceil(page_width * scale));
  uint32_t h = saturate_u32(std::ceil(std::min(page_height, PAGE_HEIGHT_CAP) * scale));
  return {clamp_side(w), clamp_side(h)};
}

std::pair<uint32_t, uint32_t> page_area_fit(uint32_t width, uint32_t height) {
  if (uint64_t(width) * height <= PAGE_MAX_AREA) return {width, height};
  double f = std::sqrt(double(PAGE_MAX_AREA) / (double(width) * height));
  uint32_t h2 = std::clamp<uint32_t>(uint32_t(height * f), 1, height);
  uint32_t w2 = std::clamp<uint32_t>(uint32_t(width * f), 1, width);
  w2 = std::max<uint32_t>(1, uint32_t(std::min<uint64_t>(w2, PAGE_MAX_AREA / h2)));
  h2 = std::max<uint32_t>(1, uint32_t(std::min<uint64_t>(h2, PAGE_MAX_AREA / w2)));
  return {w2, h2};
}

PageRaster render_page_at_scale(const doc::Document& doc, const RenderPage& page, float scale,
                                const RenderOptions& options) {
  if (!(std::isfinite(scale) && scale > 0)) scale = 1;
  auto [w, h] = page_pixel_size(page.width, page.height, scale);
  return render_page_pixels(doc, page, w, h, lg::Affine::scale(scale, scale), options);
}

PageRaster render_page_pixels(const doc::Document& doc, const RenderPage& page, uint32_t width, uint32_t height,
                              const lg::Affine& transform_in, const RenderOptions& options) {
  width = clamp_side(width);
  height = clamp_side(height);
  lg::Affine transform = transform_in;
  if (uint64_t(width) * height > PAGE_MAX_AREA) {
    auto [w2, h2] = page_area_fit(width, height);
    double sx = double(w2) / width, sy = double(h2) / height;
    transform = {transform.a * sx, transform.b * sy, transform.c * sx, transform.d * sy, transform.e * sx,
                 transform.f * sy};
    width = w2;
    height = h2;
  }
  bool text_drawn = false;
  PageRaster out{render_page_pass(doc, page, uint16_t(width), uint16_t(height), transform, options, text_drawn, 0),
                 width, height};
  if (options.subpixel_order != SubpixelOrder::None && text_drawn) {
    bool ignored = false;
    auto plus = render_page_pass(doc, page, uint16_t(width), uint16_t(height), transform, options, ignored, 1.0 / 3);
    auto minus = render_page_pass(doc, page, uint16_t(width), uint16_t(height), transform, options, ignored, -1.0 / 3);
    bool bgr = (uint8_t(options.subpixel_order) & 1) != 0;
    const auto& red = bgr ? minus : plus;
    const auto& blue = bgr ? plus : minus;
    size_t n = std::min({out.pixels.size(), red.size(), blue.size()}) / 4;
    for (size_t i = 0; i < n; ++i) {
      uint8_t a = out.pixels[i * 4 + 3];
      out.pixels[i * 4] = std::min(red[i * 4], a);
      out.pixels[i * 4 + 2] = std::min(blue[i * 4 + 2], a);
    }
  }
  return out;
}

std::vector<uint8_t> render_page_pass(const doc::Document& doc, const RenderPage& page, uint16_t width,
                                      uint16_t height, const lg::Affine& transform, const RenderOptions& options,
                                      bool& text_drawn, double text_shift) {
  ContextPool& pool = ContextPool::global();
  PooledContext pooled = pool.take(width, height);
  RasterCanvas& canvas = pooled.canvas();
  canvas.set_transform({});
  Rgb paper = options.paper_override.value_or(doc.settings.pageColor.value_or(options.default_paper));
  if (options.dark_display) paper = dark_map_rgb(paper, options.dark_floor);
  canvas.set_solid(paper[0] * (1 / 255.0f), paper[1] * (1 / 255.0f), paper[2] * (1 / 255.0f), 1);
  canvas.fill_rect(0, 0, width, height);
  fonts::FontDatabase& db = fonts::fontdb_global();
  PaintCall call{canvas, doc.media, db, options, false, text_shift};
  if (!options.paper_override && doc.settings.pagePicture)
    media_page_background(call, *doc.settings.pagePicture, page.width, page.height, transform);
  lg::Rect visible{-VISIBLE_MARGIN, -VISIBLE_MARGIN, VISIBLE_MARGIN, VISIBLE_MARGIN};
  if (auto inv = transform.inverse()) {
    lg::Rect r = inv->map_rect({0, 0, double(width), double(height)});
    visible = {r.x0 - VISIBLE_MARGIN, r.y0 - VISIBLE_MARGIN, r.x1 + VISIBLE_MARGIN, r.y1 + VISIBLE_MARGIN};
  }
  if (doc.settings.watermark) paint_watermark(canvas, db, *doc.settings.watermark, page, transform, options);
  for (const PageLayer* layer : {&page.layers.header_footer, &page.layers.body}) {
    bool dimmed = layer->opacity < 1 && !layer->items.empty();
    if (dimmed) canvas.push_layer(std::nullopt, layer->opacity);
    for (const auto& op : layer->items) paint_display_item(call, op, transform, visible);
    if (dimmed) canvas.pop_layer();
  }
  text_drawn = text_drawn || call.text_drawn;
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  canvas.rasterise(pixels);
  pool.give_back(pooled);
  return pixels;
}

std::vector<uint8_t> render_encode_png(const PageRaster& raster, unsigned threads) {
  namespace ic = loom::image_codecs;
  uint64_t bytes = uint64_t(raster.width) * raster.height * 4;
  if (raster.width == 0 || raster.height == 0 || bytes > 400'000'000 || raster.pixels.size() != bytes) {
    loom::log::error("penloom_render", fmt::format("PNG encode: {} bytes for {}×{} pixels", raster.pixels.size(),
                                                   raster.width, raster.height));
    return {};
  }
  ic::ImageBuffer image;
  image.width = raster.width;
  image.height = raster.height;
  image.sample_type = ic::SampleType::U8;
  image.color_model = ic::ColorModel::Rgba;
  image.pixels = raster.pixels;
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    uint32_t a = image.pixels[i + 3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) image.pixels[i + c] = uint8_t(std::min<uint32_t>(255, (image.pixels[i + c] * 255 + a / 2) / a));
  }
  ic::EncodeOptions options;
  options.embed_icc = false;
  options.write_metadata = false;
  auto png = ic::png_encode(image, ic::SampleType::U8, ic::ColorModel::Rgba, options, threads);
  if (!png) {
    loom::log::error("penloom_render", fmt::format("PNG encode: {}", png.error().message()));
    return {};
  }
  return std::move(*png);
}

void paint_watermark(RasterCanvas& canvas, fonts::FontDatabase& db, const doc::Watermark& wm, const RenderPage& page,
                     const lg::Affine& P, const RenderOptions& options) {
  if (loom::utf8::trim_white_space(wm.text).empty()) return;
  fonts::FaceRef face = fonts::fontdb_resolve_family(db, wm.font, false, false).face;
  // Shaped in visual order; the glyph offsets of shaping are not used.
  std::vector<std::pair<uint32_t, double>> glyphs;
  double advance = 0;
  for (const auto& g : layout::shape_text(face, wm.text, {}, "", "")) {
    glyphs.emplace_back(g.glyph, double(g.x_advance));
    advance += g.x_advance;
  }
  double U = std::max(face->units_per_em(), 1.0);
  double W = advance / U;
  if (!(W > 0)) return;
  float A = std::max(page.width - std::max(page.side_area_width, 0.0f), 1.0f);
  auto [L, S] = doc::watermark_text_size(wm, A, page.height);
  auto [asc, desc] = fonts::fontdb_face_metrics_cached(db, *face);
  (void)asc;
  double r = std::clamp(desc / U, 0.0, 1.0);
  double theta = wm.diagonal ? -std::numbers::pi / 4 : 0;
  double cx, cy;
  if (page.centre_box[2] > 0 && page.centre_box[3] > 0) {
    cx = page.centre_box[0] + page.centre_box[2] / 2;
    cy = page.centre_box[1] + page.centre_box[3] / 2;
  } else {
    cx = A / 2.0;
    cy = std::min(page.height, 2000.0f) / 2;
  }
  Rgb c = options.dark_display ? dark_map_rgb(wm.color, options.dark_floor) : wm.color;
  float alpha = wm.semitransparent ? 89 * (1 / 255.0f) : 204 * (1 / 255.0f);
  canvas.set_solid(c[0] * (1 / 255.0f), c[1] * (1 / 255.0f), c[2] * (1 / 255.0f), alpha);
  double Sc = std::min(double(S), 2000.0), s = Sc / U, k = L / (W * Sc);
  lg::Affine line = P * lg::Affine::translate(cx, cy) * lg::Affine::rotate(theta) *
                    lg::Affine::translate(-L / 2, S / 2.0 - r * S) * lg::Affine::scale(k, 1);
  double x = 0;
  for (auto [g, a] : glyphs) {
    auto outline = fonts::fontdb_glyph_outline_cached(db, face, g);
    if (!outline->elements.empty() && outline->elements.size() <= GLYPH_OUTLINE_ELEMENT_LIMIT) {
      canvas.set_transform(line * lg::Affine::translate(x, 0) * lg::Affine::scale(s, s));
      canvas.fill_path(glyph_path(*outline));
    }
    x += a * s;
  }
}

}  // namespace penloom::render
