// EMF+ objects: brushes, pens, paths, regions, images, fonts and string formats.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "bytes.hpp"
#include "emfplus.hpp"
#include "loom/metafile/dib.hpp"
#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"
#include "text_decode.hpp"

namespace loom::metafile {

using detail::has;
using detail::le32;
using detail::lef32;
using detail::les32;

namespace {

Rgba argb(std::span<const uint8_t> b, std::size_t off) {
  uint32_t v = le32(b, off);
  return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

std::optional<std::pair<uint64_t, uint64_t>> image_pixel_size(std::span<const uint8_t> b) {
  if (b.size() >= 28 && le32(b, 4) == 1) {
    if (le32(b, 24) == 1) {
      if (auto s = embedded_picture_size(b.subspan(28))) return std::pair<uint64_t, uint64_t>{s->first, s->second};
      return std::nullopt;
    }
    int32_t w = les32(b, 8), h = les32(b, 12);
    if (w >= 0 && h >= 0) return std::pair<uint64_t, uint64_t>{uint64_t(w), uint64_t(h)};
  }
  return std::nullopt;
}

// A failed brush of the texture kind is a missing texture, unless its image declares an empty size.
std::optional<EmfPlusObject> failed_brush(std::span<const uint8_t> b, std::size_t off) {
  if (!has(b, off, 8) || le32(b, off + 4) != 2) return std::nullopt;
  std::size_t d = off + 8;
  std::size_t img = (has(b, d, 4) && (le32(b, d) & 2)) ? d + 32 : d + 8;
  if (img <= b.size())
    if (auto s = image_pixel_size(b.subspan(img)); s && (s->first == 0 || s->second == 0)) return std::nullopt;
  return EmfPlusObject{ObjMissingTexture{}};
}

Rgba brush_colour(const EmfPlusBrush& br) {
  if (auto* s = std::get_if<BrushSolid>(&br)) return s->color;
  if (auto* h = std::get_if<BrushHatch>(&br)) return h->fg;
  if (auto* l = std::get_if<BrushLinear>(&br)) return gradient_colour_at(l->stops, 0.5);
  if (auto* r = std::get_if<BrushRadial>(&br)) return gradient_colour_at(r->stops, 0.5);
  const auto& t = std::get<BrushTexture>(br);
  if (!t.bitmap || t.bitmap->pixels.size() < 4) return {0, 0, 0, 255};
  return {t.bitmap->pixels[0], t.bitmap->pixels[1], t.bitmap->pixels[2], t.bitmap->pixels[3]};
}

}  // namespace

Rgba emfplus_brush_colour(const EmfPlusBrush& br) { return brush_colour(br); }

std::optional<Segments> parse_emfplus_path(std::span<const uint8_t> b, std::size_t d, std::size_t end) {
  end = std::min(end, b.size());
  if (d > end) return std::nullopt;
  b = b.subspan(0, end);
  if (!has(b, d, 12)) return std::nullopt;
  uint32_t count = le32(b, d + 4), flags = le32(b, d + 8);
  if (flags & 0x1800) return std::nullopt;
  uint32_t n = std::min(count, kEmfPlusMaxPoints);
  bool compressed = flags & 0x4000;
  auto pts = ep_read_points(b, d + 12, n, compressed);
  if (!pts) return std::nullopt;
  std::size_t types = d + 12 + std::size_t(n) * (compressed ? 4 : 8);
  if (!has(b, types, n)) return std::nullopt;
  Segments out;
  out.reserve(n);
  for (uint32_t i = 0; i < n;) {
    uint8_t t = b[types + i];
    uint8_t last = t;
    if ((t & 7) == 0) {
      out.push_back(CanvasSegment::move((*pts)[i]));
      i += 1;
    } else if ((t & 7) == 3 && i + 2 < n) {
      out.push_back(CanvasSegment::cubic((*pts)[i], (*pts)[i + 1], (*pts)[i + 2]));
      last = b[types + i + 2];
      i += 3;
    } else {
      out.push_back(CanvasSegment::line((*pts)[i]));
      i += 1;
    }
    if (last & 0x80) out.push_back(CanvasSegment::close());
  }
  return out;
}

std::optional<EmfPlusImage> parse_emfplus_image(std::span<const uint8_t> b, uint8_t depth) {
  if (b.size() < 8) return std::nullopt;
  uint32_t type = le32(b, 4);
  if (type == 2) {
    if (b.size() < 16 || depth >= kMaxNestingDepth) return std::nullopt;
    uint64_t size = std::min<uint64_t>(le32(b, 12), b.size() - 16);
    auto d = metafile_decode(b.subspan(16, size), uint8_t(depth + 1));
    if (!d) return std::nullopt;
    return EmfPlusImage{std::move(*d)};
  }
  if (type != 1 || b.size() < 28) return std::nullopt;
  if (le32(b, 24) == 1) {
    auto pic = decode_embedded_picture(b.subspan(28));
    if (!pic) return std::nullopt;
    return EmfPlusImage{EmfPlusBitmap{std::move(pic->pixels), uint32_t(pic->width), uint32_t(pic->height)}};
  }
  int32_t w = les32(b, 8), h = les32(b, 12), stride = les32(b, 16);
  uint32_t fmt = le32(b, 20);
  if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > kMaxBitmapPixels) return std::nullopt;
  auto data = b.subspan(28);
  std::size_t px_off = 0;
  std::vector<Rgba> palette;
  if (fmt & 0x10000) {
    if (data.size() < 8) return std::nullopt;
    uint32_t n = std::min<uint32_t>(le32(data, 4), 256);
    if (!has(data, 8, uint64_t(n) * 4)) return std::nullopt;
    for (uint32_t i = 0; i < n; ++i) palette.push_back(argb(data, 8 + 4 * i));
    px_off = 8 + 4 * std::size_t(n);
  }
  uint32_t bpp = (fmt >> 8) & 0xFF;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
  if (bpp <= 8 && palette.empty()) return std::nullopt;
  uint64_t row = (uint64_t(bpp) * uint64_t(w) + 7) / 8;
  uint64_t step = std::max<uint64_t>(row, uint64_t(std::abs(int64_t(stride))));
  auto px = data.subspan(std::min(px_off, data.size()));
  if ((h - 1) > 0 && step > (px.size() / uint64_t(h))) {
    // Rows beyond the data: check precisely below.
  }
  if (uint64_t(h - 1) * step + row > px.size() || (step && uint64_t(h - 1) > px.size() / step + 1)) return std::nullopt;
  EmfPlusBitmap bm;
  bm.width = uint32_t(w), bm.height = uint32_t(h);
  bm.pixels.resize(uint64_t(w) * uint64_t(h) * 4);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* r = px.data() + uint64_t(y) * step;
    uint8_t* o = &bm.pixels[uint64_t(y) * uint64_t(w) * 4];
    for (int32_t x = 0; x < w; ++x, o += 4) {
      switch (bpp) {
        case 1: case 4: case 8: {
          uint64_t bit = uint64_t(x) * bpp;
          unsigned idx = (r[bit / 8] >> ((8 - bpp - bit % 8) & 7)) & ((1u << bpp) - 1);
          Rgba c = idx < palette.size() ? palette[idx] : Rgba{0, 0, 0, 255};
          o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = c.a;
          break;
        }
        case 16: {
          uint32_t v = r[x * 2] | r[x * 2 + 1] << 8;
          if (fmt == 0x21006) {
            o[0] = uint8_t(((v >> 11) * 2156535) >> 18), o[1] = uint8_t((((v >> 5) & 0x3F) * 4244475) >> 20);
          } else {
            o[0] = uint8_t((((v >> 10) & 0x1F) * 2156535) >> 18), o[1] = uint8_t((((v >> 5) & 0x1F) * 2156535) >> 18);
          }
          o[2] = uint8_t(((v & 0x1F) * 2156535) >> 18), o[3] = 255;
          break;
        }
        case 24:
          o[0] = r[x * 3 + 2], o[1] = r[x * 3 + 1], o[2] = r[x * 3], o[3] = 255;
          break;
        case 32: {
          const uint8_t* p = r + x * 4;
          o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = fmt == 0x22009 ? 255 : p[3];
          if (fmt == 0xE200B && p[3] > 0)
            for (int c = 0; c < 3; ++c) o[c] = uint8_t(std::min<uint32_t>(255, (o[c] * 255u + p[3] / 2u) / p[3]));
          break;
        }
      }
    }
  }
  if (stride < 0) {
    DecodedBitmap d{std::move(bm.pixels), bm.width, bm.height};
    flip_bitmap(d, false, true);
    bm.pixels = std::move(d.pixels);
  }
  return EmfPlusImage{std::move(bm)};
}

