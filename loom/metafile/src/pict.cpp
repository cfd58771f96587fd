// QuickDraw PICT pictures, versions 1 and 2: the opcode interpreter, regions, pixel maps and
// patterns, and shape outlines.

#include <algorithm>
#include <bit>
#include <memory>
#include <cmath>
#include <numbers>

#include "assembly.hpp"
#include "bytes.hpp"
#include "loom/metafile/geometry.hpp"
#include "loom/metafile/limits.hpp"
#include "text_decode.hpp"

namespace loom::metafile {

MetafileDrawing metafile_finish(std::vector<DrawingItem> items, std::optional<SizeF> bounds);

namespace {

using detail::be16;
using detail::be32;

struct Reader {
  std::span<const uint8_t> d;
  uint64_t pos = 0;
  bool eod = false;
  bool need(uint64_t n) {
    if (pos > d.size() || d.size() - pos < n) {
      eod = true;
      return false;
    }
    return true;
  }
  std::optional<uint8_t> u8() {
    if (!need(1)) return std::nullopt;
    return d[pos++];
  }
  std::optional<uint16_t> u16() {
    if (!need(2)) return std::nullopt;
    uint16_t v = be16(d, pos);
    pos += 2;
    return v;
  }
  std::optional<int16_t> s16() {
    auto v = u16();
    if (!v) return std::nullopt;
    return int16_t(*v);
  }
  std::optional<uint32_t> u32() {
    if (!need(4)) return std::nullopt;
    uint32_t v = be32(d, pos);
    pos += 4;
    return v;
  }
  bool skip(uint64_t n) {
    if (!need(n)) return false;
    pos += n;
    return true;
  }
  std::optional<Rect> rect() {  // top, left, bottom, right
    auto t = s16(), l = s16(), b = s16(), r = s16();
    if (!r) return std::nullopt;
    return Rect{double(*l), double(*t), double(*r), double(*b)};
  }
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct PatImage {
  std::vector<uint8_t> pixels;
  uint32_t width = 0, height = 0;
};

struct PictPattern {
  enum class Kind { Bits, Colour, Image } kind = Kind::Bits;
  uint8_t bits[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Rgb colour;
  std::shared_ptr<const PatImage> image;
};

struct Brush {
  enum class Kind { None, Solid, Image } kind = Kind::None;
  Rgb colour;
  std::shared_ptr<const PatImage> image;
};

enum class Stop { None, EndOfData, Malformed, Opcodes };

struct PixHeader {
  uint16_t row_bytes = 0;
  Rect bounds;
  uint16_t pack_type = 0, pixel_size = 1, cmp_count = 1;
  bool pixmap = false;
  bool has_table = false;
  std::vector<Rgb> table;  // 256 entries when present
};

Rgb classic_colour(uint32_t code) {
  switch (code) {
    case 30: return {255, 255, 255};
    case 205: return {255, 0, 0};
    case 341: return {0, 255, 0};
    case 409: return {0, 0, 255};
    case 273: return {0, 255, 255};
    case 137: return {255, 0, 255};
    case 69: return {255, 255, 0};
    default: return {0, 0, 0};
  }
}

const char* classic_family(uint16_t id) {
  switch (id) {
    case 0: return "Chicago";
    case 1: case 3: return "Geneva";
    case 2: return "New York";
    case 4: return "Monaco";
    case 20: return "Times";
    case 21: return "Helvetica";
    case 22: return "Courier";
    case 23: return "Symbol";
    default: return nullptr;
  }
}

// Geometry outlines in picture coordinates.
struct GPath {
  Segments s;
};

int arc_segments(double r, double sweep_abs) {
  double base = std::max(std::pow(1.1163 * std::max(r, 0.0) / 0.01, 1.0 / 6.0), 3.999999);
  double n = std::ceil(base * sweep_abs / (2 * std::numbers::pi));
  return int(std::clamp(std::isnan(n) ? 1.0 : n, 1.0, 4096.0));
}

void arc_curve(Segments& out, Pt c, double rx, double ry, double t0, double sweep) {
  int n = arc_segments(std::max(rx, ry), std::fabs(sweep));
  double step = sweep / n;
  double k = 4.0 / 3.0 * std::tan(std::fabs(step) / 4) * (sweep < 0 ? -1 : 1);
  auto P = [&](double t) { return Pt{c.x + rx * std::cos(t), c.y + ry * std::sin(t)}; };
  auto D = [&](double t) { return Pt{-rx * std::sin(t), ry * std::cos(t)}; };
  for (int i = 0; i < n; ++i) {
    double a = t0 + i * step, b = a + step;
    Pt pa = P(a), pb = P(b), da = D(a), db = D(b);
    out.push_back(CanvasSegment::cubic({pa.x + k * da.x, pa.y + k * da.y}, {pb.x - k * db.x, pb.y - k * db.y}, pb));
  }
}

Segments shape_path(int kind, std::optional<std::pair<int, int>> arc, Rect r, Pt oval, bool wedge) {
  Segments s;
  if (kind == 3) return rect_outline(r.x0, r.y0, r.x1, r.y1);
  if (kind == 4) {
    double l = std::min(r.x0, r.x1), t = std::min(r.y0, r.y1), rr = std::max(r.x0, r.x1), b = std::max(r.y0, r.y1);
    double rx = std::min((rr - l) / 2, std::fabs(oval.x) / 2), ry = std::min((b - t) / 2, std::fabs(oval.y) / 2);
    if (!(rx > 0) || !(ry > 0)) return rect_outline(l, t, rr, b);
    return round_rect_outline(l, t, rr, b, 2 * rx, 2 * ry);
  }
  Pt c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  double rx = (r.x1 - r.x0) / 2, ry = (r.y1 - r.y0) / 2;
  if (kind == 5) {
    double t0 = rx >= ry ? 0 : std::numbers::pi / 2;
    s.push_back(CanvasSegment::move({c.x + rx * std::cos(t0), c.y + ry * std::sin(t0)}));
    arc_curve(s, c, rx, ry, t0, 2 * std::numbers::pi);
    return s;
  }
  if (kind == 6 && arc) {
    if (arc->second == 0) return s;
    double t0 = (arc->first - 90) * std::numbers::pi / 180;
    double sweep = std::clamp(double(arc->second), -360.0, 360.0) * std::numbers::pi / 180;
    Pt start{c.x + rx * std::cos(t0), c.y + ry * std::sin(t0)};
    if (wedge) {
      s.push_back(CanvasSegment::move(c));
      s.push_back(CanvasSegment::line(start));
    } else {
      s.push_back(CanvasSegment::move(start));
    }
    arc_curve(s, c, rx, ry, t0, sweep);
    if (wedge) s.push_back(CanvasSegment::close());
  }
  return s;
}

struct Pict {
  Reader rd;
  PictHeader hdr;
  std::vector<DrawingItem> items;
  uint64_t item_bytes = 0;
  std::optional<std::pair<Rgb, double>> pending_style;
  Segments pending;
  ClipRects clip;
  PictPattern pen_pat, fill_pat, bk_pat;
  std::vector<std::pair<uint16_t, std::string>> fonts;
  Matrix transform;  // picture to output
  Pt origin{0, 0}, pen_size{1, 1}, oval{0, 0}, pen_loc, text_loc;
  Rect last[4]{};
  std::pair<int, int> last_arc{0, 0};
  uint64_t region_budget = kPictRegionBudget, data_budget = kPictPixelDataBudget, image_budget = kPictImagePixelBudget;
  ProblemCounters counters;
  bool incomplete = false;
  Stop stop = Stop::None;
  uint16_t pen_mode = 8, font_id = 0, text_size = 0;
  uint8_t face = 0;
  Rgb fg{0, 0, 0}, bg{255, 255, 255};

