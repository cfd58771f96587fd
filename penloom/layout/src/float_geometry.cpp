// Float sizes, positions and wrap exclusions.

#include "penloom/layout/float_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace penloom::layout {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kMinMarginWidth = 18;
constexpr float kMatchSlack = 0.5f;

float fin(float v) { return std::isfinite(v) ? v : 0.f; }

// The two horizontal margins (left with the gutter, right), swapped on the even pages of a
// mirrored section.
std::pair<float, float> side_margins(const FloatContext& c) {
  const SectionGeometry& g = c.geometry;
  float l = fin(g.left) + fin(g.gutter), r = fin(g.right);
  if (c.mirror && (c.page_index & 1u) == 0 && std::isfinite(r - l)) std::swap(l, r);
  return {l, r};
}

bool odd_page(const FloatContext& c) { return (c.page_index & 1u) != 0; }

float margin_width(const SectionGeometry& g) {
  return std::max(fin(g.page_width) - fin(g.left) - fin(g.right) - fin(g.gutter), kMinMarginWidth);
}

float rel_width(const FloatContext& c, doc::RelSizeFrom from) {
  const SectionGeometry& g = c.geometry;
  const auto [l, r] = side_margins(c);
  switch (from) {
    case doc::RelSizeFrom::margin: return margin_width(g);
    case doc::RelSizeFrom::page:
    case doc::RelSizeFrom::topMargin:
    case doc::RelSizeFrom::bottomMargin: return fin(g.page_width);
    case doc::RelSizeFrom::leftMargin: return l;
    case doc::RelSizeFrom::rightMargin: return r;
    case doc::RelSizeFrom::insideMargin: return odd_page(c) ? r : l;
    case doc::RelSizeFrom::outsideMargin: return odd_page(c) ? l : r;
  }
  return 0;
}

float rel_height(const FloatContext& c, doc::RelSizeFrom from) {
  const SectionGeometry& g = c.geometry;
  const float top = std::fabs(fin(g.top)), bottom = std::fabs(fin(g.bottom));
  switch (from) {
    case doc::RelSizeFrom::margin: return fin(g.page_height) - top - bottom;
    case doc::RelSizeFrom::page:
    case doc::RelSizeFrom::leftMargin:
    case doc::RelSizeFrom::rightMargin: return fin(g.page_height);
    case doc::RelSizeFrom::topMargin: return top;
    case doc::RelSizeFrom::bottomMargin: return bottom;
    case doc::RelSizeFrom::insideMargin:
    case doc::RelSizeFrom::outsideMargin: return odd_page(c) ? top : bottom;
  }
  return 0;
}

float rel_size(const std::optional<doc::RelSize>& rel, float reference, float current) {
  if (!rel || rel->pct == 0) return current;
  float size = static_cast<float>(double(rel->pct) * std::max(reference, 0.f) / 100000.0);
  if (!std::isfinite(size)) size = 0;
  return std::min(size, kMaxRelativeSize);
}

// A reference interval (start, extent) on one axis.
struct Span {
  float start = 0, extent = 0;
};

Span horizontal_reference(const FloatContext& c, const FloatAnchor& a, doc::RelativeFrom from) {
  const SectionGeometry& g = c.geometry;
  const float pw = fin(g.page_width);
  const auto [l, r] = side_margins(c);
  switch (from) {
    case doc::RelativeFrom::column:
    case doc::RelativeFrom::paragraph: return {fin(c.column_x), std::max(fin(c.column_w), 0.f)};
    case doc::RelativeFrom::margin: return {l, std::max(pw - l - r, kMinMarginWidth)};
    case doc::RelativeFrom::page:
    case doc::RelativeFrom::topMargin:
    case doc::RelativeFrom::bottomMargin: return {0, pw};
    case doc::RelativeFrom::leftMargin: return {0, l};
    case doc::RelativeFrom::rightMargin: return {pw - r, r};
    case doc::RelativeFrom::insideMargin: return odd_page(c) ? Span{pw - r, r} : Span{0, l};
    case doc::RelativeFrom::outsideMargin: return odd_page(c) ? Span{0, l} : Span{pw - r, r};
    case doc::RelativeFrom::character:
    case doc::RelativeFrom::line: return {fin(a.char_x), 0};
  }
  return {0, pw};
}

Span vertical_reference(const FloatContext& c, const FloatAnchor& a, doc::RelativeFrom from) {
  const SectionGeometry& g = c.geometry;
  const float ph = fin(g.page_height);
  const float top = std::fabs(fin(g.top)), bottom = std::fabs(fin(g.bottom));
  switch (from) {
    case doc::RelativeFrom::margin: return {top, std::max(ph - top - bottom, 0.f)};
    case doc::RelativeFrom::page:
    case doc::RelativeFrom::leftMargin:
    case doc::RelativeFrom::rightMargin: return {0, ph};
    case doc::RelativeFrom::topMargin: return {0, top};
    case doc::RelativeFrom::bottomMargin: return {ph - bottom, bottom};
    case doc::RelativeFrom::insideMargin:
    case doc::RelativeFrom::outsideMargin: return odd_page(c) ? Span{0, top} : Span{ph - bottom, bottom};
    case doc::RelativeFrom::line:
    case doc::RelativeFrom::character: return {fin(a.line_y), std::max(fin(a.line_h), 0.f)};
    case doc::RelativeFrom::column:
    case doc::RelativeFrom::paragraph: return {fin(a.paragraph_y), 0};
  }
  return {0, ph};
}

