#include "penloom/pdf/painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>

#include <loom/base/log.hpp>

#include <penloom/doc/document.hpp>
#include <penloom/doc/shape_extras.hpp>
#include <loom/metafile/limits.hpp>
#include <loom/metafile/metafile.hpp>
#include <penloom/page_setup/picture.hpp>
#include <penloom/pdf/guard.hpp>
#include <loom/base/utf8.hpp>
#include <loom/base/white_space.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/fonts/resolve.hpp>
#include <penloom/render/effects.hpp>
#include <penloom/doc/watermark_size.hpp>
#include <penloom/render/metafile_text.hpp>

namespace penloom::pdf {

using loom::geometry::Path;
using loom::geometry::Point;
using loom::pdf::Canvas;

namespace {

loom::pdf::Rgb rgb(render::Rgb c) { return {c[0], c[1], c[2]}; }

float unit_or_one(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

bool usable(float v) { return std::isfinite(v) && std::fabs(v) < MAX_COORDINATE; }

void push_polygon(Path& p, std::initializer_list<Point> pts) {
  bool first = true;
  for (Point q : pts) {
    if (first) p.move_to(q);
    else p.line_to(q);
    first = false;
  }
  p.close();
}

void push_ellipse(Path& p, double cx, double cy, double rx, double ry) {
  constexpr double k = 0.5522848;
  p.move_to({cx + rx, cy});
  p.cubic_to({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  p.cubic_to({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  p.cubic_to({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  p.cubic_to({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  p.close();
}

// The adjust as a fraction of the shorter side: values above 50000 (negative ones included, as
// unsigned) count as 50000.
double adjust_fraction(std::optional<int32_t> adjust, double fallback) {
  if (!adjust) return fallback;
  uint32_t v = static_cast<uint32_t>(*adjust);
  return std::min<uint32_t>(v, 50000) / 100000.0;
}

}  // namespace

std::array<Point, 7> block_arrow_points(render::ShapeKind kind, float w, float h) {
  using K = render::ShapeKind;
  bool vertical = kind == K::arrowUp || kind == K::arrowDown;
  double L = vertical ? h : w, C = vertical ? w : h;
  double q = L > 0 ? std::min(C / (2 * L), 1.0) : 0.5;
  switch (kind) {
    case K::arrowLeft: return {{{1, 0.3}, {q, 0.3}, {q, 0}, {0, 0.5}, {q, 1}, {q, 0.7}, {1, 0.7}}};
    case K::arrowUp: return {{{0.3, 1}, {0.3, q}, {0, q}, {0.5, 0}, {1, q}, {0.7, q}, {0.7, 1}}};
    case K::arrowDown: return {{{0.3, 0}, {0.3, 1 - q}, {0, 1 - q}, {0.5, 1}, {1, 1 - q}, {0.7, 1 - q}, {0.7, 0}}};
    default: return {{{0, 0.3}, {1 - q, 0.3}, {1 - q, 0}, {1, 0.5}, {1 - q, 1}, {1 - q, 0.7}, {0, 0.7}}};
  }
}

std::vector<Point> pdf_star_points(uint32_t a, uint32_t b, float cx, float cy, float w, float h) {
  std::vector<Point> out;
  for (uint32_t i = a; i < b; ++i) {
    double angle = i * std::numbers::pi / 5 - std::numbers::pi / 2;
    double r = i % 2 == 0 ? 1.0 : 0.4;
    out.push_back({cx + std::cos(angle) * r * w / 2, cy + std::sin(angle) * r * h / 2});
  }
  return out;
}

std::optional<Path> rect_path(float x, float y, float w, float h) {
  if (!usable(x) || !usable(y) || !usable(w) || !usable(h) || !(w > 0) || !(h > 0)) return std::nullopt;
  Path p;
  push_polygon(p, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
  return p;
}

std::optional<Path> shape_outline_path(render::ShapeKind kind, float x, float y, float w, float h,
                                       std::optional<int32_t> adjust) {
  using K = render::ShapeKind;
  if (!usable(x) || !usable(y) || !usable(w) || !usable(h)) return std::nullopt;
  bool line = kind == K::line || kind == K::straightConnector || kind == K::elbowConnector || kind == K::curvedConnector;
  if (line ? !(std::max(w, h) > 0 && std::min(w, h) >= 0) : !(w > 0 && h > 0)) return std::nullopt;
  const double l = x, t = y, r = x + w, b = y + h, cx = x + w / 2.0, cy = y + h / 2.0;
  Path p;
  switch (kind) {
    case K::roundedRectangle: {
      double rad = std::max<double>(std::min(w, h), 0) * adjust_fraction(adjust, 0.16667);
      constexpr double K2 = 0.44771522;
      p.move_to({l + rad, t});
      p.line_to({r - rad, t});
      p.cubic_to({r - K2 * rad, t}, {r, t + K2 * rad}, {r, t + rad});
      p.line_to({r, b - rad});
      p.cubic_to({r, b - K2 * rad}, {r - K2 * rad, b}, {r - rad, b});
      p.line_to({l + rad, b});
      p.cubic_to({l + K2 * rad, b}, {l, b - K2 * rad}, {l, b - rad});
      p.line_to({l, t + rad});
      p.cubic_to({l, t + K2 * rad}, {l + K2 * rad, t}, {l + rad, t});
      p.close();
      break;
    }
    case K::ellipse: push_ellipse(p, cx, cy, w / 2.0, h / 2.0); break;
    case K::flowchartOr:
      push_ellipse(p, cx, cy, w / 2.0, h / 2.0);
      p.move_to({l, cy});
      p.line_to({r, cy});
      p.move_to({cx, t});
      p.line_to({cx, b});
      break;
    case K::triangle: push_polygon(p, {{cx, t}, {r, b}, {l, b}}); break;
    case K::rightTriangle: push_polygon(p, {{l, t}, {r, b}, {l, b}}); break;
    case K::diamond: push_polygon(p, {{cx, t}, {r, cy}, {cx, b}, {l, cy}}); break;
    case K::line:
    case K::straightConnector:
    case K::elbowConnector:
    case K::curvedConnector:
      p.move_to({l, t});
      p.line_to({r, b});
      break;
    case K::arrow:
    case K::arrowLeft:
    case K::arrowUp:
    case K::arrowDown: {
      auto pts = block_arrow_points(kind, w, h);
      for (size_t i = 0; i < pts.size(); ++i) {
        Point q{x + pts[i].x * w, y + pts[i].y * h};
        if (i == 0) p.move_to(q);
        else p.line_to(q);
      }
      p.close();
      break;
    }
    case K::star: {
      auto pts = pdf_star_points(0, 10, static_cast<float>(cx), static_cast<float>(cy), w, h);
      for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0) p.move_to(pts[i]);
        else p.line_to(pts[i]);
      }
      p.close();
      break;
    }
    case K::heart:
      p.move_to({cx, t + 0.3 * h});
      p.cubic_to({cx, t}, {l, t}, {l, t + 0.3 * h});
      p.cubic_to({l, t + 0.6 * h}, {cx - 0.1 * w, t + 0.75 * h}, {cx, b});
      p.cubic_to({cx + 0.1 * w, t + 0.75 * h}, {r, t + 0.6 * h}, {r, t + 0.3 * h});
      p.cubic_to({r, t}, {cx, t}, {cx, t + 0.3 * h});
      p.close();
      break;
    case K::frame: {
      push_polygon(p, {{l, t}, {r, t}, {r, b}, {l, b}});
      double th = std::max<double>(std::min(w, h), 0) * adjust_fraction(adjust, 0.125);
      if (r - th > l + th && b - th > t + th)
        push_polygon(p, {{l + th, t + th}, {l + th, b - th}, {r - th, b - th}, {r - th, t + th}});
      break;
    }
    default: push_polygon(p, {{l, t}, {r, t}, {r, b}, {l, b}}); break;
  }
  auto box = p.control_bounds();
  if (!box || (box->width() <= 0 && box->height() <= 0)) return std::nullopt;
  return p;
}

void pdf_append_path(Canvas& c, const Path& path) {
  Point cur{0, 0};
  for (const auto& e : path.elements()) {
    switch (e.verb) {
      case loom::geometry::Verb::Move: c.move_to(e.p[0].x, e.p[0].y), cur = e.p[0]; break;
      case loom::geometry::Verb::Line: c.line_to(e.p[0].x, e.p[0].y), cur = e.p[0]; break;
      case loom::geometry::Verb::Quad: {
        Point c1{cur.x + 2.0 / 3 * (e.p[0].x - cur.x), cur.y + 2.0 / 3 * (e.p[0].y - cur.y)};
        Point c2{e.p[1].x + 2.0 / 3 * (e.p[0].x - e.p[1].x), e.p[1].y + 2.0 / 3 * (e.p[0].y - e.p[1].y)};
        c.cubic_to(c1.x, c1.y, c2.x, c2.y, e.p[1].x, e.p[1].y);
        cur = e.p[1];
        break;
      }
      case loom::geometry::Verb::Cubic:
        c.cubic_to(e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
        cur = e.p[2];
        break;
      case loom::geometry::Verb::Close: c.close_path(); break;
    }
  }
}

// ---- styled lines ----

void pdf_draw_styled_line(Canvas& c, float x0, float y0, float x1, float y1, float thickness, render::Rgb colour,
                          uint8_t style, float opacity) {
  if (!usable(x0) || !usable(y0) || !usable(x1) || !usable(y1)) return;
  const double H = std::isfinite(thickness) ? std::clamp(thickness, 0.1f, 100.0f) : 0.5;
  const double dx = x1 - x0, dy = y1 - y0;
  const double len = std::sqrt(dx * dx + dy * dy), L = std::max(len, 0.001);
  const double nx = -dy / L, ny = dx / L;
  c.save();
  float a = unit_or_one(opacity);
  if (a < 1) c.set_opacity(a, a);
  c.set_stroke(rgb(colour));
  c.set_line_cap(loom::pdf::LineCap::Butt);
  c.set_line_join(loom::pdf::LineJoin::Miter);
  auto segment = [&](double off) {
    c.move_to(x0 + off * nx, y0 + off * ny);
    c.line_to(x1 + off * nx, y1 + off * ny);
    c.stroke();
  };
  switch (style) {
    case 3:
    case 4:
      c.set_line_width(0.6 * H);
      if (style == 3) {
        segment(0.9 * H);
        segment(-0.9 * H);
      } else {
        segment(1.8 * H);
        segment(0);
        segment(-1.8 * H);
      }
      break;
    case 5: {
      if (len < 0.001) break;
      const double K = std::max(1.2 * H, 0.8), ux = dx / len, uy = dy / len;
      c.set_line_width(0.8 * H);
      c.set_line_cap(loom::pdf::LineCap::Round);
      Path p;
      p.move_to({x0, y0});
      double O = 0, s = -1;
      while (O < len && O < 20000) {
        double U = std::min(O + 2 * K, len), m = (O + U) / 2;
        p.quad_to({x0 + m * ux + s * K * nx, y0 + m * uy + s * K * ny}, {x0 + U * ux, y0 + U * uy});
        s = -s;
        O = U;
      }
      pdf_append_path(c, p);
      c.stroke();
      break;
    }
    default: {
      c.set_line_width(H);
      std::vector<double> dash;
      switch (style) {
        case 1: dash = {H, 2 * H}; break;
        case 2: dash = {4 * H, 2 * H}; break;
        case 6: dash = {H, H}; break;
        case 7: dash = {3 * H, H}; break;
        case 8: dash = {3 * H, H, H, H}; break;
        default: break;
      }
      if (!dash.empty()) c.set_dash(dash, 0);
      segment(0);
    }
  }
  c.restore();
}

// ---- shadow and glow ----

namespace {

float percent_alpha(float transparency) {
  float t = std::isfinite(transparency) ? std::clamp(transparency, 0.0f, 100.0f) : 60.0f;
  return 1 - t / 100;
}

void effect_layer(Canvas& c, render::ShapeKind kind, std::optional<int32_t> adjust, float x, float y, float w, float h,
                  bool filled, bool outlined, float outline_width, render::Rgb colour, float alpha, float extent,
                  float dx, float dy) {
  alpha = unit_or_one(alpha);
  if (filled) {
    float o = extent + (outlined ? outline_width / 2 : 0);
    auto path = shape_outline_path(kind, x - o + dx, y - o + dy, w + 2 * o, h + 2 * o, adjust);
    if (!path) return;
    c.save();
    if (alpha < 1) c.set_opacity(alpha, 1);
    c.set_fill(rgb(colour));
    pdf_append_path(c, *path);
    c.fill();
    c.restore();
    return;
  }
  float width = outline_width + 2 * extent;
  if (!(width > 0.05f)) return;
  auto path = shape_outline_path(kind, x + dx, y + dy, w, h, adjust);
  if (!path) return;
  c.save();
  if (alpha < 1) c.set_opacity(1, alpha);
  c.set_stroke(rgb(colour));
  c.set_line_width(width);
  c.set_line_cap(loom::pdf::LineCap::Butt);
  c.set_line_join(loom::pdf::LineJoin::Miter);
  pdf_append_path(c, *path);
  c.stroke();
  c.restore();
}

}  // namespace

void draw_shape_effects(Canvas& c, render::ShapeKind kind, std::optional<int32_t> adjust, float x, float y, float w,
                        float h, const doc::ShapeEffects& effects, bool filled, bool outlined, float outline_width) {
  outline_width = std::isfinite(outline_width) ? std::clamp(outline_width, 0.25f, 200.0f) : 0.75f;
  if (const auto& sh = effects.shadow) {
    float distance = std::isfinite(sh->distance) ? std::clamp(sh->distance, 0.0f, 200.0f) : 0.0f;
    double angle = std::isfinite(sh->angle) ? std::clamp<double>(sh->angle, -1e6, 1e6) : 45.0;
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360;
    double rad = std::isfinite(angle) && angle < 360 ? angle * 0.017453292 : 0;
    float dx = static_cast<float>(std::cos(rad) * distance), dy = static_cast<float>(std::sin(rad) * distance);
    for (auto [extent, alpha] : doc::feather_rings(-sh->blur / 2, sh->blur / 2, percent_alpha(sh->transparency)))
      effect_layer(c, kind, adjust, x, y, w, h, filled, outlined, outline_width, sh->color, alpha, extent, dx, dy);
  }
  if (const auto& gl = effects.glow) {
    for (auto [extent, alpha] : doc::feather_rings(0, gl->size, percent_alpha(gl->transparency)))
      effect_layer(c, kind, adjust, x, y, w, h, filled, outlined, outline_width, gl->color, alpha, extent, 0, 0);
  }
}

// ---- items ----

namespace {

// Sets the paint of a fill: a colour with its opacity, or for a gradient, a clip to the current
// path and the gradient over it. Gives false when the path was consumed by a gradient.
void fill_with(Canvas& c, const render::Fill& fill, const Path& path) {
  if (auto* s = std::get_if<render::FillSolid>(&fill)) {
    c.save();
    float a = unit_or_one(s->opacity);
    if (a < 1) c.set_opacity(a, 1);
    c.set_fill(rgb(s->colour));
    pdf_append_path(c, path);
    c.fill();
    c.restore();
    return;
  }
  loom::pdf::Gradient g;
  const std::vector<render::FillStop>* stops = nullptr;
  if (auto* l = std::get_if<render::FillLinear>(&fill)) {
    g.x0 = l->x0, g.y0 = l->y0, g.x1 = l->x1, g.y1 = l->y1;
    stops = &l->stops;
  } else if (auto* r = std::get_if<render::FillRadial>(&fill)) {
    g.radial = true;
    g.x0 = r->cx, g.y0 = r->cy, g.radius = r->radius;
    stops = &r->stops;
  }
  if (!stops || stops->empty()) return;
  for (auto& s : *stops) g.stops.push_back({s.offset, rgb(s.colour), unit_or_one(s.opacity)});
  c.save();
  pdf_append_path(c, path);
  c.clip();
  c.fill_gradient(g);
  c.restore();
}

void stroke_with(Canvas& c, const Path& path, render::Rgb colour, float width, float fallback_width,
                 const std::vector<float>& dash, uint8_t cap) {
  c.save();
  c.set_stroke(rgb(colour));
  c.set_line_width(std::isfinite(width) && width > 0 ? std::clamp(width, 0.25f, 200.0f) : fallback_width);
  c.set_line_cap(cap == 1 ? loom::pdf::LineCap::Square : cap == 2 ? loom::pdf::LineCap::Round : loom::pdf::LineCap::Butt);
  c.set_line_join(loom::pdf::LineJoin::Miter);
  if (!dash.empty()) {
    std::vector<double> d(dash.begin(), dash.end());
    c.set_dash(d, 0);
  }
  pdf_append_path(c, path);
  c.stroke();
  c.restore();
}

std::optional<loom::Arc<loom::pdf::Font>> pdf_font_for(PdfExportContext& ctx, const fonts::FaceRef& face) {
  auto it = ctx.fonts.find(face.get());
  if (it == ctx.fonts.end()) {
    PdfExportContext::FontEntry entry{face, std::nullopt};
    if (!ctx.outline_faces.contains(face.get())) {
      std::optional<std::vector<loom::pdf::VariationCoordinate>> coords;
      if (!face->variations().empty()) {
        coords.emplace();
        for (auto& v : face->variations()) coords->push_back({v.tag, v.value});
      }
      auto loaded = pdf_font_embed_guard(face->data().bytes, face->face_index(), coords);
      if (loaded) {
        entry.pdf = std::move(*loaded);
      } else if (!std::holds_alternative<PdfExportError::FontUnreadable>(loaded.error().kind) && !ctx.font_failure) {
        ctx.font_failure = loaded.error().message();
      }
    }
    it = ctx.fonts.emplace(face.get(), std::move(entry)).first;
  }
  return it->second.pdf;
}

const GlyphCharMap& char_map_of(PdfExportContext& ctx, const fonts::FaceRef& face) {
  auto [it, fresh] = ctx.char_maps.try_emplace(face.get());
  if (fresh)
    for (auto [ch, gid] : face->char_map()) it->second.emplace(gid, static_cast<char32_t>(ch));  // lowest character wins
  return it->second;
}

// The largest font size a run is drawn at.
constexpr float MAX_RUN_FONT_SIZE = 5000;

void paint_glyphs(PdfExportContext& ctx, Canvas& c, const render::Glyphs& g) {
  if (g.glyphs.empty() || !g.face || !std::isfinite(g.size) || g.size <= 0 || g.size > MAX_RUN_FONT_SIZE) return;
  for (auto& p : g.glyphs)
    if (!usable(p.x) || !usable(p.y)) return;
  // A face without a PDF font is drawn as outlines only once the driver asked for it; until then
  // the run waits for the export's retry.
  auto font = pdf_font_for(ctx, *g.face);
  if (!font && !ctx.outline_faces.contains(g.face->get())) {
    loom::log::warn("penloom_pdf::exporter::text",
                    "PDF: font " + (*g.face)->family() + " " + (*g.face)->style() + " could not be embedded");
    return;
  }
  std::vector<loom::pdf::PositionedGlyph> glyphs;
  glyphs.reserve(g.glyphs.size());
  for (auto& p : g.glyphs) glyphs.push_back({p.id, p.x, p.y});
  std::vector<loom::pdf::GlyphTextRange> ranges;
  if (g.clusters.size() == g.glyphs.size())
    for (auto& [s, e] : g.clusters) ranges.push_back({s, e});
  std::string text = g.text;
  std::vector<ActualTextSpan> spans;
  if (text.empty()) {
    ranges.clear();
    pdf_glyph_run_text(glyphs, char_map_of(ctx, *g.face), text, ranges);
  } else if (!pdf_ranges_usable(text, glyphs.size(), ranges)) {
    ranges = pdf_align_glyph_ranges(text, glyphs, char_map_of(ctx, *g.face));
  }
  if (!g.text.empty() && glyph_text_needs_mapping(text, glyphs, ranges)) {
    GlyphTextMapping m = map_glyph_text(text, glyphs, ranges, char_map_of(ctx, *g.face), ctx.tagged);
    // Written in the order text extraction reads: visual for right-to-left, by text for Thai.
    std::vector<size_t> order = pdf_glyph_write_order(g.text, glyphs, ranges, m.ranges);
    std::vector<loom::pdf::PositionedGlyph> ordered_glyphs;
    std::vector<loom::pdf::GlyphTextRange> ordered_ranges;
    for (size_t i : order) {
      ordered_glyphs.push_back(glyphs[i]);
      ordered_ranges.push_back(i < m.ranges.size() ? m.ranges[i] : loom::pdf::GlyphTextRange{});
    }
    glyphs = std::move(ordered_glyphs);
    ranges = std::move(ordered_ranges);
    if (m.text) text = std::move(*m.text);
    spans = std::move(m.spans);
  }
  // Synthetic oblique leans the glyphs about the line most of them sit on.
  const float skew = g.synthetic_italic ? 0.21f : 0.0f;
  if (g.synthetic_italic)
    if (auto y0 = dominant_baseline(glyphs))
      for (auto& p : glyphs) p.x += 0.21f * (*y0 - p.y);
  const float bold = g.synthetic_bold ? g.size * 0.03f : 0.0f;
  float a = unit_or_one(g.opacity);
  c.save();
  if (a < 1) c.set_opacity(a, a);
  if (g.actual_text) c.begin_actual_text(*g.actual_text);
  if (font) {
    // Each group of glyphs that a rewritten span covers carries the span's original text.
    for (const GlyphGroup& grp : group_glyphs_by_span(ranges, spans)) {
      if (grp.first >= grp.end) continue;
      if (grp.text) c.begin_actual_text(*grp.text);
      c.show_glyphs(*font, g.size, rgb(g.colour), std::span(glyphs).subspan(grp.first, grp.end - grp.first), text,
                    std::span(ranges).subspan(grp.first, grp.end - grp.first), skew, bold, g.h_scale);
      if (grp.text) c.end_marked();
    }
  } else {
    // Outlines: the text stays searchable through actual text.
    bool wrap = !g.actual_text && !g.text.empty();
    if (wrap) c.begin_actual_text(g.text);
    const fonts::FontFace& face = **g.face;
    const double k = g.size / face.units_per_em();
    const double hs = std::isfinite(g.h_scale) && g.h_scale > 0 ? g.h_scale : 1.0;
    c.set_fill(rgb(g.colour));
    if (bold > 0) {
      c.set_stroke(rgb(g.colour));
      c.set_line_width(bold);
    }
    for (auto& p : g.glyphs) {
      if (!usable(p.x) || !usable(p.y)) continue;
      fonts::GlyphPath outline = face.glyph_outline(p.id, 100'000);
      if (outline.elements.empty()) continue;
      Path path;
      for (auto& e : outline.elements) {
        // Font units, y downwards; slanted to the right for synthetic italic.
        auto pt = [&](int i) {
          double gx = e.pts[2 * i], gy = e.pts[2 * i + 1];
          return Point{p.x + (gx * hs - skew * gy) * k, p.y + gy * k};
        };
        switch (e.verb) {
          case fonts::PathVerb::MoveTo: path.move_to(pt(0)); break;
          case fonts::PathVerb::LineTo: path.line_to(pt(0)); break;
          case fonts::PathVerb::QuadTo: path.quad_to(pt(0), pt(1)); break;
          case fonts::PathVerb::CurveTo: path.cubic_to(pt(0), pt(1), pt(2)); break;
          case fonts::PathVerb::Close: path.close(); break;
        }
      }
      pdf_append_path(c, path);
      if (bold > 0) c.fill_stroke();
      else c.fill();
    }
    if (!g.text.empty() || g.actual_text) {
      const auto& first = g.glyphs.front();
      const auto& last = g.glyphs.back();
      double end = last.x + face.glyph_advance(last.id) * k * hs;
      c.invisible_text(first.x, first.y, end - first.x, g.size);
    }
    if (wrap) c.end_marked();
  }
  if (g.actual_text) c.end_marked();
  c.restore();
}

}  // namespace

std::optional<loom::Arc<loom::pdf::Image>> pdf_image_from_picture(const std::vector<uint8_t>& bytes, int32_t bright,
                                                                   int32_t contrast) {
  namespace ps = page_setup;
  auto probe = ps::picture_probe(bytes);
  if (!probe || probe->decode_estimate > PICTURE_DECODE_BUDGET) return std::nullopt;
  switch (probe->format) {
    case ps::PictureFormat::Png:
    case ps::PictureFormat::Jpeg:
    case ps::PictureFormat::Tiff:
    case ps::PictureFormat::WebP:
    case ps::PictureFormat::Gif:
    case ps::PictureFormat::Bmp: break;
    default: return std::nullopt;
  }
  auto decoded = ps::picture_decode_bytes(bytes, PICTURE_DECODE_BUDGET, MAX_PICTURE_SIDE);
  if (!decoded) return std::nullopt;
  bright = std::clamp(bright, -100000, 100000);
  contrast = std::clamp(contrast, -100000, 100000);
  if (bright == 0 && contrast == 0 && probe->format == ps::PictureFormat::Jpeg &&
      (decoded->layout == ps::PixelLayout::Gray8 || decoded->layout == ps::PixelLayout::Rgb8))
    return loom::pdf::Image::jpeg(bytes);
  const size_t n = static_cast<size_t>(decoded->width) * decoded->height;
  const auto& in = decoded->pixels;
  std::vector<uint8_t> rgba;
  auto u16 = [&](size_t i) { return static_cast<uint8_t>((in[i] | in[i + 1] << 8) >> 8); };
  auto f32 = [&](size_t i) {
    float v;
    std::memcpy(&v, &in[i], 4);
    return static_cast<uint8_t>(std::isfinite(v) ? std::lround(std::clamp(v, 0.0f, 1.0f) * 255) : 0);
  };
  switch (decoded->layout) {
    case ps::PixelLayout::Rgba8: rgba = std::move(decoded->pixels); break;
    default: {
      // Channels and bytes per sample of each layout; grey goes to all three colours.
      size_t ch = 0, bps = 1;
      switch (decoded->layout) {
        case ps::PixelLayout::Gray8: ch = 1; break;
        case ps::PixelLayout::GrayAlpha8: ch = 2; break;
        case ps::PixelLayout::Rgb8: ch = 3; break;
        case ps::PixelLayout::Gray16: ch = 1, bps = 2; break;
        case ps::PixelLayout::GrayAlpha16: ch = 2, bps = 2; break;
        case ps::PixelLayout::Rgb16: ch = 3, bps = 2; break;
        case ps::PixelLayout::Rgba16: ch = 4, bps = 2; break;
        case ps::PixelLayout::Rgb32F: ch = 3, bps = 4; break;
        case ps::PixelLayout::Rgba32F: ch = 4, bps = 4; break;
        default: return std::nullopt;
      }
      if (in.size() < n * ch * bps) return std::nullopt;
      rgba.resize(n * 4);
      for (size_t p = 0; p < n; ++p) {
        uint8_t v[4] = {0, 0, 0, 255};
        for (size_t c = 0; c < ch; ++c) {
          size_t at = (p * ch + c) * bps;
          v[c] = bps == 1 ? in[at] : bps == 2 ? u16(at) : f32(at);
        }
        if (ch <= 2) {
          v[3] = ch == 2 ? v[1] : 255;
          v[1] = v[2] = v[0];
        }
        std::memcpy(&rgba[4 * p], v, 4);
      }
    }
  }
  if (bright != 0 || contrast != 0) {
    const double c = contrast / 100000.0, b = bright / 100000.0;
    const double slope = c <= 0 ? 1 + c : std::min(1 / std::max(1 - c, 1.0 / 255), 255.0);
    const double shift = (1 + slope) * b * 127.5;
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) {
      double v = (i - 127.5) * slope + 127.5 + shift;
      table[i] = std::isfinite(v) ? static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0)) : 0;
    }
    for (size_t p = 0; p < n; ++p)
      for (int k = 0; k < 3; ++k) rgba[4 * p + k] = table[rgba[4 * p + k]];
  }
  return loom::pdf::Image::rgba(decoded->width, decoded->height, std::move(rgba));
}

namespace {

std::optional<loom::Arc<loom::pdf::Image>> picture_for(PdfExportContext& ctx, const std::string& media, int32_t bright,
                                                       int32_t contrast) {
  bright = std::clamp(bright, -100000, 100000);
  contrast = std::clamp(contrast, -100000, 100000);
  auto key = std::tuple{media, bright, contrast};
  auto it = ctx.pictures.find(key);
  if (it != ctx.pictures.end()) return it->second;
  std::optional<loom::Arc<loom::pdf::Image>> image;
  auto m = ctx.document.media.find(media);
  if (m != ctx.document.media.end()) image = pdf_image_from_picture(*m->second, bright, contrast);
  if (!image) loom::log::warn("penloom_pdf::exporter", "PDF: picture `" + media + "` could not be decoded");
  ctx.pictures.emplace(key, image);
  return image;
}

std::optional<loom::Arc<PdfExportContext::PreparedMetafile>> metafile_for(PdfExportContext& ctx,
                                                                           const std::string& media) {
  auto it = ctx.metafiles.find(media);
  if (it != ctx.metafiles.end()) return it->second;
  std::optional<loom::Arc<PdfExportContext::PreparedMetafile>> prepared;
  auto m = ctx.document.media.find(media);
  if (m != ctx.document.media.end() && loom::metafile::is_metafile(*m->second)) {
    loom::metafile::metafile_pixel_budget() = loom::metafile::kPixelBudgetPerPicture;
    if (auto drawing = loom::metafile::metafile_decode(*m->second)) {
      MetafileImages images = pdf_metafile_images(*drawing);
      prepared = loom::Arc<PdfExportContext::PreparedMetafile>::make(
          PdfExportContext::PreparedMetafile{std::move(*drawing), std::move(images)});
    } else {
      loom::log::warn("penloom_pdf::exporter", "PDF: metafile `" + media + "` could not be read");
    }
  }
  ctx.metafiles.emplace(media, prepared);
  return prepared;
}

void paint_glyphs(PdfExportContext& ctx, Canvas& c, const render::Glyphs& g);

// One text record of a metafile as real text: the face resolved from its name, glyphs by the
// face's character map (metafiles carry text in visual order with their own advances), placed
// by the record and drawn like any glyph run in the record's frame.
void paint_metafile_text(PdfExportContext& ctx, Canvas& c, const loom::metafile::TextRun& run,
                         const loom::metafile::PaintText& op) {
  fonts::FontDatabase& db = fonts::fontdb_global();
  std::string family{loom::utf8::trim_white_space(run.face_name)};
  if (family.empty()) family = "Arial";
  fonts::FaceRef face = fonts::fontdb_resolve_family(db, family, run.font_weight >= 600, run.italic != 0).face;
  std::vector<render::ShapedGlyph> shaped;
  loom::utf8::CodePoints cps(run.text);
  for (auto it = cps.begin(); it != cps.end(); ++it) {
    uint32_t gid = face->glyph_index(*it);
    shaped.push_back({it.offset(), gid, face->glyph_advance(gid), 0, 0});
  }
  auto [asc, desc] = fonts::fontdb_face_metrics_cached(db, *face);
  auto layout = render::metafile_text_layout(run, face->units_per_em(), asc, desc, shaped);
  if (!layout || !std::isfinite(layout->em_size) || layout->em_size <= 0) return;
  for (double v : {op.a.x, op.a.y, op.b.x, op.b.y, op.origin.x, op.origin.y})
    if (!std::isfinite(v)) return;
  c.save();
  c.transform(op.a.x, op.a.y, op.b.x, op.b.y, op.origin.x, op.origin.y);
  if (run.background_opaque && layout->right > layout->left) {
    if (auto box = rect_path(static_cast<float>(layout->left), static_cast<float>(layout->top),
                             static_cast<float>(layout->right - layout->left), static_cast<float>(layout->bottom - layout->top)))
      fill_with(c, render::FillSolid{{run.background_color.r, run.background_color.g, run.background_color.b},
                                     run.background_color.a / 255.0f},
                *box);
  }
  render::Glyphs g;
  g.face = face;
  g.size = static_cast<float>(layout->em_size);
  g.text = run.text;
  g.colour = {run.text_color.r, run.text_color.g, run.text_color.b};
  g.opacity = run.text_color.a / 255.0f;
  std::vector<uint64_t> starts;
  for (auto& s : shaped) starts.push_back(s.cluster);
  std::vector<uint64_t> ends = cluster_ends(starts, run.text.size());
  for (size_t i = 0; i < std::min(shaped.size(), layout->positions.size()); ++i) {
    g.glyphs.push_back({shaped[i].id, static_cast<float>(layout->positions[i].first),
                        static_cast<float>(layout->positions[i].second)});
    g.clusters.emplace_back(static_cast<uint32_t>(shaped[i].cluster), static_cast<uint32_t>(ends[i]));
  }
  paint_glyphs(ctx, c, g);
  c.restore();
}

void paint_image(PdfExportContext& ctx, Canvas& c, const render::Image& im) {
  auto box = rect_path(im.x, im.y, im.w, im.h);
  if (!box) return;
  if (auto mf = metafile_for(ctx, im.media)) {
    c.save();
    pdf_append_path(c, *box);
    c.clip();
    pdf_paint_metafile(c, (*mf)->drawing, (*mf)->images, im.x, im.y, im.w, im.h,
                       {im.crop_left, im.crop_top, im.crop_right, im.crop_bottom}, im.opacity,
                       [&](const loom::metafile::TextRun& run, const loom::metafile::PaintText& op) {
                         paint_metafile_text(ctx, c, run, op);
                       });
    c.restore();
    return;
  }
  auto image = picture_for(ctx, im.media, im.brightness, im.contrast);
  if (!image) {
    // A picture that cannot be shown is a light grey box, so the page keeps its layout.
    c.save();
    c.set_fill({0xD0, 0xD0, 0xD0});
    pdf_append_path(c, *box);
    c.fill();
    c.restore();
    return;
  }
  auto frac = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  float cl = std::min(frac(im.crop_left), 0.995f), ct = std::min(frac(im.crop_top), 0.995f);
  float cr = frac(im.crop_right), cb = frac(im.crop_bottom);
  float fx = std::max(1 - cl - cr, 0.005f), fy = std::max(1 - ct - cb, 0.005f);
  double iw = im.w / fx, ih = im.h / fy;
  iw = std::isnan(iw) ? 0.01 : std::max(iw, 0.01);
  ih = std::isnan(ih) ? 0.01 : std::max(ih, 0.01);
  if (std::isinf(iw) || std::isinf(ih)) return;
  c.save();
  if (im.opacity < 0.999f && !std::isnan(im.opacity)) {
    float a = std::clamp(im.opacity, 0.0f, 1.0f);
    c.set_opacity(a, a);
  }
  pdf_append_path(c, *box);
  c.clip();
  c.draw_image(*image, im.x - iw * cl, im.y - ih * ct, iw, ih);
  c.restore();
}

void paint_shape(Canvas& c, const render::Shape& s) {
  auto path = shape_outline_path(s.kind, s.x, s.y, s.w, s.h, s.adjust);
  if (!path) return;
  bool line = s.kind == render::ShapeKind::line;
  bool filled = !line && !std::holds_alternative<render::FillNone>(s.fill);
  if ((s.effects.shadow || s.effects.glow) && (filled || s.stroke))
    draw_shape_effects(c, s.kind, s.adjust, s.x, s.y, s.w, s.h, s.effects, filled, s.stroke.has_value(), s.stroke_width);
  if (s.effects.softEdge && filled) {
    // A soft edge replaces the shape's own fill and outline by fading copies of the fill.
    float r = std::isfinite(*s.effects.softEdge) ? std::clamp(*s.effects.softEdge, 0.0f, std::min(s.w, s.h) / 2) : 0.0f;
    for (auto& [d, step] : render::soft_edge_steps(s.fill, r)) {
      if (std::holds_alternative<render::FillNone>(step)) break;
      if (auto grown = shape_outline_path(s.kind, s.x - d, s.y - d, s.w + 2 * d, s.h + 2 * d, s.adjust))
        fill_with(c, step, *grown);
    }
    return;
  }
  if (!line && !std::holds_alternative<render::FillNone>(s.fill)) fill_with(c, s.fill, *path);
  if (s.stroke) {
    float w = std::isfinite(s.stroke_width) ? std::clamp(s.stroke_width, 0.25f, 200.0f) : 0.75f;
    stroke_with(c, *path, *s.stroke, w, 0.75f, s.dash, s.cap);
  }
}

void paint_polyline(Canvas& c, const render::Polyline& p) {
  Path path;
  size_t kept = 0;
  Point last{};
  for (auto& [x, y] : p.points) {
    if (!usable(x) || !usable(y)) continue;
    last = {x, y};
    if (kept++ == 0) path.move_to(last);
    else path.line_to(last);
  }
  if (kept == 0) return;
  if (kept == 1) path.line_to(last);
  c.save();
  float a = unit_or_one(p.opacity);
  if (a < 1) c.set_opacity(1, a);
  c.set_stroke(rgb(p.colour));
  c.set_line_width(std::isfinite(p.width) ? std::clamp(p.width, 0.25f, 200.0f) : 1.0f);
  c.set_line_cap(loom::pdf::LineCap::Round);
  c.set_line_join(loom::pdf::LineJoin::Round);
  pdf_append_path(c, path);
  c.stroke();
  c.restore();
}

void paint_path(Canvas& c, const render::Path& p) {
  Path path = render::path_to_curves(p.segments);
  auto box = path.control_bounds();
  if (path.empty() || !box || !box->finite() || std::fabs(box->x0) >= MAX_COORDINATE ||
      std::fabs(box->x1) >= MAX_COORDINATE || std::fabs(box->y0) >= MAX_COORDINATE || std::fabs(box->y1) >= MAX_COORDINATE)
    return;
  if (!std::holds_alternative<render::FillNone>(p.fill)) fill_with(c, p.fill, path);
  if (p.stroke) stroke_with(c, path, *p.stroke, p.stroke_width, 0.75f, p.dash, p.cap);
}

}  // namespace

void pdf_paint_item(PdfExportContext& ctx, Canvas& c, const render::DrawOp& item, uint32_t depth) {
  if (depth > MAX_GROUP_DEPTH) return;
  auto children = [&](const render::DrawList& items) {
    for (auto& child : items) pdf_paint_item(ctx, c, child, depth + 1);
  };
  std::visit(
      [&](const auto& op) {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, render::Glyphs>) {
          paint_glyphs(ctx, c, op);
        } else if constexpr (std::is_same_v<T, render::FillRect>) {
          if (auto p = rect_path(op.x, op.y, op.w, op.h)) fill_with(c, render::FillSolid{op.colour, op.opacity}, *p);
        } else if constexpr (std::is_same_v<T, render::Line>) {
          pdf_draw_styled_line(c, op.x0, op.y0, op.x1, op.y1, op.width, op.colour, op.style, op.opacity);
        } else if constexpr (std::is_same_v<T, render::Image>) {
          paint_image(ctx, c, op);
        } else if constexpr (std::is_same_v<T, render::Shape>) {
          paint_shape(c, op);
        } else if constexpr (std::is_same_v<T, render::Polyline>) {
          paint_polyline(c, op);
        } else if constexpr (std::is_same_v<T, render::Path>) {
          paint_path(c, op);
        } else if constexpr (std::is_same_v<T, render::Figure>) {
          children(op.items);
        } else if constexpr (std::is_same_v<T, render::VerticalText>) {
          if (!usable(op.x) || !usable(op.y)) return;
          c.save();
          if (op.direction == 1) c.transform(0, 1, -1, 0, op.x, op.y);
          else if (op.direction == 2) c.transform(0, -1, 1, 0, op.x, op.y);
          else c.transform(1, 0, 0, 1, op.x, op.y);
          children(op.items);
          c.restore();
        } else if constexpr (std::is_same_v<T, render::Transform>) {
          if (!usable(op.cx) || !usable(op.cy)) return;
          double deg = std::isfinite(op.rotation) ? std::fmod(op.rotation, 360.0) : 0.0;
          if (deg < 0) deg += 360;
          double th = deg * std::numbers::pi / 180, h = op.flip_h ? -1 : 1, v = op.flip_v ? -1 : 1;
          double a = h * std::cos(th), b = h * std::sin(th), cc = -v * std::sin(th), d = v * std::cos(th);
          c.save();
          c.transform(a, b, cc, d, op.cx - (a * op.cx + cc * op.cy), op.cy - (b * op.cx + d * op.cy));
          children(op.items);
          c.restore();
        } else if constexpr (std::is_same_v<T, render::Clip>) {
          auto p = rect_path(op.x, op.y, op.w, op.h);
          if (!p) return;
          c.save();
          pdf_append_path(c, *p);
          c.clip();
          children(op.items);
          c.restore();
        } else if constexpr (std::is_same_v<T, render::FillPath>) {
          auto box = op.path.control_bounds();
          if (op.path.empty() || !box || !box->finite()) return;
          if (!op.effects) {
            fill_with(c, render::FillSolid{op.colour, op.opacity}, op.path);
            return;
          }
          for (const render::TextPaintLayer& layer : render::text_effect_layers(op.path, **op.effects, op.colour, op.opacity)) {
            if (layer.path.empty()) continue;
            if (auto* solid = std::get_if<render::LayerSolid>(&layer.paint); solid && layer.mode == 1) {
              c.save();
              float a = unit_or_one(solid->alpha);
              if (a < 1) c.set_opacity(1, a);
              c.set_stroke(rgb(solid->colour));
              c.set_line_width(std::isfinite(layer.stroke_width) ? std::clamp(layer.stroke_width, 0.1f, 400.0f) : 0.1f);
              c.set_line_cap(loom::pdf::LineCap::Butt);
              c.set_line_join(loom::pdf::LineJoin::Round);
              pdf_append_path(c, layer.path);
              c.stroke();
              c.restore();
            } else if (solid) {
              fill_with(c, render::FillSolid{solid->colour, solid->alpha}, layer.path);
            } else if (auto* lin = std::get_if<render::LayerLinear>(&layer.paint)) {
              fill_with(c, render::FillLinear{lin->x0, lin->y0, lin->x1, lin->y1, lin->stops}, layer.path);
            }
          }
        }
        // Formatting marks and their labels are not printed.
      },
      item.value);
}

void pdf_paint_page_picture(PdfExportContext& ctx, Canvas& c, const doc::PagePicture& picture, float W, float H) {
  if (!std::isfinite(W) || !std::isfinite(H) || W <= 0 || H <= 0) return;
  double w = 0, h = 0;
  bool sized = false;
  if (auto m = ctx.document.media.find(picture.media); m != ctx.document.media.end())
    if (auto dims = page_setup::picture_dimensions(*m->second)) {
      w = dims->first * 0.75, h = dims->second * 0.75;
      sized = true;
    }
  auto draw = [&](double x, double y, double dw, double dh) {
    render::Image im;
    im.media = picture.media;
    im.x = static_cast<float>(x), im.y = static_cast<float>(y), im.w = static_cast<float>(dw), im.h = static_cast<float>(dh);
    paint_image(ctx, c, im);
  };
  auto is = [&](std::string_view name) {
    if (picture.fill_type.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(picture.fill_type[i])) != name[i]) return false;
    return true;
  };
  if (sized && is("tile") && w >= 1 && h >= 1 && std::ceil(W / w) * std::ceil(H / h) <= 4096) {
    for (double y = 0; y < H; y += h)
      for (double x = 0; x < W; x += w) draw(x, y, w, h);
    return;
  }
  if (sized && is("center")) {
    double s = w > 0 && h > 0 ? std::min({4 * W / w, 4 * H / h, 1.0}) : 0;
    draw((W - s * w) / 2, (H - s * h) / 2, s * w, s * h);
    return;
  }
  draw(0, 0, W, H);
}

void pdf_paint_watermark(PdfExportContext& ctx, Canvas& c, const doc::Watermark& wm, float W, float H,
                         std::array<float, 4> box) {
  if (loom::utf8::trim_white_space(wm.text).empty()) return;
  fonts::FontDatabase& db = fonts::fontdb_global();
  fonts::FaceRef face = fonts::fontdb_resolve_family(db, wm.font, false, false).face;
  const double U = std::max(face->units_per_em(), 1.0);
  render::Glyphs g;
  g.face = face;
  g.text = wm.text;
  double pen = 0;
  std::vector<std::pair<uint32_t, double>> glyphs;  // id and advance in font units
  std::vector<uint64_t> starts;
  loom::utf8::CodePoints cps(wm.text);
  for (auto it = cps.begin(); it != cps.end() && glyphs.size() < 200; ++it) {
    uint32_t id = face->glyph_index(*it);
    glyphs.emplace_back(id, face->glyph_advance(id));
    starts.push_back(it.offset());
  }
  double d = 0;
  for (auto& [id, a] : glyphs) d += a;
  d /= U;
  if (!std::isfinite(d) || d <= 0) return;
  auto [L, S] = doc::watermark_text_size(wm, W, H);
  const double Q = std::min<double>(S, 2000);
  if (!std::isfinite(L) || !std::isfinite(Q) || Q <= 0) return;
  const double theta = wm.diagonal ? -std::numbers::pi / 4 : 0;
  double cx, cy;
  if (box[2] > 0 && box[3] > 0) {
    cx = box[0] + box[2] / 2.0, cy = box[1] + box[3] / 2.0;
  } else {
    cx = W / 2.0, cy = std::min(H, 2000.0f) / 2.0;
  }
  auto [asc, desc] = fonts::fontdb_face_metrics_cached(db, *face);
  (void)asc;
  const double k = std::clamp(desc / U, 0.0, 1.0);
  const double R = L / (d * Q);
  const double cs = std::cos(theta), sn = std::sin(theta), drop = S / 2.0 - k * S;
  c.save();
  c.transform(R * cs, R * sn, -sn, cs, cx - (L / 2) * cs - drop * sn, cy - (L / 2) * sn + drop * cs);
  std::vector<uint64_t> ends = cluster_ends(starts, wm.text.size());
  for (size_t i = 0; i < glyphs.size(); ++i) {
    g.glyphs.push_back({glyphs[i].first, static_cast<float>(pen), 0});
    g.clusters.emplace_back(static_cast<uint32_t>(starts[i]), static_cast<uint32_t>(ends[i]));
    pen += glyphs[i].second * Q / U;
  }
  g.size = static_cast<float>(Q);
  g.colour = wm.color;
  g.opacity = wm.semitransparent ? 0.5f : 1.0f;
  paint_glyphs(ctx, c, g);
  c.restore();
}

namespace {
template <class Match> bool items_have(const render::DrawList& items, Match match) {
  for (const auto& op : items) {
    if (match(op)) return true;
    if (auto* t = std::get_if<render::Transform>(&op.value); t && items_have(t->items, match)) return true;
    if (auto* k = std::get_if<render::Clip>(&op.value); k && items_have(k->items, match)) return true;
  }
  return false;
}
}  // namespace

bool display_items_have_text(const render::DrawList& items) {
  return items_have(items, [](const render::DrawOp& op) {
    return std::holds_alternative<render::Glyphs>(op.value) || std::holds_alternative<render::VerticalText>(op.value);
  });
}

bool display_items_have_picture(const render::DrawList& items) {
  return items_have(items, [](const render::DrawOp& op) { return std::holds_alternative<render::Image>(op.value); });
}

void pdf_paint_items(PdfExportContext& ctx, Canvas& c, const render::DrawList& items) {
  for (auto& item : items) pdf_paint_item(ctx, c, item, 0);
}

std::optional<fonts::FaceRef> pdf_face_of(const PdfExportContext& ctx, const loom::Arc<loom::pdf::Font>& font) {
  for (auto& [key, entry] : ctx.fonts)
    if (entry.pdf && (ptr_eq(*entry.pdf, font) || (*entry.pdf)->identity() == font->identity())) return entry.face;
  return std::nullopt;
}

}  // namespace penloom::pdf
