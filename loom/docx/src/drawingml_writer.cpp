#include "loom/docx/drawingml_writer.hpp"

#include <cmath>
#include <limits>

#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Freeforms past these are damage or noise: the rest is not written.
constexpr std::size_t kMaxPaths = 256;
constexpr std::size_t kMaxPathPoints = 5000;
constexpr std::size_t kMaxDashPairs = 64;

int64_t saturating_round(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

std::string emu(float pt, float lo = -14400.0f, float hi = 14400.0f) {
  const double v = std::isnan(pt) ? 0.0 : std::clamp(static_cast<double>(pt), double(lo), double(hi));
  return int_text(saturating_round(v * 12700.0));
}
std::string angle_60k(float deg) { return int_text(saturating_round(static_cast<double>(deg * 60000.0f))); }
std::string percent_1000(float pct) { return int_text(saturating_round(static_cast<double>(pct * 1000.0f))); }

std::string_view shadow_alignment(const wm::Shadow& s) {
  float a = std::isfinite(s.angle) ? s.angle : 45.0f;
  a = std::fmod(std::clamp(a, -1000000.0f, 1000000.0f), 360.0f);
  if (a < 0) a += 360.0f;
  float rad = a * 0.017453292f;
  if (!std::isfinite(rad) || !(a < 360.0f)) rad = 0;
  const float m = std::isfinite(s.distance) ? std::clamp(s.distance, 0.0f, 200.0f) : 0.0f;
  const float dx = std::cos(rad) * m, dy = std::sin(rad) * m;
  const int sx = dx > 0.01f ? 1 : dx < -0.01f ? -1 : 0;
  const int sy = dy > 0.01f ? 1 : dy < -0.01f ? -1 : 0;
  static constexpr std::string_view kTable[3][3] = {
      {"br", "b", "bl"},   // dy negative: dx negative, zero, positive
      {"r", "ctr", "l"},   // dy zero
      {"tr", "t", "tl"}};  // dy positive
  return kTable[sy + 1][sx + 1];
}

}  // namespace

void drawingml_write_srgb(std::string& out, wm::Rgb color, float transparency) {
  const std::string hex = hex_color(color);
  if (transparency > 0) {
    xml_push_start_tag(out, "a:srgbClr", {{"val", hex}});
    const std::string alpha = percent_1000(100.0f - transparency);
    xml_push_empty_tag(out, "a:alpha", {{"val", alpha}});
    xml_push_end_tag(out, "a:srgbClr");
  } else {
    xml_push_empty_tag(out, "a:srgbClr", {{"val", hex}});
  }
}

void drawingml_write_srgb_alpha(std::string& out, wm::Rgb color, float transparency) {
  const float t = std::isnan(transparency) ? 0.0f : std::clamp(transparency, 0.0f, 100.0f);
  const std::string hex = hex_color(color), alpha = percent_1000(100.0f - t);
  xml_push_start_tag(out, "a:srgbClr", {{"val", hex}});
  xml_push_empty_tag(out, "a:alpha", {{"val", alpha}});
  xml_push_end_tag(out, "a:srgbClr");
}

std::vector<XmlOwnedAttr> drawingml_rect_attrs(const std::array<float, 4>& r) {
  return {{"l", percent_1000(r[0])}, {"t", percent_1000(r[1])}, {"r", percent_1000(r[2])}, {"b", percent_1000(r[3])}};
}

void drawingml_write_fill(std::string& out, const std::optional<wm::Fill>& fill) {
  const std::optional<wm::Fill> f = fill ? wm::wordmodel_normalize_fill(*fill) : std::nullopt;
  if (!f) {
    out += "<a:noFill/>";
    return;
  }
  if (const auto* s = f->as_solid()) {
    out += "<a:solidFill>";
    drawingml_write_srgb(out, s->color, s->transparency);
    out += "</a:solidFill>";
    return;
  }
  const wm::Gradient& g = *f->as_gradient();
  XmlAttr attrs[2];
  std::size_t n = 0;
  if (g.rotWithShape) attrs[n++] = {"rotWithShape", "1"};
  if (g.flip != wm::GradientFlip::None) attrs[n++] = {"flip", enum_name(g.flip)};
  xml_push_start_tag(out, "a:gradFill", std::span<const XmlAttr>(attrs, n));
  out += "<a:gsLst>";
  for (const auto& stop : g.stops) {
    const std::string pos = percent_1000(stop.pos);
    xml_push_start_tag(out, "a:gs", {{"pos", pos}});
    drawingml_write_srgb(out, stop.color, stop.transparency);
    out += "</a:gs>";
  }
  out += "</a:gsLst>";
  if (const auto* path = std::get_if<wm::GradientPath>(&g.kind)) {
    xml_push_start_tag(out, "a:path", {{"path", enum_name(path->shape)}});
    xml_push_empty_tag_owned(out, "a:fillToRect", drawingml_rect_attrs(path->focus));
    out += "</a:path>";
  } else if (const auto* lin = std::get_if<wm::GradientLinear>(&g.kind)) {
    const std::string ang = angle_60k(lin->angle);
    if (lin->scaled)
      xml_push_empty_tag(out, "a:lin", {{"ang", ang}, {"scaled", "1"}});
    else
      xml_push_empty_tag(out, "a:lin", {{"ang", ang}});
  }
  if (g.tile) xml_push_empty_tag_owned(out, "a:tileRect", drawingml_rect_attrs(*g.tile));
  out += "</a:gradFill>";
}

