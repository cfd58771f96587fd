// EMF+ drawing records: shapes and fills, images and nested pictures, strings.

#include <algorithm>
#include <cmath>

#include "bytes.hpp"
#include "emfplus.hpp"
#include "loom/metafile/dib.hpp"
#include "loom/metafile/limits.hpp"
#include "text_decode.hpp"

namespace loom::metafile {

Rgba emfplus_brush_colour(const EmfPlusBrush& br);

using detail::has;
using detail::le32;
using detail::lef32;

std::optional<EmfPlusBrush> EmfPlusPlayer::resolve_brush(uint16_t flags, uint32_t field) const {
  if (flags & 0x8000) return BrushSolid{{uint8_t(field >> 16), uint8_t(field >> 8), uint8_t(field), uint8_t(field >> 24)}};
  const EmfPlusObject* o = object(field);
  if (!o) return std::nullopt;
  if (auto* b = std::get_if<EmfPlusBrush>(o)) return *b;
  return std::nullopt;
}

void EmfPlusPlayer::fill_path(const Context& c, MetafileCanvas& canvas, const Segments& path, const EmfPlusBrush& brush) const {
  apply_context(c, canvas, Matrix{});
  auto solid = [&](Rgba col) {
    canvas.st.pen = GdiPen{{}, 0, 5, {0, 0, 0, 255}};
    canvas.st.brush = GdiBrush{std::nullopt, 0, col, 0};
    canvas.draw_path(path, true, false);
  };
  if (auto* s = std::get_if<BrushSolid>(&brush)) {
    solid(s->color);
  } else if (auto* h = std::get_if<BrushHatch>(&brush)) {
    if (auto px = hatch_pattern(h->style, h->fg, h->bg, true)) {
      canvas.fill_path_with_paint(path, loom::Arc<CanvasImagePaint>::make(CanvasImagePaint{std::move(*px), 8, 8, canvas.pattern_cell}));
    } else {
      auto mix = [](uint8_t f, uint8_t b) {
        double v = std::round((double(b) - f) * 0.5 + f);
        return uint8_t(std::clamp(v, 0.0, 255.0));
      };
      solid({mix(h->fg.r, h->bg.r), mix(h->fg.g, h->bg.g), mix(h->fg.b, h->bg.b), mix(h->fg.a, h->bg.a)});
    }
  } else {
    Matrix B = std::visit([](const auto& b) -> Matrix {
      using T = std::decay_t<decltype(b)>;
      if constexpr (std::is_same_v<T, BrushLinear> || std::is_same_v<T, BrushRadial> || std::is_same_v<T, BrushTexture>) return b.matrix;
      else return Matrix{};
    }, brush);
    Matrix P = multiply_matrix(B, canvas.device_transform());
    if (auto inv = invert_matrix(P)) {
      EmfPlusBrush copy = brush;
      Matrix i = *inv;
      canvas.fill_path_sampled(path, [copy, i](double x, double y) { return brush_paint_colour(copy, i, x, y); });
    }
  }
  release_context(canvas);
}

void EmfPlusPlayer::stroke_path(const Context& c, MetafileCanvas& canvas, const Segments& path, Rgba color, double width) const {
  apply_context(c, canvas, Matrix{});
  canvas.st.pen = GdiPen{{}, width, 0, color};
  canvas.st.brush = GdiBrush{std::nullopt, 1, {0, 0, 0, 255}, 0};
  canvas.draw_path(path, false, true);
  release_context(canvas);
}

void EmfPlusPlayer::draw_shape(MetafileCanvas& canvas, uint16_t type, uint16_t flags, std::span<const uint8_t> d) {
  Context ctx = make_context();
  bool compressed = flags & 0x4000;
  auto brush_at = [&](std::size_t off) -> std::optional<EmfPlusBrush> {
    if (!has(d, off, 4)) return std::nullopt;
    return resolve_brush(flags, le32(d, off));
  };
  auto pen = [&](uint32_t id) -> const ObjPen* {
    const EmfPlusObject* o = object(id);
    return o ? std::get_if<ObjPen>(o) : nullptr;
  };
  const ObjPen* p = pen(flags & 0xFF);
  auto stroke = [&](const Segments& s) { if (p) stroke_path(ctx, canvas, s, p->color, p->width); };
  auto f32 = [&](std::size_t off) { return double(lef32(d, off)); };
  switch (type) {
    case 0x400A: {
      auto br = brush_at(0);
      if (!br || !has(d, 4, 4)) return;
      auto rects = ep_read_rects(d, 8, le32(d, 4), compressed);
      if (!rects) return;
      for (auto& [a, b] : *rects) {
        if (canvas.stopped) break;
        fill_path(ctx, canvas, polygon_path(std::vector<Pt>{a, {b.x, a.y}, b, {a.x, b.y}}, true), *br);
      }
      return;
    }
    case 0x400B: {
      if (!p || !has(d, 0, 4)) return;
      auto rects = ep_read_rects(d, 4, le32(d, 0), compressed);
      if (!rects) return;
      for (auto& [a, b] : *rects) {
        if (canvas.stopped) break;
        stroke(polygon_path(std::vector<Pt>{a, {b.x, a.y}, b, {a.x, b.y}}, true));
      }
      return;
    }
    case 0x400C: {
      auto br = brush_at(0);
      if (!br || !has(d, 4, 4)) return;
      auto pts = ep_read_points(d, 8, le32(d, 4), compressed);
      if (pts) fill_path(ctx, canvas, polygon_path(*pts, true), *br);
      return;
    }
    case 0x400D: {
      if (!p || !has(d, 0, 4)) return;
      auto pts = ep_read_points(d, 4, le32(d, 0), compressed);
      if (pts) stroke(polygon_path(*pts, flags & 0x2000));
      return;
    }
    case 0x400E: {
      auto br = brush_at(0);
      if (!br) return;
      auto r = ep_read_rects(d, 4, 1, compressed);
      if (r) fill_path(ctx, canvas, ellipse_path((*r)[0].first, (*r)[0].second), *br);
      return;
    }
    case 0x400F: {
      if (!p) return;
      auto r = ep_read_rects(d, 0, 1, compressed);
      if (r) stroke(ellipse_path((*r)[0].first, (*r)[0].second));
      return;
    }
    case 0x4010: {
      auto br = brush_at(0);
      if (!br || !has(d, 4, 8)) return;
      double s = f32(4), w = f32(8);
      if (!std::isfinite(s) || !std::isfinite(w)) return;
      auto r = ep_read_rects(d, 12, 1, compressed);
      if (r) fill_path(ctx, canvas, arc_path((*r)[0].first, (*r)[0].second, s, w, true), *br);
      return;
    }
    case 0x4011: case 0x4012: {
      if (!p || !has(d, 0, 8)) return;
      double s = f32(0), w = f32(4);
      if (!std::isfinite(s) || !std::isfinite(w)) return;
      auto r = ep_read_rects(d, 8, 1, compressed);
      if (r) stroke(arc_path((*r)[0].first, (*r)[0].second, s, w, type == 0x4011));
      return;
    }
    case 0x4013: {
      auto br = brush_at(0);
      const EmfPlusObject* o = object(flags & 0xFF);
      const auto* rg = o ? std::get_if<ObjRegion>(o) : nullptr;
      if (!br || !rg || !rg->polygon || rg->polygon->size() < 3) return;
      fill_path(ctx, canvas, polygon_path(*rg->polygon, true), *br);
      return;
    }
    case 0x4014: {
      auto br = brush_at(0);
      const EmfPlusObject* o = object(flags & 0xFF);
      const auto* path = o ? std::get_if<ObjPath>(o) : nullptr;
      if (br && path) fill_path(ctx, canvas, path->path, *br);
      return;
    }
    case 0x4015: {
      const EmfPlusObject* o = object(flags & 0xFF);
      const auto* path = o ? std::get_if<ObjPath>(o) : nullptr;
      if (!path || !has(d, 0, 4)) return;
      uint32_t pid = le32(d, 0);
      const ObjPen* pp = pid < 64 ? pen(pid) : nullptr;
      if (pp) stroke_path(ctx, canvas, path->path, pp->color, pp->width);
      return;
    }
    case 0x4016: {
      auto br = brush_at(0);
      if (!br || !has(d, 4, 8)) return;
      double t = f32(4);
      if (!std::isfinite(t)) return;
      auto pts = ep_read_points(d, 12, le32(d, 8), compressed);
      if (pts) fill_path(ctx, canvas, cardinal_spline_path(*pts, t, true, 0, 0), *br);
      return;
    }
    case 0x4017: {
      if (!p || !has(d, 0, 8)) return;
      double t = f32(0);
      if (!std::isfinite(t)) return;
      auto pts = ep_read_points(d, 8, le32(d, 4), compressed);
      if (pts) stroke(cardinal_spline_path(*pts, t, true, 0, 0));
      return;
    }
    case 0x4018: {
      if (!p || !has(d, 0, 16)) return;
      double t = f32(0);
      if (!std::isfinite(t)) return;
      auto pts = ep_read_points(d, 16, le32(d, 12), compressed);
      if (pts) stroke(cardinal_spline_path(*pts, t, false, le32(d, 4), le32(d, 8)));
      return;
    }
    case 0x4019: {
      if (!p || !has(d, 0, 4)) return;
      auto pts = ep_read_points(d, 4, le32(d, 0), compressed);
      if (!pts || pts->empty()) return;
      Segments s{CanvasSegment::move((*pts)[0])};
      for (std::size_t i = 1; i + 2 < pts->size(); i += 3) s.push_back(CanvasSegment::cubic((*pts)[i], (*pts)[i + 1], (*pts)[i + 2]));
      stroke(s);
      return;
    }
  }
}

void EmfPlusPlayer::clear(MetafileCanvas& canvas, std::span<const uint8_t> d) {
  if (d.size() < 4) return;
  uint32_t v = le32(d, 0);
  if ((v >> 24) == 0 || !bounds_known || !(bounds.x1 > 0) || !(bounds.y1 > 0)) return;
  Matrix q = multiply_matrix(canvas.st.mapping.world, canvas.device_transform());
  auto inv = invert_matrix(q);
  if (!inv) return;
  Context c{*inv, nullptr};
  Segments r = polygon_path(std::vector<Pt>{{bounds.x0, bounds.y0}, {bounds.x0 + bounds.x1, bounds.y0},
                                            {bounds.x0 + bounds.x1, bounds.y0 + bounds.y1}, {bounds.x0, bounds.y0 + bounds.y1}},
                            true);
  fill_path(c, canvas, r, BrushSolid{{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)}});
}

