// Metafiles as vectors: recognition, preparation (bitmaps converted once, average colours), the
// metafile cache, text placement, and the painter that draws the metafile's render operations.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "fmt/format.h"
#include "loom/base/log.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/metafile/metafile.hpp"
#include "loom/metafile/painter.hpp"
#include "penloom/fonts/resolve.hpp"
#include "penloom/layout/shaping.hpp"
#include "penloom/render/colour_glyph.hpp"
#include "penloom/render/media.hpp"
#include "penloom/render/metafile_text.hpp"
#include "pixels.hpp"

namespace penloom::render {

namespace lg = loom::geometry;
namespace mf = loom::metafile;

std::optional<MetafileKind> metafile_kind(std::span<const uint8_t> b) {
  auto u32 = [&](size_t o) { return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24; };
  auto u16 = [&](size_t o) { return uint16_t(b[o] | b[o + 1] << 8); };
  if (b.size() < 4) return std::nullopt;
  if (b.size() >= 44 && u32(0) == 1) return u32(40) == 0x464D4520 ? std::optional(MetafileKind::Emf) : std::nullopt;
  if (u32(0) == 0x9AC6CDD7) return MetafileKind::Wmf;
  if (b.size() >= 6 && (u16(0) == 1 || u16(0) == 2) && u16(2) == 9 && (u16(4) == 0x0100 || u16(4) == 0x0300))
    return MetafileKind::Wmf;
  return std::nullopt;
}

std::optional<MetafileProbe> media_metafile_probe(std::span<const uint8_t> bytes) {
  auto kind = metafile_kind(bytes);
  if (!kind) return std::nullopt;
  auto size = mf::metafile_natural_size(bytes);
  if (!size || !(size->width > 0) || !(size->height > 0) || !std::isfinite(size->width) || !std::isfinite(size->height))
    return std::nullopt;
  return MetafileProbe{std::min(size->width, 1584.0f), std::min(size->height, 1584.0f),
                       *kind == MetafileKind::Emf ? "emf" : "wmf"};
}

namespace {

std::array<uint8_t, 4> average_colour(std::span<const uint8_t> rgba) {
  uint64_t A = 0, r = 0, g = 0, b = 0, n = rgba.size() / 4;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    uint64_t a = rgba[i + 3];
    A += a;
    r += rgba[i] * a;
    g += rgba[i + 1] * a;
    b += rgba[i + 2] * a;
  }
  if (A == 0 || n == 0) return {0, 0, 0, 0};
  return {uint8_t(r / A), uint8_t(g / A), uint8_t(b / A), uint8_t(A / n)};
}

uint64_t prepared_cost(const PreparedMetafile& p) {
  uint64_t cost = 256 + p.drawing.items.size() * 128;
  std::vector<const Pixmap*> seen;
  for (const auto& pix : p.pixmaps)
    if (pix && std::find(seen.begin(), seen.end(), &**pix) == seen.end()) {
      seen.push_back(&**pix);
      cost += uint64_t((*pix)->width) * (*pix)->height * 4 + 48;
    }
  for (const auto& item : p.drawing.items)
    if (auto* path = std::get_if<mf::PathItem>(&item)) cost += path->segments.size() * sizeof(mf::PathSegment);
  return cost;
}

std::optional<loom::Arc<PreparedMetafile>> prepare(std::span<const uint8_t> bytes) {
  mf::metafile_pixel_budget() = METAFILE_PIXEL_BUDGET;
  auto drawing = mf::metafile_decode(bytes, 0);
  if (!drawing || !drawing->usable()) {
    loom::log::warn("penloom_render::media", "a metafile picture could not be read: it is not drawn");
    return std::nullopt;
  }
  PreparedMetafile p;
  p.drawing = std::move(*drawing);
  std::unordered_map<const mf::PatternImage*, std::pair<std::optional<loom::Arc<Pixmap>>, std::array<uint8_t, 4>>> shared;
  for (auto& item : p.drawing.items) {
    std::optional<loom::Arc<Pixmap>> pix;
    std::array<uint8_t, 4> colour{};
    if (auto* fill = std::get_if<mf::ImageFillItem>(&item)) {
      const mf::PatternImage* key = &*fill->pattern;
      auto it = shared.find(key);
      if (it == shared.end()) {
        std::optional<loom::Arc<Pixmap>> made;
        if (auto px = pixmap_from_rgba(key->pixels, key->width, key->height)) made = loom::Arc<Pixmap>::make(std::move(*px));
        it = shared.emplace(key, std::pair{made, average_colour(key->pixels)}).first;
      }
      pix = it->second.first;
      colour = it->second.second;
    } else if (auto* bm = std::get_if<mf::BitmapItem>(&item)) {
      std::vector<uint8_t> pixels = std::move(bm->pixels);
      bm->pixels = {};
      if (bm->width >= 1 && bm->width <= 30'000 && bm->height >= 1 && bm->height <= 30'000)
        if (auto px = pixmap_from_rgba(pixels, bm->width, bm->height)) pix = loom::Arc<Pixmap>::make(std::move(*px));
    }
    p.pixmaps.push_back(std::move(pix));
    p.average_colours.push_back(colour);
  }
  return loom::Arc<PreparedMetafile>::make(std::move(p));
}

struct MetafileCache {
  struct Entry {
    loom::Weak<std::vector<uint8_t>> source;
    std::optional<loom::Arc<PreparedMetafile>> value;
    uint64_t cost = 0, stamp = 0;
  };
  std::mutex mutex;
  std::unordered_map<std::string, Entry> map;
  uint64_t total = 0, counter = 0;
};

MetafileCache& metafile_cache() {
  static MetafileCache cache;
  return cache;
}

}  // namespace

