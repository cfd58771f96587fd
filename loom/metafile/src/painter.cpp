// Painting a drawing: geometry paths, clip paths in target space, and the paint commands.

#include <algorithm>
#include <cmath>

#include "loom/metafile/limits.hpp"
#include "loom/metafile/painter.hpp"

namespace loom::metafile {

GeomPath to_geometry_path(const std::vector<PathSegment>& segments) {
  GeomPath out;
  out.reserve(segments.size() + 1);
  Pt start{0, 0};
  bool open = false;
  auto P = [](const PointF& p) { return Pt{p.x, p.y}; };
  for (const PathSegment& s : segments) {
    switch (s.kind) {
      case SegmentKind::MoveTo:
        start = P(s.p[0]);
        out.push_back({GeomKind::Move, {start, {}, {}}});
        open = true;
        break;
      case SegmentKind::LineTo:
      case SegmentKind::CubicTo:
        if (!open) out.push_back({GeomKind::Move, {start, {}, {}}});
        if (s.kind == SegmentKind::LineTo) out.push_back({GeomKind::Line, {P(s.p[0]), {}, {}}});
        else out.push_back({GeomKind::Cubic, {P(s.p[0]), P(s.p[1]), P(s.p[2])}});
        open = true;
        break;
      case SegmentKind::Close:
        if (open) {
          out.push_back({GeomKind::Close, {}});
          open = false;
        }
        break;
    }
  }
  return out;
}

bool coords_within_limit(double x0, double y0, double x1, double y1) {
  for (double v : {x0, y0, x1, y1})
    if (!std::isfinite(v) || std::fabs(v) >= kMaxPaintCoordinate) return false;
  return true;
}

ClipOutcome clip_rects_to_path(const PaintTransform& t, const std::optional<std::vector<RectF>>& rects) {
  if (!rects) return {};
  GeomPath path;
  for (const RectF& r : *rects) {
    Pt c[4] = {t.point({r.x0, r.y0}), t.point({r.x1, r.y0}), t.point({r.x0, r.y1}), t.point({r.x1, r.y1})};
    double x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const Pt& p : c) x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y), x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
    if (!coords_within_limit(x0, y0, x1, y1) || !(x1 - x0 > 1e-9) || !(y1 - y0 > 1e-9)) continue;
    path.push_back({GeomKind::Move, {{x0, y0}, {}, {}}});
    path.push_back({GeomKind::Line, {{x1, y0}, {}, {}}});
    path.push_back({GeomKind::Line, {{x1, y1}, {}, {}}});
    path.push_back({GeomKind::Line, {{x0, y1}, {}, {}}});
    path.push_back({GeomKind::Close, {}});
  }
  if (path.empty()) return {ClipOutcome::Kind::ClippedAway, std::nullopt};
  return {ClipOutcome::Kind::Path, loom::Arc<GeomPath>::make(std::move(path))};
}

ClipOutcome clip_path_cache_get(ClipPathCache& cache, const std::optional<std::vector<RectF>>& rects, const PaintTransform& t) {
  if (cache.has_entry && cache.key.has_value() == rects.has_value() && (!rects || *cache.key == *rects)) return cache.value;
  ClipOutcome o = clip_rects_to_path(t, rects);
  if (o.path) cache.elements = sat_add64(cache.elements, (*o.path)->size());
  cache.has_entry = true;
  cache.key = rects;
  cache.value = o;
  return o;
}

std::optional<loom::Arc<TargetClipPath>> clip_path_for_output(ClipPathMap& map, const Matrix& m, const loom::Arc<ClipPath>& clip,
                                                            bool& failed) {
  auto it = map.entries.find(clip.get());
  if (it == map.entries.end()) {
    GeomPath g = to_geometry_path(clip->segments);
    for (auto& e : g) {
      int n = e.kind == GeomKind::Close ? 0 : e.kind == GeomKind::Cubic ? 3 : 1;
      for (int i = 0; i < n; ++i) e.p[i] = m.apply(e.p[i]);
    }
    map.elements = sat_add64(map.elements, g.size());
    std::optional<loom::Arc<TargetClipPath>> result;
    if (map.elements <= kMaxPaintedElements) {
      double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (const auto& e : g) {
        int n = e.kind == GeomKind::Close ? 0 : e.kind == GeomKind::Cubic ? 3 : 1;
        for (int i = 0; i < n; ++i)
          x0 = std::min(x0, e.p[i].x), y0 = std::min(y0, e.p[i].y), x1 = std::max(x1, e.p[i].x), y1 = std::max(y1, e.p[i].y);
      }
      if (g.empty() || coords_within_limit(x0, y0, x1, y1))
        result = loom::Arc<TargetClipPath>::make(TargetClipPath{std::move(g), clip->fill_rule});
    }
    it = map.entries.emplace(clip.get(), std::pair{clip, std::move(result)}).first;
  }
  if (!it->second.second) failed = true;
  return it->second.second;
}

