// Rectangle clip lists and convex clip polygons.

#include <algorithm>
#include <cmath>

#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"

namespace loom::metafile {

namespace {
Rect ordered(const Rect& r) {
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}
Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
}  // namespace

bool rect_usable(const Rect& r) noexcept {
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1)) return false;
  Rect o = ordered(r);
  return o.x1 - o.x0 > 1e-6 && o.y1 - o.y0 > 1e-6;
}

std::vector<Rect> clip_normalise(std::span<const Rect> rects) {
  std::vector<Rect> out;
  for (const Rect& r : rects)
    if (rect_usable(r)) out.push_back(ordered(r));
  return out;
}

ClipRects clip_intersect_rect(const ClipRects& clip, const Rect& r) {
  if (!rect_usable(r)) return std::vector<Rect>{};
  Rect o = ordered(r);
  if (!clip) return std::vector<Rect>{o};
  std::vector<Rect> out;
  for (const Rect& c : *clip) {
    Rect i = intersect(c, o);
    if (rect_usable(i) && i.x0 < i.x1 && i.y0 < i.y1) out.push_back(i);
    if (out.size() == kMaxClipRects) break;
  }
  return out;
}

std::vector<Rect> clip_subtract(std::vector<Rect> list, std::span<const Rect> remove) {
  for (const Rect& raw : remove) {
    Rect r = ordered(raw);
    std::vector<Rect> next;
    bool full = false;
    auto add = [&](const Rect& piece) {
      if (next.size() == kMaxClipRects) {
        full = true;
        return;
      }
      next.push_back(piece);
    };
    for (const Rect& c : list) {
      Rect i = intersect(c, r);
      if (!(rect_usable(i) && i.x0 < i.x1 && i.y0 < i.y1)) {
        add(c);
      } else {
        Rect pieces[4] = {{c.x0, c.y0, c.x1, i.y0}, {c.x0, i.y1, c.x1, c.y1}, {c.x0, i.y0, i.x0, i.y1},
                          {i.x1, i.y0, c.x1, i.y1}};
        for (const Rect& p : pieces)
          if (!full && rect_usable(p) && p.x0 < p.x1 && p.y0 < p.y1) add(p);
      }
      if (full) return next;
    }
    list = std::move(next);
  }
  return list;
}

ClipRects clip_exclude_rect(const ClipRects& clip, const Rect& r, std::optional<Rect> bounds) {
  if (!rect_usable(r)) return clip;
  if (clip) return clip_subtract(*clip, std::span<const Rect>(&r, 1));
  if (bounds && rect_usable(*bounds)) return clip_subtract({ordered(*bounds)}, std::span<const Rect>(&r, 1));
  return std::nullopt;
}

ClipRects clip_combine(const ClipRects& clip, std::span<const Rect> region_in, uint32_t mode,
                       std::optional<Rect> bounds) {
  std::vector<Rect> region = clip_normalise(region_in);
  if (region.size() > kMaxClipRects) region.resize(kMaxClipRects);
  switch (mode) {
    case 1: {
      if (!clip) return region;
      std::vector<Rect> out;
      for (const Rect& c : *clip)
        for (const Rect& g : region) {
          if (out.size() == kMaxClipRects) return out;
          Rect i = intersect(c, g);
          if (rect_usable(i) && i.x0 < i.x1 && i.y0 < i.y1) out.push_back(i);
        }
      return out;
    }
    case 2: {
      if (!clip) return std::nullopt;
      std::vector<Rect> out = *clip;
      for (const Rect& g : region)
        if (out.size() < kMaxClipRects) out.push_back(g);
      if (out.size() > kMaxClipRects) out.resize(kMaxClipRects);
      return out;
    }
    case 3: {
      if (!clip) return std::nullopt;
      std::vector<Rect> out = clip_subtract(*clip, region);
      std::vector<Rect> second = clip_subtract(region, *clip);
      for (const Rect& g : second)
        if (out.size() < kMaxClipRects) out.push_back(g);
      return out;
    }
    case 4:
      if (!clip) {
        if (bounds && rect_usable(*bounds)) return clip_subtract({ordered(*bounds)}, region);
        return std::nullopt;
      }
      return clip_subtract(*clip, region);
    case 5:
      return region;
    default:
      return clip;
  }
}

