// Colour glyphs: paint graphs of the COLR table recorded into bounded command lists, and bitmap
// strikes placed in font units.

#include <penloom/fonts/colour.hpp>

#include <algorithm>
#include <cmath>
#include <set>

#include "freetype_engine.hpp"
#include "sfnt.hpp"
#include FT_COLOR_H

namespace penloom::fonts {

using sfnt::u16;
using sfnt::u32;

namespace {
// Nesting of paint graphs followed before a graph counts as broken (cycles, hostile depth).
constexpr int kMaxPaintDepth = 64;
// Bitmap sizes asked of the strikes.
constexpr float kDefaultBitmapSize = 64;
constexpr float kMaxBitmapSize = 4096;
constexpr uint32_t kMaxBitmapSide = 2048;
}  // namespace

// ---- the recorder ----

PaintRecorder::PaintRecorder(const FontFace& face, std::vector<std::array<uint8_t, 4>> palette)
    : face_(face), palette_(std::move(palette)) {}

void PaintRecorder::record(PaintCommand command) {
  if (commands_.size() >= PAINT_COMMAND_LIMIT) {
    failed_ = true;
    return;
  }
  commands_.push_back(std::move(command));
}

PaintColor PaintRecorder::resolve(uint16_t index, float alpha) const {
  float factor = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  if (index == 0xFFFF) return {PaintColor::Foreground{factor}};
  if (index < palette_.size()) {
    const auto& c = palette_[index];
    double a = std::round(double(factor) * c[3]);
    return {PaintColor::Rgba{c[0], c[1], c[2], uint8_t(std::clamp(a, 0.0, 255.0))}};
  }
  return {PaintColor::Rgba{0, 0, 0, 0}};
}

void PaintRecorder::push_transform(double xx, double yx, double xy, double yy, double dx, double dy) {
  record(paint::PushTransform{xx, yx, xy, yy, dx, dy});
}
void PaintRecorder::pop_transform() { record(paint::PopTransform{}); }

void PaintRecorder::push_clip_glyph(uint32_t glyph) {
  if (failed_) return;
  uint64_t remaining = budget_used_ > PAINT_ELEMENT_BUDGET ? 0 : PAINT_ELEMENT_BUDGET - budget_used_;
  // The outline comes with y negated for drawing text; one more element tells an overflow.
  GlyphPath path = face_.glyph_outline(glyph, remaining + 1);
  if (path.elements.size() > remaining) {
    failed_ = true;
    return;
  }
  for (auto& e : path.elements)
    for (size_t i = 1; i < e.pts.size(); i += 2) e.pts[i] = -e.pts[i];
  budget_used_ += path.elements.size();
  if (budget_used_ > PAINT_ELEMENT_BUDGET) {
    failed_ = true;
    return;
  }
  record(paint::PushClip{std::move(path)});
}

void PaintRecorder::push_clip_box(double x0, double y0, double x1, double y1) {
  GlyphPath p;
  p.elements = {{PathVerb::MoveTo, {x0, y0}}, {PathVerb::LineTo, {x1, y0}}, {PathVerb::LineTo, {x1, y1}},
                {PathVerb::LineTo, {x0, y1}}, {PathVerb::Close, {}}};
  record(paint::PushClip{std::move(p)});
}
void PaintRecorder::pop_clip() { record(paint::PopClip{}); }

void PaintRecorder::fill(const Brush& brush) {
  uint64_t n = brush.kind == Brush::Kind::Solid ? 0 : brush.stops.size();
  budget_used_ = budget_used_ > UINT64_MAX - n ? UINT64_MAX : budget_used_ + n;
  if (budget_used_ > PAINT_ELEMENT_BUDGET) failed_ = true;
  if (failed_) return;
  if (brush.kind == Brush::Kind::Solid) {
    record(paint::Solid{resolve(brush.palette_index, brush.alpha)});
    return;
  }
  std::vector<PaintStop> stops;
  for (const auto& s : brush.stops)
    if (std::isfinite(s.offset)) stops.push_back({resolve(s.palette_index, s.alpha), s.offset});
  std::stable_sort(stops.begin(), stops.end(), [](const PaintStop& a, const PaintStop& b) {
    return std::signbit(a.offset) != std::signbit(b.offset) && a.offset == b.offset ? std::signbit(a.offset)
                                                                                      : a.offset < b.offset;
  });
  const auto& g = brush.geometry;
  switch (brush.kind) {
    case Brush::Kind::Linear: record(paint::LinearGradient{stops, g[0], g[1], g[2], g[3], brush.extend}); break;
    case Brush::Kind::Radial: record(paint::RadialGradient{stops, g[0], g[1], g[2], g[3], g[4], g[5], brush.extend}); break;
    case Brush::Kind::Sweep: record(paint::SweepGradient{stops, g[0], g[1], g[2], g[3], brush.extend}); break;
    case Brush::Kind::Solid: break;
  }
}

void PaintRecorder::fill_glyph(uint32_t glyph, const std::optional<std::array<double, 6>>& t, const Brush& brush) {
  push_clip_glyph(glyph);
  if (t) {
    push_transform((*t)[0], (*t)[1], (*t)[2], (*t)[3], (*t)[4], (*t)[5]);
    fill(brush);
    pop_transform();
  } else {
    fill(brush);
  }
  pop_clip();
}

void PaintRecorder::push_layer(uint8_t mode) { record(paint::PushLayer{mode}); }
void PaintRecorder::pop_layer() { record(paint::PopLayer{}); }

std::optional<std::vector<PaintCommand>> PaintRecorder::finish() {
  if (failed_) return std::nullopt;
  int64_t depth = 0;
  for (const auto& c : commands_) {
    if (std::holds_alternative<paint::PushTransform>(c) || std::holds_alternative<paint::PushClip>(c) ||
        std::holds_alternative<paint::PushLayer>(c))
      ++depth;
    else if (std::holds_alternative<paint::PopTransform>(c) || std::holds_alternative<paint::PopClip>(c) ||
             std::holds_alternative<paint::PopLayer>(c))
      --depth;
    if (depth < 0) return std::nullopt;
  }
  if (depth != 0) return std::nullopt;
  return std::move(commands_);
}

std::optional<BitmapGlyphImage> bitmap_glyph_image(const StrikeGlyph& g, double upem) {
  if (g.width < 1 || g.width > kMaxBitmapSide || g.height < 1 || g.height > kMaxBitmapSide) return std::nullopt;
  BitmapGlyphImage img;
  if (g.format == StrikeGlyph::Format::Bgra) {
    size_t need = size_t(g.width) * g.height * 4;
    if (g.data.size() < need) return std::nullopt;
    img.kind = BitmapGlyphImage::Kind::Bgra;
    img.data.assign(g.data.begin(), g.data.begin() + long(need));
  } else if (g.format == StrikeGlyph::Format::Png) {
    img.kind = BitmapGlyphImage::Kind::Png;
    img.data = g.data;
  } else {
    return std::nullopt;
  }
  if (!(upem > 0) || !std::isfinite(upem) || !(g.ppem_x > 0) || !(g.ppem_y > 0) || !std::isfinite(g.ppem_x) ||
      !std::isfinite(g.ppem_y))
    return std::nullopt;
  double sx = upem / g.ppem_x, sy = upem / g.ppem_y;
  double w = g.width * sx, h = g.height * sy;
  double left = g.outer_x + g.inner_x * sx;
  double top = g.outer_y + g.inner_y * sy + (g.bottom_left_origin ? h : 0);
  img.x0 = left;
  img.y0 = -top;
  img.x1 = left + w;
  img.y1 = h - top;
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(img.x1) || !std::isfinite(img.y1)) return std::nullopt;
  img.width = g.width;
  img.height = g.height;
  img.ppem_y = g.ppem_y;
  return img;
}

