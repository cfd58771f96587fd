// Canvas brushes, pattern and sampled fills, rectangle fills, bitmap placement and text.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "loom/metafile/canvas.hpp"
#include "loom/metafile/dib.hpp"
#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"

namespace loom::metafile {

namespace {
constexpr uint8_t kHatchDither[64] = {0,  48, 12, 60, 3,  51, 15, 63, 32, 16, 44, 28, 35, 19, 47, 31,
                                      8,  56, 4,  52, 11, 59, 7,  55, 40, 24, 36, 20, 43, 27, 39, 23,
                                      2,  50, 14, 62, 1,  49, 13, 61, 34, 18, 46, 30, 33, 17, 45, 29,
                                      10, 58, 6,  54, 9,  57, 5,  53, 42, 26, 38, 22, 41, 25, 37, 21};
constexpr uint32_t kHatchPercent[12] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};

std::size_t utf8_scalar_count(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

std::optional<std::vector<uint8_t>> hatch_pattern(uint32_t style, Rgba fg, std::optional<Rgba> bg, bool extended) {
  if (style > (extended ? 17u : 5u)) return std::nullopt;
  std::vector<uint8_t> px(8 * 8 * 4);
  for (int j = 0; j < 8; ++j)
    for (int k = 0; k < 8; ++k) {
      bool on = false;
      switch (style) {
        case 0: on = j == 7; break;
        case 1: on = k == 7; break;
        case 2: on = j == k; break;
        case 3: on = j + k == 7; break;
        case 4: on = j == 7 || k == 7; break;
        case 5: on = j == k || j + k == 7; break;
        default: on = kHatchDither[j * 8 + k] < (kHatchPercent[style - 6] * 64 + 48) / 100; break;
      }
      Rgba c = on ? fg : bg ? *bg : Rgba{0, 0, 0, 0};
      uint8_t* p = &px[(j * 8 + k) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return px;
}

std::optional<GdiBrush> dib_pattern_brush(std::vector<uint8_t> pixels, uint64_t width, uint64_t height, bool mono) {
  if (width < 1 || width > kMaxPatternSide || height < 1 || height > kMaxPatternSide) return std::nullopt;
  if (pixels.size() != width * height * 4) return std::nullopt;
  CanvasBitmap b;
  b.pixels = std::move(pixels);
  b.width = width;
  b.height = height;
  b.monochrome = mono;
  return GdiBrush{loom::Arc<CanvasBitmap>::make(std::move(b)), 6, {0, 0, 0, 255}, 0};
}

BrushPaint MetafileCanvas::brush_paint() {
  const GdiBrush& br = st.brush;
  switch (br.style) {
    case 0: return {BrushPaintKind::Solid, br.color, std::nullopt};
    case 2: {
      auto px = hatch_pattern(br.hatch, br.color, st.background_opaque ? std::optional<Rgba>(st.background_color) : std::nullopt, false);
      if (!px) return {};
      return {BrushPaintKind::Pattern, {}, loom::Arc<CanvasImagePaint>::make(CanvasImagePaint{std::move(*px), 8, 8, pattern_cell})};
    }
    case 3: case 5: case 6: {
      if (!br.bitmap) return {};
      const CanvasBitmap& bm = **br.bitmap;
      if (st.rop2 == 9 || bm.monochrome) {
        std::vector<uint8_t> px = bm.pixels;
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
          uint8_t* p = &px[i];
          if (bm.monochrome) {
            Rgba c = p[0] + p[1] + p[2] < 384 ? st.text_color : st.background_color;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
          }
          if (st.rop2 == 9) {
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) p[3] = 0;
            else if (xor_pending && p[0] == 0 && p[1] == 0 && p[2] == 0)
              p[0] = xor_color.r, p[1] = xor_color.g, p[2] = xor_color.b, p[3] = xor_color.a;
          }
        }
        return {BrushPaintKind::Pattern, {}, loom::Arc<CanvasImagePaint>::make(CanvasImagePaint{std::move(px), bm.width, bm.height, pattern_cell})};
      }
      if (!bm.paint) bm.paint = loom::Arc<CanvasImagePaint>::make(CanvasImagePaint{bm.pixels, bm.width, bm.height, pattern_cell});
      return {BrushPaintKind::Pattern, {}, *bm.paint};
    }
    default: return {};
  }
}

void MetafileCanvas::fill_path_with_paint(const Segments& logical, loom::Arc<CanvasImagePaint> paint) {
  Segments d = map_segments(logical);
  if (d.size() < 2) return;
  emit_item(CanvasImageFill{std::move(d), {}, std::move(paint), st.fill_rule});
}

void MetafileCanvas::fill_path_sampled(const Segments& logical, const std::function<Rgba(double, double)>& colour) {
  if (stopped || (st.clip_rects && st.clip_rects->empty()) || logical.empty()) return;
  Segments d = map_segments(logical);
  auto b = path_bounds(d);
  if (d.size() < 2 || !b) return;
  double w = b->x1 - b->x0, h = b->y1 - b->y0;
  double m = (std::isnan(h) ? w : std::max(w, h)) / 128;
  if (!std::isfinite(m) || !(m > 0)) return;
  auto cells = [&](double v) { return std::isnan(v) ? 1.0 : std::clamp(std::ceil(v / m) + 1, 1.0, 129.0); };
  uint64_t cols = uint64_t(cells(w)), rows = uint64_t(cells(h));
  if (!charge(sample_work_left, cols * rows)) return;
  std::vector<uint8_t> px(cols * rows * 4);
  auto pmod = [](double a, double p) {
    double r = std::fmod(a, p);
    return r < 0 ? r + p : r;
  };
  for (uint64_t r = 0; r < rows; ++r)
    for (uint64_t c = 0; c < cols; ++c) {
      double x = pmod(c * m - b->x0, cols * m) + b->x0 + m / 2;
      double y = pmod(r * m - b->y0, rows * m) + b->y0 + m / 2;
      Rgba v = colour(x, y);
      uint8_t* p = &px[(r * cols + c) * 4];
      p[0] = v.r, p[1] = v.g, p[2] = v.b, p[3] = v.a;
    }
  emit_item(CanvasImageFill{std::move(d), {}, loom::Arc<CanvasImagePaint>::make(CanvasImagePaint{std::move(px), cols, rows, m}), st.fill_rule});
}

void MetafileCanvas::fill_rect(double x0, double y0, double x1, double y1, Rgba colour) {
  CanvasPath p;
  p.segments = map_segments(rect_outline(x0, y0, x1, y1));
  p.fill = colour;
  p.fill_rule = 1;
  emit_item(std::move(p));
}

void MetafileCanvas::pat_blt(double x, double y, double w, double h, uint32_t rop) {
  if (rop == 0x000042) return fill_rect(x, y, x + w, y + h, {0, 0, 0, 255});
  if (rop == 0xFF0062) return fill_rect(x, y, x + w, y + h, {255, 255, 255, 255});
  if (rop == 0xF00021) return paint_device_path(map_segments(rect_outline(x, y, x + w, y + h)), true, false);
  uint32_t idx = (rop >> 16) & 0xFF;
  bool uses_source = ((idx ^ (idx >> 2)) & 0x33) != 0;
  if (!uses_source) count_rops_ignored();
}

bool MetafileCanvas::draw_bitmap(double x, double y, double w, double h, std::vector<uint8_t> pixels, uint64_t width,
                                 uint64_t height) {
  Pt p0 = to_device(x, y), p1 = to_device(x + w, y + h), px = to_device(x + w, y), py = to_device(x, y + h);
  double t = std::max(1.0, std::fabs(p1.x - p0.x) + std::fabs(p1.y - p0.y)) * 1e-9;
  CanvasImage im;
  if (std::fabs(px.y - p0.y) <= t && std::fabs(py.x - p0.x) <= t) {
    DecodedBitmap bm{std::move(pixels), width, height};
    flip_bitmap(bm, p0.x > p1.x, p0.y > p1.y);
    pixels = std::move(bm.pixels);
    double rx = std::min(p0.x, p1.x), ry = std::min(p0.y, p1.y), rw = std::fabs(p1.x - p0.x), rh = std::fabs(p1.y - p0.y);
    im.rect = {rx, ry, rw, rh};
    im.placement = {rw, 0, 0, rh, rx, ry};
  } else {
    im.placement = {px.x - p0.x, px.y - p0.y, py.x - p0.x, py.y - p0.y, p0.x, p0.y};
    double x0 = std::fmin(std::fmin(p0.x, p1.x), std::fmin(px.x, py.x));
    double y0 = std::fmin(std::fmin(p0.y, p1.y), std::fmin(px.y, py.y));
    double x1 = std::fmax(std::fmax(p0.x, p1.x), std::fmax(px.x, py.x));
    double y1 = std::fmax(std::fmax(p0.y, p1.y), std::fmax(px.y, py.y));
    im.rect = {x0, y0, x1 - x0, y1 - y0};
  }
  im.pixels = std::move(pixels);
  im.width = width;
  im.height = height;
  bool was_stopped = stopped;
  std::size_t before = items.size();
  emit_item(std::move(im));
  if (!was_stopped && stopped) count_images_dropped();
  return items.size() > before;
}

void MetafileCanvas::blit(double x, double y, double w, double h, std::vector<uint8_t> pixels, uint64_t width,
                          uint64_t height, uint32_t rop) {
  bool added = draw_bitmap(x, y, w, h, std::move(pixels), width, height);
  if (added && rop != 0xCC0020 && rop != 0x8800C6 && rop != 0xEE0086 && rop != 0x660046) count_rops_ignored();
}

void MetafileCanvas::text_out(double x, double y, std::string text, std::vector<float> advances, uint32_t options,
                              std::optional<Rect> rect) {
  if ((options & 2) && rect) fill_rect(rect->x0, rect->y0, rect->x1, rect->y1, st.background_color);
  TextRun run;
  double escapement = 0, avg = 0.5;
  if (st.font) {
    const CanvasFont& f = **st.font;
    run.face_name = f.face_name;
    run.font_height = f.font_height;
    run.font_width = f.font_width;
    run.font_weight = f.font_weight;
    run.italic = f.italic;
    run.underline = f.underline;
    run.strike_out = f.strike_out;
    run.charset = f.charset;
    escapement = f.escapement;
    avg = std::max(std::fabs(double(f.font_height)), 1.0) * 0.5;
  }
  Pt ref{x, y};
  bool update_cp = st.text_align & 1;
  if (update_cp) ref = current_pos;
  Pt F = to_device(ref);
  Pt X1 = to_device(ref.x + 1, ref.y), Y1 = to_device(ref.x, ref.y + 1);
  Pt X{X1.x - F.x, X1.y - F.y}, Y{Y1.x - F.x, Y1.y - F.y};
  double phi = escapement / 10 * std::numbers::pi / 180;
  if (update_cp) {
    double adv = 0;
    if (!advances.empty())
      for (float a : advances) adv += a;
    else
      adv = double(utf8_scalar_count(text)) * avg;
    uint32_t h = st.text_align & 6;
    if (h == 6) adv = 0;
    else if (h == 2) adv = -adv;
    double nx = current_pos.x + std::cos(phi) * adv;
    double ny = Y.y < 0 ? current_pos.y + std::sin(phi) * adv : current_pos.y - std::sin(phi) * adv;
    if (std::isfinite(nx) && std::isfinite(ny)) current_pos = {nx, ny};
  }
  double lx = std::hypot(X.x, X.y), ly = std::hypot(Y.x, Y.y);
  if (!(std::isfinite(lx) && lx > 0 && std::isfinite(ly) && ly > 0) || text.empty() || !std::isfinite(F.x) ||
      !std::isfinite(F.y))
    return;
  double theta = X.x * Y.y - X.y * Y.x > 0 ? std::atan2(X.y, X.x) : std::atan2(X.y, std::fabs(X.x));
  theta -= phi;
  run.transform = {lx * std::cos(theta), lx * std::sin(theta), -ly * std::sin(theta), ly * std::cos(theta), F.x, F.y};
  if ((options & 4) && rect) {
    Pt a = to_device(rect->x0, rect->y0), b = to_device(rect->x1, rect->y1);
    run.has_clip_rect = true;
    run.clip_x0 = float(std::fmin(a.x, b.x));
    run.clip_y0 = float(std::fmin(a.y, b.y));
    run.clip_x1 = float(std::fmax(a.x, b.x));
    run.clip_y1 = float(std::fmax(a.y, b.y));
  }
  uint32_t h = st.text_align & 6, v = st.text_align & 24;
  run.h_align = h == 6 ? 1 : h == 2 ? 2 : 0;
  run.v_align = v == 24 ? 1 : v == 8 ? 2 : 0;
  run.text_color = st.text_color;
  run.background_color = st.background_color;
  run.background_opaque = st.background_opaque ? 1 : 0;
  run.text = std::move(text);
  run.advances = std::move(advances);
  emit_item(CanvasText{std::move(run), {}});
}

}  // namespace loom::metafile