std::optional<EmfPlusBrush> parse_emfplus_brush(std::span<const uint8_t> b, std::size_t off) {
  if (!has(b, off, 8)) return std::nullopt;
  uint32_t type = le32(b, off + 4);
  if (type > 4) return std::nullopt;
  std::size_t D = off + 8;
  uint64_t L = b.size() - D;
  switch (type) {
    case 0:
      if (L < 4) return std::nullopt;
      return BrushSolid{argb(b, D)};
    case 1:
      if (L < 12) return std::nullopt;
      return BrushHatch{le32(b, D), argb(b, D + 4), argb(b, D + 8)};
    case 2: {
      if (L < 8) return std::nullopt;
      uint32_t flags = le32(b, D), wrap = le32(b, D + 4);
      Matrix m;
      std::size_t img = D + 8;
      if (flags & 2) {
        if (L < 32) return std::nullopt;
        auto mm = ep_read_matrix(b, D + 8);
        if (!mm) return std::nullopt;
        m = *mm;
        img = D + 32;
      }
      auto image = parse_emfplus_image(b.subspan(img), kMaxNestingDepth);
      if (!image || !std::holds_alternative<EmfPlusBitmap>(image->content)) return std::nullopt;
      return BrushTexture{std::make_shared<const EmfPlusBitmap>(std::get<EmfPlusBitmap>(std::move(image->content))), m, wrap};
    }
    case 3: {
      if (L < 20) return std::nullopt;
      uint32_t flags = le32(b, D);
      Rgba centre = argb(b, D + 8);
      double cx = lef32(b, D + 12), cy = lef32(b, D + 16);
      if (!std::isfinite(cx) || !std::isfinite(cy) || L < 24) return std::nullopt;
      uint32_t count = le32(b, D + 20);
      uint32_t n = std::min<uint32_t>(count, kEmfPlusMaxStops);
      Rgba outer = centre;
      if (count != 0) {
        if (L < 28) return std::nullopt;
        outer = argb(b, D + 24);
      }
      std::size_t B = D + 24 + 4 * std::size_t(n);
      if (L < 28 + 4 * uint64_t(n)) return std::nullopt;
      Segments boundary;
      uint64_t consumed;
      if (flags & 1) {
        uint32_t bsize = le32(b, B);
        auto p = parse_emfplus_path(b, B + 4, b.size());
        if (!p) return std::nullopt;
        boundary = std::move(*p);
        consumed = 4 + uint64_t(bsize);
      } else {
        uint32_t pc = le32(b, B);
        auto pts = ep_read_points(b, B + 4, pc, false);
        if (!pts) return std::nullopt;
        boundary = polygon_path(*pts, true);
        consumed = 4 + 8 * uint64_t(std::min(pc, kEmfPlusMaxPoints));
      }
      auto bb = path_bounds(boundary);
      if (!bb) return std::nullopt;
      Matrix m;
      if (flags & 2) {
        if (B + consumed > b.size()) return std::nullopt;
        auto mm = ep_read_matrix(b, B + consumed);
        if (!mm) return std::nullopt;
        m = *mm;
      }
      return BrushRadial{{{0.0, centre}, {1.0, outer}}, cx, cy, (bb->x1 - bb->x0) / 2, (bb->y1 - bb->y0) / 2, m};
    }
    default: {
      if (L < 24) return std::nullopt;
      uint32_t flags = le32(b, D), wrap = le32(b, D + 4);
      double x = lef32(b, D + 8), y = lef32(b, D + 12), w = lef32(b, D + 16), h = lef32(b, D + 20);
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || L < 32) return std::nullopt;
      Rgba start = argb(b, D + 24), end = argb(b, D + 28);
      std::size_t P = D + 40;
      Matrix m;
      if (flags & 2) {
        auto mm = ep_read_matrix(b, D + 40);
        if (!mm) return std::nullopt;
        m = *mm;
        P = D + 64;
      }
      std::vector<GradientStop> stops{{0.0, start}, {1.0, end}};
      if (flags & 0x0C) {
        if (!has(b, P, 4)) return std::nullopt;
        uint32_t n = std::min<uint32_t>(le32(b, P), kEmfPlusMaxStops);
        if (!has(b, P + 4, uint64_t(n) * 8)) return std::nullopt;
        stops.clear();
        for (uint32_t i = 0; i < n; ++i) {
          double pos = lef32(b, P + 4 + 4 * i);
          Rgba c;
          if (flags & 4) {
            c = argb(b, P + 4 + 4 * std::size_t(n) + 4 * i);
          } else {
            double f = lef32(b, P + 4 + 4 * std::size_t(n) + 4 * i);
            f = std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.0);
            auto mix = [&](uint8_t a, uint8_t z) { return uint8_t(std::clamp(std::round(a + (double(z) - a) * f), 0.0, 255.0)); };
            c = {mix(start.r, end.r), mix(start.g, end.g), mix(start.b, end.b), mix(start.a, end.a)};
          }
          stops.push_back({pos, c});
        }
      }
      std::erase_if(stops, [](const GradientStop& s) { return !std::isfinite(s.offset); });
      std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& a, const GradientStop& z) { return a.offset < z.offset; });
      if (stops.empty()) return std::nullopt;
      return BrushLinear{std::move(stops), x, y, w, h, m, wrap};
    }
  }
}