std::optional<loom::Arc<PreparedMetafile>> media_prepared_metafile(const MediaStore& media, const std::string& name) {
  auto found = media.find(name);
  if (found == media.end() || !metafile_kind(*found->second)) return std::nullopt;
  const doc::MediaBytes& bytes = found->second;
  MetafileCache& cache = metafile_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.map.find(name); it != cache.map.end()) {
      auto held = it->second.source.upgrade();
      if (held && ptr_eq(*held, bytes)) {
        it->second.stamp = ++cache.counter;
        return it->second.value;
      }
      if (!held) {
        cache.total -= std::min(cache.total, it->second.cost);
        cache.map.erase(it);
      }
    }
  }
  auto value = prepare(*bytes);
  uint64_t cost = value ? prepared_cost(**value) : 0;
  if (cost > MEDIA_CACHE_BYTES) return value;
  std::lock_guard lock(cache.mutex);
  if (auto it = cache.map.find(name); it != cache.map.end()) {
    cache.total -= std::min(cache.total, it->second.cost);
    cache.map.erase(it);
  }
  while (!cache.map.empty() && (cache.map.size() >= MEDIA_CACHE_ENTRIES || cache.total + cost > MEDIA_CACHE_BYTES)) {
    auto oldest = std::min_element(cache.map.begin(), cache.map.end(),
                                   [](auto& a, auto& b) { return a.second.stamp < b.second.stamp; });
    cache.total -= std::min(cache.total, oldest->second.cost);
    cache.map.erase(oldest);
  }
  cache.map[name] = MetafileCache::Entry{bytes.downgrade(), value, cost, ++cache.counter};
  cache.total += cost;
  return value;
}

void media_caches_clear() {
  media_caches_clear_pictures();
  MetafileCache& cache = metafile_cache();
  std::lock_guard lock(cache.mutex);
  cache.map.clear();
  cache.total = 0;
}