void drawingml_write_effects(std::string& out, const std::optional<wm::ShapeEffects>& effects) {
  if (!effects) return;
  const wm::ShapeEffects e = wm::shape_effects_normalized(*effects);
  if (!e.glow && !e.shadow && !e.soft_edge) return;
  out += "<a:effectLst>";
  if (e.glow) {
    const std::string rad = emu(e.glow->size);
    xml_push_start_tag(out, "a:glow", {{"rad", rad}});
    drawingml_write_srgb_alpha(out, e.glow->color, e.glow->transparency);
    out += "</a:glow>";
  }
  if (e.shadow) {
    const auto& s = *e.shadow;
    const std::string blur = emu(s.blur), dist = emu(s.distance), dir = angle_60k(s.angle);
    xml_push_start_tag(out, "a:outerShdw",
                       {{"blurRad", blur}, {"dist", dist}, {"dir", dir}, {"algn", shadow_alignment(s)},
                        {"rotWithShape", s.rotWithShape ? "1" : "0"}});
    drawingml_write_srgb_alpha(out, s.color, s.transparency);
    out += "</a:outerShdw>";
  }
  if (e.soft_edge) {
    const std::string rad = emu(*e.soft_edge);
    xml_push_empty_tag(out, "a:softEdge", {{"rad", rad}});
  }
  out += "</a:effectLst>";
}

std::vector<XmlOwnedAttr> drawingml_angle(const PackedRotation& rot) {
  std::vector<XmlOwnedAttr> attrs;
  if (std::isfinite(rot.degrees)) {
    float r = std::fmod(rot.degrees, 360.0f);
    if (r < 0) r += 360.0f;
    const int64_t n = saturating_round(static_cast<double>(r) * 60000.0);
    if (r >= 0 && r < 360.0f && n % 21600000 != 0) attrs.emplace_back("rot", int_text(n % 21600000));
  }
  if (rot.flip_h) attrs.emplace_back("flipH", "1");
  if (rot.flip_v) attrs.emplace_back("flipV", "1");
  return attrs;
}

void drawingml_write_xfrm_attrs(std::string& out, const PackedRotation& rotation) {
  xml_push_empty_tag_owned(out, "a:xfrm", drawingml_angle(rotation));
}

void drawingml_write_xfrm(std::string& out, const PackedRotation& rotation, float x, float y, float cx, float cy) {
  xml_push_start_tag_owned(out, "a:xfrm", drawingml_angle(rotation));
  const std::string xs = emu(x), ys = emu(y), cxs = emu(cx, 0, 14400), cys = emu(cy, 0, 14400);
  xml_push_empty_tag(out, "a:off", {{"x", xs}, {"y", ys}});
  xml_push_empty_tag(out, "a:ext", {{"cx", cxs}, {"cy", cys}});
  out += "</a:xfrm>";
}

void drawingml_write_nv_props(std::string& out, std::string_view element, std::string_view id, std::string_view name,
                              std::string_view description, std::string_view title, bool decorative, bool hidden,
                              std::optional<std::string_view> hyperlink_rel) {
  XmlAttr attrs[5];
  std::size_t n = 0;
  attrs[n++] = {"id", id};
  attrs[n++] = {"name", name};
  if (!(description == title && !description.empty())) attrs[n++] = {"descr", description};
  if (!title.empty()) attrs[n++] = {"title", title};
  if (hidden) attrs[n++] = {"hidden", "1"};
  const std::span<const XmlAttr> list(attrs, n);
  if (!hyperlink_rel && !decorative) {
    xml_push_empty_tag(out, element, list);
    return;
  }
  xml_push_start_tag(out, element, list);
  if (hyperlink_rel) xml_push_empty_tag(out, "a:hlinkClick", {{"r:id", *hyperlink_rel}});
  if (decorative)
    out += "<a:extLst><a:ext uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\"><adec:decorative "
           "xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/></a:ext></a:extLst>";
  xml_push_end_tag(out, element);
}

