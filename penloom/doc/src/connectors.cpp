// Connection sites, connector paths and rerouting, object resizing and fill resolution.

#include "penloom/doc/connectors.hpp"

#include <algorithm>
#include <cmath>

namespace penloom::doc {

namespace {
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
float clamp_finite(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }
// The side limit of a connector's box when rerouting.
constexpr float kMaxBoxSide = 15840;

// Rotates and mirrors p about the frame's centre.
std::optional<Point> place(const ShapeFrame& f, Point p) {
  float mx = f.x + f.w / 2, my = f.y + f.h / 2;
  float a = 0;
  if (std::isfinite(f.rot)) {
    float r = std::fmod(f.rot, 360.0f);
    if (r < 0) r += 360;
    if (r >= 0 && r < 360) a = r * 0.017453292f;
  }
  float dx = (p.x - mx) * (f.flipH ? -1.0f : 1.0f), dy = (p.y - my) * (f.flipV ? -1.0f : 1.0f);
  Point out{mx + dx * std::cos(a) - dy * std::sin(a), my + dx * std::sin(a) + dy * std::cos(a)};
  if (!std::isfinite(out.x) || !std::isfinite(out.y)) return std::nullopt;
  return out;
}
}  // namespace

bool is_connector(ShapeKind k) {
  return k == ShapeKind::straightConnector || k == ShapeKind::elbowConnector || k == ShapeKind::curvedConnector;
}

std::vector<Point> connection_sites(ShapeKind kind, float w, float h) {
  w = finite_or(w, 0);
  h = finite_or(h, 0);
  float cx = w / 2, cy = h / 2, k = 0.70710677f;
  switch (kind) {
    case ShapeKind::ellipse:
      return {{cx, 0},          {cx - k * cx, cy - k * cy}, {0, cy}, {cx - k * cx, cy + k * cy},
              {cx, h},          {cx + k * cx, cy + k * cy}, {w, cy}, {cx + k * cx, cy - k * cy}};
    case ShapeKind::triangle: return {{cx, 0}, {cx / 2, cy}, {0, h}, {cx, h}, {w, h}, {cx + cx / 2, cy}};
    case ShapeKind::rightTriangle: return {{0, 0}, {0, cy}, {0, h}, {cx, h}, {w, h}, {cx, cy}};
    case ShapeKind::line:
    case ShapeKind::straightConnector:
    case ShapeKind::elbowConnector:
    case ShapeKind::curvedConnector: return {{0, 0}, {w, h}};
    default: return {{cx, 0}, {0, cy}, {cx, h}, {w, cy}};
  }
}

std::optional<Point> connection_site_position(ShapeKind kind, const ShapeFrame& f, std::size_t site) {
  auto sites = connection_sites(kind, f.w, f.h);
  if (site >= sites.size()) return std::nullopt;
  return place(f, Point{sites[site].x + f.x, sites[site].y + f.y});
}

std::optional<NearestSite> nearest_connection_site(ShapeKind kind, const ShapeFrame& f, Point p) {
  std::optional<NearestSite> best;
  std::size_t n = connection_sites(kind, f.w, f.h).size();
  for (std::size_t i = 0; i < n; ++i) {
    auto pos = connection_site_position(kind, f, i);
    if (!pos) continue;
    float d = std::hypot(pos->x - p.x, pos->y - p.y);
    if (!best || std::strong_order(d, best->distance) < 0) best = NearestSite{*pos, i, d};
  }
  return best;
}

std::optional<std::vector<PathSeg>> connector_path(ShapeKind kind, float dx, float dy) {
  dx = finite_or(dx, 0);
  dy = finite_or(dy, 0);
  using K = PathSeg::Kind;
  PathSeg start{K::move, {}, {}, {0, 0}};
  switch (kind) {
    case ShapeKind::straightConnector: return std::vector<PathSeg>{start, {K::line, {}, {}, {dx, dy}}};
    case ShapeKind::elbowConnector:
      return std::vector<PathSeg>{start, {K::line, {}, {}, {dx / 2, 0}}, {K::line, {}, {}, {dx / 2, dy}}, {K::line, {}, {}, {dx, dy}}};
    case ShapeKind::curvedConnector: return std::vector<PathSeg>{start, {K::cubic, {dx / 2, 0}, {dx / 2, dy}, {dx, dy}}};
    default: return std::nullopt;
  }
}

namespace {
struct Member {
  uint32_t id = 0;
  ShapeFrame frame;
  std::optional<ShapeKind> kind;
};

Member member_of(const object::GroupChild& c) {
  Member m;
  m.frame.x = c.x;
  m.frame.y = c.y;
  auto take = [&](float w, float h, const Float& f) {
    m.frame.w = w;
    m.frame.h = h;
    m.frame.rot = f.rot;
    m.frame.flipH = f.flipH;
    m.frame.flipV = f.flipV;
  };
  if (auto* s = c.obj.get<object::Shape>()) {
    take(s->w, s->h, s->float_);
    m.kind = s->kind;
    m.id = s->extra.id;
  } else if (auto* i = c.obj.get<object::Image>()) {
    take(i->w, i->h, i->float_);
  } else if (auto* g = c.obj.get<object::Graphic>()) {
    take(g->w, g->h, g->float_);
  } else if (auto* gr = c.obj.get<object::Group>()) {
    take(gr->w, gr->h, gr->float_);
  }
  return m;
}
}  // namespace

bool reroute_connectors(InlineObject& obj) {
  auto* g = obj.get<object::Group>();
  if (!g) return false;
  auto scale = [](float outer, float inner) {
    return (std::isfinite(inner) && inner > 0) ? finite_or(outer, 0) / inner : 1.0f;
  };
  float sx = scale(g->w, g->ch_w), sy = scale(g->h, g->ch_h);
  if (!(std::isfinite(sx) && sx > 0 && std::isfinite(sy) && sy > 0)) return false;
  std::vector<Member> members;
  for (const auto& c : g->children) members.push_back(member_of(c));
  auto glued = [&](const std::optional<ConnEnd>& end) -> std::optional<Point> {
    if (!end) return std::nullopt;
    for (const Member& m : members)
      if (m.id == end->id) {
        if (!m.kind) return std::nullopt;
        return connection_site_position(*m.kind, m.frame, end->site);
      }
    return std::nullopt;
  };
  bool changed = false;
  for (auto& c : g->children) {
    auto* s = c.obj.get<object::Shape>();
    if (!s || !is_connector(s->kind) || (!s->extra.start && !s->extra.end)) continue;
    auto gs = glued(s->extra.start), ge = glued(s->extra.end);
    // The current ends: the box scaled to points, limited, placed, and back in member units.
    ShapeFrame box{c.x * sx, c.y * sy, std::clamp(finite_or(s->w * sx, 0), 0.0f, kMaxBoxSide),
                   std::clamp(finite_or(s->h * sy, 0), 0.0f, kMaxBoxSide), s->float_.rot, s->float_.flipH, s->float_.flipV};
    auto cs = place(box, {box.x, box.y}), ce = place(box, {box.x + box.w, box.y + box.h});
    Point a = gs ? *gs : (cs ? Point{cs->x / sx, cs->y / sy} : Point{NAN, NAN});
    Point b = ge ? *ge : (ce ? Point{ce->x / sx, ce->y / sy} : Point{NAN, NAN});
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    if (bool(gs) != bool(ge) &&
        (std::abs(b.x - a.x) * sx > kMaxHalfGluedExtent || std::abs(b.y - a.y) * sy > kMaxHalfGluedExtent))
      continue;
    float nx = std::min(a.x, b.x), ny = std::min(a.y, b.y), nw = std::abs(b.x - a.x), nh = std::abs(b.y - a.y);
    bool fh = b.x < a.x, fv = b.y < a.y;
    if (std::abs(nx - c.x) < 0.01f && std::abs(ny - c.y) < 0.01f && std::abs(nw - s->w) < 0.01f &&
        std::abs(nh - s->h) < 0.01f && fh == s->float_.flipH && fv == s->float_.flipV && s->float_.rot == 0)
      continue;
    c.x = nx;
    c.y = ny;
    s->w = nw;
    s->h = nh;
    s->float_.flipH = fh;
    s->float_.flipV = fv;
    s->float_.rot = 0;
    changed = true;
  }
  return changed;
}

void set_size(InlineObject& o, float w, float h) {
  auto apply = [&](float& ow, float& oh, Float& f) {
    if (!(ow == w)) f.relW.reset();
    if (!(oh == h)) f.relH.reset();
    ow = w;
    oh = h;
  };
  if (auto* i = o.get<object::Image>()) apply(i->w, i->h, i->float_);
  else if (auto* g = o.get<object::Graphic>()) apply(g->w, g->h, g->float_);
  else if (auto* s = o.get<object::Shape>()) apply(s->w, s->h, s->float_);
  else if (auto* gr = o.get<object::Group>()) apply(gr->w, gr->h, gr->float_);
}

Paint resolve_fill(const Fill& fill) {
  if (const auto* s = std::get_if<SolidFill>(&fill.value))
    return SolidPaint{s->color, clamp_finite(s->transparency, 0, 100)};
  const auto& owned = std::get<loom::Owned<Gradient>>(fill.value);
  if (!owned) return std::monostate{};
  Gradient g = *owned;
  if (g.stops.size() > 10) g.stops.resize(10);
  for (GradStop& s : g.stops) {
    s.pos = clamp_finite(s.pos, 0, 100);
    s.transparency = clamp_finite(s.transparency, 0, 100);
  }
  std::stable_sort(g.stops.begin(), g.stops.end(), [](const GradStop& a, const GradStop& b) { return a.pos < b.pos; });
  if (g.stops.empty()) return std::monostate{};
  if (g.stops.size() == 1) return SolidPaint{g.stops[0].color, g.stops[0].transparency};
  if (auto* l = std::get_if<LinearGradient>(&g.kind)) {
    float a = std::fmod(clamp_finite(l->angle, -1000000, 1000000), 360.0f);
    if (a < 0) a += 360;
    l->angle = a >= 360 ? 0 : a;
  } else {
    auto& p = std::get<PathGradient>(g.kind);
    for (float& v : p.focus) v = clamp_finite(v, -1000, 1000);
  }
  if (g.tile)
    for (float& v : *g.tile) v = clamp_finite(v, -1000, 1000);
  return GradientPaint{loom::Arc<Gradient>::make(std::move(g))};
}

}  // namespace penloom::doc
