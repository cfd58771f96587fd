// EMF+ field readers, path builders, gradients, glyph recovery and word wrap.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bytes.hpp"
#include "emfplus.hpp"
#include "loom/base/ascii.hpp"
#include "loom/metafile/limits.hpp"

namespace loom::metafile {

using detail::has;
using detail::lef32;
using detail::les16;

std::optional<std::vector<Pt>> ep_read_points(std::span<const uint8_t> b, std::size_t off, uint64_t count, bool compressed) {
  count = std::min<uint64_t>(count, kEmfPlusMaxPoints);
  uint64_t size = compressed ? 4 : 8;
  if (!has(b, off, count * size)) return std::nullopt;
  std::vector<Pt> out;
  out.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    std::size_t o = off + i * size;
    if (compressed) {
      out.push_back({double(les16(b, o)), double(les16(b, o + 2))});
    } else {
      double x = lef32(b, o), y = lef32(b, o + 4);
      if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
      out.push_back({x, y});
    }
  }
  return out;
}

std::optional<std::vector<std::pair<Pt, Pt>>> ep_read_rects(std::span<const uint8_t> b, std::size_t off, uint64_t count,
                                                             bool compressed) {
  count = std::min<uint64_t>(count, kEmfPlusMaxRects);
  auto pts = ep_read_points(b, off, count * 2, compressed);
  if (!pts) return std::nullopt;
  std::vector<std::pair<Pt, Pt>> out;
  out.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    Pt p = (*pts)[2 * i], s = (*pts)[2 * i + 1];
    out.push_back({p, {p.x + s.x, p.y + s.y}});
  }
  return out;
}

std::optional<Matrix> ep_read_matrix(std::span<const uint8_t> b, std::size_t off) {
  if (!has(b, off, 24)) return std::nullopt;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = lef32(b, off + 4 * i);
    if (!std::isfinite(v[i])) return std::nullopt;
  }
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

Segments polygon_path(std::span<const Pt> points, bool close) {
  Segments s;
  s.reserve(points.size() + 1);
  for (std::size_t i = 0; i < points.size(); ++i)
    s.push_back(i == 0 ? CanvasSegment::move(points[i]) : CanvasSegment::line(points[i]));
  if (close) s.push_back(CanvasSegment::close());
  return s;
}

Segments ellipse_path(Pt a, Pt b) {
  double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, rx = (b.x - a.x) / 2, ry = (b.y - a.y) / 2, k = 0.55228475;
  return {CanvasSegment::move({cx + rx, cy}),
          CanvasSegment::cubic({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry}),
          CanvasSegment::cubic({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy}),
          CanvasSegment::cubic({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry}),
          CanvasSegment::cubic({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy}),
          CanvasSegment::close()};
}

