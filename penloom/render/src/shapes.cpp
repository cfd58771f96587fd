// Preset shapes, fills, shape effects and effect outlines.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "penloom/render/effects.hpp"
#include "penloom/render/painter.hpp"

namespace penloom::render {

namespace lg = loom::geometry;

namespace {

void polygon(lg::Path& p, std::initializer_list<lg::Point> pts) {
  bool first = true;
  for (auto q : pts) {
    if (first) p.move_to(q);
    else p.line_to(q);
    first = false;
  }
  p.close();
}

double fraction_of(std::optional<int32_t> adjust, double fallback) {
  return adjust ? std::min<int32_t>(*adjust, 50'000) / 100'000.0 : fallback;
}

std::array<float, 4> rgba_of(Rgb c, float alpha) { return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, alpha}; }

std::vector<PaintStop> shape_stops(const std::vector<FillStop>& stops, const RenderOptions& o) {
  std::vector<PaintStop> out;
  for (const auto& s : stops)
    out.push_back({std::isfinite(s.offset) ? std::clamp(s.offset, 0.0f, 1.0f) : 0.0f,
                   rgba_of(o.display_colour(s.colour), alpha_of(s.opacity))});
  return out;
}

struct ShapeCopy {
  ShapeKind kind;
  double x0, y0, x1, y1;
  std::optional<int32_t> adjust;
  bool has_fill, has_outline;
  double outline_width;
};

void paint_shape_copy(RasterCanvas& canvas, const ShapeCopy& s, double grow, double dx, double dy) {
  if (s.has_fill) {
    double g = grow + (s.has_outline ? s.outline_width / 2 : 0);
    double x0 = s.x0 - g + dx, y0 = s.y0 - g + dy, x1 = s.x1 + g + dx, y1 = s.y1 + g + dy;
    if (x1 - x0 > 0 && y1 - y0 > 0) canvas.fill_path(shape_path(s.kind, x0, y0, x1, y1, s.adjust));
    return;
  }
  double width = 2 * grow + s.outline_width;
  if (width > 0.05) {
    canvas.set_stroke({width, LineJoin::Round, LineCap::Round, 4, {}, 0});
    canvas.stroke_path(shape_path(s.kind, s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy, s.adjust));
  }
}

}  // namespace

lg::Path shape_path(ShapeKind kind, double x0, double y0, double x1, double y1, std::optional<int32_t> adjust) {
  double w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  lg::Path p;
  switch (kind) {
    case ShapeKind::roundedRectangle: {
      double r = std::abs(std::max(std::min(w, h), 0.0) * fraction_of(adjust, 0.16667));
      r = std::min(r, std::min(std::abs(w), std::abs(h)) / 2);
      return lg::rounded_rect_path(x0, y0, w, h, r, r);
    }
    case ShapeKind::ellipse: return lg::ellipse_path(x0, y0, w, h);
    case ShapeKind::flowchartOr:
      p = lg::ellipse_path(x0, y0, w, h);
      p.move_to({x0, cy});
      p.line_to({x1, cy});
      p.move_to({cx, y0});
      p.line_to({cx, y1});
      return p;
    case ShapeKind::triangle: polygon(p, {{cx, y0}, {x1, y1}, {x0, y1}}); return p;
    case ShapeKind::rightTriangle: polygon(p, {{x0, y0}, {x1, y1}, {x0, y1}}); return p;
    case ShapeKind::diamond: polygon(p, {{cx, y0}, {x1, cy}, {cx, y1}, {x0, cy}}); return p;
    case ShapeKind::line:
    case ShapeKind::straightConnector:
    case ShapeKind::elbowConnector:
    case ShapeKind::curvedConnector:
      p.move_to({x0, y0});
      p.line_to({x1, y1});
      return p;
    case ShapeKind::arrow:
    case ShapeKind::arrowLeft:
    case ShapeKind::arrowUp:
    case ShapeKind::arrowDown: {
      bool horizontal = kind == ShapeKind::arrow || kind == ShapeKind::arrowLeft;
      double t = horizontal ? h : w, l = horizontal ? w : h;
      double a = l <= 0 ? 0.5 : std::min(t / (2 * l), 1.0), s = 1 - a;
      auto at = [&](double fx, double fy) { return lg::Point{x0 + fx * w, y0 + fy * h}; };
      if (kind == ShapeKind::arrow)
        polygon(p, {at(0, 0.3), at(s, 0.3), at(s, 0), at(1, 0.5), at(s, 1), at(s, 0.7), at(0, 0.7)});
      else if (kind == ShapeKind::arrowLeft)
        polygon(p, {at(1, 0.3), at(a, 0.3), at(a, 0), at(0, 0.5), at(a, 1), at(a, 0.7), at(1, 0.7)});
      else if (kind == ShapeKind::arrowUp)
        polygon(p, {at(0.3, 1), at(0.3, a), at(0, a), at(0.5, 0), at(1, a), at(0.7, a), at(0.7, 1)});
      else
        polygon(p, {at(0.3, 0), at(0.3, s), at(0, s), at(0.5, 1), at(1, s), at(0.7, s), at(0.7, 0)});
      return p;
    }
    case ShapeKind::star:
      for (int i = 0; i < 10; ++i) {
        double ang = i * std::numbers::pi / 5 - std::numbers::pi / 2, k = i % 2 == 0 ? 1.0 : 0.4;
        lg::Point q{cx + std::cos(ang) * w / 2 * k, cy + std::sin(ang) * h / 2 * k};
        if (i == 0) p.move_to(q);
        else p.line_to(q);
      }
      p.close();
      return p;
    case ShapeKind::heart:
      p.move_to({cx, y0 + 0.3 * h});
      p.cubic_to({cx, y0}, {x0, y0}, {x0, y0 + 0.3 * h});
      p.cubic_to({x0, y0 + 0.6 * h}, {cx - 0.1 * w, y0 + 0.75 * h}, {cx, y1});
      p.cubic_to({cx + 0.1 * w, y0 + 0.75 * h}, {x1, y0 + 0.6 * h}, {x1, y0 + 0.3 * h});
      p.cubic_to({x1, y0}, {cx, y0}, {cx, y0 + 0.3 * h});
      p.close();
      return p;
    case ShapeKind::frame: {
      p = lg::rect_path(x0, y0, w, h);
      double c = std::max(std::min(w, h), 0.0) * fraction_of(adjust, 0.125);
      if (w - 2 * c > 0 && h - 2 * c > 0)
        polygon(p, {{x0 + c, y0 + c}, {x0 + c, y1 - c}, {x1 - c, y1 - c}, {x1 - c, y0 + c}});
      return p;
    }
    default: return lg::rect_path(x0, y0, w, h);
  }
}

void set_fill_paint(RasterCanvas& canvas, const Fill& fill, const RenderOptions& o) {
  if (auto* s = std::get_if<FillSolid>(&fill)) {
    auto c = rgba_of(o.display_colour(s->colour), alpha_of(s->opacity));
    canvas.set_solid(c[0], c[1], c[2], c[3]);
  } else if (auto* l = std::get_if<FillLinear>(&fill)) {
    canvas.set_paint(LinearPaint{l->x0, l->y0, l->x1, l->y1, shape_stops(l->stops, o)});
  } else if (auto* r = std::get_if<FillRadial>(&fill)) {
    canvas.set_paint(RadialPaint{r->cx, r->cy, r->radius, shape_stops(r->stops, o)});
  }
}

void paint_shape(PaintCall& call, const Shape& s, const lg::Affine& t) {
  double x0 = s.x, y0 = s.y, x1 = double(s.x) + s.w, y1 = double(s.y) + s.h;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  RasterCanvas& canvas = call.canvas;
  const RenderOptions& o = call.options;
  lg::Path outline = shape_path(s.kind, x0, y0, x1, y1, s.adjust);
  canvas.set_transform(t);
  bool has_fill = !std::holds_alternative<FillNone>(s.fill) && s.kind != ShapeKind::line;
  double effect_width = std::isfinite(s.stroke_width) ? std::clamp(double(s.stroke_width), 0.25, 200.0) : 0.75;
  ShapeCopy copy{s.kind, x0, y0, x1, y1, s.adjust, has_fill, s.stroke.has_value(), effect_width};
  const auto& fx = s.effects;
  bool glow = fx.glow && fx.glow->size > 0;
  bool soft = fx.softEdge && *fx.softEdge > 0;
  if ((fx.shadow || glow || soft) && (has_fill || s.stroke)) {
    if (fx.shadow) {
      auto [dx, dy] = effects_shadow_offset(fx.shadow->distance, fx.shadow->angle);
      Rgb c = o.display_colour(fx.shadow->color);
      for (auto step : effects_blur_steps(-fx.shadow->blur / 2, fx.shadow->blur / 2, 1 - fx.shadow->transparency / 100)) {
        canvas.set_paint(SolidPaint{rgba_of(c, alpha_of(step.alpha))});
        paint_shape_copy(canvas, copy, step.amount, dx, dy);
      }
    }
    if (glow) {
      Rgb c = o.display_colour(fx.glow->color);
      for (auto step : effects_blur_steps(0, fx.glow->size, 1 - fx.glow->transparency / 100)) {
        canvas.set_paint(SolidPaint{rgba_of(c, alpha_of(step.alpha))});
        paint_shape_copy(canvas, copy, step.amount, 0, 0);
      }
    }
  }
  if (has_fill && soft) {
    float r = std::max(0.0f, std::min(*fx.softEdge, float(std::min(std::abs(x1 - x0), std::abs(y1 - y0)) / 2)));
    for (const auto& [g, f] : soft_edge_steps(s.fill, r)) {
      double gx0 = x0 - g, gy0 = y0 - g, gx1 = x1 + g, gy1 = y1 + g;
      if (gx1 - gx0 <= 0 || gy1 - gy0 <= 0) continue;
      set_fill_paint(canvas, f, o);
      canvas.fill_path(shape_path(s.kind, gx0, gy0, gx1, gy1, s.adjust));
    }
    return;
  }
  if (has_fill) {
    set_fill_paint(canvas, s.fill, o);
    canvas.fill_path(outline);
  }
  if (s.stroke) {
    auto c = rgba_of(o.display_colour(*s.stroke), 1);
    canvas.set_solid(c[0], c[1], c[2], c[3]);
    double width = std::isnan(s.stroke_width) ? 0.25 : std::clamp(double(s.stroke_width), 0.25, 200.0);
    Stroke st{width, LineJoin::Round, s.cap == 1 ? LineCap::Square : s.cap == 2 ? LineCap::Round : LineCap::Butt, 4,
              {}, 0};
    if (!s.dash.empty() && s.dash.size() <= DASH_VALUES_LIMIT) {
      std::vector<double> d(s.dash.begin(), s.dash.end());
      if (dash_usable(d, outline.polygon_length())) st.dashes = std::move(d);
    }
    canvas.set_stroke(std::move(st));
    canvas.stroke_path(outline);
  }
}

void paint_effect_outline(PaintCall& call, const FillPath& item, const lg::Affine& t, const lg::Rect& visible) {
  if (item.path.empty()) return;
  auto box = item.path.bounds();
  if (!box || !box->finite()) return;
  if (!(visible.x0 <= box->x1 + 200 && visible.y0 <= box->y1 + 200 && box->x0 - 200 <= visible.x1 &&
        box->y0 - 200 <= visible.y1))
    return;
  RasterCanvas& canvas = call.canvas;
  const RenderOptions& o = call.options;
  canvas.set_transform(t);
  doc::TextEffects none;
  const doc::TextEffects& fx = item.effects ? **item.effects : none;
  for (const auto& layer : text_effect_layers(item.path, fx, item.colour, item.opacity)) {
    if (auto* s = std::get_if<LayerSolid>(&layer.paint)) {
      // The text's own colours keep their contrast with the background; effects take the plain rule.
      Rgb c = layer.own ? o.map_colour(s->colour, item.contrast_background) : o.display_colour(s->colour);
      auto rgba = rgba_of(c, alpha_of(s->alpha));
      canvas.set_solid(rgba[0], rgba[1], rgba[2], rgba[3]);
    } else {
      const auto& l = std::get<LayerLinear>(layer.paint);
      canvas.set_paint(LinearPaint{l.x0, l.y0, l.x1, l.y1, shape_stops(l.stops, o)});
    }
    if (layer.mode == 1) {
      double w = std::isfinite(layer.stroke_width) ? std::clamp(double(layer.stroke_width), 0.1, 400.0) : 0.1;
      canvas.set_stroke({w, LineJoin::Round, LineCap::Round, 4, {}, 0});
      canvas.stroke_path(layer.path);
    } else {
      canvas.fill_path(layer.path);
    }
  }
}

}  // namespace penloom::render
