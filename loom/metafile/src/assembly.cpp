// Drawing assembly: canvas items in device units to drawing items in picture units.

#include <cmath>
#include <unordered_map>

#include "assembly.hpp"

namespace loom::metafile {

bool MetafileDrawing::usable() const noexcept {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

ProblemCounters add_counters(const ProblemCounters& a, const ProblemCounters& b) noexcept {
  return {sat_add(a.modes_ignored, b.modes_ignored), sat_add(a.images_dropped, b.images_dropped),
          sat_add(a.clips_ignored, b.clips_ignored), sat_add(a.rops_ignored, b.rops_ignored)};
}

namespace {

bool finite32(double v) { return std::isfinite(float(v)); }

// A device rectangle in picture units with its corners in order; a NaN edge takes the opposite one.
std::optional<RectF> map_rect(double x0, double y0, double x1, double y1, const FrameMapping& m) {
  double ax = (x0 - m.ox) * m.sx, bx = (x1 - m.ox) * m.sx;
  double ay = (y0 - m.oy) * m.sy, by = (y1 - m.oy) * m.sy;
  if (std::isnan(ax)) ax = bx;
  if (std::isnan(bx)) bx = ax;
  if (std::isnan(ay)) ay = by;
  if (std::isnan(by)) by = ay;
  double v[4] = {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
  for (double x : v)
    if (!finite32(x)) return std::nullopt;
  return RectF{float(v[0]), float(v[1]), float(v[2]), float(v[3])};
}

std::optional<PathSegment> map_segment(const CanvasSegment& s, const FrameMapping& m) {
  PathSegment out;
  out.kind = s.kind;
  int n = s.kind == SegmentKind::Close ? 0 : s.kind == SegmentKind::CubicTo ? 3 : 1;
  for (int i = 0; i < n; ++i) {
    double x = (s.p[i].x - m.ox) * m.sx, y = (s.p[i].y - m.oy) * m.sy;
    if (!finite32(x) || !finite32(y)) return std::nullopt;
    out.p[i] = {float(x), float(y)};
  }
  return out;
}

std::optional<std::vector<PathSegment>> map_path(const Segments& segs, const FrameMapping& m) {
  std::vector<PathSegment> out;
  out.reserve(segs.size());
  for (const auto& s : segs) {
    auto p = map_segment(s, m);
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

struct Caches {
  std::unordered_map<const void*, std::pair<loom::Arc<CanvasImagePaint>, loom::Arc<PatternImage>>> patterns;
  std::unordered_map<const void*, std::pair<loom::Arc<CanvasClipPath>, std::optional<loom::Arc<ClipPath>>>> clips;
};

std::optional<ItemClip> map_item_clip(const CanvasClip& clip, const FrameMapping& m, Caches& caches) {
  ItemClip out;
  for (const auto& cp : clip.paths) {
    auto it = caches.clips.find(cp.get());
    if (it == caches.clips.end()) {
      std::optional<loom::Arc<ClipPath>> mapped;
      if (auto segs = map_path(cp->segments, m)) mapped = loom::Arc<ClipPath>::make(ClipPath{std::move(*segs), cp->fill_rule});
      it = caches.clips.emplace(cp.get(), std::pair{cp, std::move(mapped)}).first;
    }
    if (!it->second.second) return std::nullopt;
    out.clip_paths.push_back(*it->second.second);
  }
  if (clip.rects) {
    std::vector<RectF> rs;
    rs.reserve(clip.rects->size());
    for (const Rect& r : *clip.rects) {
      auto mapped = map_rect(r.x0, r.y0, r.x1, r.y1, m);
      if (!mapped) return std::nullopt;
      rs.push_back(*mapped);
    }
    out.clip_rects = std::move(rs);
  }
  return out;
}

std::optional<DrawingItem> assemble_item(CanvasItem& item, const FrameMapping& m, Caches& caches) {
  if (auto* p = std::get_if<CanvasPath>(&item)) {
    auto segs = map_path(p->segments, m);
    if (!segs || segs->size() < 2) return std::nullopt;
    PathItem out;
    out.segments = std::move(*segs);
    if (p->stroke) {
      double w = p->stroke->width * m.mean_scale;
      if (!std::isnan(m.diagonal)) w = std::min(w, m.diagonal);
      if (finite32(w)) out.stroke = PathStroke{p->stroke->color, float(w)};
    }
    auto clip = map_item_clip(p->clip, m, caches);
    if (!clip) return std::nullopt;
    out.clip = std::move(*clip);
    for (float d : p->dashes) {
      float v = float(double(d) * m.mean_scale);
      if (!std::isfinite(v)) return std::nullopt;
      out.dashes.push_back(v);
    }
    out.miter_limit = p->miter_limit;
    out.line_cap = p->line_cap;
    out.line_join = p->line_join;
    out.fill = p->fill;
    out.fill_rule = p->fill_rule;
    return out;
  }
  if (auto* f = std::get_if<CanvasImageFill>(&item)) {
    auto segs = map_path(f->segments, m);
    if (!segs || segs->size() < 2) return std::nullopt;
    auto it = caches.patterns.find(f->paint.get());
    if (it == caches.patterns.end()) {
      const CanvasImagePaint& paint = *f->paint;
      if (paint.width > UINT32_MAX || paint.height > UINT32_MAX) return std::nullopt;
      double cw = m.sx * paint.cell, ch = paint.cell * m.sy, ax = (0 - m.ox) * m.sx, ay = (0 - m.oy) * m.sy;
      if (!finite32(cw) || !finite32(ch) || !finite32(ax) || !finite32(ay)) return std::nullopt;
      PatternImage pi{paint.pixels, float(cw), float(ch), float(ax), float(ay), uint32_t(paint.width), uint32_t(paint.height)};
      it = caches.patterns.emplace(f->paint.get(), std::pair{f->paint, loom::Arc<PatternImage>::make(std::move(pi))}).first;
    }
    auto clip = map_item_clip(f->clip, m, caches);
    if (!clip) return std::nullopt;
    return ImageFillItem{std::move(*segs), std::move(*clip), it->second.second, f->fill_rule};
  }
  if (auto* im = std::get_if<CanvasImage>(&item)) {
    BitmapItem out;
    double x = (im->rect.x0 - m.ox) * m.sx, y = (im->rect.y0 - m.oy) * m.sy, w = im->rect.x1 * m.sx, h = im->rect.y1 * m.sy;
    if (!finite32(x) || !finite32(y) || !finite32(w) || !finite32(h)) return std::nullopt;
    out.dest = {float(x), float(y), float(w), float(h)};
    const Placement& p = im->placement;
    out.placement = {p.ax * m.sx, p.ay * m.sy, p.bx * m.sx, p.by * m.sy, (p.ox - m.ox) * m.sx, (p.oy - m.oy) * m.sy};
    for (double v : {out.placement.ax, out.placement.ay, out.placement.bx, out.placement.by, out.placement.ox, out.placement.oy})
      if (!std::isfinite(v)) return std::nullopt;
    auto clip = map_item_clip(im->clip, m, caches);
    if (!clip) return std::nullopt;
    out.clip = std::move(*clip);
    if (im->width > UINT32_MAX || im->height > UINT32_MAX) return std::nullopt;
    out.width = uint32_t(im->width);
    out.height = uint32_t(im->height);
    out.pixels = std::move(im->pixels);
    return out;
  }
  auto& t = std::get<CanvasText>(item);
  TextRun run = std::move(t.run);
  TextTransform& tr = run.transform;
  tr = {tr.a * m.sx, tr.b * m.sy, tr.c * m.sx, tr.d * m.sy, (tr.e - m.ox) * m.sx, (tr.f - m.oy) * m.sy};
  for (double v : {tr.a, tr.b, tr.c, tr.d, tr.e, tr.f})
    if (!std::isfinite(v)) return std::nullopt;
  if (run.has_clip_rect) {
    auto mapped = map_rect(run.clip_x0, run.clip_y0, run.clip_x1, run.clip_y1, m);
    if (!mapped) return std::nullopt;
    run.clip_x0 = mapped->x0, run.clip_y0 = mapped->y0, run.clip_x1 = mapped->x1, run.clip_y1 = mapped->y1;
  }
  auto clip = map_item_clip(t.clip, m, caches);
  if (!clip) return std::nullopt;
  run.clip = std::move(*clip);
  return TextItem{loom::Arc<TextRun>::make(std::move(run))};
}

}  // namespace

MetafileDrawing assemble_drawing(std::vector<CanvasItem> items, const FrameRecord& frame) {
  MetafileDrawing d;
  FrameMapping m;
  double tw = 0, th = 0;
  if (frame.tag != 2 && std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) && std::isfinite(frame.extent.x) &&
      std::isfinite(frame.extent.y) && frame.extent.x > 0 && frame.extent.y > 0) {
    m.ox = frame.origin.x, m.oy = frame.origin.y, m.extent_w = frame.extent.x, m.extent_h = frame.extent.y;
    tw = (frame.tag & 1) ? frame.target.x : frame.extent.x;
    th = (frame.tag & 1) ? frame.target.y : frame.extent.y;
  } else {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto take = [&](Pt p) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      if (!any) {
        x0 = x1 = p.x, y0 = y1 = p.y, any = true;
        return;
      }
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    auto segs = [&](const Segments& s) {
      for (const auto& g : s) {
        int n = g.kind == SegmentKind::Close ? 0 : g.kind == SegmentKind::CubicTo ? 3 : 1;
        for (int i = 0; i < n; ++i) take(g.p[i]);
      }
    };
    for (const auto& it : items) {
      if (auto* p = std::get_if<CanvasPath>(&it)) segs(p->segments);
      else if (auto* f = std::get_if<CanvasImageFill>(&it)) segs(f->segments);
      else if (auto* im = std::get_if<CanvasImage>(&it)) {
        take({im->rect.x0, im->rect.y0});
        take({im->rect.x0 + im->rect.x1, im->rect.y0 + im->rect.y1});
      } else take({std::get<CanvasText>(it).run.transform.e, std::get<CanvasText>(it).run.transform.f});
    }
    if (!any) return d;
    m.ox = x0, m.oy = y0, m.extent_w = tw = x1 - x0, m.extent_h = th = y1 - y0;
  }
  m.sx = m.extent_w > 0 ? tw / m.extent_w : 1;
  m.sy = m.extent_h > 0 ? th / m.extent_h : 1;
  m.mean_scale = (m.sx + m.sy) / 2;
  m.diagonal = std::hypot(tw, th);
  Caches caches;
  d.items.reserve(items.size());
  for (auto& it : items)
    if (auto di = assemble_item(it, m, caches)) d.items.push_back(std::move(*di));
  d.size = {finite32(tw) ? float(tw) : 0.0f, finite32(th) ? float(th) : 0.0f};
  return d;
}

}  // namespace loom::metafile