std::optional<EmfPlusObject> parse_emfplus_object(uint32_t type, std::span<const uint8_t> b, uint8_t depth, uint64_t* work) {
  switch (type) {
    case 1: {
      if (auto br = parse_emfplus_brush(b, 0)) return EmfPlusObject{std::move(*br)};
      return failed_brush(b, 0);
    }
    case 2: {
      if (b.size() < 20) return std::nullopt;
      uint32_t flags = le32(b, 8);
      double width = lef32(b, 16);
      uint64_t pos = 20;
      auto skip_count = [&](uint64_t unit, uint64_t cap) -> bool {
        if (!has(b, pos, 4)) return false;
        uint64_t n = std::min<uint64_t>(le32(b, pos), cap);
        pos += 4 + unit * n;
        return pos <= b.size();
      };
      if (flags & 0x0001) pos += 24;
      for (uint32_t f : {0x0002u, 0x0004u, 0x0008u, 0x0010u, 0x0020u, 0x0040u, 0x0080u})
        if (flags & f) pos += 4;
      if (pos > b.size()) return std::nullopt;
      if ((flags & 0x0100) && !skip_count(4, kEmfPlusMaxPoints)) return std::nullopt;
      if (flags & 0x0200) pos += 4;
      if (pos > b.size()) return std::nullopt;
      if ((flags & 0x0400) && !skip_count(4, kEmfPlusMaxPoints)) return std::nullopt;
      if ((flags & 0x0800) && !skip_count(1, kEmfPlusMaxCustomCap)) return std::nullopt;
      if ((flags & 0x1000) && !skip_count(1, kEmfPlusMaxCustomCap)) return std::nullopt;
      auto br = parse_emfplus_brush(b, pos);
      if (!br) {
        if (pos < b.size()) return failed_brush(b, pos);
        return std::nullopt;
      }
      double w = std::isfinite(width) ? std::clamp(width, 0.0, kEmfPlusMaxPenWidth) : 0.0;
      return EmfPlusObject{ObjPen{w, brush_colour(*br)}};
    }
    case 3:
      if (auto p = parse_emfplus_path(b, 0, b.size())) return EmfPlusObject{ObjPath{std::move(*p)}};
      return std::nullopt;
    case 4: {
      uint32_t counter = 0;
      auto node = parse_region_node(b, 8, 0, counter, work);
      if (!node) return std::nullopt;
      return EmfPlusObject{ObjRegion{std::move(node->shape), node->inexact}};
    }
    case 5: {
      if (auto im = parse_emfplus_image(b, depth)) return EmfPlusObject{ObjImage{std::make_shared<const EmfPlusImage>(std::move(*im))}};
      return EmfPlusObject{ObjMissingImage{image_pixel_size(b)}};
    }
    case 6: {
      if (b.size() < 24) return std::nullopt;
      double em = lef32(b, 4);
      uint32_t len = std::min<uint32_t>(le32(b, 20), kEmfPlusMaxFamilyUnits);
      if (!has(b, 24, uint64_t(len) * 2) || !std::isfinite(em)) return std::nullopt;
      std::string name = decode_utf16_text(utf16_units(b, 24, len), {}).text;
      while (!name.empty() && name.back() == '\0') name.pop_back();
      return EmfPlusObject{ObjFont{std::move(name), em, le32(b, 8), le32(b, 12)}};
    }
    case 7:
      if (b.size() < 20) return std::nullopt;
      return EmfPlusObject{ObjStringFormat{le32(b, 4), le32(b, 12), le32(b, 16)}};
    default:
      return std::nullopt;
  }
}

