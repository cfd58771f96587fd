// Outlines of preset shapes and the hull and reduction of wrap polygons.

#include "penloom/doc/shape_outline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "penloom/doc/inline_object.hpp"

namespace penloom::doc {

namespace {

constexpr float kMaxShapeSide = 1'000'000.0f;
constexpr uint32_t kMaxCorner = 50'000;
constexpr float kDefaultCornerRatio = 0.16667f;
constexpr int kArcSteps = 6;        // points per corner arc, less one
constexpr int kEllipsePoints = 48;
constexpr int kBezierSamples = 10;

float sanitise(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxShapeSide) : 0.0f; }

std::vector<UnitPoint> rounded_rectangle(float w, float h, std::optional<uint32_t> corner) {
  float ratio = corner ? static_cast<float>(std::min(*corner, kMaxCorner)) / 100'000.0f : kDefaultCornerRatio;
  float r = std::max(std::min(w, h), 0.0f) * ratio;
  float rx = 0, ry = 0;
  if (w > 0 && h > 0) {
    rx = r / w;
    ry = r / h;
  }
  const float pi = std::numbers::pi_v<float>;
  const UnitPoint centres[4] = {{1 - rx, 1 - ry}, {rx, 1 - ry}, {rx, ry}, {1 - rx, ry}};
  std::vector<UnitPoint> out;
  out.reserve(4 * (kArcSteps + 1));
  for (int c = 0; c < 4; ++c) {
    float start = static_cast<float>(c) * pi / 2;
    for (int k = 0; k <= kArcSteps; ++k) {
      float t = start + static_cast<float>(k) * pi / 12;
      out.emplace_back(centres[c].first + rx * std::cos(t), centres[c].second + ry * std::sin(t));
    }
  }
  return out;
}

std::vector<UnitPoint> ellipse() {
  std::vector<UnitPoint> out;
  out.reserve(kEllipsePoints);
  for (int k = 0; k < kEllipsePoints; ++k) {
    float t = static_cast<float>(k) * 2 * std::numbers::pi_v<float> / kEllipsePoints;
    out.emplace_back(0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t));
  }
  return out;
}

std::vector<UnitPoint> star() {
  // Outer points every 72° from the top, inner points between them, clockwise on the page.
  std::vector<UnitPoint> out;
  for (int k = 0; k < 10; ++k) {
    double a = (-90.0 + 36.0 * k) * std::numbers::pi / 180.0;
    double r = k % 2 == 0 ? 0.5 : 0.2;
    out.emplace_back(static_cast<float>(0.5 + r * std::cos(a)), static_cast<float>(0.5 + r * std::sin(a)));
  }
  return out;
}

std::vector<UnitPoint> heart() {
  static constexpr UnitPoint kSegments[4][4] = {
      {{0.5f, 0.3f}, {0.5f, 0}, {0, 0}, {0, 0.3f}},
      {{0, 0.3f}, {0, 0.6f}, {0.4f, 0.75f}, {0.5f, 1}},
      {{0.5f, 1}, {0.6f, 0.75f}, {1, 0.6f}, {1, 0.3f}},
      {{1, 0.3f}, {1, 0}, {0.5f, 0}, {0.5f, 0.3f}},
  };
  std::vector<UnitPoint> out;
  out.reserve(4 * kBezierSamples);
  for (const auto& s : kSegments)
    for (int i = 0; i < kBezierSamples; ++i) {
      float t = static_cast<float>(i) / kBezierSamples, u = 1 - t;
      float a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
      out.emplace_back(a * s[0].first + b * s[1].first + c * s[2].first + d * s[3].first,
                       a * s[0].second + b * s[1].second + c * s[2].second + d * s[3].second);
    }
  return out;
}

// Twice the signed area of the triangle (a, b, p); exact for any 32-bit coordinates.
__int128 cross(const GridPoint& a, const GridPoint& b, const GridPoint& p) {
  return static_cast<__int128>(int64_t{b.first} - a.first) * (int64_t{p.second} - a.second) -
         static_cast<__int128>(int64_t{b.second} - a.second) * (int64_t{p.first} - a.first);
}

}  // namespace