  Pict() { bk_pat.kind = PictPattern::Kind::Bits, std::fill(std::begin(bk_pat.bits), std::end(bk_pat.bits), 0); }

  Pt map(Pt p) const { return transform.apply({p.x - origin.x, p.y - origin.y}); }
  double stroke_width() const {
    return (pen_size.x + pen_size.y) / 2 * (std::fabs(transform.m11) + std::fabs(transform.m22)) / 2;
  }

  // ---- items ----
  void push(DrawingItem item, bool own_clip = false) {
    bool image = std::holds_alternative<BitmapItem>(item);
    if (items.size() >= kMaxCanvasItems) {
      incomplete = true;
      if (image) counters.images_dropped = sat_add(counters.images_dropped, 1);
      return;
    }
    ItemClip* ic = std::visit([](auto& it) -> ItemClip* {
      if constexpr (std::is_same_v<std::decay_t<decltype(it)>, TextItem>) return nullptr;
      else return &it.clip;
    }, item);
    std::optional<std::vector<RectF>> rects;
    if (!own_clip) {
      if (clip && clip->empty()) return;
      if (clip) {
        rects.emplace();
        for (const Rect& r : *clip) rects->push_back({float(r.x0), float(r.y0), float(r.x1), float(r.y1)});
      }
      if (ic) ic->clip_rects = rects;
      else {
        auto& t = std::get<TextItem>(item);
        TextRun run = *t.run;
        run.clip.clip_rects = rects;
        t.run = loom::Arc<TextRun>::make(std::move(run));
      }
    }
    uint64_t nclip = ic && ic->clip_rects ? ic->clip_rects->size() : 0;
    uint64_t cost = 32 * nclip + std::visit([](const auto& it) -> uint64_t {
      using T = std::decay_t<decltype(it)>;
      if constexpr (std::is_same_v<T, PathItem>) return 56 * uint64_t(it.segments.size()) + 64;
      else if constexpr (std::is_same_v<T, ImageFillItem>) return 56 * uint64_t(it.segments.size()) + 64;
      else if constexpr (std::is_same_v<T, BitmapItem>) return it.pixels.capacity();
      else return it.run->text.capacity() + it.run->face_name.capacity() + 4 * it.run->advances.capacity() + 128;
    }, item);
    if (sat_add64(item_bytes, cost) > kCanvasMemoryBudget) {
      incomplete = true;
      if (image) counters.images_dropped = sat_add(counters.images_dropped, 1);
      return;
    }
    item_bytes += cost;
    items.push_back(std::move(item));
  }

  static std::optional<std::vector<PathSegment>> to_item_path(const Segments& s) {
    std::vector<PathSegment> out;
    out.reserve(s.size());
    for (const auto& c : s) {
      PathSegment p;
      p.kind = c.kind;
      int n = c.kind == SegmentKind::Close ? 0 : c.kind == SegmentKind::CubicTo ? 3 : 1;
      for (int i = 0; i < n; ++i) {
        float x = float(c.p[i].x), y = float(c.p[i].y);
        if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
        p.p[i] = {x, y};
      }
      out.push_back(p);
    }
    return out;
  }

  Segments map_path(const Segments& s) const {
    Segments out = s;
    for (auto& c : out) {
      int n = c.kind == SegmentKind::Close ? 0 : c.kind == SegmentKind::CubicTo ? 3 : 1;
      for (int i = 0; i < n; ++i) c.p[i] = map(c.p[i]);
    }
    return out;
  }

  void fill_path(const Segments& picture_path, const Brush& b, uint8_t rule) {
    if (b.kind == Brush::Kind::None) return;
    auto segs = to_item_path(map_path(picture_path));
    if (!segs || segs->size() < 2) return;
    if (b.kind == Brush::Kind::Solid) {
      PathItem p;
      p.segments = std::move(*segs);
      p.fill = Rgba{b.colour.r, b.colour.g, b.colour.b, 255};
      p.fill_rule = rule;
      push(std::move(p));
    } else {
      PatternImage pi{b.image->pixels, 1, 1, 0, 0, b.image->width, b.image->height};
      push(ImageFillItem{std::move(*segs), {}, loom::Arc<PatternImage>::make(std::move(pi)), rule});
    }
  }

  void stroke_output_path(const Segments& out_path, Rgb colour, double width, uint8_t cap) {
    auto segs = to_item_path(out_path);
    if (!segs || segs->size() < 2 || !std::isfinite(float(width))) return;
    PathItem p;
    p.segments = std::move(*segs);
    p.stroke = PathStroke{{colour.r, colour.g, colour.b, 255}, float(width)};
    p.line_cap = cap;
    p.line_join = 2;
    p.miter_limit = 10;
    push(std::move(p));
  }

  void flush_stroke() {
    if (pending_style && !pending.empty()) stroke_output_path(pending, pending_style->first, pending_style->second, 1);
    pending.clear();
    pending_style.reset();
  }

  // ---- colours and brushes ----
  Rgb pen_colour() {
    if (pen_mode != 0 && pen_mode != 8) counters.rops_ignored = sat_add(counters.rops_ignored, 1);
    switch (pen_pat.kind) {
      case PictPattern::Kind::Colour: return pen_pat.colour;
      case PictPattern::Kind::Image: {
        const auto& px = pen_pat.image->pixels;
        uint64_t n = px.size() / 4, r = 0, g = 0, b = 0;
        if (n == 0) return {0, 0, 0};
        for (uint64_t i = 0; i < n; ++i) r += px[4 * i], g += px[4 * i + 1], b += px[4 * i + 2];
        return {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)};
      }
      default: {
        int set = 0;
        for (uint8_t v : pen_pat.bits) set += std::popcount(v);
        double w = set / 64.0;
        auto mix = [&](uint8_t f, uint8_t b) { return uint8_t(std::clamp(std::round(b * (1 - w) + f * w), 0.0, 255.0)); };
        return {mix(fg.r, bg.r), mix(fg.g, bg.g), mix(fg.b, bg.b)};
      }
    }
  }