CanvasFont font_to_canvas_font(const ObjFont& f, double dpi, double page_factor) {
  double s = f.em_size;
  switch (f.unit) {
    case 0: break;
    case 3: s *= dpi / 72; break;
    case 4: s *= dpi; break;
    case 5: s *= dpi / 300; break;
    case 6: s *= dpi / 25.4; break;
    default: break;
  }
  if (f.unit != 0) s /= page_factor;
  s = std::isnan(s) ? 0 : std::clamp(s, 0.0, 1'000'000.0);
  CanvasFont c;
  c.face_name = f.family;
  c.font_height = -float(s);
  c.font_weight = (f.style & 1) ? 700 : 400;
  c.italic = (f.style >> 1) & 1;
  c.underline = (f.style >> 2) & 1;
  c.strike_out = (f.style >> 3) & 1;
  return c;
}

uint64_t object_cost(const EmfPlusObject& o) {
  if (auto* br = std::get_if<EmfPlusBrush>(&o)) {
    if (auto* t = std::get_if<BrushTexture>(br)) return t->bitmap ? t->bitmap->pixels.size() : 0;
    return 0;
  }
  if (auto* p = std::get_if<ObjPath>(&o)) return 56 * uint64_t(p->path.size());
  if (auto* im = std::get_if<ObjImage>(&o)) {
    if (auto* bm = std::get_if<EmfPlusBitmap>(&im->image->content)) return bm->pixels.size();
    const auto& d = std::get<MetafileDrawing>(im->image->content);
    uint64_t c = 0;
    std::unordered_set<const void*> seen;
    for (const auto& item : d.items) {
      c = sat_add64(c, 128);
      std::visit(
          [&](const auto& it) {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, PathItem>) {
              c = sat_add64(c, 28 * uint64_t(it.segments.size()) + 4 * it.dashes.size());
            } else if constexpr (std::is_same_v<T, ImageFillItem>) {
              c = sat_add64(c, 28 * uint64_t(it.segments.size()));
              if (seen.insert(it.pattern.get()).second) c = sat_add64(c, it.pattern->pixels.size());
            } else if constexpr (std::is_same_v<T, BitmapItem>) {
              c = sat_add64(c, it.pixels.size());
            } else {
              c = sat_add64(c, it.run->text.size() + it.run->face_name.size() + 4 * it.run->advances.size());
            }
            const ItemClip& clip = std::visit([](const auto& x) -> const ItemClip& {
              if constexpr (std::is_same_v<std::decay_t<decltype(x)>, TextItem>) return x.run->clip;
              else return x.clip;
            }, item);
            for (const auto& cp : clip.clip_paths)
              if (seen.insert(cp.get()).second) c = sat_add64(c, 28 * uint64_t(cp->segments.size()));
          },
          item);
    }
    return c;
  }
  return 0;
}