std::vector<Rect> clip_inset(std::span<const Rect> rects, double dx, double dy) {
  std::vector<Rect> out;
  for (const Rect& r : rects)
    if (r.x1 - dx > r.x0 + dx && r.y1 - dy > r.y0 + dy) out.push_back({r.x0 + dx, r.y0 + dy, r.x1 - dx, r.y1 - dy});
  return out;
}

// ---- convex polygons ----

std::optional<std::vector<Pt>> clip_polygon_normalise(std::span<const Pt> points) {
  std::vector<Pt> kept;
  for (const Pt& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    if (!kept.empty() && std::fabs(p.x - kept.back().x) <= 1e-9 && std::fabs(p.y - kept.back().y) <= 1e-9) continue;
    kept.push_back(p);
  }
  if (kept.empty()) return std::nullopt;
  while (kept.size() >= 2 && kept.back() == kept.front()) kept.pop_back();
  std::size_t n = kept.size();
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt& a = kept[i];
    const Pt& b = kept[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
  if (n < 3 || std::fabs(s) < 1e-12) return std::nullopt;
  if (s < 0) std::reverse(kept.begin(), kept.end());
  std::vector<Pt> out;
  for (std::size_t i = 0; i < n; ++i) {
    const Pt& prev = kept[(i + n - 1) % n];
    const Pt& p = kept[i];
    const Pt& next = kept[(i + 1) % n];
    double c = (p.x - prev.x) * (next.y - prev.y) - (p.y - prev.y) * (next.x - prev.x);
    if (c < -(std::fabs(s) + 1) * 1e-9) return std::nullopt;
    if (std::fabs(c) > 1e-12) out.push_back(p);
  }
  if (out.size() < 3) return std::nullopt;
  return out;
}

namespace {
double cross(const Pt& a, const Pt& b, const Pt& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }
bool inside_tol(std::span<const Pt> clip, const Pt& p) {
  for (std::size_t i = 0; i < clip.size(); ++i)
    if (cross(clip[i], clip[(i + 1) % clip.size()], p) < -1e-9) return false;
  return true;
}
}  // namespace

std::optional<std::vector<Pt>> clip_cut_polygon(std::span<const Pt> subject, std::span<const Pt> clip,
                                                uint64_t& budget) {
  std::vector<Pt> cur(subject.begin(), subject.end());
  if (clip.empty()) return cur;
  for (std::size_t i = 0; i < clip.size(); ++i) {
    if (budget < cur.size()) return std::nullopt;
    budget -= cur.size();
    const Pt& a = clip[i];
    const Pt& b = clip[(i + 1) % clip.size()];
    std::vector<Pt> out;
    for (std::size_t j = 0; j < cur.size(); ++j) {
      const Pt& prev = cur[(j + cur.size() - 1) % cur.size()];
      const Pt& c = cur[j];
      double sp = cross(a, b, prev), sc = cross(a, b, c);
      auto isect = [&] { return Pt{prev.x + (c.x - prev.x) * sp / (sp - sc), prev.y + (c.y - prev.y) * sp / (sp - sc)}; };
      if (sp >= 0 && sc >= 0) {
        out.push_back(c);
      } else if (sp >= 0) {
        out.push_back(isect());
      } else if (sc >= 0) {
        out.push_back(isect());
        out.push_back(c);
      }
    }
    if (out.empty()) return out;
    cur = std::move(out);
  }
  return cur;
}

std::optional<Segments> clip_cut_polylines(const std::vector<FlatSubpath>& paths, std::span<const Pt> clip,
                                           uint64_t& budget) {
  Segments out;
  for (const auto& sp : paths) {
    std::vector<Pt> pts = sp.points;
    if (sp.closed && !pts.empty()) pts.push_back(pts.front());
    if (pts.size() < 2) continue;
    bool new_run = true;
    Pt prev_exit{};
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
      Pt p0 = pts[k], p1 = pts[k + 1];
      double tE = 0, tL = 1;
      bool reject = false;
      for (std::size_t i = 0; i < clip.size(); ++i) {
        if (budget == 0) return std::nullopt;
        --budget;
        const Pt& a = clip[i];
        const Pt& b = clip[(i + 1) % clip.size()];
        double D = (b.x - a.x) * (p1.y - p0.y) - (b.y - a.y) * (p1.x - p0.x);
        double N = (b.x - a.x) * (p0.y - a.y) - (b.y - a.y) * (p0.x - a.x);
        if (D == 0) {
          if (N < 0) reject = true;
        } else {
          double t = -N / D;
          if (std::isnan(t)) continue;
          if (D > 0) {
            if (t > tE) tE = t;
          } else if (t < tL) {
            tL = t;
          }
        }
      }
      if (reject || tE > tL) {
        new_run = true;
        continue;
      }
      Pt entry{p0.x + tE * (p1.x - p0.x), p0.y + tE * (p1.y - p0.y)};
      Pt exit{p0.x + tL * (p1.x - p0.x), p0.y + tL * (p1.y - p0.y)};
      if (new_run || entry.x != prev_exit.x || entry.y != prev_exit.y) out.push_back(CanvasSegment::move(entry));
      out.push_back(CanvasSegment::line(exit));
      prev_exit = exit;
      new_run = false;
    }
  }
  return out;
}

