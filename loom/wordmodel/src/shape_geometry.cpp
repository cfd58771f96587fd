// Preset shape outlines and connection sites.

#include "loom/wordmodel/shape_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace loom::wordmodel {

namespace {

// Outline boxes beyond this many points are treated as this size.
constexpr double kMaxOutlineSide = 1'000'000;
constexpr double kPi = std::numbers::pi;

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0; }

std::vector<ShapePoint> ellipse_outline() {
  std::vector<ShapePoint> out;
  for (int k = 0; k < 48; ++k) {
    double a = 2 * kPi * k / 48;
    out.push_back({0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)});
  }
  return out;
}

std::vector<ShapePoint> rounded_outline(double w, double h, std::optional<uint32_t> corner) {
  const double f = corner ? std::min<uint32_t>(*corner, 50000) / 100000.0 : 0.16;
  const double r = std::max(std::min(w, h), 0.0) * f;
  double rx = 0, ry = 0;
  if (w > 0 && h > 0) {
    rx = r / w;
    ry = r / h;
  }
  const ShapePoint centres[4] = {{1 - rx, 1 - ry}, {rx, 1 - ry}, {rx, ry}, {1 - rx, ry}};
  std::vector<ShapePoint> out;
  for (int c = 0; c < 4; ++c) {
    const double start = c * kPi / 2;
    for (int step = 0; step <= 6; ++step) {
      double a = start + step * kPi / 12;
      out.push_back({centres[c].x + rx * std::cos(a), centres[c].y + ry * std::sin(a)});
    }
  }
  return out;
}

std::vector<ShapePoint> heart_outline() {
  constexpr ShapePoint seg[4][4] = {{{0.5, 0.3}, {0.5, 0}, {0, 0}, {0, 0.3}},
                                    {{0, 0.3}, {0, 0.6}, {0.4, 0.75}, {0.5, 1}},
                                    {{0.5, 1}, {0.6, 0.75}, {1, 0.6}, {1, 0.3}},
                                    {{1, 0.3}, {1, 0}, {0.5, 0}, {0.5, 0.3}}};
  std::vector<ShapePoint> out;
  for (const auto& s : seg)
    for (int i = 0; i < 10; ++i) {
      const double t = i / 10.0, u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      out.push_back({w0 * s[0].x + w1 * s[1].x + w2 * s[2].x + w3 * s[3].x,
                     w0 * s[0].y + w1 * s[1].y + w2 * s[2].y + w3 * s[3].y});
    }
  return out;
}

// Where the head of an arrow starts along its length, as a fraction from the tail.
double arrow_head_start(double length, double thickness) {
  return length > 0 ? 1 - std::min(thickness * 0.5 / length, 1.0) : 0.5;
}

}  // namespace

std::optional<std::vector<ShapePoint>> shape_outline_polygon(ShapeKind kind, float width, float height,
                                                             std::optional<uint32_t> corner) {
  const double w = std::clamp(finite_or_zero(width), 0.0, kMaxOutlineSide);
  const double h = std::clamp(finite_or_zero(height), 0.0, kMaxOutlineSide);
  using K = ShapeKind;
  switch (kind) {
    case K::RoundedRectangle: return rounded_outline(w, h, corner);
    case K::Ellipse:
    case K::FlowchartOr: return ellipse_outline();
    case K::Triangle: return std::vector<ShapePoint>{{0.5, 0}, {1, 1}, {0, 1}};
    case K::RightTriangle: return std::vector<ShapePoint>{{0, 0}, {1, 1}, {0, 1}};
    case K::Diamond: return std::vector<ShapePoint>{{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
    case K::Arrow: {
      const double a = arrow_head_start(w, h);
      return std::vector<ShapePoint>{{0, 0.3}, {a, 0.3}, {a, 0}, {1, 0.5}, {a, 1}, {a, 0.7}, {0, 0.7}};
    }
    case K::ArrowLeft: {
      const double b = 1 - arrow_head_start(w, h);
      return std::vector<ShapePoint>{{1, 0.3}, {b, 0.3}, {b, 0}, {0, 0.5}, {b, 1}, {b, 0.7}, {1, 0.7}};
    }
    case K::ArrowUp: {
      const double b = 1 - arrow_head_start(h, w);
      return std::vector<ShapePoint>{{0.3, 1}, {0.3, b}, {0, b}, {0.5, 0}, {1, b}, {0.7, b}, {0.7, 1}};
    }
    case K::ArrowDown: {
      const double a = arrow_head_start(h, w);
      return std::vector<ShapePoint>{{0.3, 0}, {0.3, a}, {0, a}, {0.5, 1}, {1, a}, {0.7, a}, {0.7, 0}};
    }
    case K::Star:
      return std::vector<ShapePoint>{{0.5, 0},         {0.61756, 0.3382}, {0.97553, 0.34549}, {0.69021, 0.5618},
                                     {0.79389, 0.90451}, {0.5, 0.7},        {0.20611, 0.90451}, {0.30979, 0.5618},
                                     {0.02447, 0.34549}, {0.38244, 0.3382}};
    case K::Heart: return heart_outline();
    case K::Rectangle:
    case K::Line:
    case K::Frame:
    case K::TextBox:
    case K::Freeform:
    case K::StraightConnector:
    case K::ElbowConnector:
    case K::CurvedConnector: return std::nullopt;
  }
  return std::nullopt;
}

std::vector<ShapePoint> shape_connection_sites(ShapeKind kind, float width, float height) {
  const double w = finite_or_zero(width), h = finite_or_zero(height);
  const double cx = w / 2, cy = h / 2;
  constexpr double k = 0.70710677;
  using K = ShapeKind;
  switch (kind) {
    case K::Ellipse:
      return {{cx, 0},          {cx - k * cx, cy - k * cy}, {0, cy}, {cx - k * cx, cy + k * cy},
              {cx, h},          {cx + k * cx, cy + k * cy}, {w, cy}, {cx + k * cx, cy - k * cy}};
    case K::Triangle: return {{cx, 0}, {0.5 * cx, cy}, {0, h}, {cx, h}, {w, h}, {1.5 * cx, cy}};
    case K::RightTriangle: return {{0, 0}, {0, cy}, {0, h}, {cx, h}, {w, h}, {cx, cy}};
    case K::Line:
    case K::StraightConnector:
    case K::ElbowConnector:
    case K::CurvedConnector: return {{0, 0}, {w, h}};
    default: return {{cx, 0}, {0, cy}, {cx, h}, {w, cy}};
  }
}

std::optional<ShapePoint> shape_site_position(ShapeKind kind, double x, double y, double width, double height,
                                              double rotation, bool flip_h, bool flip_v, uint32_t site) {
  const auto sites = shape_connection_sites(kind, static_cast<float>(width), static_cast<float>(height));
  if (site >= sites.size()) return std::nullopt;
  const double sx = x + sites[site].x, sy = y + sites[site].y;
  const double mx = x + width / 2, my = y + height / 2;
  const double dx = sx - mx, dy = sy - my;
  double theta = 0;
  if (std::isfinite(rotation)) {
    double a = std::fmod(rotation, 360.0);
    if (a < 0) a += 360;
    if (a >= 0 && a < 360) theta = a * kPi / 180;
  }
  const double u = flip_h ? -1 : 1, t = flip_v ? -1 : 1;
  const ShapePoint p{mx + u * std::cos(theta) * dx - t * std::sin(theta) * dy,
                     my + u * std::sin(theta) * dx + t * std::cos(theta) * dy};
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return p;
}

}  // namespace loom::wordmodel