Segments arc_path(Pt a, Pt b, double start, double sweep, bool pie) {
  double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, rx = (b.x - a.x) / 2, ry = (b.y - a.y) / 2;
  sweep = std::clamp(sweep, -360.0, 360.0);
  constexpr double deg = 0.017453292519943295, two_pi = 2 * std::numbers::pi;
  auto param = [&](double th) { return std::atan2(std::sin(th * deg) * rx, std::cos(th * deg) * ry); };
  double t0 = param(start), span;
  if (std::fabs(sweep) == 360) {
    span = std::copysign(two_pi, sweep);
  } else {
    span = param(start + sweep) - t0;
    while (sweep > 0 && span < 0) span += two_pi;
    while (sweep < 0 && span > 0) span -= two_pi;
  }
  int n = int(std::clamp(std::ceil(std::fabs(span) / (std::numbers::pi / 2)), 1.0, 4.0));
  double s = span / n, k = 4.0 / 3.0 * std::tan(s / 4);
  auto P = [&](double t) { return Pt{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
  Segments out;
  if (pie) {
    out.push_back(CanvasSegment::move({cx, cy}));
    out.push_back(CanvasSegment::line(P(t0)));
  } else {
    out.push_back(CanvasSegment::move(P(t0)));
  }
  for (int j = 0; j < n; ++j) {
    double ta = t0 + j * s, tb = t0 + (j + 1) * s;
    Pt pa = P(ta), pb = P(tb);
    out.push_back(CanvasSegment::cubic({pa.x - k * rx * std::sin(ta), pa.y + k * ry * std::cos(ta)},
                                       {pb.x + k * rx * std::sin(tb), pb.y - k * ry * std::cos(tb)}, pb));
  }
  if (pie) out.push_back(CanvasSegment::close());
  return out;
}

Segments cardinal_spline_path(std::span<const Pt> pts, double tension, bool closed, uint64_t first, uint64_t segments) {
  Segments out;
  std::size_t n = pts.size();
  if (n < 2) return out;
  double c = std::clamp(std::isnan(tension) ? 0.0 : tension, 0.0, 10.0) / 3;
  auto at = [&](int64_t i) -> Pt {
    if (closed) return pts[std::size_t(((i % int64_t(n)) + int64_t(n)) % int64_t(n))];
    return pts[std::size_t(std::clamp<int64_t>(i, 0, int64_t(n) - 1))];
  };
  uint64_t f = closed ? 0 : std::min<uint64_t>(first, n - 1);
  uint64_t count = closed ? n : std::min<uint64_t>(segments, n - 1 - f);
  out.reserve(count + 2);
  out.push_back(CanvasSegment::move(at(int64_t(f))));
  for (uint64_t s = 0; s < count; ++s) {
    int64_t i = int64_t(f + s);
    Pt p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    out.push_back(CanvasSegment::cubic({p1.x + c * (p2.x - p0.x), p1.y + c * (p2.y - p0.y)},
                                       {p2.x - c * (p3.x - p1.x), p2.y - c * (p3.y - p1.y)}, p2));
  }
  if (closed) out.push_back(CanvasSegment::close());
  return out;
}

Rgba gradient_colour_at(std::span<const GradientStop> stops, double x) {
  if (stops.empty()) return {0, 0, 0, 0};
  if (!(x > stops.front().offset)) return stops.front().color;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const GradientStop& a = stops[i];
    const GradientStop& b = stops[i + 1];
    if (b.offset >= x) {
      double t = b.offset > a.offset ? (x - a.offset) / (b.offset - a.offset) : 0;
      auto mix = [&](uint8_t c1, uint8_t c2) {
        double v = std::round(c1 + (double(c2) - c1) * t);
        return uint8_t(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 255.0));
      };
      return {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)};
    }
  }
  return stops.back().color;
}

std::optional<std::vector<uint16_t>> glyphs_to_text(const std::string& family, std::span<const uint16_t> glyphs) {
  std::size_t a = family.find_first_not_of(" \t\r\n\f\v"), b = family.find_last_not_of(" \t\r\n\f\v");
  std::string f = a == std::string::npos ? std::string() : loom::ascii_lowercase(family.substr(a, b - a + 1));
  static const char* const known[] = {"arial",       "tahoma",       "impact",        "verdana",        "georgia",
                                      "arial black", "courier new",  "trebuchet ms",  "comic sans ms",  "times new roman"};
  if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return f == k; })) return std::nullopt;
  std::vector<uint16_t> out;
  out.reserve(glyphs.size());
  for (uint16_t g : glyphs) {
    int16_t v = int16_t(g);
    if (v < 3 || v > 97) return std::nullopt;
    out.push_back(uint16_t(v + 29));
  }
  return out;
}

namespace {
double unit_factor(uint16_t u) {
  switch (u) {
    case ' ': case '!': case '\'': case ',': case '.': case ':': case ';': case 'I': case 'f': case 'i': case 'j':
    case 'l': case 'r': case 't': case '|':
      return 0.3;
    case 'M': case 'W': case 'm': case 'w':
      return 0.85;
    default:
      if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return 0.62;
      if (u >= 0x2E80) return 1.0;
      return 0.52;
  }
}
}  // namespace