namespace {
int64_t round_crop(double v) {
  if (std::isnan(v)) return 0;
  return int64_t(std::clamp(std::round(v), -1e9, 1e9));
}

Segments map_nested_path(const std::vector<PathSegment>& segs, const Matrix& A) {
  Segments out;
  out.reserve(segs.size());
  for (const auto& s : segs) {
    CanvasSegment c;
    c.kind = s.kind;
    int n = s.kind == SegmentKind::Close ? 0 : s.kind == SegmentKind::CubicTo ? 3 : 1;
    for (int i = 0; i < n; ++i) c.p[i] = A.apply({s.p[i].x, s.p[i].y});
    out.push_back(c);
  }
  return out;
}
}  // namespace

void EmfPlusPlayer::draw_image(MetafileCanvas& canvas, uint16_t type, uint16_t flags, std::span<const uint8_t> d) {
  bool compressed = flags & 0x4000;
  Pt origin, size;
  if (type == 0x401A) {
    auto r = ep_read_rects(d, 24, 1, compressed);
    if (!r) return;
    origin = (*r)[0].first;
    size = {(*r)[0].second.x - origin.x, (*r)[0].second.y - origin.y};
  } else {
    auto pts = ep_read_points(d, 28, 3, compressed);
    if (!pts) return;
    const auto& q = *pts;
    origin = q[0];
    size = {(q[1].x - q[0].x) + (q[2].x - q[0].x), (q[1].y - q[0].y) + (q[2].y - q[0].y)};
  }
  uint32_t slot = flags & 0xFF;
  const EmfPlusObject* o = object(slot);
  if (!o) return;
  double sr[4] = {lef32(d, 8), lef32(d, 12), lef32(d, 16), lef32(d, 20)};
  bool sr_finite = d.size() >= 24 && std::all_of(std::begin(sr), std::end(sr), [](double v) { return std::isfinite(v); });
  SourceRect crop{};
  if (le32(d, 4) == 2) crop = {round_crop(sr[0]), round_crop(sr[1]), round_crop(sr[2]), round_crop(sr[3])};
  if (auto* m = std::get_if<ObjMissingImage>(o)) {
    bool quiet = false;
    if (sr_finite && m->size) {
      auto [w, h] = *m->size;
      if (w == 0 || h == 0) {
        quiet = true;
      } else if (crop.w >= 1 && crop.h >= 1) {
        auto miss = [](int64_t s, int64_t l, uint64_t lim) {
          int64_t a = std::max<int64_t>(s, 0), e = std::min<int64_t>(s + l, int64_t(lim));
          return a >= e;
        };
        quiet = miss(crop.x, crop.w, w) || miss(crop.y, crop.h, h);
      }
    }
    if (!quiet) canvas.count_images_dropped();
    return;
  }
  const auto* io = std::get_if<ObjImage>(o);
  if (!io) return;
  std::shared_ptr<const EmfPlusImage> image = io->image;
  if (auto* nested = std::get_if<MetafileDrawing>(&image->content); nested && !image_drawn_[slot]) {
    canvas.counters = add_counters(canvas.counters, nested->counters);
    if (nested->truncated) canvas.nested_lost = true;
    image_drawn_[slot] = true;
  }
  Context ctx = make_context();
  if (auto* bm = std::get_if<EmfPlusBitmap>(&image->content)) {
    if (!sr_finite) return;
    auto placed = crop_bitmap(DecodedBitmap{bm->pixels, bm->width, bm->height}, crop, {origin.x, origin.y, size.x, size.y});
    if (!placed) return;
    apply_context(ctx, canvas, Matrix{});
    canvas.draw_bitmap(placed->dest_x, placed->dest_y, placed->dest_w, placed->dest_h, std::move(placed->bitmap.pixels),
                       placed->bitmap.width, placed->bitmap.height);
    release_context(canvas);
    return;
  }
  const MetafileDrawing& nd = std::get<MetafileDrawing>(image->content);
  double W = nd.size.width, H = nd.size.height;
  if (!(W > 0) || !(H > 0)) return;
  apply_context(ctx, canvas, Matrix{});
  Matrix M = canvas.device_transform();
  Matrix place{size.x / W, 0, 0, size.y / H, origin.x, origin.y};
  Matrix A = multiply_matrix(place, M);
  double g = std::sqrt(std::fabs(A.m11 * A.m22 - A.m12 * A.m21));
  for (const DrawingItem& item : nd.items) {
    if (canvas.stopped) break;
    if (canvas.st.clip_rects && canvas.st.clip_rects->empty()) break;  // nothing would be visible
    std::size_t segments = std::visit([](const auto& it) -> std::size_t {
      using T = std::decay_t<decltype(it)>;
      if constexpr (std::is_same_v<T, PathItem> || std::is_same_v<T, ImageFillItem>) return it.segments.size();
      else return 0;
    }, item);
    if (!canvas.charge(canvas.replay_work_left, 1 + segments)) break;
    if (auto* p = std::get_if<PathItem>(&item)) {
      CanvasPath c;
      c.segments = map_nested_path(p->segments, A);
      if (p->stroke) c.stroke = CanvasStroke{p->stroke->stroke_color, p->stroke->stroke_width * g};
      for (float dl : p->dashes) c.dashes.push_back(float(dl * g));
      c.miter_limit = p->miter_limit;
      c.line_cap = p->line_cap;
      c.line_join = p->line_join;
      c.fill = p->fill;
      c.fill_rule = p->fill_rule;
      canvas.emit_item(std::move(c));
    } else if (auto* f = std::get_if<ImageFillItem>(&item)) {
      const PatternImage& pi = *f->pattern;
      auto paint = loom::Arc<CanvasImagePaint>::make(CanvasImagePaint{pi.pixels, pi.width, pi.height, pi.cell_width * g});
      canvas.emit_item(CanvasImageFill{map_nested_path(f->segments, A), {}, std::move(paint), f->fill_rule});
    } else if (auto* b = std::get_if<BitmapItem>(&item)) {
      const Placement& pl = b->placement;
      Matrix P{pl.ax, pl.ay, pl.bx, pl.by, pl.ox, pl.oy};
      Matrix C = multiply_matrix(P, A);
      CanvasImage im;
      im.pixels = b->pixels;
      im.width = b->width;
      im.height = b->height;
      if (C.m12 == 0 && C.m21 == 0) {
        DecodedBitmap bm{std::move(im.pixels), im.width, im.height};
        flip_bitmap(bm, C.m11 < 0, C.m22 < 0);
        im.pixels = std::move(bm.pixels);
        double x = std::min(C.dx, C.dx + C.m11), y = std::min(C.dy, C.dy + C.m22);
        im.rect = {x, y, std::fabs(C.m11), std::fabs(C.m22)};
        im.placement = {std::fabs(C.m11), 0, 0, std::fabs(C.m22), x, y};
      } else {
        im.placement = {C.m11, C.m12, C.m21, C.m22, C.dx, C.dy};
        Pt c[4] = {{C.dx, C.dy}, {C.dx + C.m11, C.dy + C.m12}, {C.dx + C.m21, C.dy + C.m22},
                   {C.dx + C.m11 + C.m21, C.dy + C.m12 + C.m22}};
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const Pt& q : c) x0 = std::fmin(x0, q.x), y0 = std::fmin(y0, q.y), x1 = std::fmax(x1, q.x), y1 = std::fmax(y1, q.y);
        im.rect = {x0, y0, x1 - x0, y1 - y0};
      }
      canvas.emit_item(std::move(im));
    } else {
      const TextRun& src = *std::get<TextItem>(item).run;
      TextRun run = src;
      run.clip = {};
      const TextTransform& t = src.transform;
      Matrix T{t.a, t.b, t.c, t.d, t.e, t.f};
      Matrix C = multiply_matrix(T, A);
      run.transform = {C.m11, C.m12, C.m21, C.m22, C.dx, C.dy};
      if (run.has_clip_rect) {
        Pt a = A.apply({src.clip_x0, src.clip_y0}), z = A.apply({src.clip_x1, src.clip_y1});
        run.clip_x0 = float(std::fmin(a.x, z.x)), run.clip_y0 = float(std::fmin(a.y, z.y));
        run.clip_x1 = float(std::fmax(a.x, z.x)), run.clip_y1 = float(std::fmax(a.y, z.y));
      }
      canvas.emit_item(CanvasText{std::move(run), {}});
    }
  }
  release_context(canvas);
}

