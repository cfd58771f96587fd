// DrawingML property elements shared by shapes, pictures, groups and charts.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "loom/docx/drawing_reader.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr int64_t kFullCircle = 21600000;  // 60000ths of a degree
constexpr float kMaxLength = 14400;
constexpr int kMaxFindDepth = 256;

std::optional<int64_t> signed_int(std::string_view t) {
  t = docx_trim(t);
  bool neg = false;
  if (t.starts_with('+') || t.starts_with('-')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<uint64_t>(c - '0');
    if (v > (static_cast<uint64_t>(INT64_MAX) + (neg ? 1 : 0) - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

float degrees_of(std::optional<std::string_view> v) {
  const auto i = v ? signed_int(*v) : std::nullopt;
  if (!i) return 0;
  int64_t r = *i % kFullCircle;
  if (r < 0) r += kFullCircle;
  float d = static_cast<float>(r) / 60000.0f;
  d = std::fmod(d, 360.0f);
  return d >= 360.0f || !std::isfinite(d) ? 0.0f : d;
}

bool on(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  return v && !docx_is_off_value(*v);
}

float length(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  const auto f = v ? docx_parse_float(*v, 12700.0f) : std::nullopt;
  return f && std::isfinite(*f) ? std::clamp(*f, -kMaxLength, kMaxLength) : 0.0f;
}
float positive(xml::XmlElement e, std::string_view name) {
  const float v = length(e, name);
  return v > 0 ? v : 0.0f;
}

// "val N" with N a signed 64-bit decimal.
std::optional<int64_t> guide_value(std::string_view fmla) {
  fmla = docx_trim(fmla);
  if (!fmla.starts_with("val")) return std::nullopt;
  return signed_int(fmla.substr(3));
}

std::optional<wm::Rgb> hex(std::string_view t) {
  if (t.starts_with('#')) t.remove_prefix(1);
  if (t.size() != 6) return std::nullopt;
  uint8_t b[3];
  for (int i = 0; i < 3; ++i) {
    unsigned v = 0;
    const auto [p, ec] = std::from_chars(t.data() + 2 * i, t.data() + 2 * i + 2, v, 16);
    if (ec != std::errc() || p != t.data() + 2 * i + 2) return std::nullopt;
    b[i] = static_cast<uint8_t>(v);
  }
  return wm::Rgb{b[0], b[1], b[2]};
}

xml::XmlElement find(xml::XmlElement e, std::string_view name, int depth) {
  if (!e || depth > kMaxFindDepth) return {};
  for (const auto& c : e.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    if (ce.name() == name) return ce;
    if (const auto f = find(ce, name, depth + 1)) return f;
  }
  return {};
}

}  // namespace

PackedRotation drawingml_read_xfrm(xml::XmlElement element) {
  PackedRotation r;
  if (!element) return r;
  xml::XmlElement x = element.name() == "a:xfrm" || element.name() == "w14:xfrm" ? element : docx_xml_child(element, "a:xfrm");
  if (!x) return r;
  r.degrees = degrees_of(docx_xml_attr(x, "rot"));
  r.flip_h = on(x, "flipH");
  r.flip_v = on(x, "flipV");
  return r;
}

GroupXfrm drawingml_read_group_xfrm(xml::XmlElement sp_pr) {
  GroupXfrm g;
  xml::XmlElement x = docx_xml_child(sp_pr, "a:xfrm");
  if (!x) x = docx_xml_child(sp_pr, "w14:xfrm");
  if (!x) return g;
  const xml::XmlElement off = docx_xml_child(x, "a:off"), ext = docx_xml_child(x, "a:ext");
  g.off = {length(off, "x"), length(off, "y")};
  g.ext = {positive(ext, "cx"), positive(ext, "cy")};
  if (const xml::XmlElement c = docx_xml_child(x, "a:chOff")) g.ch_off = std::array<float, 2>{length(c, "x"), length(c, "y")};
  if (const xml::XmlElement c = docx_xml_child(x, "a:chExt")) g.ch_ext = std::array<float, 2>{positive(c, "cx"), positive(c, "cy")};
  return g;
}

std::optional<int64_t> drawingml_find_adjust(xml::XmlElement element, std::string_view name) {
  for (const auto& c : docx_xml_child(element, "a:avLst").children()) {
    const xml::XmlElement gd = c.element();
    if (!gd || gd.name() != "a:gd" || docx_xml_attr(gd, "name") != std::optional<std::string_view>(name)) continue;
    const auto fmla = docx_xml_attr(gd, "fmla");
    return fmla ? guide_value(*fmla) : std::nullopt;
  }
  return std::nullopt;
}

std::pair<std::optional<wm::Rgb>, float> drawingml_read_effect_colour(xml::XmlElement effect) {
  for (const auto& c : effect.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    const std::string_view n = ce.name();
    if (n != "a:srgbClr" && n != "a:prstClr" && n != "a:sysClr" && n != "a:scrgbClr" && n != "a:schemeClr" && n != "a:hslClr")
      continue;
    std::optional<wm::Rgb> color;
    if (n == "a:srgbClr") {
      if (const auto v = docx_xml_attr(ce, "val")) color = hex(*v);
    } else if (n == "a:sysClr") {
      if (const auto v = docx_xml_attr(ce, "lastClr")) color = hex(*v);
    } else if (n == "a:prstClr") {
      const auto v = docx_xml_attr(ce, "val");
      if (v == std::optional<std::string_view>("gray") || v == std::optional<std::string_view>("grey")) color = wm::Rgb{0x80, 0x80, 0x80};
      else if (v == std::optional<std::string_view>("black")) color = wm::Rgb{0, 0, 0};
      else if (v == std::optional<std::string_view>("white")) color = wm::Rgb{255, 255, 255};
    }
    float opacity = 100;
    if (const auto a = docx_xml_attr(docx_xml_child(ce, "a:alpha"), "val"))
      if (const auto i = signed_int(*a)) opacity = static_cast<float>(std::clamp<int64_t>(*i, 0, 100000)) / 1000.0f;
    return {color, 100 - opacity};
  }
  return {std::nullopt, 0.0f};
}

wm::ShapeEffects drawingml_read_effects(xml::XmlElement effect_lst) {
  wm::ShapeEffects fx;
  if (const xml::XmlElement s = docx_xml_child(effect_lst, "a:outerShdw")) {
    wm::Shadow shadow;
    const auto [color, transparency] = drawingml_read_effect_colour(s);
    shadow.color = color.value_or(wm::Rgb{0, 0, 0});
    shadow.transparency = transparency;
    shadow.angle = degrees_of(docx_xml_attr(s, "dir"));
    const auto rot = docx_xml_attr(s, "rotWithShape");
    shadow.rotWithShape = !(rot == std::optional<std::string_view>("false") || rot == std::optional<std::string_view>("off") ||
                            rot == std::optional<std::string_view>("0"));
    shadow.blur = length(s, "blurRad");
    shadow.distance = length(s, "dist");
    fx.shadow = shadow;
  }
  if (const xml::XmlElement g = docx_xml_child(effect_lst, "a:glow")) {
    wm::Glow glow;
    const auto [color, transparency] = drawingml_read_effect_colour(g);
    glow.color = color.value_or(wm::Rgb{0x15, 0x60, 0x82});
    glow.transparency = transparency;
    glow.size = length(g, "rad");
    fx.glow = glow;
  }
  if (const xml::XmlElement e = docx_xml_child(effect_lst, "a:softEdge")) fx.soft_edge = length(e, "rad");
  return wm::shape_effects_normalized(fx);
}

std::optional<wm::TextWarp> drawingml_read_text_warp(xml::XmlElement warp) {
  const auto prst = docx_xml_attr(warp, "prst");
  if (!prst) return std::nullopt;
  auto out = wm::TextWarp::from_preset(*prst);
  if (!out) return std::nullopt;
  for (const auto& c : docx_xml_child(warp, "a:avLst").children()) {
    const xml::XmlElement gd = c.element();
    if (!gd || gd.name() != "a:gd") continue;
    const auto name = docx_xml_attr(gd, "name"), fmla = docx_xml_attr(gd, "fmla");
    if (!name || !fmla) continue;
    if (const auto v = guide_value(*fmla)) out->set_adj(*name, *v);
  }
  return out;
}

xml::XmlElement docx_find_chartex_choice(xml::XmlElement alternate_content) {
  for (const auto& c : alternate_content.children()) {
    const xml::XmlElement choice = c.element();
    if (!choice || choice.name() != "mc:Choice") continue;
    const xml::XmlElement drawing = docx_xml_child(choice, "w:drawing");
    const xml::XmlElement data = find(drawing, "a:graphicData", 0);
    if (docx_xml_attr(data, "uri") == std::optional<std::string_view>("http://schemas.microsoft.com/office/drawing/2014/chartex"))
      return choice;
  }
  return {};
}

}  // namespace loom::docx