// ---- regions ----

namespace {
double shoelace(const std::vector<Pt>& p) {
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) s += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return s;
}
std::vector<Pt> bbox_poly(const std::vector<Pt>& a, const std::vector<Pt>& b) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto* v : {&a, &b})
    for (const Pt& p : *v) {
      if (std::isnan(p.x) || std::isnan(p.y)) continue;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
}  // namespace

bool region_is_nonempty(const ClipPolygon& a) { return !a || (a->size() >= 3 && shoelace(*a) != 0); }

namespace {
// The cutting budget of one computation, limited by what the picture has left; `settle` charges it.
uint64_t region_budget(const uint64_t* work) { return work ? std::min(kRegionClipBudget, *work) : kRegionClipBudget; }
// Charges the steps a computation used, plus reading its operands, when it ends.
struct Settle {
  uint64_t* work;
  uint64_t start;
  const uint64_t& left;
  uint64_t extra;
  ~Settle() {
    if (work) *work -= std::min(*work, start - left + extra);
  }
};
}  // namespace

std::pair<ClipPolygon, bool> intersect_regions(const ClipPolygon& a, const ClipPolygon& b, uint64_t* work) {
  if (!a) return {b, false};
  if (!b) return {a, false};
  if (a->size() < 3 || b->size() < 3) return {std::vector<Pt>{}, false};
  const uint64_t start = region_budget(work);
  uint64_t budget = start;
  Settle settle_at_end{work, start, budget, a->size() + b->size()};
  // Sutherland-Hodgman needs the clip counter-clockwise in y-down space as the cross test expects.
  auto clip = clip_polygon_normalise(*b);
  if (!clip) return {std::vector<Pt>{}, false};
  auto cut = clip_cut_polygon(*a, *clip, budget);
  if (!cut) return {a, true};
  auto norm = clip_polygon_normalise(*cut);
  if (!norm) return {std::vector<Pt>{}, false};
  return {std::move(*norm), false};
}

