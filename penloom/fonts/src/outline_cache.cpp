// The process-wide glyph outline caches.

#include <cmath>
#include <cstring>

#include "database_state.hpp"

namespace penloom::fonts {

namespace {
// Pixel sizes outside this range are drawn from the unhinted outline.
constexpr float kMinHintedSize = 4.0f;
constexpr float kMaxHintedSize = 96.0f;

uint32_t float_bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}
}  // namespace

loom::Arc<GlyphPath> fontdb_glyph_outline_cached(FontDatabase& db, const FaceRef& face, uint32_t glyph) {
  auto value = db.state().outlines.get_or_build({face->id(), glyph}, [&]() -> std::optional<loom::Arc<GlyphPath>> {
    return loom::Arc<GlyphPath>::make(face->glyph_outline(glyph));
  });
  return *value;
}

std::optional<loom::Arc<GlyphPath>> fontdb_hinted_outline_cached(FontDatabase& db, const FaceRef& face, uint32_t glyph,
                                                                 float pixel_size) {
  if (!(pixel_size >= kMinHintedSize && pixel_size <= kMaxHintedSize)) return std::nullopt;
  auto& s = db.state();
  uint32_t size = float_bits(pixel_size);
  std::tuple<uint32_t, uint32_t, uint32_t> key{face->id(), glyph, size};
  if (auto hit = s.hinted.lookup(key)) return *hit;
  auto instance = s.instances.get_or_build({face->id(), size}, [&] { return face->hinting_instance_at(pixel_size); });
  std::optional<loom::Arc<GlyphPath>> result;
  if (instance)
    if (auto path = face->draw_hinted(glyph, **instance)) result = loom::Arc<GlyphPath>::make(std::move(*path));
  s.hinted.insert(key, result);
  return result;
}

std::optional<GlyphBounds> fontdb_glyph_bounds(FontDatabase& db, const FaceRef& face, uint32_t glyph) {
  auto path = fontdb_glyph_outline_cached(db, face, glyph);
  if (path->elements.empty()) return std::nullopt;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  auto add = [&](double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  };
  double cx = 0, cy = 0;
  // Extrema of quadratic and cubic segments along one axis.
  auto quad_ext = [](double p0, double p1, double p2, auto&& at) {
    double d = p0 - 2 * p1 + p2;
    if (d != 0) {
      double t = (p0 - p1) / d;
      if (t > 0 && t < 1) at(t);
    }
  };
  auto cubic_ext = [](double p0, double p1, double p2, double p3, auto&& at) {
    double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    if (std::fabs(a) < 1e-12) {
      if (b != 0) {
        double t = -c / b;
        if (t > 0 && t < 1) at(t);
      }
      return;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    double r = std::sqrt(disc);
    for (double t : {(-b + r) / (2 * a), (-b - r) / (2 * a)})
      if (t > 0 && t < 1) at(t);
  };
  for (const auto& e : path->elements) {
    const auto& p = e.pts;
    switch (e.verb) {
      case PathVerb::MoveTo:
      case PathVerb::LineTo:
        add(p[0], p[1]);
        cx = p[0], cy = p[1];
        break;
      case PathVerb::QuadTo: {
        auto point = [&](double t) {
          double u = 1 - t;
          add(u * u * cx + 2 * u * t * p[0] + t * t * p[2], u * u * cy + 2 * u * t * p[1] + t * t * p[3]);
        };
        quad_ext(cx, p[0], p[2], point);
        quad_ext(cy, p[1], p[3], point);
        add(p[2], p[3]);
        cx = p[2], cy = p[3];
        break;
      }
      case PathVerb::CurveTo: {
        auto point = [&](double t) {
          double u = 1 - t;
          add(u * u * u * cx + 3 * u * u * t * p[0] + 3 * u * t * t * p[2] + t * t * t * p[4],
              u * u * u * cy + 3 * u * u * t * p[1] + 3 * u * t * t * p[3] + t * t * t * p[5]);
        };
        cubic_ext(cx, p[0], p[2], p[4], point);
        cubic_ext(cy, p[1], p[3], p[5], point);
        add(p[4], p[5]);
        cx = p[4], cy = p[5];
        break;
      }
      case PathVerb::Close:
        break;
    }
  }
  float fx0 = float(x0), fy0 = float(y0), fx1 = float(x1), fy1 = float(y1);
  if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1)) return std::nullopt;
  return GlyphBounds{fx0, -fy1, fx1, -fy0};
}

std::array<size_t, 3> fontdb_outline_cache_sizes(FontDatabase& db) {
  auto& s = db.state();
  return {s.outlines.size(), s.hinted.size(), s.instances.size()};
}

}  // namespace penloom::fonts
