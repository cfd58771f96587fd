#include "penloom/render/canvas.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace penloom::render {

namespace lg = loom::geometry;

namespace {

struct SetTransform {
  lg::Affine t;
};
struct SetPaint {
  Paint paint;
};
struct SetStroke {
  Stroke stroke;
};
// Drawing commands carry the device rows they may touch, so a band skips the ones that miss it.
struct FillCmd {
  lg::Path path;
  FillRule rule;
  double y0, y1;
};
struct StrokeCmd {
  lg::Path path;
  double y0, y1;
};
constexpr unsigned BAND_ROWS = 128;
struct PushCmd {
  std::optional<lg::Path> clip;
  float opacity;
  Composite composite;
  FillRule clip_rule;
  double y0, y1;  // device rows of the clip (everything without one)
};
struct PopCmd {};
using Command = std::variant<SetTransform, SetPaint, SetStroke, FillCmd, StrokeCmd, PushCmd, PopCmd>;

cairo_matrix_t to_cairo(const lg::Affine& t) { return {t.a, t.b, t.c, t.d, t.e, t.f}; }

void add_path(cairo_t* cr, const lg::Path& path) {
  cairo_new_path(cr);
  lg::Point cur{};
  for (const auto& e : path.elements()) {
    switch (e.verb) {
      case lg::Verb::Move: cairo_move_to(cr, e.p[0].x, e.p[0].y); cur = e.p[0]; break;
      case lg::Verb::Line: cairo_line_to(cr, e.p[0].x, e.p[0].y); cur = e.p[0]; break;
      case lg::Verb::Quad: {
        // The same curve as a cubic: controls two thirds of the way to the quadratic's control.
        lg::Point c = e.p[0], p = e.p[1];
        cairo_curve_to(cr, cur.x + 2.0 / 3 * (c.x - cur.x), cur.y + 2.0 / 3 * (c.y - cur.y), p.x + 2.0 / 3 * (c.x - p.x),
                       p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
        cur = p;
        break;
      }
      case lg::Verb::Cubic:
        cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
        cur = e.p[2];
        break;
      case lg::Verb::Close: {
        cairo_close_path(cr);
        double x, y;
        cairo_get_current_point(cr, &x, &y);
        cur = {x, y};
        break;
      }
    }
  }
}

void add_stops(cairo_pattern_t* p, const std::vector<PaintStop>& stops) {
  for (const auto& s : stops)
    cairo_pattern_add_color_stop_rgba(p, std::clamp(double(s.offset), 0.0, 1.0), s.rgba[0], s.rgba[1], s.rgba[2],
                                      s.rgba[3]);
}

cairo_operator_t cairo_operator_of(Composite c) {
  static constexpr cairo_operator_t table[] = {
      CAIRO_OPERATOR_CLEAR,       CAIRO_OPERATOR_SOURCE,      CAIRO_OPERATOR_DEST,           CAIRO_OPERATOR_OVER,
      CAIRO_OPERATOR_DEST_OVER,   CAIRO_OPERATOR_IN,          CAIRO_OPERATOR_DEST_IN,        CAIRO_OPERATOR_OUT,
      CAIRO_OPERATOR_DEST_OUT,    CAIRO_OPERATOR_ATOP,        CAIRO_OPERATOR_DEST_ATOP,      CAIRO_OPERATOR_XOR,
      CAIRO_OPERATOR_ADD,         CAIRO_OPERATOR_SCREEN,      CAIRO_OPERATOR_OVERLAY,        CAIRO_OPERATOR_DARKEN,
      CAIRO_OPERATOR_LIGHTEN,     CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,     CAIRO_OPERATOR_HARD_LIGHT,
      CAIRO_OPERATOR_SOFT_LIGHT,  CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION,      CAIRO_OPERATOR_MULTIPLY,
      CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,   CAIRO_OPERATOR_HSL_LUMINOSITY,
  };
  return c < std::size(table) ? table[c] : CAIRO_OPERATOR_OVER;
}

cairo_extend_t extend_of(uint8_t e) {
  return e == 1 ? CAIRO_EXTEND_REPEAT : e == 2 ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_PAD;
}

// A sweep gradient as a mesh: one patch per stop interval and quarter turn, each a wedge from the
// centre whose colour runs from the interval's first stop to its second.
cairo_pattern_t* sweep_mesh(const SweepPaint& s) {
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  constexpr double radius = 1e5;
  auto colour_at = [&](double f) {
    // The stop colour at fraction f of the sweep, holding the end colours outside.
    const auto& st = s.stops;
    if (f <= st.front().offset) return st.front().rgba;
    for (size_t i = 1; i < st.size(); ++i)
      if (f <= st[i].offset) {
        double span = st[i].offset - st[i - 1].offset;
        double k = span > 0 ? (f - st[i - 1].offset) / span : 1;
        std::array<float, 4> c{};
        for (int j = 0; j < 4; ++j) c[j] = float(st[i - 1].rgba[j] + (st[i].rgba[j] - st[i - 1].rgba[j]) * k);
        return c;
      }
    return st.back().rgba;
  };
  double total = s.end - s.start;
  // The full turn from the start angle in 64 wedges; beyond the sweep the end colours hold.
  constexpr int wedges = 64;
  auto frac = [&](double a) { return total != 0 ? (a - s.start) / total : 0.0; };
  for (int i = 0; i < wedges; ++i) {
    double a0 = s.start + 2 * M_PI * i / wedges, a1 = s.start + 2 * M_PI * (i + 1) / wedges;
    auto c0 = colour_at(frac(a0)), c1 = colour_at(frac(a1));
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, s.cx, s.cy);
    cairo_mesh_pattern_line_to(mesh, s.cx + radius * std::cos(a0), s.cy + radius * std::sin(a0));
    cairo_mesh_pattern_line_to(mesh, s.cx + radius * std::cos(a1), s.cy + radius * std::sin(a1));
    cairo_mesh_pattern_line_to(mesh, s.cx, s.cy);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, c0[0], c0[1], c0[2], c0[3]);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, c0[0], c0[1], c0[2], c0[3]);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, c1[0], c1[1], c1[2], c1[3]);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, c1[0], c1[1], c1[2], c1[3]);
    cairo_mesh_pattern_end_patch(mesh);
  }
  return mesh;
}

