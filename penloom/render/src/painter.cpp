#include "penloom/render/painter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "loom/base/utf8.hpp"
#include "penloom/fonts/resolve.hpp"

namespace penloom::render {

namespace lg = loom::geometry;

namespace {

bool fin(double v) { return std::isfinite(v); }

void set_rgb(RasterCanvas& canvas, Rgb c, float alpha) {
  canvas.set_solid(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, alpha);
}

bool box_meets(const lg::Rect& box, const lg::Rect& visible) {
  return box.x0 <= visible.x1 && box.y0 <= visible.y1 && box.x1 >= visible.x0 && box.y1 >= visible.y0;
}

lg::Path segment(lg::Point a, lg::Point b) {
  lg::Path p;
  p.move_to(a);
  p.line_to(b);
  return p;
}

void paint_fill_rect(PaintCall& call, const FillRect& r, const lg::Affine& t, const lg::Rect& visible) {
  lg::Rect box{r.x, r.y, double(r.x) + r.w, double(r.y) + r.h};
  if (!box.finite() || !box_meets(box, visible)) return;
  Rgb c = r.colour;
  if (call.options.dark_display) {
    if (r.mark)
      for (auto& ch : c) ch = uint8_t(16 + ch * 58 / 255);
    else
      c = dark_map_rgb(c, call.options.dark_floor);
  }
  call.canvas.set_transform(t);
  set_rgb(call.canvas, c, alpha_of(r.opacity));
  call.canvas.fill_rect(r.x, r.y, r.w, r.h);
}

// The wave of a wavy line: quadratic arcs of amplitude A alternating sides of the line.
lg::Path wave_path(lg::Point a, lg::Point b, double width) {
  lg::Path p;
  double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  if (!fin(length) || length < 0.001) return p;
  double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
  double amp = std::max(1.2 * width, 0.8), step = 2 * amp;
  auto at = [&](double d, double off) { return lg::Point{a.x + ux * d + nx * off, a.y + uy * d + ny * off}; };
  p.move_to(a);
  double pos = 0, side = -1;
  while (pos < length && pos < WAVE_LENGTH_LIMIT) {
    double q = std::min(pos + step, length);
    if (q <= pos) break;
    p.quad_to(at((pos + q) / 2, amp * side), at(q, 0));
    side = -side;
    pos = q;
  }
  return p;
}

void paint_line(PaintCall& call, const Line& l, const lg::Affine& t) {
  lg::Point a{l.x0, l.y0}, b{l.x1, l.y1};
  double w = l.width;
  if (!fin(a.x) || !fin(a.y) || !fin(b.x) || !fin(b.y) || !fin(w) || w <= 0) return;
  RasterCanvas& canvas = call.canvas;
  canvas.set_transform(t);
  set_rgb(canvas, call.options.map_colour(l.colour, l.contrast_background), alpha_of(l.opacity));
  double dx = b.x - a.x, dy = b.y - a.y, len = std::max(std::hypot(dx, dy), 0.001);
  lg::Point normal{-dy / len, dx / len};
  Stroke base{w, LineJoin::Round, LineCap::Butt, 4, {}, 0};
  switch (l.style) {
    case 3:
    case 4: {
      Stroke s = base;
      s.width = 0.6 * w;
      s.cap = l.style == 3 ? LineCap::Butt : LineCap::Round;
      canvas.set_stroke(s);
      std::vector<double> offsets = l.style == 3 ? std::vector<double>{-0.9, 0.9} : std::vector<double>{-1.8, 0, 1.8};
      for (double o : offsets) stroke_offset_segment(canvas, a, b, {normal.x * o * w, normal.y * o * w});
      return;
    }
    case 5: {
      Stroke s = base;
      s.width = 0.8 * w;
      s.cap = LineCap::Round;
      canvas.set_stroke(s);
      canvas.stroke_path(wave_path(a, b, w));
      return;
    }
    default: break;
  }
  std::vector<double> dashes;
  switch (l.style) {
    case 1: dashes = {1, 2}; break;
    case 2: dashes = {4, 2}; break;
    case 6: dashes = {1, 1}; break;
    case 7: dashes = {3, 1}; break;
    case 8: dashes = {3, 1, 1, 1}; break;
    default: break;
  }
  for (auto& d : dashes) d *= w;
  if (!dashes.empty() && !dash_usable(dashes, std::hypot(dx, dy))) dashes.clear();
  Stroke s = base;
  s.dashes = dashes;
  // Whole-pixel snapping of horizontal and vertical lines under a plain scale.
  bool plain = t.finite() && t.a > 0 && t.b == 0 && t.c == 0 && std::abs(t.a - t.d) <= 0.002 * t.a;
  bool vertical = a.x == b.x, horizontal = a.y == b.y;
  if (plain && vertical != horizontal) {
    if (vertical) {
      double W = std::max(std::round(w * t.a), 1.0), X = t.a * a.x + t.e, L = std::round(X - W / 2);
      double shift = (L + W / 2 - t.e) / t.a - a.x;
      s.width = W / t.a;
      a.x += shift;
      b.x += shift;
    } else {
      double W = std::max(std::round(w * t.d), 1.0), Y = t.d * a.y + t.f, L = std::round(Y - W / 2);
      double shift = (L + W / 2 - t.f) / t.d - a.y;
      s.width = W / t.d;
      a.y += shift;
      b.y += shift;
    }
  }
  canvas.set_stroke(std::move(s));
  canvas.stroke_path(segment(a, b));
}

void paint_polyline(PaintCall& call, const Polyline& ink, const lg::Affine& t, const lg::Rect& visible) {
  std::vector<lg::Point> pts;
  for (auto [x, y] : ink.points)
    if (fin(x) && fin(y) && std::abs(x) < 1'000'000 && std::abs(y) < 1'000'000) pts.push_back({x, y});
  if (pts.empty()) return;
  if (pts.size() == 1) pts.push_back(pts[0]);
  double width = fin(ink.width) ? std::clamp(double(ink.width), 0.25, 200.0) : 1.0;
  lg::Rect box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  lg::Path p;
  p.move_to(pts[0]);
  for (size_t i = 1; i < pts.size(); ++i) {
    p.line_to(pts[i]);
    box = box.united({pts[i].x, pts[i].y, pts[i].x, pts[i].y});
  }
  double grow = fin(ink.width) ? ink.width : 0;
  if (!box_meets({box.x0 - grow, box.y0 - grow, box.x1 + grow, box.y1 + grow}, visible)) return;
  call.canvas.set_transform(t);
  set_rgb(call.canvas, call.options.display_colour(ink.colour), alpha_of(ink.opacity));
  call.canvas.set_stroke({width, LineJoin::Round, LineCap::Round, 4, {}, 0});
  call.canvas.stroke_path(p);
}

LineCap cap_of(uint8_t cap) { return cap == 1 ? LineCap::Square : cap == 2 ? LineCap::Round : LineCap::Butt; }

void paint_path_data(PaintCall& call, const Path& item, const lg::Affine& t) {
  if (item.segments.empty()) return;
  lg::Path p = path_to_curves(item.segments);
  auto box = p.control_bounds();
  if (!box) return;
  lg::Rect dev = t.map_rect(*box);
  if (!dev.finite() || std::max({std::abs(dev.x0), std::abs(dev.x1), std::abs(dev.y0), std::abs(dev.y1)}) >
                           DEVICE_EXTENT_LIMIT)
    return;
  RasterCanvas& canvas = call.canvas;
  canvas.set_transform(t);
  if (!std::holds_alternative<FillNone>(item.fill)) {
    set_fill_paint(canvas, item.fill, call.options);
    canvas.fill_path(p);
  }
  if (item.stroke) {
    set_rgb(canvas, call.options.display_colour(*item.stroke), 1);
    Stroke s{fin(item.stroke_width) ? std::clamp(double(item.stroke_width), 0.25, 200.0) : 0.75, LineJoin::Round,
             cap_of(item.cap), 4, {}, 0};
    if (!item.dash.empty() && item.dash.size() <= DASH_VALUES_LIMIT) {
      std::vector<double> d(item.dash.begin(), item.dash.end());
      if (dash_usable(d, p.polygon_length())) s.dashes = std::move(d);
    }
    canvas.set_stroke(std::move(s));
    canvas.stroke_path(p);
  }
}

void paint_children(PaintCall& call, const DrawList& items, const lg::Affine& t, const lg::Rect& visible,
                    uint32_t depth) {
  if (depth >= GROUP_DEPTH_LIMIT) return;
  for (const auto& child : items) paint_display_item(call, child, t, visible, depth + 1);
}

void paint_local(PaintCall& call, const DrawList& items, const lg::Affine& t, const lg::Affine& local,
                 const lg::Rect& visible, uint32_t depth) {
  auto inv = local.inverse();
  if (!inv) return;
  paint_children(call, items, t * local, inv->map_rect(visible), depth);
}

fonts::FaceRef mark_face(fonts::FontDatabase& db) { return fonts::fontdb_resolve_family(db, MARK_FAMILY, false, false).face; }

// The face that draws `c`: the mark face when it has it, else a fallback for it.
std::optional<fonts::FaceRef> face_for(fonts::FontDatabase& db, const fonts::FaceRef& mark, uint32_t c) {
  if (mark->glyph_index(c) != 0) return mark;
  return fonts::fontdb_face_for_char(db, c, mark->id(), false, false);
}

void fill_glyph(PaintCall& call, const fonts::FaceRef& face, uint32_t glyph, const lg::Affine& t, double x, double y,
                double size) {
  auto outline = fonts::fontdb_glyph_outline_cached(call.fonts, face, glyph);
  if (outline->elements.empty() || outline->elements.size() > GLYPH_OUTLINE_ELEMENT_LIMIT) return;
  double s = size / std::max(face->units_per_em(), 1.0);
  call.canvas.set_transform(t * lg::Affine{s, 0, 0, s, x, y});
  call.canvas.fill_path(glyph_path(*outline));
}

void paint_mark_char(PaintCall& call, const MarkChar& m, const lg::Affine& t) {
  if (!fin(m.x) || !fin(m.y) || !fin(m.size)) return;
  auto mark = mark_face(call.fonts);
  auto face = face_for(call.fonts, mark, m.ch);
  if (!face) return;
  set_rgb(call.canvas, call.options.display_colour(m.colour.value_or(call.options.default_text_colour)),
          229.0f / 255.0f);
  fill_glyph(call, *face, (*face)->glyph_index(m.ch), t, m.x, m.y, m.size);
}

void paint_mark_label(PaintCall& call, const MarkLabel& l, const lg::Affine& t) {
  if (!fin(l.x) || !fin(l.y) || !fin(l.size)) return;
  auto mark = mark_face(call.fonts);
  set_rgb(call.canvas, call.options.display_colour(call.options.default_text_colour), 229.0f / 255.0f);
  double pen = l.x;
  for (uint32_t c : loom::utf8::CodePoints(l.text)) {
    fonts::FaceRef face = face_for(call.fonts, mark, c).value_or(mark);
    uint32_t glyph = face->glyph_index(c);
    fill_glyph(call, face, glyph, t, pen, l.y, l.size);
    pen += face->glyph_advance(glyph) * l.size / std::max(face->units_per_em(), 1.0);
  }
}

}  // namespace

bool dash_usable(std::span<const double> pattern, double path_length) {
  return lg::dash_pattern_usable(pattern, path_length, DASH_LIMIT);
}

void stroke_offset_segment(RasterCanvas& canvas, lg::Point a, lg::Point b, lg::Point offset) {
  canvas.stroke_path(segment({a.x + offset.x, a.y + offset.y}, {b.x + offset.x, b.y + offset.y}));
}

lg::Path glyph_path(const fonts::GlyphPath& glyph) {
  lg::Path p;
  for (const auto& e : glyph.elements) {
    const auto& q = e.pts;
    switch (e.verb) {
      case fonts::PathVerb::MoveTo: p.move_to({q[0], q[1]}); break;
      case fonts::PathVerb::LineTo: p.line_to({q[0], q[1]}); break;
      case fonts::PathVerb::QuadTo: p.quad_to({q[0], q[1]}, {q[2], q[3]}); break;
      case fonts::PathVerb::CurveTo: p.cubic_to({q[0], q[1]}, {q[2], q[3]}, {q[4], q[5]}); break;
      case fonts::PathVerb::Close: p.close(); break;
    }
  }
  return p;
}

void paint_display_item(PaintCall& call, const DrawOp& op, const lg::Affine& t, const lg::Rect& visible,
                        uint32_t depth) {
  std::visit(
      [&](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Glyphs>) {
          paint_glyph_run(call, item, t, visible);
        } else if constexpr (std::is_same_v<T, FillRect>) {
          paint_fill_rect(call, item, t, visible);
        } else if constexpr (std::is_same_v<T, Line>) {
          paint_line(call, item, t);
        } else if constexpr (std::is_same_v<T, Image>) {
          paint_picture(call, item, t, visible);
        } else if constexpr (std::is_same_v<T, Shape>) {
          paint_shape(call, item, t);
        } else if constexpr (std::is_same_v<T, Polyline>) {
          paint_polyline(call, item, t, visible);
        } else if constexpr (std::is_same_v<T, Path>) {
          paint_path_data(call, item, t);
        } else if constexpr (std::is_same_v<T, Figure>) {
          paint_children(call, item.items, t, visible, depth);
        } else if constexpr (std::is_same_v<T, MarkChar>) {
          paint_mark_char(call, item, t);
        } else if constexpr (std::is_same_v<T, VerticalText>) {
          double ox = fin(item.x) ? item.x : 0, oy = fin(item.y) ? item.y : 0;
          lg::Affine local = item.direction == 1   ? lg::Affine{0, 1, -1, 0, ox, oy}
                             : item.direction == 2 ? lg::Affine{0, -1, 1, 0, ox, oy}
                                                   : lg::Affine{};
          paint_local(call, item.items, t, local, visible, depth);
        } else if constexpr (std::is_same_v<T, Transform>) {
          double angle = fin(item.rotation) ? std::fmod(double(item.rotation), 360.0) : 0;
          if (angle < 0) angle += 360;
          double cx = fin(item.cx) ? item.cx : 0, cy = fin(item.cy) ? item.cy : 0;
          lg::Affine local = lg::Affine::translate(cx, cy) * lg::Affine::rotate(angle * std::numbers::pi / 180) *
                             lg::Affine::scale(item.flip_h ? -1 : 1, item.flip_v ? -1 : 1) *
                             lg::Affine::translate(-cx, -cy);
          paint_local(call, item.items, t, local, visible, depth);
        } else if constexpr (std::is_same_v<T, Clip>) {
          lg::Rect box{item.x, item.y, double(item.x) + item.w, double(item.y) + item.h};
          if (!box.finite() || !box_meets(box, visible)) return;
          call.canvas.set_transform(t);
          call.canvas.push_layer(lg::rect_path(item.x, item.y, item.w, item.h), 1.0f);
          lg::Rect inner{std::max(box.x0, visible.x0), std::max(box.y0, visible.y0), std::min(box.x1, visible.x1),
                         std::min(box.y1, visible.y1)};
          paint_children(call, item.items, t, inner, depth);
          call.canvas.pop_layer();
        } else if constexpr (std::is_same_v<T, FillPath>) {
          paint_effect_outline(call, item, t, visible);
        } else if constexpr (std::is_same_v<T, MarkLabel>) {
          paint_mark_label(call, item, t);
        }
      },
      op.value);
}

}  // namespace penloom::render