std::optional<MetafileTextLayout> metafile_text_layout(const mf::TextRun& record, double units_per_em, double ascender,
                                                       double descender, const std::vector<ShapedGlyph>& glyphs) {
  double u = std::isfinite(units_per_em) && units_per_em > 0 ? units_per_em : 1000;
  double h = record.font_height == 0 ? 16.0 : double(record.font_height);
  double ad = ascender + descender;
  double em = std::isfinite(ad) && ad > 0 && h > 0 ? u * h / ad : std::abs(h);
  if (!std::isfinite(em) || !(em > 0)) return std::nullopt;
  double k = em / u;
  std::vector<size_t> starts;
  for (auto it = loom::utf8::CodePoints(record.text).begin(); it != loom::utf8::CodePoints(record.text).end(); ++it)
    starts.push_back(it.offset());
  std::vector<double> prefix;
  if (!record.text.empty() && record.advances.size() == starts.size()) {
    prefix.push_back(0);
    for (float d : record.advances) prefix.push_back(prefix.back() + double(d));
  }
  MetafileTextLayout out;
  out.em_size = em;
  double w = 0, lo = 0, hi = 0, L = 0;
  size_t prev = SIZE_MAX;
  for (const auto& g : glyphs) {
    size_t c = 0;
    for (size_t i = 0; i < starts.size() && starts[i] <= g.cluster; ++i) c = i;
    if (c != prev) L = w;
    prev = c;
    double base = prefix.empty() ? w : (c < prefix.size() ? prefix[c] : 0) + (w - L);
    out.positions.push_back({g.x_offset * k + base, -g.y_offset * k});
    w += g.x_advance * k;
    lo = std::min(lo, w);
    hi = std::max(hi, w);
  }
  double total = w;
  if (!prefix.empty()) {
    lo = *std::min_element(prefix.begin(), prefix.end());
    hi = *std::max_element(prefix.begin(), prefix.end());
    total = prefix.back();
  }
  double shift = record.h_align == 0 ? 0 : record.h_align == 1 ? -total / 2 : -total;
  double baseline = record.v_align == 0 ? ascender * k : record.v_align == 1 ? 0 : -descender * k;
  for (auto& p : out.positions) p = {p.first + shift, p.second + baseline};
  out.baseline = baseline;
  out.left = lo + shift;
  out.right = hi + shift;
  out.top = baseline - ascender * k;
  out.bottom = baseline + descender * k;
  return out;
}

namespace {

lg::Path to_path(const mf::GeomPath& g) {
  lg::Path p;
  for (const auto& e : g) {
    switch (e.kind) {
      case mf::GeomKind::Move: p.move_to({e.p[0].x, e.p[0].y}); break;
      case mf::GeomKind::Line: p.line_to({e.p[0].x, e.p[0].y}); break;
      case mf::GeomKind::Cubic: p.cubic_to({e.p[0].x, e.p[0].y}, {e.p[1].x, e.p[1].y}, {e.p[2].x, e.p[2].y}); break;
      case mf::GeomKind::Close: p.close(); break;
    }
  }
  return p;
}

void set_rgba(RasterCanvas& c, mf::Rgba v) { c.set_solid(v.r / 255.0f, v.g / 255.0f, v.b / 255.0f, v.a / 255.0f); }

// The text shaped left to right with the face, as layout shapes text.
std::vector<ShapedGlyph> map_text(const fonts::FaceRef& face, const std::string& text) {
  std::vector<ShapedGlyph> out;
  for (const auto& g : layout::shape_text(face, text, {}, "", ""))
    out.push_back({g.cluster, g.glyph, double(g.x_advance), double(g.x_offset), double(g.y_offset)});
  return out;
}

std::atomic<bool> oversized_warned{false};

void paint_text(PaintCall& call, const PreparedMetafile& m, const mf::PaintText& op, const lg::Affine& T) {
  if (op.item_index >= m.drawing.items.size()) return;
  auto* item = std::get_if<mf::TextItem>(&m.drawing.items[op.item_index]);
  if (!item) return;
  const mf::TextRun& run = *item->run;
  RasterCanvas& canvas = call.canvas;
  std::string family{loom::utf8::trim_white_space(run.face_name)};
  if (family.empty()) family = "Arial";
  fonts::FaceRef face = fonts::fontdb_resolve_family(call.fonts, family, run.font_weight >= 600, run.italic != 0).face;
  auto glyphs = map_text(face, run.text);
  auto [asc, desc] = fonts::fontdb_face_metrics_cached(call.fonts, *face);
  auto layout = metafile_text_layout(run, face->units_per_em(), asc, desc, glyphs);
  if (!layout) return;
  lg::Affine M = T * lg::Affine{op.a.x, op.a.y, op.b.x, op.b.y, op.origin.x, op.origin.y};
  double k = layout->em_size / std::max(face->units_per_em(), 1.0);
  double W = canvas.width(), H = canvas.height();
  if (run.background_opaque && layout->right > layout->left) {
    lg::Rect box = M.map_rect({layout->left, layout->top, layout->right, layout->bottom});
    if (box.finite() && std::max({std::abs(box.x0), std::abs(box.y0), std::abs(box.x1), std::abs(box.y1)}) <= 1'048'576 &&
        box.x0 <= W && box.y0 <= H && box.x1 >= 0 && box.y1 >= 0) {
      canvas.set_transform({});
      set_rgba(canvas, run.background_color);
      canvas.fill_rect(box.x0, box.y0, box.width(), box.height());
    }
  }
  set_rgba(canvas, run.text_color);
  uint64_t oversized = 0;
  for (size_t i = 0; i < std::min(glyphs.size(), layout->positions.size()); ++i) {
    auto outline = fonts::fontdb_glyph_outline_cached(call.fonts, face, glyphs[i].id);
    if (outline->elements.empty() || outline->elements.size() > GLYPH_OUTLINE_ELEMENT_LIMIT) continue;
    lg::Path path = glyph_path(*outline);
    lg::Point at = M.apply({layout->positions[i].first, layout->positions[i].second});
    lg::Affine G{k * M.a, k * M.b, k * M.c, k * M.d, at.x, at.y};
    auto bounds = path.control_bounds();
    if (!bounds) continue;
    lg::Rect dev = G.map_rect(*bounds);
    if (!dev.finite() || dev.width() > 65'536 || dev.height() > 65'536) {
      ++oversized;
      continue;
    }
    if (dev.x0 <= W && dev.y0 <= H && dev.x1 >= 0 && dev.y1 >= 0) {
      canvas.set_transform(G);
      canvas.fill_path(path);
    }
  }
  if (oversized > 0 && !oversized_warned.exchange(true))
    loom::log::warn("penloom_render::media",
                    fmt::format("a picture's text has {} letter(s) larger than 65536 pixels drawn, left out (logged once "
                                "a run; later ones are left out too)",
                                oversized));
  canvas.set_transform(T);
}

}  // namespace