namespace {
const ItemClip& item_clip(const DrawingItem& item) {
  return std::visit([](const auto& it) -> const ItemClip& {
    if constexpr (std::is_same_v<std::decay_t<decltype(it)>, TextItem>) return it.run->clip;
    else return it.clip;
  }, item);
}

GeomPath map_geom(GeomPath g, const PaintTransform& t) {
  for (auto& e : g) {
    int n = e.kind == GeomKind::Close ? 0 : e.kind == GeomKind::Cubic ? 3 : 1;
    for (int i = 0; i < n; ++i) e.p[i] = t.point(e.p[i]);
  }
  return g;
}

std::optional<std::array<double, 4>> geom_bounds(const GeomPath& g) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  bool any = false;
  for (const auto& e : g) {
    int n = e.kind == GeomKind::Close ? 0 : e.kind == GeomKind::Cubic ? 3 : 1;
    for (int i = 0; i < n; ++i) {
      any = true;
      x0 = std::fmin(x0, e.p[i].x), y0 = std::fmin(y0, e.p[i].y), x1 = std::fmax(x1, e.p[i].x), y1 = std::fmax(y1, e.p[i].y);
    }
  }
  if (!any) return std::nullopt;
  return std::array<double, 4>{x0, y0, x1, y1};
}

bool within(Pt p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 1e6 && std::fabs(p.y) <= 1e6; }
}  // namespace

