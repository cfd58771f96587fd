// The metafile canvas: mapping, object table, save stack, path building, clipping and the item list.

#include <algorithm>
#include <cmath>

#include "loom/metafile/canvas.hpp"
#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"

namespace loom::metafile {

Matrix multiply_matrix(const Matrix& a, const Matrix& b) noexcept {
  return {a.m11 * b.m11 + a.m12 * b.m21,           a.m11 * b.m12 + a.m12 * b.m22,
          a.m21 * b.m11 + a.m22 * b.m21,           a.m21 * b.m12 + a.m22 * b.m22,
          a.dx * b.m11 + a.dy * b.m21 + b.dx,      a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

std::optional<Matrix> invert_matrix(const Matrix& m) noexcept {
  double det = m.m11 * m.m22 - m.m12 * m.m21;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  Matrix r{m.m22 / det, -m.m12 / det, -m.m21 / det, m.m11 / det, 0, 0};
  r.dx = -(m.dx * r.m11 + m.dy * r.m21);
  r.dy = -(m.dx * r.m12 + m.dy * r.m22);
  return r;
}

MetafileCanvas::MetafileCanvas()
    : clip_work_left(kCanvasClipWork), sample_work_left(kCanvasSampleWork), replay_work_left(kCanvasReplayWork) {}

bool MetafileCanvas::charge(uint64_t& budget, uint64_t steps) noexcept {
  if (steps > budget) {
    budget = 0;
    stopped = true;
    return false;
  }
  budget -= steps;
  return true;
}

Pt MetafileCanvas::map_scale() const noexcept {
  const CanvasMapping& m = st.mapping;
  auto metric = [&](double f) { return Pt{f * m.device_scale.x, -f * m.device_scale.y}; };
  switch (m.map_mode) {
    case 1: return {1, 1};
    case 2: return metric(0.1);
    case 3: return metric(0.01);
    case 4: return metric(0.254);
    case 5: return metric(0.0254);
    case 6: return metric(25.4 / 1440);
    default: {
      double sx = m.window_ext.x == 0 ? 1 : m.viewport_ext.x / m.window_ext.x;
      double sy = m.window_ext.y == 0 ? 1 : m.viewport_ext.y / m.window_ext.y;
      if (m.map_mode == 7) {
        double mag = std::isnan(std::fabs(sy)) ? std::fabs(sx) : std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(mag, sx);
        sy = std::copysign(mag, sy);
      }
      return {sx, sy};
    }
  }
}

Pt MetafileCanvas::to_device(double x, double y) const noexcept {
  const CanvasMapping& m = st.mapping;
  Pt w = m.world.apply({x, y});
  Pt s = map_scale();
  return {m.viewport_org.x + (w.x - m.window_org.x) * s.x, m.viewport_org.y + (w.y - m.window_org.y) * s.y};
}

Matrix MetafileCanvas::device_transform() const noexcept {
  Pt o = to_device(0, 0), x = to_device(1, 0), y = to_device(0, 1);
  return {x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, o.x, o.y};
}

std::optional<Rect> MetafileCanvas::device_rect(double x0, double y0, double x1, double y1) const noexcept {
  Pt c[4] = {to_device(x0, y0), to_device(x1, y0), to_device(x0, y1), to_device(x1, y1)};
  Rect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Pt& p : c) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
  if (!(r.x1 - r.x0 > 1e-6) || !(r.y1 - r.y0 > 1e-6)) return std::nullopt;
  return r;
}

void MetafileCanvas::modify_world(uint32_t mode, const Matrix& x) noexcept {
  Matrix& w = st.mapping.world;
  switch (mode) {
    case 1: w = Matrix{}; break;
    case 2: w = multiply_matrix(x, w); break;
    case 3: w = multiply_matrix(w, x); break;
    case 4: w = x; break;
    default: break;
  }
}

// ---- objects ----

void MetafileCanvas::store_object(std::optional<uint32_t> explicit_index, GdiObject object) {
  if (auto* b = std::get_if<GdiBrush>(&object); b && b->bitmap) {
    uint64_t cost = (*b->bitmap)->pixels.size();
    if (sat_add64(memory_used(), cost) > kCanvasMemoryBudget) {
      stopped = true;
      return;
    }
    bytes_charged += cost;
  }
  if (explicit_index) {
    uint32_t i = *explicit_index;
    if (i >= kMaxGdiObjectSlots) return;
    while (objects.size() <= i) {
      free_slots.insert(uint32_t(objects.size()));
      objects.emplace_back();
    }
    free_slots.erase(i);
    objects[i] = std::move(object);
    return;
  }
  if (!free_slots.empty()) {
    uint32_t i = *free_slots.begin();
    if (i < objects.size()) {
      free_slots.erase(free_slots.begin());
      objects[i] = std::move(object);
      return;
    }
  }
  if (objects.size() < kMaxGdiObjectSlots) objects.emplace_back(std::move(object));
}

void MetafileCanvas::delete_object(uint32_t index) {
  if (index >= objects.size()) return;
  objects[index].reset();
  free_slots.insert(index);
}

void MetafileCanvas::select_object(uint32_t index) {
  if (index & 0x80000000u) {
    uint32_t stock = index & 0x7FFFFFFFu;
    auto solid = [&](Rgba c) { st.brush = GdiBrush{std::nullopt, 0, c, 0}; };
    switch (stock) {
      case 0: case 18: solid({255, 255, 255, 255}); break;
      case 1: solid({192, 192, 192, 255}); break;
      case 2: solid({128, 128, 128, 255}); break;
      case 3: solid({64, 64, 64, 255}); break;
      case 4: solid({0, 0, 0, 255}); break;
      case 5: st.brush = GdiBrush{std::nullopt, 1, {0, 0, 0, 255}, 0}; break;
      case 6: st.pen = GdiPen{{}, 0, 0, {255, 255, 255, 255}}; break;
      case 7: case 19: st.pen = GdiPen{{}, 0, 0, {0, 0, 0, 255}}; break;
      case 8: st.pen = GdiPen{{}, 0, 5, {0, 0, 0, 255}}; break;
      default:
        if (stock >= 10 && stock <= 17) st.font.reset();
    }
    return;
  }
  if (index >= objects.size() || !objects[index]) return;
  const GdiObject& o = *objects[index];
  if (auto* p = std::get_if<GdiPen>(&o)) st.pen = *p;
  else if (auto* b = std::get_if<GdiBrush>(&o)) st.brush = *b;
  else if (auto* f = std::get_if<loom::Arc<CanvasFont>>(&o)) st.font = *f;
}

void MetafileCanvas::save() {
  if (saved_states.size() >= kMaxSavedStates) {
    stopped = true;
    return;
  }
  saved_states.push_back(st);
}

void MetafileCanvas::restore(int32_t n) {
  std::size_t count = saved_states.size();
  std::size_t pos;
  if (n < 0) {
    uint64_t back = uint64_t(-int64_t(n));
    if (back > count) return;
    pos = count - back;
  } else if (n > 0) {
    if (uint64_t(n) > count) return;
    pos = std::size_t(n) - 1;
  } else {
    return;
  }
  st = std::move(saved_states[pos]);
  saved_states.resize(pos);
}

// ---- paths ----

Segments MetafileCanvas::map_segments(const Segments& logical) const {
  Segments out = logical;
  for (auto& s : out) {
    int n = s.kind == SegmentKind::Close ? 0 : s.kind == SegmentKind::CubicTo ? 3 : 1;
    for (int i = 0; i < n; ++i) s.p[i] = to_device(s.p[i]);
  }
  return out;
}

void MetafileCanvas::append_to_path(const Segments& device) {
  for (const auto& s : device) {
    if (path.size() >= kMaxPathSegments) return;
    path.push_back(s);
  }
}

void MetafileCanvas::move_to(double x, double y) {
  if (path_open && path.size() < kMaxPathSegments) path.push_back(CanvasSegment::move(to_device(x, y)));
  current_pos = figure_start = {x, y};
}

void MetafileCanvas::polyline_to(std::span<const Pt> points) {
  if (points.empty()) return;
  Segments s;
  s.reserve(points.size() + 1);
  if (!(path_open && !path.empty())) {
    s.push_back(CanvasSegment::move(current_pos));
    figure_start = current_pos;
  }
  for (const Pt& p : points) s.push_back(CanvasSegment::line(p));
  current_pos = points.back();
  draw_path(s, false, true);
}

void MetafileCanvas::poly_bezier_to(std::span<const Pt> points) {
  Segments s;
  s.reserve(points.size() / 3 + 1);
  if (!(path_open && !path.empty())) {
    s.push_back(CanvasSegment::move(current_pos));
    figure_start = current_pos;
  }
  for (std::size_t i = 0; i + 2 < points.size(); i += 3) s.push_back(CanvasSegment::cubic(points[i], points[i + 1], points[i + 2]));
  if (!points.empty()) current_pos = points.back();
  draw_path(s, false, true);
}

void MetafileCanvas::poly(std::span<const Pt> points, bool close, bool fill, bool stroke) {
  if (points.empty()) return;
  Segments s;
  s.reserve(points.size() + 1);
  s.push_back(CanvasSegment::move(points[0]));
  for (std::size_t i = 1; i < points.size(); ++i) s.push_back(CanvasSegment::line(points[i]));
  if (close) s.push_back(CanvasSegment::close());
  draw_path(s, fill, stroke);
}

void MetafileCanvas::poly_bezier(Pt start, std::span<const Pt> points) {
  Segments s{CanvasSegment::move(start)};
  s.reserve(points.size() / 3 + 1);
  for (std::size_t i = 0; i + 2 < points.size(); i += 3) s.push_back(CanvasSegment::cubic(points[i], points[i + 1], points[i + 2]));
  draw_path(s, false, true);
}

void MetafileCanvas::close_figure() {
  if (!path_open) return;
  if (path.size() < kMaxPathSegments) path.push_back(CanvasSegment::close());
  current_pos = figure_start;
}

double MetafileCanvas::stroke_scale() const noexcept {
  const Matrix& w = st.mapping.world;
  Pt s = map_scale();
  return (std::fabs(s.x) + std::fabs(s.y)) / 2 * std::sqrt(std::fabs(w.m11 * w.m22 - w.m12 * w.m21));
}

void MetafileCanvas::draw_path(const Segments& logical, bool fill, bool stroke) {
  Segments device = map_segments(logical);
  if (path_open) {
    append_to_path(device);
    return;
  }
  if (st.rop2 == 7) {
    if (fill && st.brush.style == 0) {
      xor_pending = true;
      xor_color = st.brush.color;
    }
    return;
  }
  if (st.rop2 == 11) return;
  if (device.size() < 2) return;
  paint_device_path(std::move(device), fill, stroke);
}

void MetafileCanvas::paint_device_path(Segments device, bool fill, bool stroke) {
  if (st.rop2 == 7) {
    if (fill && st.brush.style == 0) {
      xor_pending = true;
      xor_color = st.brush.color;
    }
    return;
  }
  if (st.rop2 == 11 || device.size() < 2) return;
  BrushPaint paint = fill ? brush_paint() : BrushPaint{};
  std::optional<CanvasStroke> s;
  double k = stroke_scale();
  if (stroke && (st.pen.style & 0xF) != 5) {
    double w = std::fabs(st.pen.width) * k;
    s = CanvasStroke{st.pen.color, st.pen.width == 0 ? 0.0 : w};
  }
  auto make_path = [&](bool with_stroke) {
    CanvasPath p;
    p.fill_rule = st.fill_rule;
    if (!with_stroke) return p;
    p.stroke = s;
    double kk = st.pen.width == 0 ? 1.0 : k;
    double h = std::fabs(st.pen.width) * kk;
    if (!(std::isfinite(h) && h > 0)) h = 1;
    std::vector<double> d;
    switch (st.pen.style & 0xF) {
      case 1: d = {3 * h, h}; break;
      case 2: d = {h, h}; break;
      case 3: d = {3 * h, h, h, h}; break;
      case 4: d = {3 * h, h, h, h, h, h}; break;
      case 7:
        for (double e : st.pen.style_entries) d.push_back(e * kk);
        break;
      default: break;
    }
    bool ok = !d.empty() && std::all_of(d.begin(), d.end(), [](double v) { return std::isfinite(v) && v <= 3.4028234663852886e38; }) &&
              std::any_of(d.begin(), d.end(), [](double v) { return v > 0; });
    if (ok)
      for (double v : d) p.dashes.push_back(float(v));
    uint32_t cap = (st.pen.style >> 8) & 0xF, join = (st.pen.style >> 12) & 0xF;
    p.line_cap = cap == 1 ? 1 : cap == 2 ? 2 : 0;
    p.line_join = join == 1 ? 1 : join == 2 ? 2 : 0;
    p.miter_limit = float(st.miter_limit);
    return p;
  };
  if (s) {
    if (paint.kind == BrushPaintKind::Solid) {
      CanvasPath p = make_path(true);
      p.fill = paint.color;
      p.segments = std::move(device);
      emit_item(std::move(p));
    } else if (paint.kind == BrushPaintKind::None) {
      CanvasPath p = make_path(true);
      p.segments = std::move(device);
      emit_item(std::move(p));
    } else {
      emit_item(CanvasImageFill{device, {}, *paint.paint, st.fill_rule});
      CanvasPath p = make_path(true);
      p.segments = std::move(device);
      emit_item(std::move(p));
    }
  } else if (paint.kind == BrushPaintKind::Solid) {
    CanvasPath p = make_path(false);
    p.fill = paint.color;
    p.segments = std::move(device);
    emit_item(std::move(p));
  } else if (paint.kind == BrushPaintKind::Pattern) {
    emit_item(CanvasImageFill{std::move(device), {}, *paint.paint, st.fill_rule});
  }
}

void MetafileCanvas::draw_current_path(bool fill, bool stroke) {
  Segments p = std::move(path);
  path.clear();
  if (fill && stroke) {
    Segments closed;
    closed.reserve(p.size() + 8);
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (p[i].kind == SegmentKind::MoveTo && i > 0 &&
          (p[i - 1].kind == SegmentKind::LineTo || p[i - 1].kind == SegmentKind::CubicTo))
        closed.push_back(CanvasSegment::close());
      closed.push_back(p[i]);
    }
    if (!p.empty() && (p.back().kind == SegmentKind::LineTo || p.back().kind == SegmentKind::CubicTo))
      closed.push_back(CanvasSegment::close());
    p = std::move(closed);
  }
  paint_device_path(std::move(p), fill, stroke);
}

// ---- clipping ----

void MetafileCanvas::select_clip_path(uint32_t mode) {
  Segments p = std::move(path);
  path.clear();
  path_open = false;
  if (mode == 5) {
    st.clip_rects.reset();
    st.clip_paths.clear();
    mode = 1;
  }
  if (mode == 1) {
    if (p.size() < 2) {
      st.clip_rects = std::vector<Rect>{};
      return;
    }
    uint64_t cost = uint64_t(p.size()) * 56;
    if (st.clip_paths.size() >= kMaxClipPaths || sat_add64(memory_used(), cost) > kCanvasMemoryBudget) {
      stopped = true;
      return;
    }
    bytes_charged += cost;
    st.clip_paths.push_back(loom::Arc<CanvasClipPath>::make(CanvasClipPath{std::move(p), st.fill_rule}));
    return;
  }
  if (mode >= 2 && mode <= 4) {
    if (!path_spans_area(p)) return;
    if (st.clip_rects || (mode == 3 || mode == 4) || (mode == 2 && !st.clip_paths.empty())) count_clips_ignored();
  }
}

void MetafileCanvas::clip_reset() {
  st.clip_rects.reset();
  st.clip_paths.clear();
}

void MetafileCanvas::intersect_clip_rect(double x0, double y0, double x1, double y1) {
  auto r = device_rect(x0, y0, x1, y1);
  if (!r) {
    st.clip_rects = std::vector<Rect>{};
    return;
  }
  st.clip_rects = clip_intersect_rect(st.clip_rects, *r);
}

void MetafileCanvas::exclude_clip_rect(double x0, double y0, double x1, double y1) {
  auto r = device_rect(x0, y0, x1, y1);
  if (!r) return;
  st.clip_rects = clip_exclude_rect(st.clip_rects, *r, bounds);
}

void MetafileCanvas::select_clip_rects(std::span<const Rect> rects, uint32_t mode) {
  if (mode == 5) st.clip_paths.clear();
  std::vector<Rect> operand;
  for (std::size_t i = 0; i < rects.size() && i < kMaxClipRects; ++i)
    if (auto r = device_rect(rects[i].x0, rects[i].y0, rects[i].x1, rects[i].y1)) operand.push_back(*r);
  st.clip_rects = clip_combine(st.clip_rects, operand, mode, bounds);
}

// ---- items ----

void MetafileCanvas::emit_item(CanvasItem item) {
  if (clip_polygon) {
    auto pieces = clip_canvas_item(std::move(item), *clip_polygon, clip_work_left);
    if (clip_work_left == 0) {
      stopped = true;
      return;
    }
    for (auto& piece : pieces) push_item(std::move(piece));
    return;
  }
  push_item(std::move(item));
}

namespace {
uint64_t item_cost(const CanvasItem& item) {
  return std::visit(
      [](const auto& it) -> uint64_t {
        using T = std::decay_t<decltype(it)>;
        uint64_t clip = 32 * uint64_t(it.clip.rects ? it.clip.rects->size() : 0) + 8 * it.clip.paths.size();
        if constexpr (std::is_same_v<T, CanvasPath>) {
          return clip + 56 * uint64_t(it.segments.size()) + 4 * it.dashes.size();
        } else if constexpr (std::is_same_v<T, CanvasImageFill>) {
          uint64_t c = clip + 56 * uint64_t(it.segments.size()) + 64;
          if (it.paint.strong_count() <= 1) c += it.paint->pixels.size();
          return c;
        } else if constexpr (std::is_same_v<T, CanvasImage>) {
          return clip + it.pixels.capacity();
        } else {
          return clip + it.run.text.capacity() + it.run.face_name.capacity() + 4 * it.run.advances.capacity() + 128;
        }
      },
      item);
}
}  // namespace

void MetafileCanvas::push_item(CanvasItem item) {
  if (st.clip_rects && st.clip_rects->empty()) return;
  std::visit(
      [&](auto& it) {
        it.clip.rects = st.clip_rects;
        it.clip.paths = st.clip_paths;
      },
      item);
  uint64_t cost = item_cost(item);
  if (items.size() >= kMaxCanvasItems || sat_add64(memory_used(), cost) > kCanvasMemoryBudget) {
    stopped = true;
    return;
  }
  bytes_charged += cost;
  items.push_back(std::move(item));
}

}  // namespace loom::metafile