void media_paint_metafile(PaintCall& call, const PreparedMetafile& m, const lg::Rect& box,
                          const std::array<float, 4>& crop_in, float opacity, const lg::Affine& T) {
  RasterCanvas& canvas = call.canvas;
  canvas.set_transform(T);
  bool opacity_layer = std::isfinite(opacity) && std::max(opacity, 0.0f) < 1;
  if (opacity_layer) canvas.push_layer(std::nullopt, std::max(opacity, 0.0f));
  canvas.push_layer(lg::rect_path(box.x0, box.y0, box.width(), box.height()), 1);
  double s = (std::hypot(T.a, T.b) + std::hypot(T.c, T.d)) * 0.5;
  double u = std::isfinite(s) && s > 1e-9 ? 1 / s : 1;
  std::array<float, 4> crop{};
  for (int i = 0; i < 4; ++i) crop[i] = std::isfinite(crop_in[i]) && crop_in[i] > 0 ? crop_in[i] : 0.0f;
  auto ops = mf::paint_drawing(m.drawing, {box.x0, box.y0, box.x1, box.y1}, crop);
  for (const auto& op : ops) {
    const mf::CommandClip& clip = std::visit([](const auto& o) -> const mf::CommandClip& { return o.clip; }, op);
    size_t pushed = 0;
    canvas.set_transform(T);
    if (clip.clip_rect_path) {
      canvas.push_layer(to_path(**clip.clip_rect_path), 1);
      ++pushed;
    }
    for (const auto& cp : clip.clip_paths) {
      canvas.push_layer(to_path(cp->path), 1, COMPOSITE_SOURCE_OVER,
                        cp->fill_rule == 1 ? FillRule::EvenOdd : FillRule::NonZero);
      ++pushed;
    }
    if (auto* p = std::get_if<mf::PaintPath>(&op)) {
      lg::Path path = to_path(p->path);
      if (p->fill) {
        set_rgba(canvas, *p->fill);
        canvas.fill_path(path, p->fill_rule == 1 ? FillRule::EvenOdd : FillRule::NonZero);
      }
      if (p->stroke) {
        set_rgba(canvas, p->stroke_color);
        double w = std::isnan(p->stroke_width) ? u : std::max(p->stroke_width, u);
        Stroke st{w,
                  p->line_join == 0 ? LineJoin::Round : p->line_join == 1 ? LineJoin::Bevel : LineJoin::Miter,
                  p->line_cap == 0 ? LineCap::Round : p->line_cap == 1 ? LineCap::Square : LineCap::Butt,
                  std::isfinite(p->miter_limit) && p->miter_limit >= 1 ? double(p->miter_limit) : 10.0,
                  {},
                  0};
        if (!p->dashes.empty()) {
          std::vector<double> d(p->dashes.begin(), p->dashes.end());
          bool ok = std::all_of(d.begin(), d.end(), [](double v) { return std::isfinite(v) && v >= 0; });
          if (ok && p->stroke_width == 0) {
            double smallest = 0;
            for (double v : d)
              if (v > 0 && (smallest == 0 || v < smallest)) smallest = v;
            if (smallest > 0)
              for (double& v : d) v *= u / smallest;
          }
          double sum = 0;
          for (double v : d) sum += v;
          double length = path.polygon_length();
          if (ok && std::isfinite(sum) && sum >= u && length / sum * double(d.size()) <= 100'000) st.dashes = d;
        }
        canvas.set_stroke(std::move(st));
        canvas.stroke_path(path);
      }
    } else if (auto* b = std::get_if<mf::PaintBitmap>(&op)) {
      if (b->item_index < m.pixmaps.size() && m.pixmaps[b->item_index]) {
        const auto& pix = *m.pixmaps[b->item_index];
        double W = std::max<uint32_t>(pix->width, 1), H = std::max<uint32_t>(pix->height, 1);
        lg::Affine unit{b->a.x, b->a.y, b->b.x, b->b.y, b->origin.x, b->origin.y};
        if (unit.b == 0 && unit.c == 0 && unit.a > 0 && unit.d > 0) {
          double x0 = b->bounds[0], y0 = b->bounds[1], x1 = b->bounds[2], y1 = b->bounds[3];
          canvas.set_image(ImagePaint{pix, lg::Affine{(x1 - x0) / W, 0, 0, (y1 - y0) / H, x0, y0}});
          canvas.fill_rect(x0, y0, x1 - x0, y1 - y0);
        } else {
          canvas.set_image(ImagePaint{pix, unit * lg::Affine::scale(1 / W, 1 / H)});
          canvas.fill_path(lg::rect_path(0, 0, 1, 1).transformed(unit));
        }
      }
    } else if (auto* pt = std::get_if<mf::PaintPattern>(&op)) {
      if (pt->item_index < m.drawing.items.size())
        if (auto* fill = std::get_if<mf::ImageFillItem>(&m.drawing.items[pt->item_index])) {
          const mf::PatternImage& img = *fill->pattern;
          double bw = std::max<uint32_t>(img.width, 1), bh = std::max<uint32_t>(img.height, 1);
          lg::Affine P{pt->cell_x.x / bw, pt->cell_x.y / bw, pt->cell_y.x / bh, pt->cell_y.y / bh, pt->anchor.x,
                       pt->anchor.y};
          lg::Point ex = T.apply_vector({P.a, P.b}), ey = T.apply_vector({P.c, P.d});
          double size = std::max(std::hypot(ex.x, ex.y) * img.width, std::hypot(ey.x, ey.y) * img.height);
          const auto& pix = pt->item_index < m.pixmaps.size() ? m.pixmaps[pt->item_index] : std::nullopt;
          if (pix && size >= 1.5) {
            canvas.set_image(ImagePaint{*pix, P, true, true});
          } else {
            auto c = pt->item_index < m.average_colours.size() ? m.average_colours[pt->item_index]
                                                               : std::array<uint8_t, 4>{};
            set_rgba(canvas, {c[0], c[1], c[2], c[3]});
          }
          canvas.fill_path(to_path(pt->path), pt->fill_rule == 1 ? FillRule::EvenOdd : FillRule::NonZero);
        }
    } else if (auto* t = std::get_if<mf::PaintText>(&op)) {
      if (t->kind == 1) {
        canvas.push_layer(lg::rect_path(t->clip_box[0], t->clip_box[1], t->clip_box[2] - t->clip_box[0],
                                        t->clip_box[3] - t->clip_box[1]),
                          1);
        ++pushed;
      }
      paint_text(call, m, *t, T);
    }
    for (size_t i = 0; i < pushed; ++i) canvas.pop_layer();
  }
  canvas.pop_layer();
  if (opacity_layer) canvas.pop_layer();
}

}  // namespace penloom::render
