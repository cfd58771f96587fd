// Ink strokes and the placing and hit-testing of freeform polylines.

#include "penloom/doc/freeform_ink.hpp"

#include <algorithm>
#include <cmath>

namespace penloom::doc {

namespace {

constexpr std::size_t kMaxPaths = 256;
constexpr std::size_t kMaxPoints = 5000;

float scale(float frame, float space) {
  float s = space > 0 ? frame / space : 1.0f;
  return std::isfinite(s) ? s : 1.0f;
}

double segment_distance(std::array<float, 2> a, std::array<float, 2> b, double px, double py) {
  double dx = double{b[0]} - a[0], dy = double{b[1]} - a[1];
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (a[0] + t * dx), py - (a[1] + t * dy));
}

}  // namespace

Freeform make_ink_freeform(InkPen pen, float w, float h, std::vector<std::array<float, 2>> points) {
  Freeform f;
  f.w = w;
  f.h = h;
  f.paths.push_back(FreePath{std::move(points), false});
  f.ink = pen;
  f.alpha = pen == InkPen::Pencil ? 0.85f : pen == InkPen::Highlighter ? 0.5f : 1.0f;
  return loom::wordmodel::wordmodel_clamp_geometry(std::move(f));
}

std::vector<PlacedPath> place_freeform_paths(const Freeform& f, float x, float y, float fw, float fh) {
  const float sx = scale(fw, f.w), sy = scale(fh, f.h);
  std::vector<PlacedPath> out;
  std::size_t n = std::min(f.paths.size(), kMaxPaths);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const FreePath& p = f.paths[i];
    PlacedPath placed{{}, p.closed};
    std::size_t m = std::min(p.pts.size(), kMaxPoints);
    placed.pts.reserve(m);
    for (std::size_t k = 0; k < m; ++k) placed.pts.push_back({x + sx * p.pts[k][0], y + sy * p.pts[k][1]});
    out.push_back(std::move(placed));
  }
  return out;
}

std::optional<float> freeform_distance(const Freeform& f, float x, float y, float fw, float fh, float px, float py) {
  std::optional<double> best;
  auto take = [&](double d) {
    if (std::isfinite(d) && (!best || d < *best)) best = d;
  };
  for (const PlacedPath& p : place_freeform_paths(f, x, y, fw, fh)) {
    std::size_t n = p.pts.size();
    if (n == 0) continue;
    if (n == 1) {
      take(std::hypot(double{px} - p.pts[0][0], double{py} - p.pts[0][1]));
      continue;
    }
    std::size_t segments = p.closed && n > 2 ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) take(segment_distance(p.pts[i], p.pts[(i + 1) % n], px, py));
  }
  if (!best) return std::nullopt;
  return static_cast<float>(*best);
}

}  // namespace penloom::doc