ClipPolygon union_regions(const ClipPolygon& a, const ClipPolygon& b) {
  if (!a || !b) return std::nullopt;
  if (a->size() < 3) return b;
  if (b->size() < 3) return a;
  return bbox_poly(*a, *b);
}

bool union_is_inexact(const ClipPolygon& a, const ClipPolygon& b, uint64_t* work) {
  if (!a || !b || a->size() < 3 || b->size() < 3) return false;
  auto box = bbox_poly(*a, *b);
  double B = std::fabs(shoelace(box)) / 2;
  const uint64_t start = region_budget(work);
  uint64_t budget = start;
  Settle settle_at_end{work, start, budget, a->size() + b->size()};
  auto clip = clip_polygon_normalise(*b);
  std::optional<std::vector<Pt>> inter = clip ? clip_cut_polygon(*a, *clip, budget) : std::vector<Pt>{};
  if (!inter) return true;
  double Aa = std::fabs(shoelace(*a)) / 2, Ab = std::fabs(shoelace(*b)) / 2;
  double Ai = inter->empty() ? 0 : std::fabs(shoelace(*inter)) / 2;
  return B > 1e-9 * B + (Aa + Ab - Ai);
}

ClipPolygon transform_region(const ClipPolygon& shape, const Matrix& m) {
  if (!shape) return std::nullopt;
  std::vector<Pt> out;
  out.reserve(shape->size());
  for (const Pt& p : *shape) out.push_back(m.apply(p));
  if (out.size() <= 2) return std::vector<Pt>{};
  auto n = clip_polygon_normalise(out);
  if (!n) return std::vector<Pt>{};
  return std::move(*n);
}