// The start of a box of `size` in `ref`: aligned when an alignment is given, else at the offset.
// Inside and outside follow the page's side: the inside of an odd-indexed (left-hand) page is
// its right.
float place(const Span& ref, const std::optional<doc::PosAlign>& align, float offset, float size, bool left_hand) {
  if (!align) return ref.start + fin(offset);
  switch (*align) {
    case doc::PosAlign::start: return ref.start;
    case doc::PosAlign::center: return ref.start + (ref.extent - size) / 2;
    case doc::PosAlign::end: return ref.start + ref.extent - size;
    case doc::PosAlign::inside: return left_hand ? ref.start + ref.extent - size : ref.start;
    case doc::PosAlign::outside: return left_hand ? ref.start : ref.start + ref.extent - size;
  }
  return ref.start;
}

bool close(float a, float b) { return std::fabs(a - b) < kMatchSlack; }

}  // namespace

float layout_normalise_rotation(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  float r = std::fmod(degrees, 360.f);
  if (r < 0) r += 360.f;
  if (!(r >= 0 && r < 360.f)) return 0;
  return r;
}

std::optional<WrapOutline> layout_stored_wrap_outline(const doc::Float& fl, const LayoutRect& rect) {
  if (fl.wrap != doc::WrapKind::tight && fl.wrap != doc::WrapKind::through) return std::nullopt;
  if (!fl.wrapPolygon || fl.wrapPolygon->points.empty()) return std::nullopt;
  const auto& pts = fl.wrapPolygon->points;
  WrapOutline out;
  const std::size_t n = std::min(pts.size(), kMaxWrapPolygonPoints);
  out.points.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.points.push_back({fin(rect.x + float(pts[i][0]) / 21600.f * rect.w), fin(rect.y + float(pts[i][1]) / 21600.f * rect.h)});
  return out;
}

std::optional<FloatingObject> layout_floating_object(const doc::InlineObject& object) {
  FloatingObject f;
  if (const auto* x = object.get<doc::object::Image>()) f = {&x->float_, x->w, x->h};
  else if (const auto* x = object.get<doc::object::Graphic>()) f = {&x->float_, x->w, x->h};
  else if (const auto* x = object.get<doc::object::Shape>()) f = {&x->float_, x->w, x->h};
  else if (const auto* x = object.get<doc::object::Group>()) f = {&x->float_, x->w, x->h};
  else return std::nullopt;
  if (f.fl->wrap == doc::WrapKind::inline_) return std::nullopt;
  f.w = std::clamp(fin(f.w), 0.f, kMaxFloatExtent);
  f.h = std::clamp(fin(f.h), 0.f, kMaxFloatExtent);
  return f;
}

std::pair<float, float> layout_float_rel_size(const FloatContext& ctx, const doc::Float& fl, float w, float h) {
  if (fl.relW) w = rel_size(fl.relW, rel_width(ctx, fl.relW->from), w);
  if (fl.relH) h = rel_size(fl.relH, rel_height(ctx, fl.relH->from), h);
  return {w, h};
}

LayoutRect layout_float_position(const FloatContext& ctx, const FloatAnchor& anchor, const doc::Float& fl, float w,
                                 float h) {
  w = std::clamp(fin(w), 0.f, kMaxRelativeSize);
  h = std::clamp(fin(h), 0.f, kMaxRelativeSize);
  const bool left_hand = odd_page(ctx);
  const Span hs = horizontal_reference(ctx, anchor, fl.hRel);
  const Span vs = vertical_reference(ctx, anchor, fl.vRel);
  LayoutRect r{place(hs, fl.hAlign, fl.x, w, left_hand), place(vs, fl.vAlign, fl.y, h, false), w, h};
  r.x = fin(r.x);
  r.y = fin(r.y);
  return r;
}