  Brush brush(int verb) {
    const PictPattern* p = nullptr;
    if (verb == 1) {
      if (pen_mode != 0 && pen_mode != 8) counters.rops_ignored = sat_add(counters.rops_ignored, 1);
      p = &pen_pat;
    } else if (verb == 2) {
      p = &bk_pat;
    } else if (verb == 4) {
      p = &fill_pat;
    } else {
      return {};
    }
    if (p->kind == PictPattern::Kind::Colour) return {Brush::Kind::Solid, p->colour, nullptr};
    if (p->kind == PictPattern::Kind::Image) return {Brush::Kind::Image, {}, p->image};
    if (std::all_of(std::begin(p->bits), std::end(p->bits), [](uint8_t v) { return v == 0xFF; })) return {Brush::Kind::Solid, fg, nullptr};
    if (std::all_of(std::begin(p->bits), std::end(p->bits), [](uint8_t v) { return v == 0; })) return {Brush::Kind::Solid, bg, nullptr};
    PatImage img;
    img.width = img.height = 8;
    img.pixels.resize(256);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        Rgb c = (p->bits[y] >> (7 - x)) & 1 ? fg : bg;
        uint8_t* o = &img.pixels[(y * 8 + x) * 4];
        o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = 255;
      }
    return {Brush::Kind::Image, {}, std::make_shared<const PatImage>(std::move(img))};
  }

  // ---- lines ----
  void line(Pt a, Pt b) {
    pen_loc = b;
    if (!(pen_size.x > 0) || !(pen_size.y > 0)) return;
    if (a == b) {
      flush_stroke();
      fill_path(rect_outline(a.x, a.y, a.x + pen_size.x, a.y + pen_size.y), {Brush::Kind::Solid, pen_colour(), nullptr}, 0);
      return;
    }
    Pt h{pen_size.x / 2, pen_size.y / 2};
    Pt s = map({a.x + h.x, a.y + h.y}), e = map({b.x + h.x, b.y + h.y});
    Rgb col = pen_colour();
    double w = stroke_width();
    if (pending_style && !(pending_style->first == col && pending_style->second == w)) flush_stroke();
    pending_style = {col, w};
    if (items.size() >= kMaxCanvasItems) {
      incomplete = true;
      return;
    }
    if (pending.empty() || !(pending.back().p[0] == s)) pending.push_back(CanvasSegment::move(s));
    pending.push_back(CanvasSegment::line(e));
  }

  // ---- text ----
  std::optional<std::vector<uint8_t>> text_operand() {
    auto n = rd.u8();
    if (!n || !rd.need(*n)) return std::nullopt;
    std::vector<uint8_t> t(rd.d.begin() + rd.pos, rd.d.begin() + rd.pos + *n);
    rd.pos += *n;
    return t;
  }

  void draw_text(const std::vector<uint8_t>& bytes) {
    std::string text = mac_roman_text(bytes);
    if (trim_unicode_space(text).empty()) return;
    TextRun run;
    run.text = std::move(text);
    bool named = false;
    for (auto& [id, name] : fonts)
      if (id == font_id) run.face_name = name, named = true;
    if (!named)
      if (const char* f = classic_family(font_id)) run.face_name = f;
    run.font_height = -float(text_size >= 1 ? text_size : 12);
    run.font_weight = (face & 1) ? 700 : 400;
    run.italic = (face >> 1) & 1;
    run.underline = (face >> 2) & 1;
    run.text_color = {fg.r, fg.g, fg.b, 255};
    Pt o = map(text_loc);
    run.transform = {transform.m11, transform.m12, transform.m21, transform.m22, o.x, o.y};
    run.h_align = 0;
    run.v_align = 1;
    run.background_opaque = 0;
    if (!std::isfinite(o.x) || !std::isfinite(o.y)) return;
    push(TextItem{loom::Arc<TextRun>::make(std::move(run))});
  }

  // ---- regions ----
  // Rectangles of a region in picture coordinates; nothing when it cannot be read completely.
  std::optional<std::vector<Rect>> read_region() {
    auto size = rd.u16();
    if (!size || *size < 2) return std::nullopt;
    uint64_t start = rd.pos - 2, end = start + *size;
    if (end > rd.d.size()) {
      rd.eod = true;
      rd.pos = rd.d.size();
      return std::nullopt;
    }
    Reader r{rd.d.subspan(0, end), rd.pos};
    rd.pos = end;
    if (*size < 10) return std::nullopt;
    auto box = r.rect();
    if (!box) return std::nullopt;
    if (*size == 10) {
      if (box->y0 < box->y1 && box->x0 < box->x1) return std::vector<Rect>{*box};
      return std::vector<Rect>{};
    }
    std::vector<Rect> out;
    std::vector<int> active;
    std::size_t band_start = 0, band_count = 0;
    int prev_y = 0;
    while (true) {
      auto y = r.s16();
      if (!y) return std::nullopt;
      if (*y == 0x7FFF) return out;
      std::size_t pairs = active.size() / 2;
      if (pairs > 0 && *y > prev_y) {
        if (region_budget <= pairs) return std::nullopt;
        region_budget -= pairs + 1;
        bool extend = band_count == pairs;
        for (std::size_t i = 0; extend && i < pairs; ++i) {
          const Rect& q = out[band_start + i];
          extend = q.x0 == active[2 * i] && q.x1 == active[2 * i + 1] && q.y1 == prev_y;
        }
        if (extend) {
          for (std::size_t i = 0; i < pairs; ++i) out[band_start + i].y1 = *y;
        } else {
          band_start = out.size();
          band_count = pairs;
          for (std::size_t i = 0; i < pairs; ++i) out.push_back({double(active[2 * i]), double(prev_y), double(active[2 * i + 1]), double(*y)});
          if (out.size() > kPictMaxRegionRects) return std::nullopt;
        }
      }
      prev_y = *y;
      while (true) {
        auto x = r.s16();
        if (!x) return std::nullopt;
        if (*x == 0x7FFF) break;
        if (region_budget <= active.size()) return std::nullopt;
        region_budget -= active.size() + 1;
        auto it = std::lower_bound(active.begin(), active.end(), int(*x));
        if (it != active.end() && *it == *x) active.erase(it);
        else active.insert(it, *x);
      }
    }
  }

