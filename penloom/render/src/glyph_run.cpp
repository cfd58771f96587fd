// Glyph runs: per glyph culling, plain or hinted outline, baseline snapping, horizontal scale,
// synthetic italic and bold, stem darkening, and colour glyphs where the face has them.

#include <algorithm>
#include <cmath>

#include "penloom/render/colour_glyph.hpp"
#include "penloom/render/painter.hpp"

namespace penloom::render {

namespace lg = loom::geometry;

namespace {

double round_half_away(double v) { return std::round(v); }

int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Thickens an outline horizontally by `amount` outline units: each point moves along x by the
// vote of its two edges (their vertical direction against the contour orientation).
lg::Path darken_stems(const lg::Path& path, double amount) {
  if (!(amount > 0) || !std::isfinite(amount)) return path;
  // Points of every element, contour by contour.
  std::vector<std::vector<lg::Point*>> contours;
  lg::Path out = path;
  for (auto& e : out.elements()) {
    switch (e.verb) {
      case lg::Verb::Move: contours.emplace_back(); contours.back().push_back(&e.p[0]); break;
      case lg::Verb::Line:
        if (contours.empty()) contours.emplace_back();
        contours.back().push_back(&e.p[0]);
        break;
      case lg::Verb::Quad:
        if (contours.empty()) contours.emplace_back();
        contours.back().push_back(&e.p[0]);
        contours.back().push_back(&e.p[1]);
        break;
      case lg::Verb::Cubic:
        if (contours.empty()) contours.emplace_back();
        for (int i = 0; i < 3; ++i) contours.back().push_back(&e.p[i]);
        break;
      case lg::Verb::Close: break;
    }
  }
  double area = 0;
  for (const auto& c : contours)
    for (size_t i = 0; i < c.size(); ++i) {
      const lg::Point& p = *c[i];
      const lg::Point& q = *c[(i + 1) % c.size()];
      area += p.x * q.y - p.y * q.x;
    }
  if (area == 0 || !std::isfinite(area)) return path;
  for (const auto& c : contours) {
    size_t n = c.size();
    if (n < 2) continue;
    std::vector<lg::Point> orig(n);
    for (size_t i = 0; i < n; ++i) orig[i] = *c[i];
    size_t reach = std::min<size_t>(n - 1, 7);
    for (size_t i = 0; i < n; ++i) {
      lg::Point p = orig[i];
      std::optional<lg::Point> prev, next;
      for (size_t k = 1; k <= reach && !prev; ++k)
        if (!(orig[(i + n - k) % n] == p)) prev = orig[(i + n - k) % n];
      for (size_t k = 1; k <= reach && !next; ++k)
        if (!(orig[(i + k) % n] == p)) next = orig[(i + k) % n];
      if (!prev || !next) continue;
      auto vote = [&](double dx, double dy) {
        return std::abs(dy) > 1e-6 * (std::abs(dx) + std::abs(dy)) ? sign(dy * area) : 0;
      };
      int v = std::clamp(vote(p.x - prev->x, p.y - prev->y) + vote(next->x - p.x, next->y - p.y), -1, 1);
      c[i]->x = p.x + v * amount;
    }
  }
  return out;
}

}  // namespace

void paint_glyph_run(PaintCall& call, const Glyphs& run, const lg::Affine& t, const lg::Rect& visible) {
  if (!(run.opacity > 0) || !run.face) return;
  const fonts::FaceRef& face = *run.face;
  RasterCanvas& canvas = call.canvas;
  const RenderOptions& o = call.options;
  double upem = std::max(face->units_per_em(), 1.0);
  double r = std::sqrt(std::abs(t.determinant()));
  double P = r * run.size;
  bool aligned = t.finite() && t.a > 0 && t.b == 0 && t.c == 0 && std::abs(t.a - t.d) <= 0.002 * t.a;
  double u = run.size / upem;
  double h = run.h_scale > 0 && std::isfinite(run.h_scale) ? run.h_scale : 1.0;
  double k = run.synthetic_italic ? -0.21 * h : 0.0;
  double bold = run.synthetic_bold && 0.03 * upem > 0 ? 0.03 * upem : 0.0;
  double D = 0;
  if (run.opacity >= 1) {
    double s = std::isfinite(o.stem_darkening) ? std::clamp(double(o.stem_darkening), 0.0, 2.0) : 0.0;
    double g = (P > 72 || !(P > 0) || !std::isfinite(P)) ? 0.0 : std::min(0.0121 * P, 0.3);
    D = s * g;
  }
  Rgb colour = o.map_colour(run.colour, run.contrast_background);
  float alpha = float(int(std::clamp(std::min(run.opacity, 1.0f) * 255.0f, 0.0f, 255.0f))) / 255.0f;
  auto set_run_paint = [&] { canvas.set_solid(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, alpha); };
  set_run_paint();
  bool colour_glyphs = face->has_color_tables();
  bool hinted = o.hint_glyphs && aligned && !colour_glyphs;
  bool snap = (o.snap_text_baselines && aligned) || hinted;
  if (bold > 0)
    canvas.set_stroke({hinted ? 0.03 * P : bold, LineJoin::Miter, LineCap::Round, 4, {}, 0});
  for (const auto& g : run.glyphs) {
    double x = g.x, y = g.y;
    if (!(visible.x0 - 100 <= x && x <= visible.x1 && visible.y0 <= y && y <= visible.y1 + 200)) continue;
    if (colour_glyphs) {
      if (auto cg = ColourGlyphCache::global().get(face, g.id, float(P))) {
        Rgb c = o.display_colour(run.colour);
        draw_colour_glyph(canvas, **cg, t * lg::Affine{u * h, 0, u * k, u, x, y}, upem, c, run.opacity);
        // Outline glyphs after a colour glyph take the colour it was handed.
        canvas.set_solid(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, alpha);
        continue;
      }
    }
    double X = t.a * x + t.c * y + t.e + call.text_shift, Y = t.b * x + t.d * y + t.f;
    std::optional<loom::Arc<fonts::GlyphPath>> outline;
    bool in_pixels = false;
    if (hinted) {
      outline = fonts::fontdb_hinted_outline_cached(call.fonts, face, g.id, float(P));
      in_pixels = outline.has_value();
    }
    if (!outline) outline = fonts::fontdb_glyph_outline_cached(call.fonts, face, g.id);
    const auto& elements = (*outline)->elements;
    if (elements.empty() || elements.size() > GLYPH_OUTLINE_ELEMENT_LIMIT) continue;
    lg::Path path = glyph_path(**outline);
    lg::Affine place;
    if (in_pixels) {
      place = {h, 0, k, 1, X, round_half_away(Y)};
    } else {
      double dy = snap ? round_half_away(Y) - Y : 0;
      place = lg::Affine::translate(call.text_shift, dy) * t * lg::Affine{u * h, 0, u * k, u, x, y};
    }
    if (D > 0) path = darken_stems(path, D / (in_pixels ? h : u * r * h));
    canvas.set_transform(place);
    canvas.fill_path(path);
    if (bold > 0) canvas.stroke_path(path);
    call.text_drawn = true;
  }
}

}  // namespace penloom::render