std::string drawingml_shape_name(wm::ShapeKind kind, const wm::Freeform* freeform, std::string_view id) {
  if (kind == wm::ShapeKind::Freeform && freeform && freeform->ink) {
    static constexpr std::string_view kPens[] = {"Pen", "Pencil", "Highlighter"};
    std::string name = "Ink ";
    name += kPens[static_cast<int>(*freeform->ink)];
    name += ' ';
    name += id;
    if (freeform->order) name += " #" + int_text(*freeform->order);
    return name;
  }
  return "Shape " + std::string(id);
}

void drawingml_write_path_point(std::string& out, std::string_view command, const std::array<float, 2>& p) {
  xml_push_start_tag(out, command, {});
  const std::string x = emu(p[0]), y = emu(p[1]);
  xml_push_empty_tag(out, "a:pt", {{"x", x}, {"y", y}});
  xml_push_end_tag(out, command);
}

void drawingml_write_cust_geom(std::string& out, const wm::Freeform& f, float fallback_w, float fallback_h) {
  out += "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/>";
  auto extent = [](float own, float fallback) {
    const float v = own > 0 ? own : fallback > 0 ? fallback : 0.0f;
    return emu(std::min(v, 14400.0f), 0, 14400);
  };
  const std::string w = extent(f.w, fallback_w), h = extent(f.h, fallback_h);
  out += "<a:pathLst>";
  const bool ink = f.ink.has_value();
  for (std::size_t i = 0; i < f.paths.size() && i < kMaxPaths; ++i) {
    const auto& path = f.paths[i];
    if (path.closed && !ink)
      xml_push_start_tag(out, "a:path", {{"w", w}, {"h", h}});
    else
      xml_push_start_tag(out, "a:path", {{"w", w}, {"h", h}, {"fill", "none"}});
    const std::size_t n = std::min(path.pts.size(), kMaxPathPoints);
    for (std::size_t k = 0; k < n; ++k) drawingml_write_path_point(out, k == 0 ? "a:moveTo" : "a:lnTo", path.pts[k]);
    if (n == 1) drawingml_write_path_point(out, "a:lnTo", path.pts[0]);
    if (path.closed) out += "<a:close/>";
    out += "</a:path>";
  }
  out += "</a:pathLst></a:custGeom>";
}

void drawingml_write_dash(std::string& out, const wm::LineDash& dash) {
  if (!dash.custom.empty()) {
    out += "<a:custDash>";
    for (std::size_t i = 0; i < dash.custom.size() && i < kMaxDashPairs; ++i) {
      const std::string d = int_text(dash.custom[i].first), sp = int_text(dash.custom[i].second);
      xml_push_empty_tag(out, "a:ds", {{"d", d}, {"sp", sp}});
    }
    out += "</a:custDash>";
    return;
  }
  static constexpr std::string_view kPresets[] = {"",          "dot",       "dash",      "lgDash",
                                                  "dashDot",   "lgDashDot", "lgDashDotDot", "sysDash",
                                                  "sysDot",    "sysDashDot", "sysDashDotDot"};
  if (dash.kind == wm::DashKind::Solid) return;
  xml_push_empty_tag(out, "a:prstDash", {{"val", kPresets[static_cast<int>(dash.kind)]}});
}

void drawingml_write_line_ends(std::string& out, const std::optional<wm::ArrowStyle>& head,
                               const std::optional<wm::ArrowStyle>& tail) {
  static constexpr std::string_view kSizes[] = {"sm", "med", "lg"};
  auto end = [&](std::string_view name, const wm::ArrowStyle& s) {
    xml_push_empty_tag(out, name,
                       {{"type", enum_name(s.kind)},
                        {"w", kSizes[static_cast<int>(s.width)]},
                        {"len", kSizes[static_cast<int>(s.length)]}});
  };
  if (head) end("a:headEnd", *head);
  if (tail) end("a:tailEnd", *tail);
}

void drawingml_write_text_warp(std::string& out, const wm::TextWarp& warp) {
  xml_push_start_tag(out, "a:prstTxWarp", {{"prst", warp.preset}});
  if (warp.adj.empty()) {
    out += "<a:avLst/>";
  } else {
    out += "<a:avLst>";
    for (const auto& [name, value] : warp.adj) {
      const std::string fmla = "val " + int_text(value);
      xml_push_empty_tag(out, "a:gd", {{"name", name}, {"fmla", fmla}});
    }
    out += "</a:avLst>";
  }
  out += "</a:prstTxWarp>";
}

}  // namespace loom::docx
