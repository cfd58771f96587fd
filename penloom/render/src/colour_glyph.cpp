#include "penloom/render/colour_glyph.hpp"

#include <algorithm>
#include <cmath>

#include "penloom/page_setup/picture.hpp"
#include "pixels.hpp"

namespace penloom::render {

namespace lg = loom::geometry;
namespace pf = penloom::fonts;

uint32_t colour_glyph_bucket(double s) {
  if (!std::isfinite(s)) return 64;
  double n = std::ceil(std::clamp(s, 1.0, 4096.0));
  uint32_t b = 1;
  while (b < n) b <<= 1;
  return b;
}

namespace {

uint64_t sat_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t sat_mul(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

}  // namespace

uint64_t colour_glyph_cost(const std::optional<loom::Arc<ColourGlyph>>& glyph) {
  uint64_t cost = 64;
  if (!glyph) return cost;
  if (auto* b = std::get_if<ColourBitmap>(&(*glyph)->value))
    return sat_add(cost, sat_mul(uint64_t(b->pixmap->width) * b->pixmap->height, 4));
  for (const auto& c : std::get<std::vector<pf::PaintCommand>>((*glyph)->value)) {
    cost = sat_add(cost, 72);
    if (auto* clip = std::get_if<pf::paint::PushClip>(&c)) cost = sat_add(cost, sat_mul(clip->path.elements.size(), 56));
    if (auto* l = std::get_if<pf::paint::LinearGradient>(&c)) cost = sat_add(cost, sat_mul(l->stops.size(), 12));
    if (auto* r = std::get_if<pf::paint::RadialGradient>(&c)) cost = sat_add(cost, sat_mul(r->stops.size(), 12));
    if (auto* s = std::get_if<pf::paint::SweepGradient>(&c)) cost = sat_add(cost, sat_mul(s->stops.size(), 12));
  }
  return cost;
}

std::optional<Pixmap> pixmap_from_rgba(std::span<const uint8_t> rgba, uint32_t w, uint32_t h) {
  if (w < 1 || w > 65535 || h < 1 || h > 65535 || rgba.size() != uint64_t(w) * h * 4) return std::nullopt;
  Pixmap out{w, h, std::vector<uint8_t>(rgba.begin(), rgba.end())};
  for (size_t i = 0; i < out.pixels.size(); i += 4) {
    uint32_t a = out.pixels[i + 3];
    for (int c = 0; c < 3; ++c) out.pixels[i + c] = uint8_t((out.pixels[i + c] * a + 127) / 255);
  }
  return out;
}

std::optional<ColourGlyph> colour_glyph_load(const pf::FontFace& face, uint32_t glyph, uint32_t bucket) {
  pf::ColourGlyph g = pf::colour_glyph(face, glyph, float(bucket));
  if (auto* commands = std::get_if<std::vector<pf::PaintCommand>>(&g.value)) return ColourGlyph{std::move(*commands)};
  auto* bmp = std::get_if<pf::BitmapGlyphImage>(&g.value);
  if (!bmp) return std::nullopt;
  uint32_t w = bmp->width, h = bmp->height;
  if (bmp->kind == pf::BitmapGlyphImage::Kind::Bgra) {
    if (w < 1 || w > 65535 || h < 1 || h > 65535 || bmp->data.size() < uint64_t(w) * h * 4) return std::nullopt;
    Pixmap p{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < p.pixels.size(); i += 4) {
      uint8_t B = bmp->data[i], G = bmp->data[i + 1], R = bmp->data[i + 2], A = bmp->data[i + 3];
      p.pixels[i] = std::min(R, A);
      p.pixels[i + 1] = std::min(G, A);
      p.pixels[i + 2] = std::min(B, A);
      p.pixels[i + 3] = A;
    }
    return ColourGlyph{ColourBitmap{loom::Arc<Pixmap>::make(std::move(p)), bmp->x0, bmp->y0, bmp->x1, bmp->y1}};
  }
  if (w < 1 || w > 2048 || h < 1 || h > 2048) return std::nullopt;
  auto probe = page_setup::picture_probe(bmp->data);
  if (!probe || probe->format != page_setup::PictureFormat::Png || probe->width < 1 || probe->width > w ||
      probe->height < 1 || probe->height > h)
    return std::nullopt;
  auto decoded = page_setup::picture_decode_bytes(bmp->data, uint64_t(w) * h * 8 + 65'536, std::max(w, h));
  if (!decoded || decoded->width < 1 || decoded->width > w || decoded->height < 1 || decoded->height > h)
    return std::nullopt;
  auto rgba = decoded_to_rgba8(*decoded);
  if (!rgba) return std::nullopt;
  auto pix = pixmap_from_rgba(*rgba, decoded->width, decoded->height);
  if (!pix) return std::nullopt;
  return ColourGlyph{ColourBitmap{loom::Arc<Pixmap>::make(std::move(*pix)), bmp->x0, bmp->y0, bmp->x1, bmp->y1}};
}

ColourGlyphCache& ColourGlyphCache::global() {
  static ColourGlyphCache cache;
  return cache;
}

std::optional<loom::Arc<ColourGlyph>> ColourGlyphCache::get(const pf::FaceRef& face, uint32_t glyph, double size) {
  std::array<uint32_t, 3> key{face->id(), glyph, colour_glyph_bucket(size)};
  {
    std::lock_guard lock(mutex_);
    if (auto it = map_.find(key); it != map_.end()) return it->second.value;
  }
  std::optional<loom::Arc<ColourGlyph>> value;
  if (auto loaded = colour_glyph_load(*face, glyph, key[2])) value = loom::Arc<ColourGlyph>::make(std::move(*loaded));
  insert(key, value, colour_glyph_cost(value));
  return value;
}

void ColourGlyphCache::insert(std::array<uint32_t, 3> key, std::optional<loom::Arc<ColourGlyph>> value, uint64_t cost) {
  std::lock_guard lock(mutex_);
  if (cost > COLOUR_GLYPH_BYTE_LIMIT) return;
  if (auto it = map_.find(key); it != map_.end()) {
    total_ -= std::min(total_, it->second.cost);
    map_.erase(it);
  }
  while ((map_.size() >= COLOUR_GLYPH_ENTRY_LIMIT || sat_add(total_, cost) > COLOUR_GLYPH_BYTE_LIMIT) &&
         !queue_.empty()) {
    auto oldest = queue_.front();
    queue_.pop_front();
    if (auto it = map_.find(oldest); it != map_.end()) {
      total_ -= std::min(total_, it->second.cost);
      map_.erase(it);
    }
  }
  queue_.push_back(key);
  map_[key] = Entry{std::move(value), cost};
  total_ = sat_add(total_, cost);
}

bool ColourGlyphCache::contains(std::array<uint32_t, 3> key) const {
  std::lock_guard lock(mutex_);
  return map_.contains(key);
}

size_t ColourGlyphCache::size() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

uint64_t ColourGlyphCache::total_cost() const {
  std::lock_guard lock(mutex_);
  return total_;
}

namespace {

bool valid(const lg::Affine& t) { return t.finite() && std::abs(t.determinant()) >= 1e-12; }

std::array<float, 4> resolve(const pf::PaintColor& c, Rgb text, float text_alpha) {
  if (auto* rgba = std::get_if<pf::PaintRgba>(&c.value)) return {rgba->r / 255.0f, rgba->g / 255.0f, rgba->b / 255.0f, rgba->a / 255.0f};
  float m = std::get<pf::PaintForeground>(c.value).alpha;
  float a = std::isnan(m) ? text_alpha : text_alpha * std::clamp(m, 0.0f, 1.0f);
  return {text[0] / 255.0f, text[1] / 255.0f, text[2] / 255.0f, a};
}

std::vector<PaintStop> stops_of(const std::vector<pf::PaintStop>& stops, Rgb text, float alpha) {
  std::vector<PaintStop> out;
  for (const auto& s : stops) out.push_back({std::clamp(s.offset, -1e6f, 1e6f), resolve(s.color, text, alpha)});
  return out;
}

bool ok(double v) { return std::isfinite(v) && std::abs(v) < 1e7; }

lg::Path glyph_clip_path(const pf::GlyphPath& g) {
  lg::Path p;
  for (const auto& e : g.elements) {
    const auto& q = e.pts;
    switch (e.verb) {
      case pf::PathVerb::MoveTo: p.move_to({q[0], q[1]}); break;
      case pf::PathVerb::LineTo: p.line_to({q[0], q[1]}); break;
      case pf::PathVerb::QuadTo: p.quad_to({q[0], q[1]}, {q[2], q[3]}); break;
      case pf::PathVerb::CurveTo: p.cubic_to({q[0], q[1]}, {q[2], q[3]}, {q[4], q[5]}); break;
      case pf::PathVerb::Close: p.close(); break;
    }
  }
  return p;
}

}  // namespace

void draw_colour_glyph(RasterCanvas& canvas, const ColourGlyph& glyph, const lg::Affine& gt, double upem, Rgb text,
                       float opacity) {
  if (!valid(gt)) return;
  bool opacity_layer = !std::isnan(opacity) && std::max(opacity, 0.0f) < 1;
  if (opacity_layer) canvas.push_layer(std::nullopt, std::max(opacity, 0.0f));
  float text_alpha = 1;
  if (auto* b = std::get_if<ColourBitmap>(&glyph.value)) {
    canvas.set_transform(gt);
    double w = std::max<uint32_t>(b->pixmap->width, 1), h = std::max<uint32_t>(b->pixmap->height, 1);
    ImagePaint image{b->pixmap, lg::Affine::translate(b->x0, b->y0) *
                                    lg::Affine::scale((b->x1 - b->x0) / w, (b->y1 - b->y0) / h)};
    canvas.set_image(image);
    canvas.fill_rect(b->x0, b->y0, b->x1 - b->x0, b->y1 - b->y0);
  } else {
    const auto& commands = std::get<std::vector<pf::PaintCommand>>(glyph.value);
    lg::Affine base{gt.a, gt.b, -gt.c, -gt.d, gt.e, gt.f};
    std::vector<lg::Affine> stack{base};
    size_t layers = 0;
    double u = std::isfinite(upem) && upem > 0 ? upem : 1000;
    lg::Path area = lg::rect_path(-u, -u, 3 * u, 3 * u);
    auto fill_in = [&](const lg::Affine& P) {
      auto inv = P.inverse();
      if (!inv) return;
      canvas.set_transform(P);
      canvas.fill_path(area.transformed(*inv * base));
    };
    for (const auto& c : commands) {
      const lg::Affine& T = stack.back();
      std::visit(
          [&](const auto& cmd) {
            using C = std::decay_t<decltype(cmd)>;
            if constexpr (std::is_same_v<C, pf::paint::PushTransform>) {
              stack.push_back(T * lg::Affine{cmd.xx, cmd.yx, cmd.xy, cmd.yy, cmd.dx, cmd.dy});
            } else if constexpr (std::is_same_v<C, pf::paint::PopTransform>) {
              if (stack.size() > 1) stack.pop_back();
            } else if constexpr (std::is_same_v<C, pf::paint::PushClip>) {
              if (valid(T)) {
                canvas.set_transform(T);
                canvas.push_layer(glyph_clip_path(cmd.path), 1);
              } else {
                canvas.set_transform(base);
                canvas.push_layer(lg::Path{}, 1);
              }
              ++layers;
            } else if constexpr (std::is_same_v<C, pf::paint::PushLayer>) {
              canvas.push_layer(std::nullopt, 1, cmd.mode);
              ++layers;
            } else if constexpr (std::is_same_v<C, pf::paint::PopClip> || std::is_same_v<C, pf::paint::PopLayer>) {
              if (layers > 0) {
                canvas.pop_layer();
                --layers;
              }
            } else if constexpr (std::is_same_v<C, pf::paint::Solid>) {
              if (!valid(T)) return;
              auto c4 = resolve(cmd.color, text, text_alpha);
              canvas.set_solid(c4[0], c4[1], c4[2], c4[3]);
              fill_in(T);
            } else if constexpr (std::is_same_v<C, pf::paint::LinearGradient>) {
              if (!valid(T) || !ok(cmd.x0) || !ok(cmd.y0) || !ok(cmd.x1) || !ok(cmd.y1) || cmd.stops.empty()) return;
              auto stops = stops_of(cmd.stops, text, text_alpha);
              if (stops.size() == 1)
                canvas.set_solid(stops[0].rgba[0], stops[0].rgba[1], stops[0].rgba[2], stops[0].rgba[3]);
              else
                canvas.set_paint(LinearPaint{cmd.x0, cmd.y0, cmd.x1, cmd.y1, stops, cmd.extend});
              fill_in(T);
            } else if constexpr (std::is_same_v<C, pf::paint::RadialGradient>) {
              if (!valid(T)) return;
              auto stops = stops_of(cmd.stops, text, text_alpha);
              bool geometry = ok(cmd.x0) && ok(cmd.y0) && ok(cmd.x1) && ok(cmd.y1) && ok(cmd.r0) &&
                              std::isfinite(cmd.r1) && cmd.r1 > 0 && cmd.r1 < 1e7;
              if (stops.empty()) return;
              if (!geometry || stops.size() == 1) {
                const auto& s = geometry ? stops[0] : stops.back();
                canvas.set_solid(s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
              } else {
                canvas.set_paint(TwoCirclePaint{cmd.x0, cmd.y0, std::max(cmd.r0, 0.0), cmd.x1, cmd.y1, cmd.r1, stops,
                                                cmd.extend});
              }
              fill_in(T);
            } else if constexpr (std::is_same_v<C, pf::paint::SweepGradient>) {
              if (!valid(T) || !ok(cmd.cx) || !ok(cmd.cy) || !ok(cmd.start_angle) || !ok(cmd.end_angle)) return;
              double end = cmd.end_angle;
              if (cmd.start_angle == end) {
                if (cmd.extend != 0 && cmd.extend <= 2) return;
                end += 0.01;
              }
              auto stops = stops_of(cmd.stops, text, text_alpha);
              if (stops.empty()) return;
              lg::Affine P = T * lg::Affine::scale(1, -1);
              if (stops.size() == 1)
                canvas.set_solid(stops[0].rgba[0], stops[0].rgba[1], stops[0].rgba[2], stops[0].rgba[3]);
              else
                canvas.set_paint(SweepPaint{cmd.cx, -cmd.cy, cmd.start_angle * 0.017453292, end * 0.017453292, stops});
              fill_in(P);
            }
          },
          c);
    }
    while (layers-- > 0) canvas.pop_layer();
  }
  if (opacity_layer) canvas.pop_layer();
}

}  // namespace penloom::render
