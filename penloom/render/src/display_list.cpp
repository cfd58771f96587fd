#include "penloom/render/display_list.hpp"

#include <cmath>

namespace penloom::render {

std::vector<PathSeg> path_translate(std::vector<PathSeg> segments, float dx, float dy) {
  for (auto& s : segments) {
    int n = s.kind == PathSegKind::Move || s.kind == PathSegKind::Line ? 1 : s.kind == PathSegKind::Cubic ? 3 : 0;
    for (int i = 0; i < n; ++i) {
      s.pts[i][0] += dx;
      s.pts[i][1] += dy;
    }
  }
  return segments;
}

loom::geometry::Path path_to_curves(const std::vector<PathSeg>& segments) {
  loom::geometry::Path out;
  auto pt = [](const float (&p)[2]) { return loom::geometry::Point{double(p[0]), double(p[1])}; };
  for (const auto& s : segments) {
    switch (s.kind) {
      case PathSegKind::Line: out.line_to(pt(s.pts[0])); break;
      case PathSegKind::Cubic: out.cubic_to(pt(s.pts[0]), pt(s.pts[1]), pt(s.pts[2])); break;
      case PathSegKind::Close: out.close(); break;
      default: out.move_to(pt(s.pts[0])); break;
    }
  }
  return out;
}

void draw_push_transformed(float angle, bool flip_h, bool flip_v, float x, float y, float w, float h, DrawList items,
                           DrawList& out) {
  bool rotated = false;
  if (std::isfinite(angle)) {
    float r = std::fmod(angle, 360.0f);
    if (r < 0) r += 360.0f;
    rotated = r > 0 && r < 360.0f;
  }
  if (!rotated && !flip_h && !flip_v) {
    for (auto& op : items) out.push_back(std::move(op));
    return;
  }
  out.push_back(Transform{std::move(items), angle, flip_h, flip_v, x + w * 0.5f, y + h * 0.5f});
}

}  // namespace penloom::render
