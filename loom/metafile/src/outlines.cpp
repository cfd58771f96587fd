// Shape outlines as cubic Béziers, and the point readers of GDI records.

#include <cmath>
#include <numbers>

#include "bytes.hpp"
#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"

namespace loom::metafile {

Segments rect_outline(double x0, double y0, double x1, double y1) {
  return {CanvasSegment::move({x0, y0}), CanvasSegment::line({x1, y0}), CanvasSegment::line({x1, y1}),
          CanvasSegment::line({x0, y1}), CanvasSegment::close()};
}

void arc_beziers(Segments& out, double cx, double cy, double rx, double ry, double start, double sweep) {
  double q = std::ceil(std::fabs(sweep) / (std::numbers::pi / 2));
  int n = std::isnan(q) || q < 1 ? 1 : q > 8 ? 8 : int(q);
  double step = sweep / n;
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    double t0 = start + i * step, t1 = t0 + step;
    Pt p0{cx + rx * std::cos(t0), cy + ry * std::sin(t0)};
    Pt p1{cx + rx * std::cos(t1), cy + ry * std::sin(t1)};
    out.push_back(CanvasSegment::cubic({p0.x - k * rx * std::sin(t0), p0.y + k * ry * std::cos(t0)},
                                       {p1.x + k * rx * std::sin(t1), p1.y - k * ry * std::cos(t1)}, p1));
  }
}

Segments round_rect_outline(double left, double top, double right, double bottom, double cw, double ch) {
  double l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
  double hx = (r - l) / 2, hy = (b - t) / 2;
  double rx = std::isnan(hx) ? std::fabs(cw) / 2 : std::min(std::fabs(cw) / 2, hx);
  double ry = std::isnan(hy) ? std::fabs(ch) / 2 : std::min(std::fabs(ch) / 2, hy);
  constexpr double h = std::numbers::pi / 2;
  Segments s;
  s.reserve(10);
  s.push_back(CanvasSegment::move({l + rx, t}));
  s.push_back(CanvasSegment::line({r - rx, t}));
  arc_beziers(s, r - rx, t + ry, rx, ry, -h, h);
  s.push_back(CanvasSegment::line({r, b - ry}));
  arc_beziers(s, r - rx, b - ry, rx, ry, 0, h);
  s.push_back(CanvasSegment::line({l + rx, b}));
  arc_beziers(s, l + rx, b - ry, rx, ry, h, h);
  s.push_back(CanvasSegment::line({l, t + ry}));
  arc_beziers(s, l + rx, t + ry, rx, ry, std::numbers::pi, h);
  s.push_back(CanvasSegment::close());
  return s;
}

Segments ellipse_outline(double l, double t, double r, double b) {
  double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
  Segments s{CanvasSegment::move({cx + rx, cy})};
  arc_beziers(s, cx, cy, rx, ry, 0, 2 * std::numbers::pi);
  s.push_back(CanvasSegment::close());
  return s;
}

Segments arc_outline(double l, double t, double r, double b, Pt start, Pt end, ArcKind kind) {
  double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
  constexpr double m = 2.2250738585072014e-308;
  double ts = std::atan2((start.y - cy) / std::max(ry, m), (start.x - cx) / std::max(rx, m));
  double te = std::atan2((end.y - cy) / std::max(ry, m), (end.x - cx) / std::max(rx, m));
  double g = std::fmod(ts - te, 2 * std::numbers::pi);
  double K = g < 0 ? g + 2 * std::numbers::pi : g;
  double sweep = K < 1e-12 ? -2 * std::numbers::pi : -K;
  Pt ps{cx + rx * std::cos(ts), cy + ry * std::sin(ts)};
  Segments s;
  if (kind == ArcKind::Pie) {
    s.push_back(CanvasSegment::move({cx, cy}));
    s.push_back(CanvasSegment::line(ps));
  } else {
    s.push_back(CanvasSegment::move(ps));
  }
  arc_beziers(s, cx, cy, rx, ry, ts, sweep);
  if (kind == ArcKind::Chord) s.push_back(CanvasSegment::close());
  if (kind == ArcKind::Pie) {
    s.push_back(CanvasSegment::line({cx, cy}));
    s.push_back(CanvasSegment::close());
  }
  return s;
}

Segments poly_outline(std::span<const Pt> points, std::span<const uint32_t> counts, bool close) {
  // Size the list first: counts past the end are cut to the points that remain.
  std::size_t total = 0, pos = 0;
  for (uint32_t c : counts) {
    std::size_t take = std::min<std::size_t>(c, points.size() - pos);
    total += take + (close && take ? 1 : 0);
    pos += take;
  }
  Segments s;
  s.reserve(total);
  pos = 0;
  for (uint32_t c : counts) {
    std::size_t take = std::min<std::size_t>(c, points.size() - pos);
    if (take == 0) continue;
    s.push_back(CanvasSegment::move(points[pos]));
    for (std::size_t i = 1; i < take; ++i) s.push_back(CanvasSegment::line(points[pos + i]));
    if (close) s.push_back(CanvasSegment::close());
    pos += take;
  }
  return s;
}

bool path_spans_area(const Segments& segments) {
  std::optional<Pt> p0, p1;
  for (const auto& s : segments) {
    int n = s.kind == SegmentKind::Close ? 0 : s.kind == SegmentKind::CubicTo ? 3 : 1;
    for (int i = 0; i < n; ++i) {
      Pt q = s.p[i];
      if (!p0) {
        p0 = q;
      } else if (!p1) {
        if (q.x != p0->x || q.y != p0->y) p1 = q;
      } else {
        double a = (q.y - p0->y) * (p1->x - p0->x), b = (q.x - p0->x) * (p1->y - p0->y);
        if (!std::isnan(a) && !std::isnan(b) && a != b) return true;
      }
    }
  }
  return false;
}

std::optional<std::vector<Pt>> record_points(std::span<const uint8_t> bytes, std::size_t offset, uint64_t count,
                                             bool wide) {
  uint64_t size = wide ? 8 : 4;
  if (count > UINT64_MAX / size) return std::nullopt;
  if (!detail::has(bytes, offset, count * size)) return std::nullopt;
  std::vector<Pt> out;
  out.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    std::size_t o = offset + i * size;
    if (wide)
      out.push_back({double(detail::les32(bytes, o)), double(detail::les32(bytes, o + 4))});
    else
      out.push_back({double(detail::les16(bytes, o)), double(detail::les16(bytes, o + 2))});
  }
  return out;
}

}  // namespace loom::metafile
