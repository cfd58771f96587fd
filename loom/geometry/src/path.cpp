#include "loom/geometry/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace loom::geometry {
namespace {

bool fin(double v) { return std::isfinite(v); }
bool fin(Point p) { return fin(p.x) && fin(p.y); }

int point_count(Verb v) {
  switch (v) {
    case Verb::Move:
    case Verb::Line: return 1;
    case Verb::Quad: return 2;
    case Verb::Cubic: return 3;
    case Verb::Close: return 0;
  }
  return 0;
}

struct BoxBuilder {
  bool any = false;
  Rect r;
  void add(Point p) {
    if (!any) {
      r = {p.x, p.y, p.x, p.y};
      any = true;
      return;
    }
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
};

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

Point cubic_at(Point p0, Point p1, Point p2, Point p3, double t) {
  double u = 1 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}
Point quad_at(Point p0, Point p1, Point p2, double t) {
  double u = 1 - t;
  return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

// Roots in (0, 1) of the derivative of a cubic in one coordinate.
void cubic_extrema(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
  double a = -p0 + 3 * p1 - 3 * p2 + p3;
  double b = 2 * (p0 - 2 * p1 + p2);
  double c = p1 - p0;
  // derivative / 3 = a t^2 + b t + c
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) ts.push_back(-c / b);
    return;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  double s = std::sqrt(disc);
  ts.push_back((-b + s) / (2 * a));
  ts.push_back((-b - s) / (2 * a));
}

double dist(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

bool Rect::finite() const { return fin(x0) && fin(y0) && fin(x1) && fin(y1); }

Rect Rect::united(const Rect& o) const {
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

Affine Affine::rotate(double radians) {
  double c = std::cos(radians), s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

Affine Affine::operator*(const Affine& m) const {
  return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d, a * m.e + c * m.f + e,
          b * m.e + d * m.f + f};
}

bool Affine::finite() const { return fin(a) && fin(b) && fin(c) && fin(d) && fin(e) && fin(f); }

std::optional<Affine> Affine::inverse() const {
  double det = determinant();
  if (!finite() || !fin(det) || det == 0) return std::nullopt;
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  Affine inv{ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
  if (!inv.finite()) return std::nullopt;
  return inv;
}

Rect Affine::map_rect(const Rect& r) const {
  BoxBuilder box;
  box.add(apply({r.x0, r.y0}));
  box.add(apply({r.x1, r.y0}));
  box.add(apply({r.x0, r.y1}));
  box.add(apply({r.x1, r.y1}));
  return box.r;
}

bool Path::finite() const {
  for (const auto& e : elements_)
    for (int i = 0; i < point_count(e.verb); ++i)
      if (!fin(e.p[i])) return false;
  return true;
}

std::optional<Rect> Path::control_bounds() const {
  BoxBuilder box;
  for (const auto& e : elements_)
    for (int i = 0; i < point_count(e.verb); ++i) {
      if (!fin(e.p[i])) return std::nullopt;
      box.add(e.p[i]);
    }
  if (!box.any) return std::nullopt;
  return box.r;
}

std::optional<Rect> Path::bounds() const {
  if (!finite()) return std::nullopt;
  BoxBuilder box;
  Point cur{}, start{};
  std::vector<double> ts;
  for (const auto& e : elements_) {
    switch (e.verb) {
      case Verb::Move:
        cur = start = e.p[0];
        box.add(cur);
        break;
      case Verb::Line:
        box.add(e.p[0]);
        cur = e.p[0];
        break;
      case Verb::Quad: {
        box.add(e.p[1]);
        // Extremum of a quadratic: t = (p0 - p1) / (p0 - 2 p1 + p2) per coordinate.
        for (int axis = 0; axis < 2; ++axis) {
          double p0 = axis ? cur.y : cur.x, p1 = axis ? e.p[0].y : e.p[0].x, p2 = axis ? e.p[1].y : e.p[1].x;
          double den = p0 - 2 * p1 + p2;
          if (std::abs(den) > 1e-12) {
            double t = (p0 - p1) / den;
            if (t > 0 && t < 1) box.add(quad_at(cur, e.p[0], e.p[1], t));
          }
        }
        cur = e.p[1];
        break;
      }
      case Verb::Cubic:
        box.add(e.p[2]);
        ts.clear();
        cubic_extrema(cur.x, e.p[0].x, e.p[1].x, e.p[2].x, ts);
        cubic_extrema(cur.y, e.p[0].y, e.p[1].y, e.p[2].y, ts);
        for (double t : ts)
          if (t > 0 && t < 1) box.add(cubic_at(cur, e.p[0], e.p[1], e.p[2], t));
        cur = e.p[2];
        break;
      case Verb::Close:
        cur = start;
        break;
    }
  }
  if (!box.any) return std::nullopt;
  return box.r;
}

Path Path::transformed(const Affine& t) const {
  Path out;
  out.elements_.reserve(elements_.size());
  for (auto e : elements_) {
    for (int i = 0; i < point_count(e.verb); ++i) e.p[i] = t.apply(e.p[i]);
    out.elements_.push_back(e);
  }
  return out;
}

double Path::polygon_length() const {
  double total = 0;
  Point cur{}, start{};
  bool have = false;
  for (const auto& e : elements_) {
    if (e.verb == Verb::Move) {
      cur = start = e.p[0];
      have = true;
      continue;
    }
    if (e.verb == Verb::Close) {
      cur = start;
      continue;
    }
    for (int i = 0; i < point_count(e.verb); ++i) {
      if (have) total += dist(cur, e.p[i]);
      cur = e.p[i];
      have = true;
    }
  }
  return total;
}

Path rect_path(double x, double y, double w, double h) {
  Path p;
  p.move_to({x, y});
  p.line_to({x + w, y});
  p.line_to({x + w, y + h});
  p.line_to({x, y + h});
  p.close();
  return p;
}

void append_arc(Path& path, Point centre, double rx, double ry, double start, double sweep) {
  constexpr int kMaxPieces = 64;
  constexpr double kQuarter = std::numbers::pi / 2;
  if (!fin(sweep) || !fin(start)) return;
  int pieces = int(std::clamp(std::ceil(std::abs(sweep) / kQuarter - 1e-9), 1.0, double(kMaxPieces)));
  double step = std::clamp(sweep, -kQuarter * kMaxPieces, kQuarter * kMaxPieces) / pieces;
  // Control distance for a circular arc of `step` radians on the unit circle.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  auto at = [&](double a) { return Point{centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)}; };
  Point first = at(start);
  if (path.empty() || path.elements().back().verb == Verb::Close)
    path.move_to(first);
  else
    path.line_to(first);
  double a0 = start;
  for (int i = 0; i < pieces; ++i) {
    double a1 = a0 + step;
    Point c1{centre.x + rx * (std::cos(a0) - k * std::sin(a0)), centre.y + ry * (std::sin(a0) + k * std::cos(a0))};
    Point c2{centre.x + rx * (std::cos(a1) + k * std::sin(a1)), centre.y + ry * (std::sin(a1) - k * std::cos(a1))};
    path.cubic_to(c1, c2, at(a1));
    a0 = a1;
  }
}

Path ellipse_path(double x, double y, double w, double h) {
  Path p;
  append_arc(p, {x + w / 2, y + h / 2}, w / 2, h / 2, 0, 2 * std::numbers::pi);
  p.close();
  return p;
}

Path rounded_rect_path(double x, double y, double w, double h, double rx, double ry) {
  rx = std::clamp(fin(rx) ? rx : 0, 0.0, std::abs(w) / 2);
  ry = std::clamp(fin(ry) ? ry : 0, 0.0, std::abs(h) / 2);
  if (rx <= 0 || ry <= 0) return rect_path(x, y, w, h);
  constexpr double q = std::numbers::pi / 2;
  Path p;
  append_arc(p, {x + w - rx, y + ry}, rx, ry, -q, q);
  append_arc(p, {x + w - rx, y + h - ry}, rx, ry, 0, q);
  append_arc(p, {x + rx, y + h - ry}, rx, ry, q, q);
  append_arc(p, {x + rx, y + ry}, rx, ry, 2 * q, q);
  p.close();
  return p;
}

std::optional<std::vector<Polyline>> flatten(const Path& path, double tolerance, uint64_t max_points) {
  if (!path.finite()) return std::nullopt;
  if (!(tolerance >= 1e-6)) tolerance = 1e-6;
  std::vector<Polyline> out;
  uint64_t count = 0;
  Point cur{}, start{};
  auto add = [&](Point p) {
    if (out.empty()) out.push_back({{cur}, false}), ++count;
    out.back().points.push_back(p);
    ++count;
    return count <= max_points;
  };
  // Subdivision count from the control polygon's deviation (Wang's bound).
  auto pieces_for = [&](double deviation) -> uint64_t {
    double n = std::ceil(std::sqrt(deviation / tolerance));
    if (!fin(n) || n < 1) return 1;
    if (n > double(max_points) + 1) return max_points + 1;
    return uint64_t(n);
  };
  for (const auto& e : path.elements()) {
    switch (e.verb) {
      case Verb::Move:
        cur = start = e.p[0];
        out.push_back({{cur}, false});
        if (++count > max_points) return std::nullopt;
        break;
      case Verb::Line:
        if (!add(e.p[0])) return std::nullopt;
        cur = e.p[0];
        break;
      case Verb::Quad: {
        double dx = cur.x - 2 * e.p[0].x + e.p[1].x, dy = cur.y - 2 * e.p[0].y + e.p[1].y;
        uint64_t n = pieces_for(std::hypot(dx, dy) / 4);
        if (n > max_points - std::min(max_points, count)) return std::nullopt;
        for (uint64_t i = 1; i <= n; ++i)
          if (!add(quad_at(cur, e.p[0], e.p[1], double(i) / double(n)))) return std::nullopt;
        cur = e.p[1];
        break;
      }
      case Verb::Cubic: {
        double d1 = std::hypot(cur.x - 2 * e.p[0].x + e.p[1].x, cur.y - 2 * e.p[0].y + e.p[1].y);
        double d2 = std::hypot(e.p[0].x - 2 * e.p[1].x + e.p[2].x, e.p[0].y - 2 * e.p[1].y + e.p[2].y);
        uint64_t n = pieces_for(0.75 * std::max(d1, d2));
        if (n > max_points - std::min(max_points, count)) return std::nullopt;
        for (uint64_t i = 1; i <= n; ++i)
          if (!add(cubic_at(cur, e.p[0], e.p[1], e.p[2], double(i) / double(n)))) return std::nullopt;
        cur = e.p[2];
        break;
      }
      case Verb::Close:
        if (!out.empty()) out.back().closed = true;
        cur = start;
        break;
    }
  }
  return out;
}

bool dash_pattern_usable(std::span<const double> pattern, double path_length, uint64_t max_dashes) {
  if (pattern.empty()) return false;
  double sum = 0;
  for (double v : pattern) {
    if (!fin(v) || v < 0) return false;
    sum += v;
  }
  if (!fin(sum) || sum == 0 || !fin(path_length)) return false;
  double dashes = double(pattern.size()) * (path_length / sum + 2);
  return dashes <= double(max_dashes);
}

std::optional<std::vector<Polyline>> dash_path(const Path& path, std::span<const double> pattern, double offset,
                                               double tolerance, uint64_t max_dashes, uint64_t max_points) {
  auto lines = flatten(path, tolerance, max_points);
  if (!lines) return std::nullopt;
  double length = 0;
  for (const auto& l : *lines) {
    for (size_t i = 1; i < l.points.size(); ++i) length += dist(l.points[i - 1], l.points[i]);
    if (l.closed && l.points.size() > 1) length += dist(l.points.back(), l.points.front());
  }
  if (!dash_pattern_usable(pattern, length, max_dashes)) return std::nullopt;
  double sum = 0;
  for (double v : pattern) sum += v;
  std::vector<Polyline> out;
  uint64_t points = 0;
  // Each sub-path starts the pattern afresh, as PDF and cairo do.
  for (const auto& l : *lines) {
    std::vector<Point> pts = l.points;
    if (l.closed && pts.size() > 1) pts.push_back(pts.front());
    size_t idx = 0;
    double o = fin(offset) ? std::fmod(offset, sum) : 0;
    if (o < 0) o += sum;
    // o < sum, so this walk ends within one cycle of the pattern.
    while (o >= pattern[idx]) {
      o -= pattern[idx];
      idx = (idx + 1) % pattern.size();
    }
    double left = pattern[idx] - o;
    bool on = idx % 2 == 0;
    if (on) out.push_back({{pts.empty() ? Point{} : pts[0]}, false}), ++points;
    for (size_t i = 1; i < pts.size(); ++i) {
      Point a = pts[i - 1], b = pts[i];
      double seg = dist(a, b), pos = 0;
      while (seg - pos > left) {
        pos += left;
        Point p = lerp(a, b, seg > 0 ? pos / seg : 0);
        if (on) out.back().points.push_back(p);
        else out.push_back({{p}, false});
        if (++points > max_points) return std::nullopt;
        on = !on;
        idx = (idx + 1) % pattern.size();
        left = pattern[idx];
      }
      left -= seg - pos;
      if (on) {
        out.back().points.push_back(b);
        if (++points > max_points) return std::nullopt;
      }
    }
  }
  std::erase_if(out, [](const Polyline& p) { return p.points.size() < 2; });
  return out;
}

}  // namespace loom::geometry