// ---- the lookup ----

namespace {

std::vector<std::array<uint8_t, 4>> first_palette(const FontFace& face) {
  std::vector<std::array<uint8_t, 4>> out;
  auto t = face.table("CPAL");
  if (t.size() < 12) return out;
  uint16_t entries = u16(t, 2), palettes = u16(t, 4), records = u16(t, 6);
  uint32_t array = u32(t, 8);
  if (palettes == 0 || 12 + 2 * size_t(palettes) > t.size()) return out;
  if (array == 0 || array > t.size() || size_t(records) * 4 > t.size() - array) return out;
  uint16_t first = u16(t, 12);
  if (size_t(first) + entries > records || entries == 0) return out;
  for (size_t i = 0; i < entries; ++i) {
    size_t at = array + (size_t(first) + i) * 4;
    out.push_back({t[at + 2], t[at + 1], t[at], t[at + 3]});  // stored blue, green, red, alpha
  }
  return out;
}

double fixed(FT_Fixed v) { return double(v) / 65536.0; }

struct Walker {
  FT_Face handle;
  PaintRecorder& rec;
  std::set<uint32_t> active_glyphs;
  bool error = false;

  Brush brush_from_line(FT_ColorLine line) {
    Brush b;
    b.extend = uint8_t(line.extend);
    FT_ColorStop stop;
    FT_ColorStopIterator it = line.color_stop_iterator;
    while (FT_Get_Colorline_Stops(handle, &stop, &it))
      b.stops.push_back({float(stop.stop_offset) / 16384.0f, stop.color.palette_index, float(stop.color.alpha) / 16384.0f});
    return b;
  }