std::pair<ClipPolygon, bool> path_to_region(const Segments& path) {
  if (!path_spans_area(path)) return {std::vector<Pt>{}, false};
  auto flat = path_flatten(path);
  if (flat.size() == 1)
    if (auto n = clip_polygon_normalise(flat[0].points)) return {std::move(*n), false};
  auto b = path_bounds(path);
  if (!b) return {std::vector<Pt>{}, true};
  return {std::vector<Pt>{{b->x0, b->y0}, {b->x1, b->y0}, {b->x1, b->y1}, {b->x0, b->y1}}, true};
}

std::optional<RegionNode> parse_region_node(std::span<const uint8_t> b, std::size_t off, uint32_t depth, uint32_t& counter,
                                            uint64_t* work) {
  if (counter >= kEmfPlusMaxRegionNodes || depth > kEmfPlusMaxRegionDepth) return std::nullopt;
  if (work && *work == 0) return std::nullopt;
  ++counter;
  if (!has(b, off, 4)) return std::nullopt;
  uint32_t type = le32(b, off);
  switch (type) {
    case 0x10000000: {
      if (!has(b, off + 4, 16)) return std::nullopt;
      double x = lef32(b, off + 4), y = lef32(b, off + 8), w = lef32(b, off + 12), h = lef32(b, off + 16);
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
      Rect r{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
      return RegionNode{rect_polygon(r), false, 20};
    }
    case 0x10000001: {
      uint32_t len = le32(b, off + 4);
      if (!has(b, off + 4, 4) || len < 12 || !has(b, off + 8, len)) return std::nullopt;
      counter += std::min<uint32_t>(le32(b, off + 12), kEmfPlusMaxPoints);
      if (counter > kEmfPlusMaxRegionNodes) return std::nullopt;
      auto p = parse_emfplus_path(b, off + 8, off + 8 + len);
      if (!p) return std::nullopt;
      auto [shape, inexact] = path_to_region(*p);
      return RegionNode{std::move(shape), inexact, 8 + uint64_t(len)};
    }
    case 0x10000002: return RegionNode{std::vector<Pt>{}, false, 4};
    case 0x10000003: return RegionNode{std::nullopt, false, 4};
    default: break;
  }
  if (type > 5) return std::nullopt;
  auto L = parse_region_node(b, off + 4, depth + 1, counter, work);
  if (!L) return std::nullopt;
  if (L->size > b.size()) return std::nullopt;
  auto R = parse_region_node(b, off + 4 + L->size, depth + 1, counter, work);
  if (!R) return std::nullopt;
  uint64_t size = 4 + L->size + R->size;
  bool lx = L->inexact, rx = R->inexact;
  bool l_empty = L->shape && L->shape->size() < 3, r_empty = R->shape && R->shape->size() < 3;
  switch (type) {
    case 0: return RegionNode{R->shape, rx, size};
    case 1: {
      auto [s, ix] = intersect_regions(L->shape, R->shape, work);
      bool inexact = (lx && (rx || region_is_nonempty(R->shape))) || (rx && region_is_nonempty(L->shape)) || ix;
      return RegionNode{std::move(s), inexact, size};
    }
    case 2: {
      bool inexact = (lx && rx) || (lx && R->shape) || (rx && L->shape) || union_is_inexact(L->shape, R->shape, work);
      return RegionNode{union_regions(L->shape, R->shape), inexact, size};
    }
    case 3: return RegionNode{L->shape, !(!lx && !rx && r_empty), size};
    case 4: return RegionNode{L->shape, !((!lx && l_empty) || (!lx && !rx && r_empty)), size};
    default: return RegionNode{L->shape, !((!lx && l_empty) && (!rx && r_empty)), size};
  }
}

}  // namespace loom::metafile