// ---- text ----

namespace {
Rgba text_colour(const EmfPlusBrush& b) { return emfplus_brush_colour(b); }
}  // namespace

void EmfPlusPlayer::draw_text_run(const Context& c, MetafileCanvas& canvas, double x, double y, std::string text,
                                  std::vector<float> advances, std::optional<Rect> clip, const CanvasFont& font,
                                  Rgba colour, uint32_t mode, const Matrix& extra) const {
  apply_context(c, canvas, extra);
  canvas.st.font = loom::Arc<CanvasFont>::make(font);
  canvas.st.text_color = colour;
  canvas.st.text_align = mode;
  canvas.st.background_opaque = false;
  canvas.text_out(x, y, std::move(text), std::move(advances), clip ? 4 : 0, clip);
  release_context(canvas);
}

void EmfPlusPlayer::draw_string(MetafileCanvas& canvas, uint16_t flags, std::span<const uint8_t> d) {
  const EmfPlusObject* fo = object(flags & 0xFF);
  const auto* font = fo ? std::get_if<ObjFont>(fo) : nullptr;
  if (!font || d.size() < 4) return;
  auto brush = resolve_brush(flags, le32(d, 0));
  if (!brush) return;
  ObjStringFormat fmt;
  if (d.size() >= 8)
    if (const EmfPlusObject* so = object(le32(d, 4)))
      if (auto* sf = std::get_if<ObjStringFormat>(so)) fmt = *sf;
  if (d.size() < 28) return;
  uint32_t len = std::min(le32(d, 8), kEmfPlusMaxStringUnits);
  double lx = lef32(d, 12), ly = lef32(d, 16), lw = lef32(d, 20), lh = lef32(d, 24);
  if (!std::isfinite(lx) || !std::isfinite(ly) || !std::isfinite(lw) || !std::isfinite(lh)) return;
  if (!has(d, 28, uint64_t(len) * 2)) return;
  auto units = utf16_units(d, 28, len);
  CanvasFont cf = font_to_canvas_font(*font, dpi_, state_.page_factor);
  double s = -double(cf.font_height), line_h = s * 1.2;
  bool wrap = lw > 0 && !(fmt.flags & 0x1000);
  std::vector<std::vector<uint16_t>> lines;
  std::vector<uint16_t> part;
  auto flush = [&] {
    if (wrap) {
      for (auto& l : wrap_text_lines(part, lw, s)) lines.push_back(std::move(l));
    } else {
      lines.push_back(part);
    }
    part.clear();
  };
  for (uint16_t u : units) {
    if (u == 0x0A) flush();
    else if (u != 0x0D) part.push_back(u);
  }
  flush();
  double x = lx;
  uint32_t mode = 0;
  if (fmt.align == 1) x = lx + lw * 0.5, mode = 6;
  else if (fmt.align == 2) x = lx + lw, mode = 2;
  double total = double(lines.size()) * line_h;
  double top = fmt.line_align == 1 ? ly + (lh - total) * 0.5 : fmt.line_align == 2 ? ly + lh - total : ly;
  std::optional<Rect> clip;
  if (lw > 0 && lh > 0 && !(fmt.flags & 0x4000)) clip = Rect{lx, ly, lx + lw, ly + lh};
  Context ctx = make_context();
  Rgba colour = text_colour(*brush);
  bool bottom_one = fmt.line_align == 2 && lines.size() == 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || canvas.stopped) continue;
    double y = bottom_one ? ly + lh : top + double(i) * line_h;
    auto t = decode_utf16_text(lines[i], {});
    draw_text_run(ctx, canvas, x, y, std::move(t.text), {}, clip, cf, colour, bottom_one ? mode + 8 : mode, Matrix{});
  }
}