std::optional<WrapExclusion> layout_float_wrap_exclusion(const LayoutRect& rect, const doc::Float& fl,
                                                         const std::optional<WrapOutline>& outline) {
  using W = doc::WrapKind;
  if (fl.wrap == W::inline_ || fl.wrap == W::behindText || fl.wrap == W::inFrontOfText) return std::nullopt;
  const bool tight = fl.wrap == W::tight || fl.wrap == W::through;
  WrapExclusion e;
  e.side = fl.wrapText;
  e.kind = tight ? 1 : 0;
  if (tight && outline && !outline->points.empty()) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& p : outline->points) {
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
      x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
      y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
    }
    if (x0 <= x1 && y0 <= y1) {
      auto dist = [](float v) { return std::clamp(fin(v), 0.f, kMaxWrapDistance); };
      const float d = dist(fl.dist), dt = dist(fl.distTop), db = dist(fl.distBottom);
      e.rect = {fin(x0 - d), fin(y0 - dt), std::max(fin(x1 - x0 + 2 * d), 0.f), std::max(fin(y1 - y0 + dt + db), 0.f)};
      e.outline = outline;
      return e;
    }
  }
  auto dist = [](float v) { return std::clamp(fin(v), 0.f, kMaxWrapDistance); };
  const float d = dist(fl.dist), dt = dist(fl.distTop), db = dist(fl.distBottom);
  const float t = layout_normalise_rotation(fl.rot) * kDegToRad;
  const float w = std::fabs(fin(rect.w)), h = std::fabs(fin(rect.h));
  const float c = std::fabs(std::cos(t)), s = std::fabs(std::sin(t));
  const float bw = std::max(fin(w * c + h * s), 0.f), bh = std::max(fin(w * s + h * c), 0.f);
  const float x = fin(rect.x + (rect.w - bw) / 2), y = fin(rect.y + (rect.h - bh) / 2);
  e.rect = {fin(x - d), fin(y - dt), std::max(fin(bw + 2 * d), 0.f), std::max(fin(bh + dt + db), 0.f)};
  e.top_and_bottom = fl.wrap == W::topAndBottom;
  return e;
}

bool wrap_exclusion_matches(const WrapExclusion& r, const WrapExclusion& n) {
  if (r.kind != n.kind) return false;
  if (!r.top_and_bottom && r.side != n.side) return false;
  if (n.top_and_bottom && !r.top_and_bottom) return false;
  const LayoutRect &a = r.rect, &b = n.rect;
  if (!(b.x >= a.x - kMatchSlack && b.y >= a.y - kMatchSlack && a.x + a.w + kMatchSlack >= b.x + b.w &&
        a.y + a.h + kMatchSlack >= b.y + b.h))
    return false;
  if (close(a.x, b.x) && close(a.y, b.y) && close(a.w, b.w)) {
    if (!r.outline) return true;
    return close(a.h, b.h) && n.outline && *r.outline == *n.outline;
  }
  return !r.outline;
}

bool float_exclusions_unchanged(const FloatExclusionMap& fresh, const FloatExclusionMap& recorded) {
  if (recorded.empty())
    return std::all_of(fresh.begin(), fresh.end(), [](const auto& kv) { return kv.second.empty(); });
  for (const auto& [page, list] : fresh) {
    if (list.empty()) continue;
    auto it = recorded.find(page);
    if (it == recorded.end()) return false;
    for (const RecordedExclusion& n : list) {
      const bool found = std::any_of(it->second.begin(), it->second.end(), [&](const RecordedExclusion& r) {
        return r.paragraph == n.paragraph && r.object == n.object && wrap_exclusion_matches(r.exclusion, n.exclusion);
      });
      if (!found) return false;
    }
  }
  return true;
}

void float_memory_merge(FloatExclusionMap& memory, FloatExclusionMap report) {
  for (auto& [key, list] : report) {
    std::vector<RecordedExclusion>& kept = memory[key];
    for (RecordedExclusion& r : list) {
      auto it = std::find_if(kept.begin(), kept.end(), [&](const RecordedExclusion& m) {
        return m.paragraph == r.paragraph && m.object == r.object;
      });
      if (it == kept.end()) {
        kept.push_back(std::move(r));
        continue;
      }
      WrapExclusion& m = it->exclusion;
      const WrapExclusion& n = r.exclusion;
      if (wrap_exclusion_matches(m, n)) continue;
      const LayoutRect &a = m.rect, &b = n.rect;
      auto pick = [](float mine, float theirs, bool lower) {
        if (!std::isfinite(theirs)) return mine;
        return lower ? std::min(mine, theirs) : std::max(mine, theirs);
      };
      const float x0 = pick(a.x, b.x, true), y0 = pick(a.y, b.y, true);
      const float x1 = pick(a.x + a.w, b.x + b.w, false), y1 = pick(a.y + a.h, b.y + b.h, false);
      LayoutRect u{x0, y0, std::max(x1 - x0, 0.f), std::max(y1 - y0, 0.f)};
      if (!(std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.w) && std::isfinite(u.h))) u = {};
      m.top_and_bottom = m.side != n.side ? true : (m.top_and_bottom || n.top_and_bottom);
      m.rect = u;
      m.outline.reset();
      m.side = n.side;
      m.kind = n.kind;
    }
  }
}

WrapArea layout_exclusion_to_para(const WrapExclusion& e, float origin_x, float origin_y) {
  WrapArea a;
  a.left = e.rect.x - origin_x;
  a.right = e.rect.x + e.rect.w - origin_x;
  a.top = e.rect.y - origin_y;
  a.bottom = e.rect.y + e.rect.h - origin_y;
  a.top_and_bottom = e.top_and_bottom;
  a.wrap_side = static_cast<uint8_t>(e.side);
  a.kind = e.kind;
  return a;
}

}  // namespace penloom::layout
