// The content stream of one page, written operation by operation.

#include <algorithm>
#include <cmath>

#include "state.hpp"

namespace loom::pdf {

using detail::append_number;

void Canvas::num(double v) {
  append_number(ops_, v);
  ops_.push_back(' ');
}

void Canvas::op(std::string_view text) {
  ops_.append(text);
  ops_.push_back('\n');
}

void Canvas::save() {
  ++depth_;
  op("q");
}

void Canvas::restore() {
  if (depth_ == 0) return;  // an unmatched restore would make the stream invalid
  --depth_;
  op("Q");
}

void Canvas::transform(double a, double b, double c, double d, double e, double f) {
  for (double v : {a, b, c, d, e, f}) num(v);
  op("cm");
}

namespace {
void color(std::string& out, Rgb c) {
  for (uint8_t v : {c.r, c.g, c.b}) {
    append_number(out, v / 255.0);
    out.push_back(' ');
  }
}
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

void Canvas::set_fill(Rgb c) {
  color(ops_, c);
  op("rg");
}

void Canvas::set_stroke(Rgb c) {
  color(ops_, c);
  op("RG");
}

void Canvas::set_opacity(float fill, float stroke) {
  uint32_t id = doc_->state_->use_gstate(unit(fill), unit(stroke));
  doc_->state_->open.gstates.insert(id);
  ops_ += "/G" + std::to_string(id) + " gs\n";
}

void Canvas::set_line_width(double w) {
  num(std::isfinite(w) && w > 0 ? w : 0);
  op("w");
}

void Canvas::set_line_cap(LineCap cap) {
  num(static_cast<int>(cap));
  op("J");
}

void Canvas::set_line_join(LineJoin join) {
  num(static_cast<int>(join));
  op("j");
}

void Canvas::set_dash(std::span<const double> pattern, double phase) {
  ops_.push_back('[');
  bool any = false;
  for (double v : pattern) {
    if (!std::isfinite(v) || v < 0) continue;
    if (v > 0) any = true;
    num(v);
  }
  // A pattern of only zeros draws nothing in some readers and is invalid in others: solid.
  if (!any) ops_.resize(ops_.rfind('[') + 1);
  ops_ += "] ";
  num(any ? phase : 0);
  op("d");
}

void Canvas::move_to(double x, double y) {
  num(x);
  num(y);
  op("m");
}

void Canvas::line_to(double x, double y) {
  num(x);
  num(y);
  op("l");
}

void Canvas::cubic_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  for (double v : {x1, y1, x2, y2, x3, y3}) num(v);
  op("c");
}

void Canvas::close_path() { op("h"); }

void Canvas::rect(double x, double y, double w, double h) {
  for (double v : {x, y, w, h}) num(v);
  op("re");
}

void Canvas::fill(FillRule rule) { op(rule == FillRule::EvenOdd ? "f*" : "f"); }
void Canvas::stroke() { op("S"); }
void Canvas::fill_stroke(FillRule rule) { op(rule == FillRule::EvenOdd ? "B*" : "B"); }
void Canvas::clip(FillRule rule) { op(rule == FillRule::EvenOdd ? "W* n" : "W n"); }

namespace {
void rgb_array(std::string& out, Rgb c) {
  out.push_back('[');
  color(out, c);
  out.back() = ']';
}

// An exponential interpolation between two colours, as a direct function dictionary.
void interpolation(std::string& out, Rgb a, Rgb b) {
  out += "<</FunctionType 2 /Domain [0 1] /C0 ";
  rgb_array(out, a);
  out += " /C1 ";
  rgb_array(out, b);
  out += " /N 1>>";
}
}  // namespace

void Canvas::fill_gradient(const Gradient& g) {
  if (g.stops.empty()) return;
  // Stops in offset order (stable), clamped to 0..1, with the end colours padded to 0 and 1.
  std::vector<GradientStop> stops = g.stops;
  for (auto& s : stops) s.offset = std::isfinite(s.offset) ? std::clamp(s.offset, 0.0f, 1.0f) : 1.0f;
  std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
  if (stops.front().offset > 0) stops.insert(stops.begin(), GradientStop{0, stops.front().color, 1});
  if (stops.back().offset < 1) stops.push_back(GradientStop{1, stops.back().color, 1});
  std::string d = g.radial ? "<</ShadingType 3 /ColorSpace /DeviceRGB /Coords [" : "<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [";
  auto n = [&](double v) {
    append_number(d, v);
    d.push_back(' ');
  };
  if (g.radial) {
    double r = std::isfinite(g.radius) && g.radius > 0 ? g.radius : 0;
    for (double v : {g.x0, g.y0, 0.0, g.x0, g.y0, r}) n(v);
  } else {
    for (double v : {g.x0, g.y0, g.x1, g.y1}) n(v);
  }
  d.back() = ']';
  d += " /Extend [true true] /Function ";
  if (stops.size() == 1) {
    interpolation(d, stops[0].color, stops[0].color);
  } else if (stops.size() == 2) {
    interpolation(d, stops[0].color, stops[1].color);
  } else {
    d += "<</FunctionType 3 /Domain [0 1] /Functions [";
    for (size_t i = 0; i + 1 < stops.size(); ++i) interpolation(d, stops[i].color, stops[i + 1].color);
    d += "] /Bounds [";
    for (size_t i = 1; i + 1 < stops.size(); ++i) n(stops[i].offset);
    if (d.back() == ' ') d.pop_back();
    d += "] /Encode [";
    for (size_t i = 0; i + 1 < stops.size(); ++i) d += i ? " 0 1" : "0 1";
    d += "]>>";
  }
  d += ">>";
  uint32_t id = doc_->state_->use_shading(std::move(d));
  doc_->state_->open.shadings.insert(id);
  ops_ += "/Sh" + std::to_string(id) + " sh\n";
}

void Canvas::draw_image(const Arc<Image>& image, double x, double y, double w, double h) {
  for (double v : {x, y, w, h})
    if (!std::isfinite(v)) return;
  uint32_t id = doc_->state_->use_image(image);
  doc_->state_->open.images.insert(id);
  op("q");
  transform(w, 0, 0, -h, x, y + h);
  ops_ += "/Im" + std::to_string(id) + " Do\nQ\n";
}

void Canvas::draw_image_matrix(const Arc<Image>& image, double a, double b, double c, double d, double e, double f) {
  for (double v : {a, b, c, d, e, f})
    if (!std::isfinite(v)) return;
  uint32_t id = doc_->state_->use_image(image);
  doc_->state_->open.images.insert(id);
  op("q");
  transform(a, b, c, d, e, f);
  ops_ += "/Im" + std::to_string(id) + " Do\nQ\n";
}

void Canvas::show_glyphs(const Arc<Font>& font, float size, Rgb c, std::span<const PositionedGlyph> glyphs,
                         std::string_view text, std::span<const GlyphTextRange> ranges, float skew,
                         float bold_stroke, float h_scale) {
  if (glyphs.empty() || !std::isfinite(size) || size <= 0) return;
  if (!std::isfinite(h_scale) || h_scale <= 0) h_scale = 1;
  h_scale = std::clamp(h_scale, 0.01f, 100.0f);
  size = std::min(size, 100000.0f);
  if (!std::isfinite(skew)) skew = 0;
  auto& st = *doc_->state_;
  uint32_t fid = st.use_font(font);
  st.open.fonts.insert(fid);
  FontUse& use = st.fonts[fid];

  // What each glyph stands for: the first glyph of a cluster carries the cluster's text.
  bool have_ranges = ranges.size() == glyphs.size();
  std::string intended, extracted;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    std::string_view piece;
    if (have_ranges) {
      const auto& r = ranges[i];
      bool continuation = i > 0 && r.start == ranges[i - 1].start && r.end == ranges[i - 1].end;
      if (!continuation && r.start <= r.end && r.end <= text.size()) piece = text.substr(r.start, r.end - r.start);
    }
    intended.append(piece);
    uint32_t gid = glyphs[i].id;
    if (gid >= font->glyph_count()) continue;
    use.glyphs.insert(gid);
    auto it = use.unicode.find(gid);
    if (it == use.unicode.end() && !piece.empty()) it = use.unicode.emplace(gid, std::string(piece)).first;
    if (it != use.unicode.end()) extracted += it->second;
  }
  bool actual = !intended.empty() && intended != extracted;
  if (actual) ops_ += "/Span <</ActualText " + text_string(intended) + ">> BDC\n";