// A cairo image surface over the pixmap's pixels converted to cairo's native premultiplied ARGB.
struct ImageSource {
  std::vector<uint32_t> argb;
  cairo_surface_t* surface = nullptr;
};

}  // namespace

struct RasterCanvas::Recording {
  std::vector<Command> commands;
  // Sources of image paints, converted once and shared by every band.
  std::vector<std::pair<const Pixmap*, std::shared_ptr<std::vector<uint32_t>>>> images;
};

RasterCanvas::RasterCanvas(uint16_t width, uint16_t height, unsigned workers)
    : width_(width), height_(height), workers_(std::max(1u, workers)), rec_(std::make_unique<Recording>()) {}

RasterCanvas::~RasterCanvas() = default;

void RasterCanvas::reset(uint16_t width, uint16_t height) {
  width_ = width;
  height_ = height;
  transform_ = {};
  stroke_ = {};
  open_layers_ = 0;
  rec_ = std::make_unique<Recording>();
}

size_t RasterCanvas::recorded() const { return rec_->commands.size(); }

void RasterCanvas::set_transform(const lg::Affine& t) {
  transform_ = t;
  rec_->commands.push_back(SetTransform{t});
}

void RasterCanvas::set_paint(Paint paint) {
  if (auto* img = std::get_if<ImagePaint>(&paint)) {
    const Pixmap* key = &*img->pixmap;
    bool known = std::any_of(rec_->images.begin(), rec_->images.end(), [&](auto& e) { return e.first == key; });
    if (!known) {
      auto argb = std::make_shared<std::vector<uint32_t>>(size_t(key->width) * key->height);
      const uint8_t* p = key->pixels.data();
      size_t n = std::min(argb->size(), key->pixels.size() / 4);
      for (size_t i = 0; i < n; ++i, p += 4)
        (*argb)[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      rec_->images.emplace_back(key, std::move(argb));
    }
  }
  rec_->commands.push_back(SetPaint{std::move(paint)});
}

void RasterCanvas::set_image(const ImagePaint& image) {
  Paint paint{std::in_place_type<ImagePaint>, image};
  set_paint(std::move(paint));
}

void RasterCanvas::set_stroke(Stroke stroke) {
  stroke_ = stroke;
  rec_->commands.push_back(SetStroke{std::move(stroke)});
}

std::pair<double, double> RasterCanvas::device_rows(const lg::Path& path, double reach) const {
  auto box = path.control_bounds();
  if (!box) return {-INFINITY, INFINITY};
  box = lg::Rect{box->x0 - reach, box->y0 - reach, box->x1 + reach, box->y1 + reach};
  lg::Rect dev = transform_.map_rect(*box);
  if (!dev.finite()) return {-INFINITY, INFINITY};
  return {dev.y0 - 2, dev.y1 + 2};
}

void RasterCanvas::fill_path(const lg::Path& path, FillRule rule) {
  if (path.empty()) return;
  auto [y0, y1] = device_rows(path, 0);
  rec_->commands.push_back(FillCmd{path, rule, y0, y1});
}

void RasterCanvas::fill_rect(double x, double y, double w, double h) {
  lg::Path path = lg::rect_path(x, y, w, h);
  auto [y0, y1] = device_rows(path, 0);
  rec_->commands.push_back(FillCmd{std::move(path), FillRule::NonZero, y0, y1});
}

void RasterCanvas::stroke_path(const lg::Path& path) {
  if (path.empty()) return;
  // A stroke reaches beyond its path by half its width, more at miter joins and square caps.
  double reach = stroke_.width * std::max(stroke_.miter_limit, 1.5) + 2;
  auto [y0, y1] = device_rows(path, reach);
  rec_->commands.push_back(StrokeCmd{path, y0, y1});
}

void RasterCanvas::push_layer(std::optional<lg::Path> clip, float opacity, Composite composite, FillRule clip_rule) {
  ++open_layers_;
  auto [y0, y1] = clip ? device_rows(*clip, 0) : std::pair<double, double>{-INFINITY, INFINITY};
  rec_->commands.push_back(PushCmd{std::move(clip), opacity, composite, clip_rule, y0, y1});
}

void RasterCanvas::pop_layer() {
  if (open_layers_ == 0) return;
  --open_layers_;
  rec_->commands.push_back(PopCmd{});
}

namespace {

struct Replay {
  const RasterCanvas::Recording& rec;
  cairo_t* cr;
  double band_y;
  std::vector<cairo_surface_t*> image_surfaces;  // per entry of rec.images, made on first use
  // Open layers: a plain clip (saved state) or a group composited at its pop.
  struct Open {
    bool group;
    float opacity;
    Composite composite;
  };
  std::vector<Open> layer_opacity;
  double band_y0 = -INFINITY, band_y1 = INFINITY;
  // Depth of layers being skipped because their clip misses the band (0: drawing).
  size_t skipping = 0;
  const SetStroke* last_stroke = nullptr;

  void set_matrix(const lg::Affine& t) {
    cairo_matrix_t m = to_cairo(lg::Affine::translate(0, -band_y) * t);
    cairo_set_matrix(cr, &m);
  }

  cairo_surface_t* image_surface(const Pixmap* key, size_t& index) {
    for (index = 0; index < rec.images.size(); ++index)
      if (rec.images[index].first == key) break;
    if (index == rec.images.size()) return nullptr;
    if (!image_surfaces[index]) {
      auto& data = *rec.images[index].second;
      image_surfaces[index] = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(data.data()), CAIRO_FORMAT_ARGB32, int(key->width), int(key->height),
          int(key->width) * 4);
    }
    return image_surfaces[index];
  }

  void apply(const Command& c, lg::Affine& current) {
    if (skipping > 0) {
      // Inside a layer whose clip misses this band only the state changes count.
      if (std::holds_alternative<PushCmd>(c)) ++skipping;
      else if (std::holds_alternative<PopCmd>(c)) --skipping;
      else if (auto* t = std::get_if<SetTransform>(&c)) current = t->t, set_matrix(current);
      else if (std::holds_alternative<SetPaint>(c) || std::holds_alternative<SetStroke>(c)) apply_state(c);
      return;
    }
    if (auto* t = std::get_if<SetTransform>(&c)) {
      current = t->t;
      set_matrix(current);
    } else if (std::holds_alternative<SetPaint>(c) || std::holds_alternative<SetStroke>(c)) {
      apply_state(c);
    } else if (auto* f = std::get_if<FillCmd>(&c)) {
      if (f->y1 < band_y0 || f->y0 > band_y1) return;
      add_path(cr, f->path);
      cairo_set_fill_rule(cr, f->rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    } else if (auto* k = std::get_if<StrokeCmd>(&c)) {
      if (k->y1 < band_y0 || k->y0 > band_y1) return;
      add_path(cr, k->path);
      cairo_stroke(cr);
    } else if (auto* l = std::get_if<PushCmd>(&c)) {
      if (l->y1 < band_y0 || l->y0 > band_y1) {
        skipping = 1;
        return;
      }
      cairo_save(cr);
      if (l->clip) {
        add_path(cr, *l->clip);
        cairo_set_fill_rule(cr, l->clip_rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
      }
      // A clip alone needs no group of its own: drawing goes straight through the clip.
      bool group = l->opacity < 1 || l->composite != COMPOSITE_SOURCE_OVER;
      if (group) cairo_push_group(cr);
      layer_opacity.push_back({group, l->opacity, l->composite});
    } else if (std::holds_alternative<PopCmd>(c)) {
      pop();
    }
  }

  void apply_state(const Command& c) {
    if (auto* p = std::get_if<SetPaint>(&c)) {
      set_paint(p->paint);
    } else if (auto* s = std::get_if<SetStroke>(&c)) {
      last_stroke = s;
      apply_stroke(s->stroke);
    }
  }

  void apply_stroke(const Stroke& s) {
    cairo_set_line_width(cr, s.width);
    cairo_set_line_join(cr, s.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : s.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, s.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : s.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
    cairo_set_miter_limit(cr, s.miter_limit);
    cairo_set_dash(cr, s.dashes.data(), int(s.dashes.size()), s.dash_offset);
  }

  void pop() {
    if (layer_opacity.empty()) return;
    auto [group, opacity, composite] = layer_opacity.back();
    layer_opacity.pop_back();
    // The source, stroke and matrix set inside the layer stay in force after it.
    cairo_pattern_t* source = cairo_get_source(cr);
    cairo_pattern_reference(source);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (group) {
      cairo_pop_group_to_source(cr);
      cairo_identity_matrix(cr);
      cairo_set_operator(cr, cairo_operator_of(composite));
      cairo_paint_with_alpha(cr, std::clamp(double(opacity), 0.0, 1.0));
    }
    cairo_restore(cr);
    cairo_set_source(cr, source);
    cairo_pattern_destroy(source);
    cairo_set_matrix(cr, &m);
    if (last_stroke) apply_stroke(last_stroke->stroke);
  }

  void set_paint(const Paint& paint) {
    cairo_pattern_t* pat = nullptr;
    if (auto* s = std::get_if<SolidPaint>(&paint)) {
      cairo_set_source_rgba(cr, s->rgba[0], s->rgba[1], s->rgba[2], s->rgba[3]);
      return;
    }
    if (auto* g = std::get_if<LinearPaint>(&paint)) {
      pat = cairo_pattern_create_linear(g->x0, g->y0, g->x1, g->y1);
      add_stops(pat, g->stops);
      cairo_pattern_set_extend(pat, extend_of(g->extend));
    } else if (auto* r = std::get_if<RadialPaint>(&paint)) {
      pat = cairo_pattern_create_radial(r->cx, r->cy, 0, r->cx, r->cy, std::max(r->r, 1e-9));
      add_stops(pat, r->stops);
      cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    } else if (auto* two = std::get_if<TwoCirclePaint>(&paint)) {
      pat = cairo_pattern_create_radial(two->x0, two->y0, std::max(two->r0, 0.0), two->x1, two->y1, two->r1);
      add_stops(pat, two->stops);
      cairo_pattern_set_extend(pat, extend_of(two->extend));
    } else if (auto* sw = std::get_if<SweepPaint>(&paint)) {
      if (sw->stops.empty()) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
      }
      pat = sweep_mesh(*sw);
    } else if (auto* img = std::get_if<ImagePaint>(&paint)) {
      size_t index = 0;
      cairo_surface_t* surface = image_surface(&*img->pixmap, index);
      if (!surface) return;
      pat = cairo_pattern_create_for_surface(surface);
      cairo_pattern_set_extend(pat, img->repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(pat, img->nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
      // Cairo's pattern matrix maps user space to pattern space.
      auto inv = img->paint_transform.inverse();
      if (!inv) {
        cairo_pattern_destroy(pat);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
      }
      cairo_matrix_t m = to_cairo(*inv);
      cairo_pattern_set_matrix(pat, &m);
    }
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
  }
};

// Every band draws into a surface over the whole image, clipped to its rows: the transforms are
// the same in every band, so gradients and image sampling give the same bytes however the page
// is cut.
void replay_band(const RasterCanvas::Recording& rec, uint8_t* image, int width, int height, int band_y, int band_h) {
  uint8_t* rows = image + size_t(band_y) * width * 4;
  // RGBA in, cairo's native ARGB (little-endian BGRA) while drawing, RGBA out.
  auto swizzle = [&] {
    for (size_t i = 0, n = size_t(width) * band_h; i < n; ++i) std::swap(rows[i * 4], rows[i * 4 + 2]);
  };
  swizzle();
  cairo_surface_t* surface = cairo_image_surface_create_for_data(image, CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, 0, band_y, width, band_h);
  cairo_clip(cr);
  Replay r{rec, cr, 0.0, std::vector<cairo_surface_t*>(rec.images.size(), nullptr), {}, double(band_y),
           double(band_y + band_h)};
  lg::Affine current;
  r.set_matrix(current);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  for (const auto& c : rec.commands) r.apply(c, current);
  while (!r.layer_opacity.empty()) r.pop();
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  for (auto* s : r.image_surfaces)
    if (s) cairo_surface_destroy(s);
  swizzle();
}

}  // namespace

void RasterCanvas::rasterise(std::span<uint8_t> out) const {
  size_t row_bytes = size_t(width_) * 4;
  if (width_ == 0 || height_ == 0 || out.size() < row_bytes * height_) return;
  // Bands of at least 64 rows; one per worker.
  // The cut into bands is the same for every worker count (cairo's choices depend on how a
  // figure meets its band), so the pixels are too; workers take bands in turn.
  unsigned bands = (height_ + BAND_ROWS - 1) / BAND_ROWS;
  auto work = [&](unsigned first, unsigned step) {
    for (unsigned b = first; b < bands; b += step) {
      int y0 = int(b * BAND_ROWS);
      replay_band(*rec_, out.data(), width_, height_, y0, std::min<int>(BAND_ROWS, height_ - y0));
    }
  };
  unsigned threads_used = std::min(workers_, bands);
  if (threads_used <= 1) {
    work(0, 1);
    return;
  }
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < threads_used; ++t) threads.emplace_back(work, t, threads_used);
  for (auto& t : threads) t.join();
}

}  // namespace penloom::render