  void with_transform(double xx, double yx, double xy, double yy, double dx, double dy, FT_OpaquePaint child, int depth) {
    rec.push_transform(xx, yx, xy, yy, dx, dy);
    walk(child, depth + 1);
    rec.pop_transform();
  }

  // The transform applied about a centre: translate there, transform, translate back.
  void around_center(double cx, double cy, double xx, double yx, double xy, double yy, FT_OpaquePaint child, int depth) {
    rec.push_transform(1, 0, 0, 1, cx, cy);
    rec.push_transform(xx, yx, xy, yy, 0, 0);
    rec.push_transform(1, 0, 0, 1, -cx, -cy);
    walk(child, depth + 1);
    rec.pop_transform();
    rec.pop_transform();
    rec.pop_transform();
  }

  void walk(FT_OpaquePaint opaque, int depth) {
    if (error || rec.failed()) return;
    if (depth > kMaxPaintDepth) {
      error = true;
      return;
    }
    FT_COLR_Paint p;
    if (!FT_Get_Paint(handle, opaque, &p)) {
      error = true;
      return;
    }
    switch (p.format) {
      case FT_COLR_PAINTFORMAT_COLR_LAYERS: {
        FT_LayerIterator it = p.u.colr_layers.layer_iterator;
        FT_OpaquePaint layer{nullptr, 0};
        while (FT_Get_Paint_Layers(handle, &it, &layer)) walk(layer, depth + 1);
        break;
      }
      case FT_COLR_PAINTFORMAT_SOLID: {
        Brush b;
        b.palette_index = p.u.solid.color.palette_index;
        b.alpha = float(p.u.solid.color.alpha) / 16384.0f;
        rec.fill(b);
        break;
      }
      case FT_COLR_PAINTFORMAT_LINEAR_GRADIENT: {
        Brush b = brush_from_line(p.u.linear_gradient.colorline);
        b.kind = Brush::Kind::Linear;
        const auto& g = p.u.linear_gradient;
        b.geometry = {fixed(g.p0.x), fixed(g.p0.y), fixed(g.p1.x), fixed(g.p1.y), 0, 0};
        rec.fill(b);
        break;
      }
      case FT_COLR_PAINTFORMAT_RADIAL_GRADIENT: {
        Brush b = brush_from_line(p.u.radial_gradient.colorline);
        b.kind = Brush::Kind::Radial;
        const auto& g = p.u.radial_gradient;
        b.geometry = {fixed(g.c0.x), fixed(g.c0.y), fixed(g.r0), fixed(g.c1.x), fixed(g.c1.y), fixed(g.r1)};
        rec.fill(b);
        break;
      }
      case FT_COLR_PAINTFORMAT_SWEEP_GRADIENT: {
        Brush b = brush_from_line(p.u.sweep_gradient.colorline);
        b.kind = Brush::Kind::Sweep;
        const auto& g = p.u.sweep_gradient;
        b.geometry = {fixed(g.center.x), fixed(g.center.y), fixed(g.start_angle), fixed(g.end_angle), 0, 0};
        rec.fill(b);
        break;
      }
      case FT_COLR_PAINTFORMAT_GLYPH:
        rec.push_clip_glyph(p.u.glyph.glyphID);
        walk(p.u.glyph.paint, depth + 1);
        rec.pop_clip();
        break;
      case FT_COLR_PAINTFORMAT_COLR_GLYPH: {
        uint32_t g = p.u.colr_glyph.glyphID;
        FT_OpaquePaint root{nullptr, 0};
        if (!active_glyphs.insert(g).second ||
            !FT_Get_Color_Glyph_Paint(handle, g, FT_COLOR_NO_ROOT_TRANSFORM, &root)) {
          error = true;
          return;
        }
        walk(root, depth + 1);
        active_glyphs.erase(g);
        break;
      }
      case FT_COLR_PAINTFORMAT_TRANSFORM: {
        const auto& a = p.u.transform.affine;
        with_transform(fixed(a.xx), fixed(a.yx), fixed(a.xy), fixed(a.yy), fixed(a.dx), fixed(a.dy), p.u.transform.paint,
                       depth);
        break;
      }
      case FT_COLR_PAINTFORMAT_TRANSLATE:
        with_transform(1, 0, 0, 1, fixed(p.u.translate.dx), fixed(p.u.translate.dy), p.u.translate.paint, depth);
        break;
      case FT_COLR_PAINTFORMAT_SCALE: {
        const auto& s = p.u.scale;
        around_center(fixed(s.center_x), fixed(s.center_y), fixed(s.scale_x), 0, 0, fixed(s.scale_y), s.paint, depth);
        break;
      }
      case FT_COLR_PAINTFORMAT_ROTATE: {
        const auto& r = p.u.rotate;
        double a = fixed(r.angle) * M_PI;  // the table's angles are in half turns
        around_center(fixed(r.center_x), fixed(r.center_y), std::cos(a), std::sin(a), -std::sin(a), std::cos(a), r.paint,
                      depth);
        break;
      }
      case FT_COLR_PAINTFORMAT_SKEW: {
        const auto& s = p.u.skew;
        double ax = fixed(s.x_skew_angle) * M_PI, ay = fixed(s.y_skew_angle) * M_PI;
        around_center(fixed(s.center_x), fixed(s.center_y), 1, std::tan(ay), -std::tan(ax), 1, s.paint, depth);
        break;
      }
      case FT_COLR_PAINTFORMAT_COMPOSITE:
        walk(p.u.composite.backdrop_paint, depth + 1);
        rec.push_layer(uint8_t(p.u.composite.composite_mode));
        walk(p.u.composite.source_paint, depth + 1);
        rec.pop_layer();
        break;
      default:
        error = true;
    }
  }
};

std::optional<std::vector<PaintCommand>> record_paint(const FontFace& face, FT_Face handle, uint32_t glyph) {
  auto colr = face.table("COLR");
  if (colr.size() < 14) return std::nullopt;
  PaintRecorder rec(face, first_palette(face));
  FT_OpaquePaint root{nullptr, 0};
  if (FT_Get_Color_Glyph_Paint(handle, glyph, FT_COLOR_NO_ROOT_TRANSFORM, &root)) {
    Walker w{handle, rec, {glyph}};
    w.walk(root, 0);
    if (w.error) return std::nullopt;
    return rec.finish();
  }
  FT_LayerIterator it{};
  FT_UInt layer_glyph = 0, color = 0;
  bool any = false;
  while (FT_Get_Color_Glyph_Layer(handle, glyph, &layer_glyph, &color, &it)) {
    any = true;
    Brush b;
    b.palette_index = uint16_t(color);
    rec.fill_glyph(layer_glyph, std::nullopt, b);
  }
  if (!any) return std::nullopt;
  return rec.finish();
}

std::optional<BitmapGlyphImage> strike_image(const FontFace& face, FT_Face handle, uint32_t glyph, float size) {
  if (!FT_HAS_FIXED_SIZES(handle) || handle->num_fixed_sizes <= 0) return std::nullopt;
  // The smallest strike at least as large as asked, else the largest.
  int best = -1;
  for (int i = 0; i < handle->num_fixed_sizes; ++i) {
    double ppem = double(handle->available_sizes[i].y_ppem) / 64.0;
    double best_ppem = best < 0 ? 0 : double(handle->available_sizes[best].y_ppem) / 64.0;
    if (best < 0 || (ppem >= size && (best_ppem < size || ppem < best_ppem)) || (best_ppem < size && ppem > best_ppem))
      best = i;
  }
  if (FT_Select_Size(handle, best) != 0) return std::nullopt;
  if (FT_Load_Glyph(handle, glyph, FT_LOAD_COLOR) != 0) return std::nullopt;
  const FT_Bitmap& bm = handle->glyph->bitmap;
  if (handle->glyph->format != FT_GLYPH_FORMAT_BITMAP || bm.pixel_mode != FT_PIXEL_MODE_BGRA) return std::nullopt;
  StrikeGlyph g;
  g.format = StrikeGlyph::Format::Bgra;
  g.width = bm.width;
  g.height = bm.rows;
  for (unsigned row = 0; row < bm.rows; ++row) {
    const uint8_t* line = bm.buffer + ptrdiff_t(row) * bm.pitch;
    g.data.insert(g.data.end(), line, line + size_t(bm.width) * 4);
  }
  g.ppem_x = float(handle->available_sizes[best].x_ppem) / 64.0f;
  g.ppem_y = float(handle->available_sizes[best].y_ppem) / 64.0f;
  g.inner_x = handle->glyph->bitmap_left;
  g.inner_y = handle->glyph->bitmap_top;
  return bitmap_glyph_image(g, face.units_per_em());
}

}  // namespace

ColourGlyph colour_glyph(const FontFace& face, uint32_t glyph, float size) {
  ColourGlyph out;
  detail::FaceEngine probe;
  probe.face = &face;
  FT_Face handle = probe.open_handle();
  if (!handle) return out;
  struct Closer {
    FT_Face f;
    ~Closer() {
      std::lock_guard lock(detail::freetype_library_mutex());
      FT_Done_Face(f);
    }
  } closer{handle};
  if (auto paint = record_paint(face, handle, glyph)) {
    out.value = std::move(*paint);
    return out;
  }
  float s = (size > 0 && std::isfinite(size)) ? std::min(size, kMaxBitmapSize) : kDefaultBitmapSize;
  if (auto img = strike_image(face, handle, glyph, s)) out.value = std::move(*img);
  return out;
}

}  // namespace penloom::fonts
