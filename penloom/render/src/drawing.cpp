#include "penloom/render/drawing.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "penloom/doc/connectors.hpp"

namespace penloom::render {

namespace {

constexpr float kMinWidth = 1.1920929e-7f;

bool fin(float v) { return std::isfinite(v); }

float outline_width(float s) { return s > 0 && fin(s) ? std::clamp(s, 0.25f, 200.0f) : 0.75f; }
float arrow_scale(float s) { return fin(s) ? std::clamp(s, 2.0f, 200.0f) : 2.0f; }
float size_factor(doc::ArrowSize s) {
  return s == doc::ArrowSize::small ? 2.0f : s == doc::ArrowSize::large ? 5.0f : 3.0f;
}

float pull_back(float stroke_width, doc::ArrowStyle style, doc::LineCap cap) {
  float E = outline_width(stroke_width), u = arrow_scale(stroke_width);
  float L = size_factor(style.length) * u, W = size_factor(style.width) * u;
  float c = cap == doc::LineCap::flat ? 0 : E * 0.5f;
  return std::max(0.0f, std::min(L, c + E * L / std::max(W, kMinWidth)));
}

DrawOp triangle(std::pair<float, float> tip, std::pair<float, float> dir, Rgb colour, float stroke_width,
                doc::ArrowStyle style) {
  float u = arrow_scale(stroke_width);
  float L = size_factor(style.length) * u, W = size_factor(style.width) * u;
  float bx = tip.first - L * dir.first, by = tip.second - L * dir.second;
  float px = -dir.second * W * 0.5f, py = dir.first * W * 0.5f;
  Path p;
  p.segments = {{PathSegKind::Move, {{tip.first, tip.second}}},
                {PathSegKind::Line, {{bx + px, by + py}}},
                {PathSegKind::Line, {{bx - px, by - py}}},
                {PathSegKind::Close, {}}};
  p.fill = FillSolid{colour, 1};
  p.stroke_width = 0;
  p.cap = 0;
  return p;
}

std::pair<float, float> unit_or(float dx, float dy, std::pair<float, float> fallback) {
  float len = std::hypot(dx, dy);
  if (fin(len) && len > 1e-6f) return {dx / len, dy / len};
  return fallback;
}

uint8_t cap_code(doc::LineCap cap) { return cap == doc::LineCap::square ? 1 : cap == doc::LineCap::round ? 2 : 0; }

std::vector<float> dash_of(const doc::ShapeExtra* extra, float width) {
  if (!extra || !extra->dash) return {};
  return extra->dash->segments(width);
}

std::vector<PathSeg> to_segs(const std::vector<doc::PathSeg>& in) {
  std::vector<PathSeg> out;
  for (const auto& s : in) {
    if (s.kind == doc::PathSeg::Kind::cubic)
      out.push_back({PathSegKind::Cubic, {{s.c1.x, s.c1.y}, {s.c2.x, s.c2.y}, {s.to.x, s.to.y}}});
    else
      out.push_back({s.kind == doc::PathSeg::Kind::line ? PathSegKind::Line : PathSegKind::Move, {{s.to.x, s.to.y}}});
  }
  return out;
}

}  // namespace

Fill layout_fill_paint(const std::optional<doc::Fill>& fill, float x, float y, float w, float h) {
  if (!fill) return FillNone{};
  doc::Paint paint = doc::resolve_fill(*fill);
  if (auto* s = std::get_if<doc::SolidPaint>(&paint)) return FillSolid{s->color, 1 - s->transparency / 100};
  auto* g = std::get_if<doc::GradientPaint>(&paint);
  if (!g) return FillNone{};
  const doc::Gradient& grad = *g->gradient;
  std::vector<FillStop> stops;
  for (const auto& st : grad.stops) stops.push_back({st.pos / 100, st.color, 1 - st.transparency / 100});
  if (auto* path = std::get_if<doc::PathGradient>(&grad.kind)) {
    float x0 = x + path->focus[0] * w / 100, y0 = y + path->focus[1] * h / 100;
    float x1 = x + w - path->focus[2] * w / 100, y1 = y + h - path->focus[3] * h / 100;
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float r = 0.01f;
    for (float px : {x, x + w})
      for (float py : {y, y + h}) r = std::max(r, std::hypot(px - cx, py - cy));
    return FillRadial{r, cx, cy, std::move(stops)};
  }
  const auto& lin = std::get<doc::LinearGradient>(grad.kind);
  float a = lin.angle * 0.017453292f;
  float dx = std::cos(a), dy = std::sin(a);
  if (lin.scaled && w > 0 && h > 0) dx /= w, dy /= h;
  auto [ux, uy] = unit_or(dx, dy, {1, 0});
  float len = std::hypot(dx, dy);
  if (!(fin(len) && len > 0)) ux = 1, uy = 0;
  float L = (std::abs(ux) * w + std::abs(uy) * h) / 2, cx = x + w / 2, cy = y + h / 2;
  return FillLinear{cx - L * ux, cy - L * uy, cx + L * ux, cy + L * uy, std::move(stops)};
}

void path_pull_back_ends(std::vector<PathSeg>& segs, float start, std::pair<float, float> F, float end,
                         std::pair<float, float> G) {
  if (segs.empty()) return;
  bool single = segs.size() == 2 && segs[0].kind == PathSegKind::Move && segs[1].kind == PathSegKind::Line;
  float share_a = 0.5f, share_b = 0.5f;
  if (single) {
    share_a = start / std::max(start + end, kMinWidth);
    share_b = end / std::max(start + end, kMinWidth);
  }
  auto dist = [](const float (&p)[2], const float (&q)[2]) { return std::hypot(p[0] - q[0], p[1] - q[1]); };
  auto endpoint = [](PathSeg& s) -> float(*) { return s.kind == PathSegKind::Cubic ? s.pts[2] : s.pts[0]; };
  // Both lengths are measured before either end moves.
  float d_start = -1, d_end = 0;
  if (segs[0].kind == PathSegKind::Move && segs.size() > 1 &&
      (segs[1].kind == PathSegKind::Line || segs[1].kind == PathSegKind::Cubic))
    d_start = dist(segs[0].pts[0], segs[1].pts[0]);
  PathSeg& last = segs.back();
  bool end_ok = last.kind == PathSegKind::Line || last.kind == PathSegKind::Cubic;
  if (end_ok) {
    if (last.kind == PathSegKind::Cubic) {
      d_end = dist(last.pts[2], last.pts[1]);
    } else if (segs.size() > 1) {
      PathSeg& prev = segs[segs.size() - 2];
      if (prev.kind != PathSegKind::Close) d_end = dist(last.pts[0], {endpoint(prev)[0], endpoint(prev)[1]});
    }
  }
  if (d_start >= 0) {
    float limit = d_start * share_a;
    float m = fin(limit) ? std::min(start, limit) : 0;
    segs[0].pts[0][0] -= F.first * m;
    segs[0].pts[0][1] -= F.second * m;
  }
  if (end_ok) {
    float limit = d_end * share_b;
    float m = fin(limit) ? std::min(end, limit) : 0;
    float* p = endpoint(last);
    p[0] -= G.first * m;
    p[1] -= G.second * m;
  }
}

std::optional<DrawOp> arrowhead_at_path_end(const std::vector<std::pair<float, float>>& pts, Rgb colour,
                                            float stroke_width, doc::ArrowStyle style) {
  if (pts.size() < 2) return std::nullopt;
  auto T = pts.back();
  for (size_t i = pts.size() - 1; i-- > 0;) {
    if (pts[i] == T) continue;
    float dx = T.first - pts[i].first, dy = T.second - pts[i].second, len = std::hypot(dx, dy);
    if (!(len > kMinWidth) || !fin(len)) return std::nullopt;
    return triangle(T, {dx / len, dy / len}, colour, stroke_width, style);
  }
  return std::nullopt;
}

void draw_shape(const ShapeView& s, bool hide_ink, DrawList& out) {
  using K = doc::ShapeKind;
  static const doc::ShapeExtra no_extra;
  const doc::ShapeExtra& extra = s.extra ? *s.extra : no_extra;
  float E = outline_width(s.stroke_width);
  uint8_t cap = cap_code(extra.cap);
  bool is_line = s.kind == K::line || s.kind == K::straightConnector || s.kind == K::elbowConnector ||
                 s.kind == K::curvedConnector;
  if (is_line) {
    float bx = s.w, by = s.h;
    if (s.kind == K::elbowConnector || s.kind == K::curvedConnector) {
      bool across = std::abs(s.w) > 0.01f || std::abs(s.h) < 0.01f;
      bx = across ? 1 : 0, by = across ? 0 : 1;
    }
    auto G = unit_or(bx, by, {1, 0});
    std::pair<float, float> F = std::hypot(bx, by) > 1e-6f && fin(std::hypot(bx, by)) ? std::pair{-G.first, -G.second}
                                                                                         : std::pair{-1.0f, 0.0f};
    float a = extra.arrowStart && s.stroke ? pull_back(s.stroke_width, extra.startStyle, extra.cap) : 0;
    float b = extra.arrowEnd && s.stroke ? pull_back(s.stroke_width, extra.endStyle, extra.cap) : 0;
    if (s.kind == K::line) {
      std::vector<PathSeg> seg{{PathSegKind::Move, {{s.x, s.y}}}, {PathSegKind::Line, {{s.x + s.w, s.y + s.h}}}};
      path_pull_back_ends(seg, a, F, b, G);
      float x0 = seg[0].pts[0][0], y0 = seg[0].pts[0][1], x1 = seg[1].pts[0][0], y1 = seg[1].pts[0][1];
      Shape item;
      item.kind = ShapeKind::line;
      if (fin(x0) && fin(y0) && fin(x1) && fin(y1))
        item.x = std::min(x0, x1), item.y = std::min(y0, y1), item.w = std::abs(x1 - x0), item.h = std::abs(y1 - y0);
      item.dash = dash_of(&extra, s.stroke_width);
      item.effects = s.effects;
      item.stroke = s.stroke;
      item.stroke_width = s.stroke_width;
      item.cap = cap;
      out.push_back(std::move(item));
    } else {
      auto path = doc::connector_path(s.kind, s.w, s.h);
      Path item;
      item.segments = path_translate(path ? to_segs(*path) : std::vector<PathSeg>{}, s.x, s.y);
      path_pull_back_ends(item.segments, a, F, b, G);
      item.dash = dash_of(&extra, E);
      item.stroke = s.stroke;
      item.stroke_width = E;
      item.cap = cap;
      out.push_back(std::move(item));
    }
    if (s.stroke) {
      if (extra.arrowStart) out.push_back(triangle({s.x, s.y}, F, *s.stroke, s.stroke_width, extra.startStyle));
      if (extra.arrowEnd) out.push_back(triangle({s.x + s.w, s.y + s.h}, G, *s.stroke, s.stroke_width, extra.endStyle));
    }
    return;
  }
  if (s.kind == K::freeform && s.freeform) {
    const auto& ff = *s.freeform;
    if (ff.ink && hide_ink) return;
    float sx = ff.w > 0 ? s.w / ff.w : 1, sy = ff.h > 0 ? s.h / ff.h : 1;
    if (!fin(sx)) sx = 1;
    if (!fin(sy)) sy = 1;
    float g = fin(s.stroke_width) ? std::clamp(s.stroke_width, 0.0f, 200.0f) : 0.75f;
    float m = g == 0 ? 0.75f : std::max(0.25f, g);
    Fill fill = layout_fill_paint(s.fill, s.x, s.y, s.w, s.h);
    bool has_fill = !std::holds_alternative<FillNone>(fill);
    for (size_t i = 0; i < std::min(ff.paths.size(), FREEFORM_PATH_LIMIT); ++i) {
      const auto& fp = ff.paths[i];
      std::vector<std::pair<float, float>> pts;
      for (size_t k = 0; k < std::min(fp.pts.size(), FREEFORM_POINT_LIMIT); ++k)
        pts.emplace_back(s.x + fp.pts[k][0] * sx, s.y + fp.pts[k][1] * sy);
      if (!ff.ink && (has_fill || fp.closed)) {
        Path item;
        for (size_t k = 0; k < pts.size(); ++k)
          item.segments.push_back({k == 0 ? PathSegKind::Move : PathSegKind::Line, {{pts[k].first, pts[k].second}}});
        if (fp.closed) item.segments.push_back({PathSegKind::Close, {}});
        item.fill = fill;
        item.dash = dash_of(&extra, m);
        item.stroke = s.stroke;
        item.stroke_width = m;
        item.cap = cap;
        out.push_back(std::move(item));
        if (!fp.closed && s.stroke && extra.arrowEnd)
          if (auto head = arrowhead_at_path_end(pts, *s.stroke, m, extra.endStyle)) out.push_back(std::move(*head));
        continue;
      }
      if (!s.stroke) continue;
      if (fp.closed && !pts.empty()) pts.push_back(pts.front());
      if (!fp.closed && extra.arrowEnd)
        if (auto head = arrowhead_at_path_end(pts, *s.stroke, g, extra.endStyle)) out.push_back(std::move(*head));
      out.push_back(Polyline{std::move(pts), std::max(0.25f, g), ff.alpha, *s.stroke});
    }
    return;
  }
  Shape item;
  item.kind = static_cast<ShapeKind>(s.kind);
  if (extra.corner) item.adjust = int32_t(std::min<uint32_t>(*extra.corner, INT32_MAX));
  item.x = s.x, item.y = s.y, item.w = s.w, item.h = s.h;
  item.fill = layout_fill_paint(s.fill, s.x, s.y, s.w, s.h);
  item.dash = dash_of(&extra, s.stroke_width);
  item.effects = s.effects;
  item.stroke = s.stroke;
  item.stroke_width = s.stroke_width;
  item.cap = cap;
  out.push_back(std::move(item));
}

void paint_check_box(float x, float y, float w, float h, bool checked, Rgb colour, float opacity, DrawList& out) {
  float d = std::max(0.0f, std::min({h / 4, w / 4, 1.16f}));
  if (!fin(d)) d = 0;
  float iw = std::max(w - 2 * d, 0.5f), ih = std::max(h - 2 * d, 0.5f);
  if (std::isinf(iw)) iw = 0;
  if (std::isinf(ih)) ih = 0;
  float ix = fin(x + d) ? x + d : 0, iy = fin(y + d) ? y + d : 0;
  Shape box;
  box.x = ix, box.y = iy, box.w = iw, box.h = ih;
  box.stroke = colour;
  box.stroke_width = 0.72f;
  out.push_back(std::move(box));
  if (!checked) return;
  out.push_back(Line{std::nullopt, ix, iy, ix + iw, iy + ih, 0.48f, opacity, 0, colour});
  out.push_back(Line{std::nullopt, ix + iw, iy, ix, iy + ih, 0.48f, opacity, 0, colour});
}

RevisionColours::RevisionColours(const doc::Document& document) {
  std::unordered_map<std::string_view, uint32_t> authors;
  for (const auto& r : document.revisions) {
    auto [it, fresh] = authors.try_emplace(r.author, uint32_t(std::min<size_t>(authors.size(), UINT32_MAX)));
    ordinal_.push_back(it->second);
  }
}

Rgb RevisionColours::of(uint32_t revision) const {
  static constexpr Rgb kPalette[] = {{0xB0, 0x1E, 0x8F}, {0x1E, 0x6E, 0xB0}, {0x2E, 0x8B, 0x3E},
                                     {0xC0, 0x5A, 0x10}, {0x70, 0x3C, 0xB0}, {0x0E, 0x7C, 0x86}};
  if (revision >= ordinal_.size()) return kPalette[0];
  return kPalette[ordinal_[revision] % 6];
}

uint8_t line_pattern_for_border(uint8_t style) {
  switch (style) {
    case 2: return 3;
    case 3: return 6;
    case 4: return 7;
    case 5: return 0;
    case 6: return 4;
    case 7: return 8;
    case 8: return 5;
    default: return 0;
  }
}

float minimum_line_width(uint8_t style) { return style == 5 ? 1.5f : 0.25f; }

void paint_border_box(const BorderRecord& b, float left, float right, float top, float bottom, float opacity,
                      DrawList& out) {
  float w = std::max(b.width, minimum_line_width(b.style)), h = w / 2;
  uint8_t pattern = line_pattern_for_border(b.style);
  Rgb colour = b.colour.value_or(Rgb{0, 0, 0});
  float l = left - b.space, r = right + b.space;
  auto line = [&](float x0, float y0, float x1, float y1) {
    out.push_back(Line{std::nullopt, x0, y0, x1, y1, w, opacity, pattern, colour});
  };
  line(l - h, top, r + h, top);
  line(l - h, bottom, r + h, bottom);
  line(l, top, l, bottom);
  line(r, top, r, bottom);
}

ItemTransform compose_transform(const ItemTransform& t, const ItemTransform& p) {
  bool mirrors = p.flip_h != p.flip_v;
  float r = mirrors ? p.rotation - t.rotation : p.rotation + t.rotation;
  float out = 0;
  if (fin(r)) {
    float m = std::fmod(r, 360.0f);
    if (m < 0) m += 360;
    if (m >= 0 && m < 360) out = m;
  }
  return {out, t.flip_h != p.flip_h, t.flip_v != p.flip_v};
}

}  // namespace penloom::render