std::optional<Segments> clip_cut_fill_paths(const std::vector<FlatSubpath>& paths, std::span<const Pt> clip,
                                            uint64_t& budget) {
  Segments out;
  for (const auto& sp : paths) {
    auto cut = clip_cut_polygon(sp.points, clip, budget);
    if (!cut) return std::nullopt;
    if (cut->size() < 3) continue;
    out.push_back(CanvasSegment::move((*cut)[0]));
    for (std::size_t i = 1; i < cut->size(); ++i) out.push_back(CanvasSegment::line((*cut)[i]));
    out.push_back(CanvasSegment::close());
  }
  return out;
}

std::vector<FlatSubpath> path_flatten(const Segments& segments) {
  std::vector<FlatSubpath> out;
  bool have = false;
  for (const auto& s : segments) {
    switch (s.kind) {
      case SegmentKind::MoveTo:
        out.push_back({{s.p[0]}, false});
        have = true;
        break;
      case SegmentKind::LineTo:
        if (!have) {
          out.push_back({});
          have = true;
        }
        out.back().points.push_back(s.p[0]);
        break;
      case SegmentKind::CubicTo: {
        if (!have || out.back().points.empty()) break;
        Pt p0 = out.back().points.back();
        for (int j = 1; j <= 16; ++j) {
          double t = j / 16.0, u = 1 - t;
          double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          out.back().points.push_back({a * p0.x + b * s.p[0].x + c * s.p[1].x + d * s.p[2].x,
                                       a * p0.y + b * s.p[0].y + c * s.p[1].y + d * s.p[2].y});
        }
        break;
      }
      case SegmentKind::Close:
        if (have) {
          out.back().closed = true;
          if (!out.back().points.empty()) {
            Pt first = out.back().points.front();
            out.push_back({{first}, false});
          }
        }
        break;
    }
  }
  std::erase_if(out, [](const FlatSubpath& s) { return s.points.size() < 2; });
  return out;
}

bool clip_contains_rect(const Rect& r, std::span<const Pt> clip) {
  return inside_tol(clip, {r.x0, r.y0}) && inside_tol(clip, {r.x1, r.y0}) && inside_tol(clip, {r.x1, r.y1}) &&
         inside_tol(clip, {r.x0, r.y1});
}

std::vector<Pt> rect_polygon(const Rect& r) { return {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}}; }