  std::vector<Rect> map_rects(const std::vector<Rect>& rs, bool count_cut) {
    std::vector<Rect> out;
    for (const Rect& r : rs) {
      Pt a = map({r.x0, r.y0}), b = map({r.x1, r.y1});
      Rect m{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      if (!rect_usable(m)) continue;
      out.push_back(m);
    }
    if (out.size() > kMaxClipRects) {
      out.resize(kMaxClipRects);
      if (count_cut) counters.clips_ignored = sat_add(counters.clips_ignored, 1);
    }
    return out;
  }

  // ---- pixel maps ----
  std::optional<PixHeader> read_pix_header(bool force_pixmap, bool with_table) {
    PixHeader h;
    auto rb = rd.u16();
    if (!rb) return std::nullopt;
    h.row_bytes = *rb & 0x3FFF;
    h.pixmap = force_pixmap || (*rb & 0x8000);
    auto b = rd.rect();
    if (!b) return std::nullopt;
    h.bounds = *b;
    if (!h.pixmap) return h;
    if (!rd.skip(2)) return std::nullopt;
    auto pt = rd.u16();
    if (!pt || !rd.skip(14)) return std::nullopt;
    h.pack_type = *pt;
    auto ps = rd.u16(), cc = rd.u16();
    if (!cc || !rd.skip(14)) return std::nullopt;
    h.pixel_size = *ps, h.cmp_count = *cc;
    if (with_table) {
      if (!rd.skip(4)) return std::nullopt;
      auto flags = rd.u16(), size = rd.u16();
      if (!size) return std::nullopt;
      h.has_table = true;
      h.table.assign(256, Rgb{});
      for (uint32_t i = 0; i <= *size; ++i) {
        auto v = rd.u16(), r = rd.u16(), g = rd.u16(), bl = rd.u16();
        if (!bl) return std::nullopt;
        uint32_t slot = (*flags & 0x8000) ? i : *v;
        if (slot < 256) h.table[slot] = {uint8_t(*r >> 8), uint8_t(*g >> 8), uint8_t(*bl >> 8)};
      }
    }
    return h;
  }

  uint64_t unpacked_len(const PixHeader& h, uint64_t width) const {
    if (h.pixel_size == 32 && h.pack_type == 2) return h.row_bytes / 4 * 3;
    if (h.pixel_size == 32 && (h.pack_type == 0 || h.pack_type == 4) && h.row_bytes >= 8) return width * h.cmp_count;
    return h.row_bytes;
  }

  bool layout_ok(const PixHeader& h, uint64_t width) const {
    uint64_t len = unpacked_len(h, width), min;
    switch (h.pixel_size) {
      case 1: case 2: case 4: case 8: min = (width * h.pixel_size + 7) / 8; break;
      case 16:
        if (h.pack_type > 1 && h.pack_type != 3) return false;
        min = width * 2;
        break;
      case 32:
        if ((h.pack_type == 0 || h.pack_type == 4) && h.row_bytes >= 8) {
          if (h.cmp_count != 3 && h.cmp_count != 4) return false;
          min = width * h.cmp_count;
        } else if (h.pack_type == 0 || h.pack_type == 4 || h.pack_type == 1) {
          min = width * 4;
        } else if (h.pack_type == 2) {
          min = width * 3;
        } else {
          return false;
        }
        break;
      default: return false;
    }
    return len >= min && len <= min + 64;
  }

  // Reads (or steps over) the rows; nothing on end of data; an empty vector with valid = false for damaged rows.
  std::optional<std::vector<uint8_t>> read_rows(const PixHeader& h, uint64_t width, uint64_t height, bool keep, bool packed,
                                                bool& valid) {
    uint64_t len = unpacked_len(h, width);
    bool raw = h.row_bytes < 8 || !packed || h.pack_type == 1 || (h.pixel_size == 32 && h.pack_type == 2);
    std::size_t unit = ((h.pixel_size == 16 && (h.pack_type == 0 || h.pack_type == 3)) || h.pack_type == 3) ? 2 : 1;
    std::vector<uint8_t> out;
    valid = true;
    if (keep) out.reserve(len * height);
    for (uint64_t y = 0; y < height; ++y) {
      if (raw) {
        if (!rd.need(len)) return std::nullopt;
        if (keep && valid) out.insert(out.end(), rd.d.begin() + rd.pos, rd.d.begin() + rd.pos + len);
        rd.pos += len;
        continue;
      }
      uint32_t count;
      if (h.row_bytes > 250) {
        auto c = rd.u16();
        if (!c) return std::nullopt;
        count = *c;
      } else {
        auto c = rd.u8();
        if (!c) return std::nullopt;
        count = *c;
      }
      if (!rd.need(count)) return std::nullopt;
      auto src = rd.d.subspan(rd.pos, count);
      rd.pos += count;
      if (!keep || !valid) continue;
      uint64_t produced = 0, i = 0;
      bool ok = true;
      while (produced < len) {
        if (i >= src.size()) {
          ok = false;
          break;
        }
        int8_t n = int8_t(src[i++]);
        if (n >= 0) {
          uint64_t bytes = uint64_t(n + 1) * unit;
          if (i + bytes > src.size() || produced + bytes > len) {
            ok = false;
            break;
          }
          out.insert(out.end(), src.begin() + i, src.begin() + i + bytes);
          i += bytes, produced += bytes;
        } else if (n != -128) {
          uint64_t reps = uint64_t(1 - n);
          if (i + unit > src.size() || produced + reps * unit > len) {
            ok = false;
            break;
          }
          for (uint64_t k = 0; k < reps; ++k) out.insert(out.end(), src.begin() + i, src.begin() + i + unit);
          i += unit, produced += reps * unit;
        }
      }
      if (!ok) {
        valid = false;
        out.clear();
      }
    }
    if (!valid) out.clear();
    return out;
  }

  std::optional<std::vector<uint8_t>> to_rgba(const PixHeader& h, const std::vector<uint8_t>& bytes, uint64_t w, uint64_t ht) {
    uint64_t len = unpacked_len(h, w);
    if (bytes.size() < len * ht) return std::nullopt;
    std::vector<uint8_t> out(w * ht * 4);
    for (uint64_t y = 0; y < ht; ++y) {
      const uint8_t* row = bytes.data() + y * len;
      for (uint64_t x = 0; x < w; ++x) {
        uint8_t* o = &out[(y * w + x) * 4];
        Rgb c;
        switch (h.pixel_size) {
          case 1: case 2: case 4: case 8: {
            uint64_t bit = x * h.pixel_size;
            unsigned idx = (row[bit / 8] >> (8 - h.pixel_size - bit % 8)) & ((1u << h.pixel_size) - 1);
            c = h.has_table ? h.table[idx] : (idx ? fg : bg);
            break;
          }
          case 16: {
            uint32_t v = uint32_t(row[2 * x]) << 8 | row[2 * x + 1];
            c = {uint8_t(((v >> 10) & 31) * 255 / 31), uint8_t(((v >> 5) & 31) * 255 / 31), uint8_t((v & 31) * 255 / 31)};
            break;
          }
          default:
            if ((h.pack_type == 0 || h.pack_type == 4) && h.row_bytes >= 8) {
              uint64_t n = h.cmp_count;
              c = {row[(n - 3) * w + x], row[(n - 2) * w + x], row[(n - 1) * w + x]};
            } else if (h.pack_type == 2) {
              c = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
            } else {
              c = {row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
            }
        }
        o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = 255;
      }
    }
    return out;
  }

  bool charge(uint64_t bytes, uint64_t pixels, uint64_t w, uint64_t h) {
    if (w >= (uint64_t(1) << 32) || h >= (uint64_t(1) << 32) || bytes > data_budget || pixels > image_budget) return false;
    data_budget -= bytes, image_budget -= pixels;
    return true;
  }

  std::optional<PictPattern> read_pixel_pattern() {
    auto type = rd.u16();
    PictPattern p;
    p.kind = PictPattern::Kind::Bits;
    for (auto& b : p.bits) {
      auto v = rd.u8();
      if (!v) return std::nullopt;
      b = *v;
    }
    if (!type) return std::nullopt;
    if (*type == 2) {
      auto r = rd.u16(), g = rd.u16(), b = rd.u16();
      if (!b) return std::nullopt;
      p.kind = PictPattern::Kind::Colour;
      p.colour = {uint8_t(*r >> 8), uint8_t(*g >> 8), uint8_t(*b >> 8)};
      return p;
    }
    if (*type != 1) return p;
    auto h = read_pix_header(true, true);
    if (!h) return std::nullopt;
    double wd = h->bounds.x1 - h->bounds.x0, hd = h->bounds.y1 - h->bounds.y0;
    if (!(wd > 0) || !(hd > 0)) return std::nullopt;
    uint64_t w = uint64_t(wd), ht = uint64_t(hd);
    uint64_t bytes = unpacked_len(*h, w) * ht;
    bool keep = w * ht <= kPictMaxPatternPixels && bytes <= kPictMaxPatternBytes && layout_ok(*h, w) && charge(bytes, w * ht, w, ht);
    bool valid;
    auto rows = read_rows(*h, w, ht, keep, true, valid);
    if (!rows) return std::nullopt;
    if (!keep || !valid) return p;
    auto px = to_rgba(*h, *rows, w, ht);
    if (!px) return p;
    bool same = true;
    for (std::size_t i = 4; i < px->size() && same; i += 4) same = std::equal(px->begin() + i, px->begin() + i + 3, px->begin());
    if (same) {
      p.kind = PictPattern::Kind::Colour;
      p.colour = {(*px)[0], (*px)[1], (*px)[2]};
    } else {
      p.kind = PictPattern::Kind::Image;
      p.image = std::make_shared<const PatImage>(PatImage{std::move(*px), uint32_t(w), uint32_t(ht)});
    }
    return p;
  }

  void draw_image(std::vector<uint8_t> px, uint64_t w, uint64_t h, Rect src, Rect dst, Rect bounds,
                  std::optional<std::vector<Rect>> mask) {
    // Crop to the source rectangle relative to the map's bounds.
    if (!(src.x1 - src.x0 > 0) || !(src.y1 - src.y0 > 0) || px.empty()) return;
    double cx0 = std::clamp(std::round(src.x0 - bounds.x0), 0.0, double(w)), cy0 = std::clamp(std::round(src.y0 - bounds.y0), 0.0, double(h));
    double cx1 = std::clamp(std::round(src.x1 - bounds.x0), 0.0, double(w)), cy1 = std::clamp(std::round(src.y1 - bounds.y0), 0.0, double(h));
    if (!(cx1 > cx0) || !(cy1 > cy0)) return;
    uint64_t cw = uint64_t(cx1 - cx0), ch = uint64_t(cy1 - cy0);
    std::vector<uint8_t> crop(cw * ch * 4);
    for (uint64_t y = 0; y < ch; ++y)
      std::copy_n(px.begin() + ((uint64_t(cy0) + y) * w + uint64_t(cx0)) * 4, cw * 4, crop.begin() + y * cw * 4);
    double sx = (dst.x1 - dst.x0) / (src.x1 - src.x0), sy = (dst.y1 - dst.y0) / (src.y1 - src.y0);
    Pt tl{dst.x0 + (cx0 + bounds.x0 - src.x0) * sx, dst.y0 + (cy0 + bounds.y0 - src.y0) * sy};
    Matrix img{sx, 0, 0, sy, tl.x - origin.x, tl.y - origin.y};
    Matrix C = multiply_matrix(img, transform);
    std::optional<std::vector<Rect>> rects;
    if (mask) {
      auto m = map_rects(*mask, true);
      rects = clip ? clip_combine(clip, m, 1, std::nullopt) : ClipRects(m);
    }
    place(std::move(crop), cw, ch, C, rects, mask.has_value());
  }

  void place(std::vector<uint8_t> px, uint64_t w, uint64_t h, const Matrix& C, std::optional<std::vector<Rect>> rects, bool own) {
    double det = C.m11 * C.m22 - C.m12 * C.m21;
    if (px.empty() || !std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(C.dx) || !std::isfinite(C.dy)) return;
    BitmapItem b;
    b.width = uint32_t(w), b.height = uint32_t(h);
    b.placement = {C.m11 * w, C.m12 * w, C.m21 * h, C.m22 * h, C.dx, C.dy};
    const Placement& p = b.placement;
    double xs[4] = {p.ox, p.ox + p.ax, p.ox + p.bx, p.ox + p.ax + p.bx}, ys[4] = {p.oy, p.oy + p.ay, p.oy + p.by, p.oy + p.ay + p.by};
    double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    b.dest = {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
    b.pixels = std::move(px);
    if (own && rects) {
      b.clip.clip_rects.emplace();
      for (const Rect& r : *rects) b.clip.clip_rects->push_back({float(r.x0), float(r.y0), float(r.x1), float(r.y1)});
      if (b.clip.clip_rects->empty()) return;
    }
    push(std::move(b), own);
  }

  bool bits_opcode(uint16_t op) {
    if (op >= 0x9A && !rd.skip(4)) return false;
    bool direct = op >= 0x9A;
    uint64_t save = rd.pos;
    auto rb = rd.u16();
    if (!rb) return false;
    rd.pos = save;
    bool pixmap = direct || (*rb & 0x8000);
    auto h = read_pix_header(direct, pixmap && !direct);
    if (!h) return false;
    if (!h->pixmap) h->pixel_size = 1, h->pack_type = 0, h->cmp_count = 1;
    auto src = rd.rect(), dst = rd.rect();
    auto mode = rd.u16();
    if (!mode) return false;
    std::optional<std::vector<Rect>> mask;
    if (op & 1) {
      mask = read_region();
      if (rd.eod) return false;
      if (!mask) counters.clips_ignored = sat_add(counters.clips_ignored, 1);
    }
    double wd = h->bounds.x1 - h->bounds.x0, hd = h->bounds.y1 - h->bounds.y0;
    if (!(wd > 0) || !(hd > 0)) {
      stop = Stop::Malformed;
      return false;
    }
    uint64_t w = uint64_t(wd), ht = uint64_t(hd);
    uint64_t bytes = unpacked_len(*h, w) * ht;
    bool keep = w * ht <= kMaxBitmapPixels && bytes <= kPictMaxUnpackedBytes && layout_ok(*h, w) && charge(bytes, w * ht, w, ht);
    bool valid;
    auto rows = read_rows(*h, w, ht, keep, op >= 0x98, valid);
    if (!rows) return false;
    std::optional<std::vector<uint8_t>> px;
    if (keep && valid) px = to_rgba(*h, *rows, w, ht);
    if (!px) {
      counters.images_dropped = sat_add(counters.images_dropped, 1);
      return true;
    }
    uint16_t m = *mode & ~0x40;
    bool one_bit = h->pixel_size == 1 && !h->has_table;
    if ((m == 1 && one_bit) || m == 36) {
      for (std::size_t i = 0; i < px->size(); i += 4)
        if ((*px)[i] == bg.r && (*px)[i + 1] == bg.g && (*px)[i + 2] == bg.b) (*px)[i + 3] = 0;
    } else if (m != 0) {
      counters.rops_ignored = sat_add(counters.rops_ignored, 1);
    }
    if (!(dst->x1 > dst->x0 && dst->y1 > dst->y0)) return true;
    if (mask && mask->empty()) return true;
    draw_image(std::move(*px), w, ht, *src, *dst, h->bounds, mask);
    return true;
  }

  void quicktime() {
    auto len = rd.u32();
    if (!len) return;
    uint64_t start = rd.pos;
    if (!rd.need(*len)) {
      rd.pos = rd.d.size();
      return;
    }
    auto q = rd.d.subspan(start, *len);
    rd.pos = start + *len;
    auto drop = [&] { counters.images_dropped = sat_add(counters.images_dropped, 1); };
    if (q.size() < 68) return drop();
    double m[6];
    for (int i = 0, k = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        int32_t v = int32_t(be32(q, 2 + 4 * (i * 3 + j)));
        if (j < 2) m[k++] = v / 65536.0;
      }
    uint32_t matte = be32(q, 38);
    auto sr = Reader{q, 52}.rect();
    uint64_t mask_size = be32(q, 64);
    uint64_t desc = 68 + uint64_t(matte) + mask_size;
    if (desc + 48 > q.size() || !sr) return drop();
    uint32_t dsize = be32(q, desc);
    bool jpeg = q[desc + 4] == 'j' && q[desc + 5] == 'p' && q[desc + 6] == 'e' && q[desc + 7] == 'g';
    uint64_t data_size = be32(q, desc + 44);
    uint64_t data = desc + dsize;
    if (!jpeg || data > q.size()) return drop();
    auto pic = decode_embedded_picture(q.subspan(data, std::min<uint64_t>(data_size, q.size() - data)));
    if (!pic || pic->width * pic->height > image_budget) return drop();
    image_budget -= pic->width * pic->height;
    Rect s = *sr;
    double x0 = std::clamp(std::round(s.x0), 0.0, double(pic->width)), y0 = std::clamp(std::round(s.y0), 0.0, double(pic->height));
    double x1 = std::clamp(std::round(s.x1), 0.0, double(pic->width)), y1 = std::clamp(std::round(s.y1), 0.0, double(pic->height));
    if (!(x1 > x0) || !(y1 > y0)) return;
    uint64_t cw = uint64_t(x1 - x0), ch = uint64_t(y1 - y0);
    std::vector<uint8_t> crop(cw * ch * 4);
    for (uint64_t y = 0; y < ch; ++y)
      std::copy_n(pic->pixels.begin() + ((uint64_t(y0) + y) * pic->width + uint64_t(x0)) * 4, cw * 4, crop.begin() + y * cw * 4);
    Matrix M{m[0], m[1], m[2], m[3], m[0] * x0 + m[2] * y0 + m[4] - origin.x, m[1] * x0 + m[3] * y0 + m[5] - origin.y};
    place(std::move(crop), cw, ch, multiply_matrix(M, transform), std::nullopt, false);
  }

  bool skip_unknown(uint16_t op) {
    uint64_t n = 0;
    if (op <= 0x00FF) {
      static const int8_t fixed[] = {
          0, -1, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,   // 0x00-0x0F
          8, 1, -2, -2, -2, 2, 2, 6, 6, 6, 6, 6, 0, 6, 0, 4,  // 0x10-0x1F
          8, 4, 6, 2, -3, -3, -3, -3, -4, -4, -4, -4, -3, -3, -3, -3};
      if (op < sizeof(fixed)) {
        int v = fixed[op];
        if (v >= 0) n = v;
        else if (v == -3) {
          auto l = rd.u16();
          if (!l) return false;
          n = *l;
        } else {
          return false;  // handled opcodes never reach here
        }
      } else if (op >= 0x30 && op <= 0x3F) n = (op & 8) ? 0 : 8;
      else if (op >= 0x40 && op <= 0x5F) n = (op & 8) ? 0 : 8;
      else if (op >= 0x60 && op <= 0x6F) n = (op & 8) ? 4 : 12;
      else if ((op >= 0x92 && op <= 0x97) || (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF)) {
        auto l = rd.u16();
        if (!l) return false;
        n = *l;
      } else if (op == 0xA0) n = 2;
      else if (op >= 0xB0 && op <= 0xCF) n = 0;
      else if (op >= 0xD0 && op <= 0xFE) {
        auto l = rd.u32();
        if (!l) return false;
        n = *l;
      }
    } else if (op >= 0x8000 && op <= 0x80FF) {
      n = 0;
    } else if (op >= 0x8100) {
      auto l = rd.u32();
      if (!l) return false;
      n = *l;
    } else {
      n = 2 * uint64_t(op >> 8);
    }
    if (op != 0x0000 && op != 0x0011 && op != 0x00A0) counters.modes_ignored = sat_add(counters.modes_ignored, 1);
    return rd.skip(n);
  }

  // Returns false to stop.
  bool opcode(uint16_t op) {
    auto pt = [&]() -> std::optional<Pt> {
      auto v = rd.s16(), h = rd.s16();
      if (!h) return std::nullopt;
      return Pt{double(*h), double(*v)};
    };
    switch (op) {
      case 0x0001: {
        auto r = read_region();
        if (rd.eod) return false;
        if (!r) {
          counters.clips_ignored = sat_add(counters.clips_ignored, 1);
          return true;
        }
        // A complete region without rectangles hides everything drawn after it.
        clip = r->empty() ? std::vector<Rect>{} : map_rects(*r, true);
        return true;
      }
      case 0x0002: case 0x0009: case 0x000A: {
        PictPattern& p = op == 2 ? bk_pat : op == 9 ? pen_pat : fill_pat;
        if (!rd.need(8)) return false;
        p = PictPattern{};
        std::copy_n(rd.d.begin() + rd.pos, 8, p.bits);
        rd.pos += 8;
        return true;
      }
      case 0x0003: { auto v = rd.u16(); if (!v) return false; font_id = *v; return true; }
      case 0x0004: { auto v = rd.u8(); if (!v) return false; face = *v; return true; }
      case 0x0007: { auto p = pt(); if (!p) return false; pen_size = *p; return true; }
      case 0x0008: { auto v = rd.u16(); if (!v) return false; pen_mode = *v; return true; }
      case 0x000B: { auto p = pt(); if (!p) return false; oval = *p; return true; }
      case 0x000C: {
        auto dh = rd.s16(), dv = rd.s16();
        if (!dv) return false;
        origin = {origin.x + *dh, origin.y + *dv};
        return true;
      }
      case 0x000D: { auto v = rd.u16(); if (!v) return false; text_size = *v; return true; }
      case 0x000E: case 0x000F: {
        auto v = rd.u32();
        if (!v) return false;
        (op == 0x0E ? fg : bg) = classic_colour(*v);
        return true;
      }
      case 0x0012: case 0x0013: case 0x0014: {
        auto p = read_pixel_pattern();
        if (!p) {
          if (!rd.eod) stop = Stop::Malformed;
          return false;
        }
        (op == 0x12 ? bk_pat : op == 0x13 ? pen_pat : fill_pat) = std::move(*p);
        return true;
      }
      case 0x001A: case 0x001B: {
        auto r = rd.u16(), g = rd.u16(), b = rd.u16();
        if (!b) return false;
        (op == 0x1A ? fg : bg) = {uint8_t(*r >> 8), uint8_t(*g >> 8), uint8_t(*b >> 8)};
        return true;
      }
      case 0x0020: { auto a = pt(), b = pt(); if (!b) return false; line(*a, *b); return true; }
      case 0x0021: { auto b = pt(); if (!b) return false; line(pen_loc, *b); return true; }
      case 0x0022: {
        auto a = pt();
        auto dh = rd.u8(), dv = rd.u8();
        if (!dv) return false;
        line(*a, {a->x + int8_t(*dh), a->y + int8_t(*dv)});
        return true;
      }
      case 0x0023: {
        auto dh = rd.u8(), dv = rd.u8();
        if (!dv) return false;
        line(pen_loc, {pen_loc.x + int8_t(*dh), pen_loc.y + int8_t(*dv)});
        return true;
      }
      case 0x0028: case 0x0029: case 0x002A: case 0x002B: {
        if (op == 0x28) {
          auto p = pt();
          if (!p) return false;
          text_loc = *p;
        } else if (op == 0x29 || op == 0x2A) {
          auto v = rd.u8();
          if (!v) return false;
          (op == 0x29 ? text_loc.x : text_loc.y) += *v;
        } else {
          auto a = rd.u8(), b = rd.u8();
          if (!b) return false;
          text_loc.x += *a, text_loc.y += *b;
        }
        auto t = text_operand();
        if (!t) return false;
        draw_text(*t);
        return true;
      }
      case 0x002C: {
        auto len = rd.u16();
        if (!len || !rd.need(*len)) return false;
        auto data = rd.d.subspan(rd.pos, *len);
        rd.pos += *len;
        if (data.size() < 3 || data.size() < uint64_t(data[2]) + 3) return true;
        uint16_t id = be16(data, 0);
        std::string name = trim_unicode_space(mac_roman_text(data.subspan(3, data[2])));
        std::erase_if(fonts, [&](const auto& f) { return f.first == id; });
        fonts.emplace_back(id, std::move(name));
        return true;
      }
      case 0x00A1: {
        auto kind = rd.u16(), size = rd.u16();
        if (!size) return false;
        (void)kind;
        return rd.skip(*size);
      }
      case 0x0C00: {
        if (!rd.need(24)) return false;
        uint16_t version = be16(rd.d, rd.pos);
        Reader r{rd.d, rd.pos + 12};
        auto src = r.rect();
        rd.pos += 24;
        if (version == 0xFFFE && src) {
          double w = src->x1 - src->x0, h = src->y1 - src->y0;
          double fw = hdr.right - hdr.left, fh = hdr.bottom - hdr.top;
          if (w > 0 && h > 0) transform = {fw / w, 0, 0, fh / h, -src->x0 * fw / w, -src->y0 * fh / h};
        }
        return true;
      }
      case 0x8200:
        quicktime();
        return !rd.eod;
      default: break;
    }
    if (op >= 0x30 && op <= 0x6F) return shape(op);
    if (op >= 0x70 && op <= 0x7F) return polygon(op);
    if (op >= 0x80 && op <= 0x8F) return region_op(op);
    if (op == 0x90 || op == 0x91 || op == 0x98 || op == 0x99 || op == 0x9A || op == 0x9B) return bits_opcode(op);
    return skip_unknown(op);
  }

  bool shape(uint16_t op) {
    int family = op >> 4, verb = op & 7;
    bool same = op & 8;
    Rect r = last[family - 3];
    std::pair<int, int> arc = last_arc;
    if (!same) {
      auto rr = rd.rect();
      if (!rr) return false;
      r = *rr;
    }
    if (family == 6) {
      auto s = rd.s16(), a = rd.s16();
      if (!a) return false;
      arc = {*s, *a};
    }
    if (verb >= 5) return true;
    last[family - 3] = r;
    if (family == 6) last_arc = arc;
    if (!(r.x1 - r.x0 > 0) || !(r.y1 - r.y0 > 0)) return true;
    std::optional<std::pair<int, int>> ap;
    if (family == 6) ap = arc;
    if (verb == 0) return frame_shape(family, ap, r, family == 6 ? 2 : 1), true;
    if (verb == 3) {
      counters.modes_ignored = sat_add(counters.modes_ignored, 1);
      return true;
    }
    fill_path(shape_path(family, ap, r, oval, true), brush(verb), 0);
    return true;
  }

  void frame_shape(int family, std::optional<std::pair<int, int>> arc, Rect r, uint8_t cap) {
    if (!(pen_size.x > 0) || !(pen_size.y > 0)) return;
    Pt h{pen_size.x / 2, pen_size.y / 2};
    Rect in{r.x0 + h.x, r.y0 + h.y, r.x1 - h.x, r.y1 - h.y};
    if (!(in.x1 - in.x0 > 0) || !(in.y1 - in.y0 > 0)) {
      fill_path(shape_path(family, arc, r, oval, false), {Brush::Kind::Solid, pen_colour(), nullptr}, 0);
      return;
    }
    Segments s = shape_path(family, arc, in, {oval.x - pen_size.x, oval.y - pen_size.y}, false);
    stroke_output_path(map_path(s), pen_colour(), stroke_width(), cap);
  }

  bool polygon(uint16_t op) {
    if (op >= 0x78) return true;
    auto size = rd.u16();
    if (!size) return false;
    if (*size < 2) {
      stop = Stop::Malformed;
      return false;
    }
    if (!rd.need(*size - 2)) return false;
    auto body = rd.d.subspan(rd.pos, *size - 2);
    rd.pos += *size - 2;
    int verb = op & 7;
    if (verb >= 5) return true;
    std::vector<Pt> pts;
    for (std::size_t o = 8; o + 4 <= body.size(); o += 4) pts.push_back({double(int16_t(be16(body, o + 2))), double(int16_t(be16(body, o)))});
    if (pts.empty()) return true;
    if (verb == 0) {
      if (!(pen_size.x > 0) || !(pen_size.y > 0)) return true;
      Pt h{pen_size.x / 2, pen_size.y / 2};
      std::vector<Pt> q;
      for (const Pt& p : pts) q.push_back({p.x + h.x, p.y + h.y});
      bool closed = pts.size() >= 3 && pts.front() == pts.back();
      Segments s{CanvasSegment::move(q[0])};
      for (std::size_t i = 1; i < q.size(); ++i) s.push_back(CanvasSegment::line(q[i]));
      if (closed) s.push_back(CanvasSegment::close());
      stroke_output_path(map_path(s), pen_colour(), stroke_width(), 1);
      return true;
    }
    if (verb == 3) {
      counters.modes_ignored = sat_add(counters.modes_ignored, 1);
      return true;
    }
    Segments s{CanvasSegment::move(pts[0])};
    for (std::size_t i = 1; i < pts.size(); ++i) s.push_back(CanvasSegment::line(pts[i]));
    s.push_back(CanvasSegment::close());
    fill_path(s, brush(verb), 1);
    return true;
  }

  bool region_op(uint16_t op) {
    if (op >= 0x88) return true;
    auto r = read_region();
    if (rd.eod) return false;
    int verb = op & 7;
    if (!r) {
      counters.modes_ignored = sat_add(counters.modes_ignored, 1);
      return true;
    }
    if (verb >= 5) return true;
    auto rects_path = [](const std::vector<Rect>& rs) {
      Segments s;
      for (const Rect& q : rs) {
        auto o = rect_outline(q.x0, q.y0, q.x1, q.y1);
        s.insert(s.end(), o.begin(), o.end());
      }
      return s;
    };
    if (verb == 0) {
      if (r->empty() || !(pen_size.x > 0) || !(pen_size.y > 0)) return true;
      Pt h{pen_size.x / 2, pen_size.y / 2};
      if (r->size() == 1) {
        Rect q = (*r)[0];
        Rect in{q.x0 + h.x, q.y0 + h.y, q.x1 - h.x, q.y1 - h.y};
        if (in.x1 > in.x0 && in.y1 > in.y0) stroke_output_path(map_path(rect_outline(in.x0, in.y0, in.x1, in.y1)), pen_colour(), stroke_width(), 1);
        else fill_path(rect_outline(q.x0, q.y0, q.x1, q.y1), {Brush::Kind::Solid, pen_colour(), nullptr}, 0);
      } else {
        auto inner = clip_inset(*r, h.x, h.y);
        auto outline = clip_combine(*r, inner, 4, std::nullopt);
        if (outline && !outline->empty()) fill_path(rects_path(*outline), {Brush::Kind::Solid, pen_colour(), nullptr}, 0);
      }
      return true;
    }
    if (verb == 3) {
      if (!r->empty()) counters.modes_ignored = sat_add(counters.modes_ignored, 1);
      return true;
    }
    if (!r->empty()) fill_path(rects_path(*r), brush(verb), 0);
    return true;
  }

  void run() {
    rd.pos = hdr.start;
    uint64_t count = 0;
    while (true) {
      if (count >= kPictMaxOpcodes) {
        incomplete = true;
        stop = Stop::Opcodes;
        break;
      }
      ++count;
      uint16_t op;
      if (hdr.version == 1) {
        auto v = rd.u8();
        if (!v) break;
        op = *v;
        if (op == 0xFF) break;
      } else {
        rd.pos += rd.pos & 1;
        auto v = rd.u16();
        if (!v) break;
        op = *v;
        if (op == 0x00FF) break;
      }
      if (!pending.empty() && !(op >= 0x20 && op <= 0x23)) flush_stroke();
      if (!opcode(op) || rd.eod) break;
    }
    if (rd.eod) {
      incomplete = true;
      stop = Stop::EndOfData;
    } else if (stop == Stop::Malformed) {
      incomplete = true;
    }
    flush_stroke();
  }
};

}  // namespace

MetafileDrawing metafile_finish(std::vector<DrawingItem> items, std::optional<SizeF> bounds) {
  MetafileDrawing d;
  if (bounds && std::isfinite(bounds->width) && std::isfinite(bounds->height) && bounds->width > 0 && bounds->height > 0) {
    d.size = *bounds;
  } else {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto take = [&](PointF p) { x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y); };
    for (const auto& it : items)
      if (auto* p = std::get_if<PathItem>(&it))
        for (const auto& s : p->segments) take(s.p[0]);
    if (x1 >= x0) d.size = {x1 - x0, y1 - y0};
  }
  d.items = std::move(items);
  return d;
}

std::optional<PictHeader> pict_probe(std::span<const uint8_t> b) {
  if (b.size() < 10) return std::nullopt;
  auto candidate = [&](std::size_t base, int version) -> std::optional<PictHeader> {
    if (version == 2) {
      if (b.size() < base + 16) return std::nullopt;
      static const uint8_t sig[] = {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00};
      if (!std::equal(std::begin(sig), std::end(sig), b.begin() + base + 10)) return std::nullopt;
    } else {
      if (b.size() < base + 12 || b[base + 10] != 0x11 || b[base + 11] != 0x01) return std::nullopt;
    }
    double t = int16_t(be16(b, base + 2)), l = int16_t(be16(b, base + 4)), bo = int16_t(be16(b, base + 6)), r = int16_t(be16(b, base + 8));
    if (!(t < bo && l < r)) return std::nullopt;
    return PictHeader{l, t, r, bo, base + (version == 2 ? 10u : 12u), version};
  };
  for (auto [base, v] : {std::pair{512, 2}, {0, 2}, {512, 1}, {0, 1}})
    if (auto h = candidate(base, v)) return h;
  return std::nullopt;
}

loom::Result<MetafileDrawing, MetafileError> pict_play(std::span<const uint8_t> bytes) {
  auto h = pict_probe(bytes);
  if (!h) return std::unexpected(MetafileError::BadPictHeader);
  Pict p;
  p.rd.d = bytes;
  p.hdr = *h;
  p.transform = {1, 0, 0, 1, -h->left, -h->top};
  p.run();
  MetafileDrawing d = metafile_finish(std::move(p.items), SizeF{float(h->right - h->left), float(h->bottom - h->top)});
  d.counters = add_counters(d.counters, p.counters);
  if (p.incomplete) d.truncated = 1;
  if (p.stop == Stop::EndOfData) d.source_kind = 0;
  else if (p.stop == Stop::Opcodes) d.source_kind = 1;
  return d;
}

}  // namespace loom::metafile