  op("q");
  if (bold_stroke > 0 && std::isfinite(bold_stroke)) {
    set_stroke(c);
    set_line_width(bold_stroke);
  }
  op("BT");
  ops_ += "/F" + std::to_string(fid) + " ";
  num(size);
  op("Tf");
  set_fill(c);
  if (bold_stroke > 0 && std::isfinite(bold_stroke)) op("2 Tr");
  const double per_unit = static_cast<double>(size) / font->units_per_em();
  size_t i = 0;
  while (i < glyphs.size()) {
    // One text matrix per stretch of glyphs on one baseline; advances inside it are corrected
    // with TJ offsets so every glyph lands where layout put it.
    const PositionedGlyph& first = glyphs[i];
    if (first.id >= font->glyph_count() || !std::isfinite(first.x) || !std::isfinite(first.y)) {
      ++i;
      continue;
    }
    for (double v : {static_cast<double>(h_scale), 0.0, static_cast<double>(skew), -1.0, static_cast<double>(first.x), static_cast<double>(first.y)}) num(v);
    ops_ += "Tm\n[";
    double pen = first.x;
    size_t j = i;
    for (; j < glyphs.size(); ++j) {
      const PositionedGlyph& g = glyphs[j];
      if (g.id >= font->glyph_count() || !std::isfinite(g.x) || g.y != first.y) break;
      double shift = (pen - g.x) * 1000.0 / (size * h_scale);
      if (j > i && std::fabs(shift) >= 0.05) {
        append_number(ops_, shift);
      }
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%04X>", g.id);
      ops_ += hex;
      pen = g.x + font->advance(g.id) * per_unit * h_scale;
    }
    ops_ += "] TJ\n";
    i = j;
  }
  op("ET");
  op("Q");
  if (actual) op("EMC");
}