std::optional<Rect> path_bounds(const Segments& segments) {
  bool any = false;
  Rect b{};
  auto take = [&](const Pt& p) {
    if (!any) {
      b = {p.x, p.y, p.x, p.y};
      any = true;
      return;
    }
    b.x0 = std::fmin(b.x0, p.x);
    b.y0 = std::fmin(b.y0, p.y);
    b.x1 = std::fmax(b.x1, p.x);
    b.y1 = std::fmax(b.y1, p.y);
  };
  for (const auto& s : segments) {
    int n = s.kind == SegmentKind::Close ? 0 : s.kind == SegmentKind::CubicTo ? 3 : 1;
    for (int i = 0; i < n; ++i) take(s.p[i]);
  }
  if (!any) return std::nullopt;
  return b;
}

std::vector<CanvasItem> clip_canvas_item(CanvasItem item, std::span<const Pt> clip, uint64_t& work) {
  std::vector<CanvasItem> out;
  if (clip.size() < 3) return out;
  // The clip box and the containment tests read every clip point a few times.
  uint64_t looks = 8 * uint64_t(clip.size());
  if (work < looks) {
    work = 0;
    return out;
  }
  work -= looks;
  // Cutting draws from the item's own budget, limited by what the picture has left.
  auto cut_budget = [&] { return std::min<uint64_t>(kItemClipBudget, work); };
  auto spend = [&](uint64_t start, uint64_t left) { work -= std::min(work, start - left); };
  Rect box{clip[0].x, clip[0].y, clip[0].x, clip[0].y};
  for (const Pt& p : clip) {
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  }
  bool degenerate = box.x0 >= box.x1 || box.y0 >= box.y1;
  auto overlaps = [&](const Rect& r) { return box.x0 <= r.x1 && box.x1 >= r.x0 && box.y0 <= r.y1 && box.y1 >= r.y0; };

  if (auto* t = std::get_if<CanvasText>(&item)) {
    TextRun& run = t->run;
    double x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    if (run.has_clip_rect) {
      x0 = std::max<double>(run.clip_x0, box.x0);
      y0 = std::max<double>(run.clip_y0, box.y0);
      x1 = std::min<double>(run.clip_x1, box.x1);
      y1 = std::min<double>(run.clip_y1, box.y1);
      if (x1 < x0 || y1 < y0) {
        x1 = x0;
        y1 = y0;
      }
    }
    run.clip_x0 = float(x0);
    run.clip_y0 = float(y0);
    run.clip_x1 = float(x1);
    run.clip_y1 = float(y1);
    run.has_clip_rect = true;
    out.push_back(std::move(item));
    return out;
  }
  if (auto* f = std::get_if<CanvasImageFill>(&item)) {
    auto b = path_bounds(f->segments);
    if (!b) return out;
    if (clip_contains_rect(*b, clip)) {
      out.push_back(std::move(item));
      return out;
    }
    if (!degenerate && overlaps(*b)) {
      uint64_t start = cut_budget(), budget = start;
      auto cut = clip_cut_fill_paths(path_flatten(f->segments), clip, budget);
      spend(start, budget);
      if (!cut || cut->empty()) return out;
      f->segments = std::move(*cut);
      out.push_back(std::move(item));
    }
    return out;
  }
  if (auto* p = std::get_if<CanvasPath>(&item)) {
    auto b = path_bounds(p->segments);
    if (!b) return out;
    if (clip_contains_rect(*b, clip)) {
      out.push_back(std::move(item));
      return out;
    }
    if (degenerate || !overlaps(*b)) return out;
    auto flat = path_flatten(p->segments);
    uint64_t start = cut_budget(), budget = start;
    struct SpendAtEnd {
      uint64_t& work;
      uint64_t start;
      const uint64_t& left;
      ~SpendAtEnd() { work -= std::min(work, start - left); }
    } spend_at_end{work, start, budget};
    std::optional<CanvasPath> fill_copy, stroke_copy;
    if (p->fill) {
      auto cut = clip_cut_fill_paths(flat, clip, budget);
      if (!cut) return out;
      if (!cut->empty()) {
        CanvasPath c;
        c.segments = std::move(*cut);
        c.fill = p->fill;
        c.fill_rule = p->fill_rule;
        c.clip = p->clip;
        fill_copy = std::move(c);
      }
    }
    if (p->stroke) {
      auto cut = clip_cut_polylines(flat, clip, budget);
      if (!cut) return out;
      if (!cut->empty()) {
        CanvasPath c = *p;
        c.fill.reset();
        c.segments = std::move(*cut);
        stroke_copy = std::move(c);
      }
    }
    if (fill_copy) out.push_back(std::move(*fill_copy));
    if (stroke_copy) out.push_back(std::move(*stroke_copy));
    return out;
  }
  auto& im = std::get<CanvasImage>(item);
  const Placement& pl = im.placement;
  if (pl.ay != 0 || pl.bx != 0) {
    Rect bb{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
      double x = pl.ax * u + pl.bx * v + pl.ox, y = pl.ay * u + pl.by * v + pl.oy;
      bb.x0 = std::min(bb.x0, x);
      bb.y0 = std::min(bb.y0, y);
      bb.x1 = std::max(bb.x1, x);
      bb.y1 = std::max(bb.y1, y);
    }
    if (clip_contains_rect(bb, clip)) out.push_back(std::move(item));
    return out;
  }
  double x = im.rect.x0, y = im.rect.y0, w = im.rect.x1, h = im.rect.y1;
  if (clip_contains_rect({x, y, x + w, y + h}, clip)) {
    im.placement = {w, 0, 0, h, x, y};
    out.push_back(std::move(item));
    return out;
  }
  if (degenerate || !overlaps({x, y, x + w, y + h}) || !(w > 0) || !(h > 0) || im.width == 0 || im.height == 0)
    return out;
  double sx = double(im.width) / w, sy = double(im.height) / h;
  double xlo = std::max(box.x0, x), ylo = std::max(box.y0, y), xhi = std::min(box.x1, x + w),
         yhi = std::min(box.y1, y + h);
  if (xhi < xlo || yhi < ylo) {
    xhi = xlo;
    yhi = ylo;
  }
  auto clampd = [](double v, double hi) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, hi); };
  uint64_t c0 = uint64_t(clampd(std::floor((xlo - x) * sx), double(im.width)));
  uint64_t r0 = uint64_t(clampd(std::floor((ylo - y) * sy), double(im.height)));
  uint64_t c1 = uint64_t(clampd(std::ceil((xhi - x) * sx), double(im.width)));
  uint64_t r1 = uint64_t(clampd(std::ceil((yhi - y) * sy), double(im.height)));
  if (c0 >= c1 || r0 >= r1) return out;
  bool is_rect = clip.size() == 4 && std::all_of(clip.begin(), clip.end(), [&](const Pt& p) {
                   return (p.x == box.x0 || p.x == box.x1) && (p.y == box.y0 || p.y == box.y1);
                 });
  uint64_t cols = c1 - c0, rows = r1 - r0;
  if (!is_rect) {
    unsigned __int128 tests = (unsigned __int128)cols * rows * clip.size();
    if (tests >= 5'000'001) return out;
    if (uint64_t(tests) > work) {
      work = 0;
      return out;
    }
    work -= uint64_t(tests);
  }
  std::vector<uint8_t> px(cols * rows * 4);
  for (uint64_t r = 0; r < rows; ++r) {
    uint64_t src = ((r0 + r) * im.width + c0) * 4;
    if (src + cols * 4 > im.pixels.size()) return out;
    std::copy_n(im.pixels.begin() + src, cols * 4, px.begin() + r * cols * 4);
    if (!is_rect)
      for (uint64_t c = 0; c < cols; ++c) {
        Pt centre{(double(c0 + c) + 0.5) / sx + x, (double(r0 + r) + 0.5) / sy + y};
        if (!inside_tol(clip, centre)) px[(r * cols + c) * 4 + 3] = 0;
      }
  }
  im.pixels = std::move(px);
  im.width = cols;
  im.height = rows;
  double nx = x + c0 / sx, ny = y + r0 / sy, nw = cols / sx, nh = rows / sy;
  im.rect = {nx, ny, nw, nh};
  im.placement = {nw, 0, 0, nh, nx, ny};
  out.push_back(std::move(item));
  return out;
}

}  // namespace loom::metafile