std::vector<std::vector<uint16_t>> wrap_text_lines(std::span<const uint16_t> text, double width, double em) {
  std::vector<std::vector<uint16_t>> lines;
  if (!(em > 0) || std::isinf(width) || std::isnan(width)) {
    lines.emplace_back(text.begin(), text.end());
    return lines;
  }
  std::vector<uint16_t> line;
  double a = 0;
  auto finish = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
    line.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    std::size_t word_end = j;
    if (j < text.size()) ++j;  // one trailing space belongs to the word
    double e = 0, g = 0;
    for (std::size_t k = i; k < word_end; ++k) e += unit_factor(text[k]) * em;
    g = e;
    for (std::size_t k = word_end; k < j; ++k) g += unit_factor(text[k]) * em;
    if (!line.empty() && a + e <= width) {
      line.insert(line.end(), text.begin() + i, text.begin() + j);
      a += g;
    } else {
      if (!line.empty()) finish();
      if (e <= width) {
        line.assign(text.begin() + i, text.begin() + j);
        a = g;
      } else {
        for (std::size_t k = i; k < j; ++k) {
          double adv = unit_factor(text[k]) * em;
          if (k == i) {
            if (!line.empty()) finish();
            line.push_back(text[k]);
            a = adv;
          } else if (a + adv <= width) {
            line.push_back(text[k]);
            a += adv;
          } else {
            finish();
            line.push_back(text[k]);
            a = adv;
          }
        }
      }
    }
    i = j;
  }
  finish();
  return lines;
}

Rgba brush_paint_colour(const EmfPlusBrush& brush, const Matrix& inv, double x, double y) {
  Pt t = inv.apply({x, y});
  if (auto* s = std::get_if<BrushSolid>(&brush)) return s->color;
  if (auto* h = std::get_if<BrushHatch>(&brush)) return h->fg;
  if (auto* l = std::get_if<BrushLinear>(&brush)) {
    double s = l->w == 0 ? 0 : (t.x - l->x) / l->w;
    if (!std::isfinite(s)) {
      s = 0;
    } else if (l->wrap == 1 || l->wrap == 3) {
      double m = std::fmod(s, 2.0);
      if (m < 0) m += 2;
      s = m > 1 ? 2 - m : m;
    } else if (l->wrap == 4) {
      s = std::clamp(s, 0.0, 1.0);
    } else {
      s = std::fmod(s, 1.0);
      if (s < 0) s += 1;
    }
    return gradient_colour_at(l->stops, s);
  }
  if (auto* r = std::get_if<BrushRadial>(&brush)) {
    double dx = (t.x - r->cx) / std::max(r->rx, 1e-9), dy = (t.y - r->cy) / std::max(r->ry, 1e-9);
    return gradient_colour_at(r->stops, std::min(std::sqrt(dx * dx + dy * dy), 1.0));
  }
  const auto& tex = std::get<BrushTexture>(brush);
  uint64_t W = tex.bitmap ? tex.bitmap->width : 0, H = tex.bitmap ? tex.bitmap->height : 0;
  if (W == 0 || H == 0) return {0, 0, 0, 0};
  if (tex.wrap == 4 && !(t.x >= 0 && t.x < double(W) && t.y >= 0 && t.y < double(H))) return {0, 0, 0, 0};
  auto idx = [](double v, uint64_t n) -> uint64_t {
    double m = std::fmod(v, double(n));
    if (m < 0) m += double(n);
    if (std::isnan(m)) return 0;
    return std::min<uint64_t>(uint64_t(m), n - 1);
  };
  uint64_t i = (idx(t.y, H) * W + idx(t.x, W)) * 4;
  if (i + 4 > tex.bitmap->pixels.size()) return {0, 0, 0, 0};
  const uint8_t* p = &tex.bitmap->pixels[i];
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace loom::metafile