void Canvas::invisible_text(double x, double y, double width, float size) {
  if (!std::isfinite(size) || size <= 0 || !std::isfinite(x) || !std::isfinite(y)) return;
  size = std::min(size, 100000.0f);
  // Helvetica's space is 278/1000 of the size wide.
  double scale = std::isfinite(width) && width > 0 ? width / (0.278 * size) * 100 : 100;
  doc_->state_->open.helvetica = true;
  op("BT\n3 Tr");
  ops_ += "/FH ";
  num(size);
  op("Tf");
  num(std::clamp(scale, 1.0, 100000.0));
  op("Tz");
  for (double v : {1.0, 0.0, 0.0, -1.0, x, y}) num(v);
  op("Tm\n( ) Tj\nET");
}

uint32_t Canvas::begin_tagged(std::string_view tag) {
  uint32_t id = next_mcid_++;
  ops_.push_back('/');
  detail::append_name(ops_, tag.empty() ? std::string_view("Span") : tag);
  ops_ += " <</MCID " + std::to_string(id) + ">> BDC\n";
  ++open_marks_;
  return id;
}

void Canvas::begin_artifact() {
  op("/Artifact BMC");
  ++open_marks_;
}

void Canvas::begin_actual_text(std::string_view text) {
  ops_ += "/Span <</ActualText " + text_string(text) + ">> BDC\n";
  ++open_marks_;
}

void Canvas::end_marked() {
  if (open_marks_ == 0) return;
  --open_marks_;
  op("EMC");
}

}  // namespace loom::pdf