std::vector<UnitPoint> arrow_outline(ShapeKind kind, float width, float height) {
  bool horizontal = kind == ShapeKind::arrow || kind == ShapeKind::arrowLeft;
  float along = horizontal ? width : height, across = horizontal ? height : width;
  float h = along > 0 ? std::min(across * 0.5f / along, 1.0f) : 0.5f;
  if (!std::isfinite(h) || h < 0) h = 0.5f;  // a size that is not a number draws the square arrow
  float o = 1 - h;
  switch (kind) {
    case ShapeKind::arrow: return {{0, 0.3f}, {o, 0.3f}, {o, 0}, {1, 0.5f}, {o, 1}, {o, 0.7f}, {0, 0.7f}};
    case ShapeKind::arrowLeft: return {{1, 0.3f}, {h, 0.3f}, {h, 0}, {0, 0.5f}, {h, 1}, {h, 0.7f}, {1, 0.7f}};
    case ShapeKind::arrowUp: return {{0.3f, 1}, {0.3f, h}, {0, h}, {0.5f, 0}, {1, h}, {0.7f, h}, {0.7f, 1}};
    case ShapeKind::arrowDown: return {{0.3f, 0}, {0.3f, o}, {0, o}, {0.5f, 1}, {1, o}, {0.7f, o}, {0.7f, 0}};
    default: return {};
  }
}

std::optional<std::vector<UnitPoint>> shape_outline(ShapeKind kind, float width, float height,
                                                    std::optional<uint32_t> corner) {
  width = sanitise(width);
  height = sanitise(height);
  switch (kind) {
    case ShapeKind::roundedRectangle: return rounded_rectangle(width, height, corner);
    case ShapeKind::ellipse:
    case ShapeKind::flowchartOr: return ellipse();
    case ShapeKind::triangle: return std::vector<UnitPoint>{{0.5f, 0}, {1, 1}, {0, 1}};
    case ShapeKind::rightTriangle: return std::vector<UnitPoint>{{0, 0}, {1, 1}, {0, 1}};
    case ShapeKind::diamond: return std::vector<UnitPoint>{{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
    case ShapeKind::arrow:
    case ShapeKind::arrowLeft:
    case ShapeKind::arrowUp:
    case ShapeKind::arrowDown: return arrow_outline(kind, width, height);
    case ShapeKind::star: return star();
    case ShapeKind::heart: return heart();
    default: return std::nullopt;
  }
}

std::vector<GridPoint> convex_hull(std::vector<GridPoint> pts) {
  if (pts.size() < 2) return pts;
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() <= 2) return pts;
  std::vector<GridPoint> hull;
  hull.reserve(pts.size() + 1);
  for (const GridPoint& p : pts) {
    while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
    hull.push_back(p);
  }
  hull.pop_back();
  std::size_t lower = hull.size();
  for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
    while (hull.size() >= lower + 2 && cross(hull[hull.size() - 2], hull.back(), *it) <= 0) hull.pop_back();
    hull.push_back(*it);
  }
  hull.pop_back();
  return hull;
}

std::vector<GridPoint> reduce_polygon(std::vector<GridPoint> poly, std::size_t limit) {
  if (limit < 4) limit = 3;
  if (poly.size() <= limit) return poly;
  // Only the two neighbours of a removed vertex change weight, so weights are kept and updated.
  auto weight = [&](std::size_t i) {
    std::size_t n = poly.size();
    const GridPoint& prev = poly[(i + n - 1) % n];
    const GridPoint& next = poly[(i + 1) % n];
    const GridPoint& p = poly[i];
    __int128 w = static_cast<__int128>(int64_t{next.second} - prev.second) * (int64_t{p.first} - prev.first) +
                 static_cast<__int128>(int64_t{prev.first} - next.first) * (int64_t{p.second} - prev.second);
    return w < 0 ? -w : w;
  };
  std::vector<__int128> weights(poly.size());
  for (std::size_t i = 0; i < poly.size(); ++i) weights[i] = weight(i);
  while (poly.size() > limit) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < weights.size(); ++i)
      if (weights[i] < weights[best]) best = i;
    poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(best));
    weights.erase(weights.begin() + static_cast<std::ptrdiff_t>(best));
    std::size_t n = poly.size();
    std::size_t before = (best + n - 1) % n, after = best % n;
    weights[before] = weight(before);
    weights[after] = weight(after);
  }
  return poly;
}

}  // namespace penloom::doc