void EmfPlusPlayer::draw_driver_string(MetafileCanvas& canvas, uint16_t flags, std::span<const uint8_t> d) {
  const EmfPlusObject* fo = object(flags & 0xFF);
  const auto* font = fo ? std::get_if<ObjFont>(fo) : nullptr;
  if (!font || d.size() < 16) return;
  auto brush = resolve_brush(flags, le32(d, 0));
  if (!brush) return;
  uint32_t opts = le32(d, 4), has_matrix = le32(d, 8);
  uint32_t n = std::min(le32(d, 12), kEmfPlusMaxStringUnits);
  if (!has(d, 16, uint64_t(n) * 2)) return;
  std::vector<uint16_t> glyphs = utf16_units(d, 16, n);
  std::vector<uint16_t> text = glyphs;
  if (!(opts & 1)) {
    auto t = glyphs_to_text(font->family, glyphs);
    if (!t) return;
    text = std::move(*t);
  }
  auto pos = ep_read_points(d, 16 + 2 * std::size_t(n), n, false);
  if (!pos) return;
  Matrix extra;
  if (has_matrix) {
    auto m = ep_read_matrix(d, 16 + 10 * std::size_t(n));
    if (!m) return;
    extra = *m;
  }
  if (n == 0) return;
  CanvasFont cf = font_to_canvas_font(*font, dpi_, state_.page_factor);
  std::vector<float> adv;
  if (!(opts & 4)) {
    for (std::size_t i = 0; i + 1 < pos->size(); ++i) adv.push_back(float((*pos)[i + 1].x - (*pos)[i].x));
    adv.push_back(adv.empty() ? float(-0.5 * cf.font_height) : adv.back());
  }
  auto run = decode_utf16_text(text, adv);
  draw_text_run(make_context(), canvas, (*pos)[0].x, (*pos)[0].y, std::move(run.text), std::move(run.advances), std::nullopt,
                cf, text_colour(*brush), 24, extra);
}

}  // namespace loom::metafile