std::vector<PaintCommand> paint_drawing(const MetafileDrawing& d, const Rect& dest, const std::array<float, 4>& crop_in) {
  std::vector<PaintCommand> out;
  double c[4];
  for (int i = 0; i < 4; ++i) c[i] = std::isfinite(crop_in[i]) ? std::clamp(double(crop_in[i]), -100.0, 1.0) : 0.0;
  c[0] = std::min(c[0], 0.995), c[1] = std::min(c[1], 0.995);
  double vw = std::max(1 - c[0] - c[2], 0.005), vh = std::max(1 - c[1] - c[3], 0.005);
  double sx = (dest.x1 - dest.x0) / (vw * d.size.width), sy = (dest.y1 - dest.y0) / (vh * d.size.height);
  if (!std::isfinite(sx) || !(sx > 0) || !std::isfinite(sy) || !(sy > 0)) return out;
  PaintTransform t{sx, sy, dest.x0 - c[0] * d.size.width * sx, dest.y0 - c[1] * d.size.height * sy};
  double mean = (sx + sy) / 2;
  Matrix m{sx, 0, 0, sy, t.tx, t.ty};
  ClipPathCache cache;
  ClipPathMap map;
  uint64_t painted = 0;
  for (std::size_t index = 0; index < d.items.size(); ++index) {
    if (sat_add64(painted, cache.elements) >= kMaxPaintedElements) break;
    const DrawingItem& item = d.items[index];
    std::optional<GeomPath> outline;
    if (auto* p = std::get_if<PathItem>(&item)) outline = map_geom(to_geometry_path(p->segments), t);
    else if (auto* f = std::get_if<ImageFillItem>(&item)) outline = map_geom(to_geometry_path(f->segments), t);
    const ItemClip& ic = item_clip(item);
    ClipOutcome rc = clip_path_cache_get(cache, ic.clip_rects, t);
    if (rc.kind == ClipOutcome::Kind::ClippedAway) continue;
    if (sat_add64(painted, cache.elements) > kMaxPaintedElements) break;
    CommandClip cc;
    cc.clip_rect_path = rc.path;
    bool failed = false;
    for (const auto& cp : ic.clip_paths) {
      auto r = clip_path_for_output(map, m, cp, failed);
      if (!r) break;
      cc.clip_paths.push_back(*r);
    }
    if (failed) continue;
    if (auto* tx = std::get_if<TextItem>(&item)) {
      const TextRun& run = *tx->run;
      const TextTransform& tr = run.transform;
      PaintText pt;
      pt.item_index = index;
      pt.origin = t.point({tr.e, tr.f});
      pt.a = t.vector({tr.a, tr.b});
      pt.b = t.vector({tr.c, tr.d});
      if (!coords_within_limit(pt.origin.x, pt.origin.y, pt.origin.x, pt.origin.y) || !within(pt.a) || !within(pt.b) ||
          !within(pt.origin))
        continue;
      if (run.has_clip_rect) {
        Pt a = t.point({run.clip_x0, run.clip_y0}), b = t.point({run.clip_x1, run.clip_y1});
        pt.clip_box = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
        if (!coords_within_limit(pt.clip_box[0], pt.clip_box[1], pt.clip_box[2], pt.clip_box[3])) continue;
        pt.kind = 1;
      }
      pt.clip = std::move(cc);
      out.push_back(std::move(pt));
    } else if (auto* p = std::get_if<PathItem>(&item)) {
      auto b = geom_bounds(*outline);
      if (!b || !coords_within_limit((*b)[0], (*b)[1], (*b)[2], (*b)[3])) continue;
      PaintPath pp;
      bool dashes_ok = true;
      for (float dl : p->dashes) {
        float v = float(double(dl) * mean);
        if (!std::isfinite(v)) dashes_ok = false;
        pp.dashes.push_back(v);
      }
      if (!dashes_ok) continue;
      painted = sat_add64(painted, outline->size());
      if (p->stroke) {
        double bx0 = std::fmin((*b)[0], std::isnan(dest.x0) ? (*b)[0] : dest.x0), by0 = std::fmin((*b)[1], std::isnan(dest.y0) ? (*b)[1] : dest.y0);
        double bx1 = std::fmax((*b)[2], std::isnan(dest.x1) ? (*b)[2] : dest.x1), by1 = std::fmax((*b)[3], std::isnan(dest.y1) ? (*b)[3] : dest.y1);
        double diag = std::hypot(bx1 - bx0, by1 - by0);
        double w = p->stroke->stroke_width * mean;
        if (!std::isnan(diag)) w = std::min(w, 2 * diag);
        pp.stroke = true;
        pp.stroke_color = p->stroke->stroke_color;
        pp.stroke_width = w;
      }
      pp.path = std::move(*outline);
      pp.miter_limit = p->miter_limit;
      pp.line_cap = p->line_cap;
      pp.line_join = p->line_join;
      pp.fill = p->fill;
      pp.fill_rule = p->fill_rule;
      pp.clip = std::move(cc);
      out.push_back(std::move(pp));
    } else if (auto* bm = std::get_if<BitmapItem>(&item)) {
      Pt c4[4] = {t.point({bm->dest.x0, bm->dest.y0}), t.point({bm->dest.x0 + bm->dest.x1, bm->dest.y0}),
                  t.point({bm->dest.x0, bm->dest.y0 + bm->dest.y1}), t.point({bm->dest.x0 + bm->dest.x1, bm->dest.y0 + bm->dest.y1})};
      PaintBitmap pb;
      pb.item_index = index;
      pb.bounds = {INFINITY, INFINITY, -INFINITY, -INFINITY};
      for (const Pt& q : c4)
        pb.bounds = {std::fmin(pb.bounds[0], q.x), std::fmin(pb.bounds[1], q.y), std::fmax(pb.bounds[2], q.x), std::fmax(pb.bounds[3], q.y)};
      pb.a = t.vector({bm->placement.ax, bm->placement.ay});
      pb.b = t.vector({bm->placement.bx, bm->placement.by});
      pb.origin = t.point({bm->placement.ox, bm->placement.oy});
      if (!within(pb.a) || !within(pb.b) || !within(pb.origin)) continue;
      if (!coords_within_limit(pb.bounds[0], pb.bounds[1], pb.bounds[2], pb.bounds[3])) continue;
      if (!(pb.bounds[2] - pb.bounds[0] > 1e-6) || !(pb.bounds[3] - pb.bounds[1] > 1e-6)) continue;
      pb.clip = std::move(cc);
      out.push_back(std::move(pb));
    } else {
      const auto& f = std::get<ImageFillItem>(item);
      auto b = geom_bounds(*outline);
      if (!b || !coords_within_limit((*b)[0], (*b)[1], (*b)[2], (*b)[3])) continue;
      const PatternImage& pi = *f.pattern;
      PaintPattern pp;
      pp.item_index = index;
      pp.cell_x = {pi.cell_width * sx, 0};
      pp.cell_y = {0, pi.cell_height * sy};
      pp.anchor = {pi.anchor_x * sx + t.tx, pi.anchor_y * sy + t.ty};
      double det = pp.cell_x.x * pp.cell_y.y - pp.cell_x.y * pp.cell_y.x;
      if (!std::isfinite(det) || !(std::fabs(det) > 1e-12)) continue;
      painted = sat_add64(painted, outline->size());
      pp.path = std::move(*outline);
      pp.fill_rule = f.fill_rule;
      pp.clip = std::move(cc);
      out.push_back(std::move(pp));
    }
  }
  return out;
}

}  // namespace loom::metafile
