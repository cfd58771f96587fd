// Run properties: the children of "w:rPr" in schema order, the theme font slot the writer asks,
// and the "w14:" text effects that close the element.
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

// ---- Theme font slot ----

namespace {
thread_local std::optional<std::pair<std::string, std::string>> t_theme_fonts;
}

ThemeFontScope::ThemeFontScope(std::string major, std::string minor) : previous_(std::move(t_theme_fonts)) {
  t_theme_fonts.emplace(std::move(major), std::move(minor));
}

ThemeFontScope::~ThemeFontScope() { t_theme_fonts = std::move(previous_); }

std::optional<std::string_view> theme_font_attr(wm::ThemeFont slot, std::string_view font) {
  if (!t_theme_fonts) return std::nullopt;
  const bool major = static_cast<uint8_t>(slot) <= static_cast<uint8_t>(wm::ThemeFont::MajorHAnsi);
  const std::string& theme = major ? t_theme_fonts->first : t_theme_fonts->second;
  if (theme.empty() || !ascii_iequals(theme, font)) return std::nullopt;
  return enum_name(slot);
}

// ---- Run properties ----

namespace {

void on_off(std::string& out, std::string_view name, const std::optional<bool>& v) {
  if (!v) return;
  if (*v)
    xml_push_empty_tag(out, name, {});
  else
    xml_push_val_element(out, name, "0");
}

std::string_view flag(bool v) { return v ? "1" : "0"; }

std::string_view highlight_name(wm::Highlight h) {
  static constexpr std::string_view kNames[] = {
      "none",     "yellow",      "green",    "cyan",       "magenta",  "blue",     "red",      "darkBlue", "darkCyan",
      "darkGreen", "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray", "black",   "white"};
  return kNames[static_cast<std::size_t>(h)];
}

std::string_view underline_name(wm::Underline u) {
  return u == wm::Underline::DoubleWave ? std::string_view("wavyDouble") : enum_name(u);
}

void write_fonts(std::string& out, const wm::CharProps& p) {
  XmlAttr attrs[8];
  std::size_t n = 0;
  if (p.font) {
    attrs[n++] = {"w:ascii", *p.font};
    attrs[n++] = {"w:hAnsi", *p.font};
  }
  if (p.fontEa) attrs[n++] = {"w:eastAsia", *p.fontEa};
  if (p.fontCs) attrs[n++] = {"w:cs", *p.fontCs};
  if (p.font) {
    if (p.fontAsciiTheme)
      if (auto v = theme_font_attr(*p.fontAsciiTheme, *p.font)) attrs[n++] = {"w:asciiTheme", *v};
    if (p.fontHansiTheme)
      if (auto v = theme_font_attr(*p.fontHansiTheme, *p.font)) attrs[n++] = {"w:hAnsiTheme", *v};
  }
  if (p.fontEaTheme) attrs[n++] = {"w:eastAsiaTheme", enum_name(*p.fontEaTheme)};
  if (p.fontCsTheme) attrs[n++] = {"w:cstheme", enum_name(*p.fontCsTheme)};
  if (n) xml_push_empty_tag(out, "w:rFonts", std::span<const XmlAttr>(attrs, n));
}

void measure(std::string& out, std::string_view name, const std::optional<float>& v, float lo, float hi, float scale,
             int64_t nan_value = 0) {
  if (!v) return;
  const int64_t value = std::isnan(*v) ? nan_value : scaled_round(*v, lo, hi, scale);
  xml_push_val_element(out, name, int_text(value));
}

std::string ligatures_value(const wm::Ligatures& l) {
  const bool flags[4] = {l.standard, l.contextual, l.historical, l.discretional};
  static constexpr std::string_view kNames[4] = {"standard", "contextual", "historical", "discretional"};
  int count = 0;
  for (bool f : flags) count += f;
  if (count == 0) return "none";
  if (count == 4) return "all";
  std::string v;
  for (int i = 0; i < 4; ++i) {
    if (!flags[i]) continue;
    const std::size_t at = v.size();
    v += kNames[i];
    if (at) v[at] = static_cast<char>(v[at] - 'a' + 'A');
  }
  return v;
}

}  // namespace

void write_run_props(std::string& out, const wm::CharProps& p) {
  if (p.style) xml_push_val_element(out, "w:rStyle", *p.style);
  write_fonts(out, p);
  on_off(out, "w:b", p.bold);
  on_off(out, "w:bCs", p.boldCs);
  on_off(out, "w:i", p.italic);
  on_off(out, "w:iCs", p.italicCs);
  on_off(out, "w:caps", p.caps);
  on_off(out, "w:smallCaps", p.smallCaps);
  on_off(out, "w:strike", p.strike);
  on_off(out, "w:dstrike", p.doubleStrike);
  on_off(out, "w:outline", p.outline);
  on_off(out, "w:shadow", p.shadow);
  on_off(out, "w:emboss", p.emboss);
  on_off(out, "w:imprint", p.engrave);
  on_off(out, "w:noProof", p.noProof);
  on_off(out, "w:snapToGrid", p.snapToGrid);
  on_off(out, "w:vanish", p.hidden);
  on_off(out, "w:webHidden", p.webHidden);
  if (p.color) xml_push_val_element(out, "w:color", p.color->rgb ? hex_color(*p.color->rgb) : std::string("auto"));
  measure(out, "w:spacing", p.spacing, -1584.0f, 1584.0f, 20.0f);
  measure(out, "w:w", p.scale, 1.0f, 600.0f, 1.0f);
  measure(out, "w:kern", p.kern, 0.0f, 1638.0f, 2.0f);
  measure(out, "w:position", p.position, -1584.0f, 1584.0f, 2.0f);
  measure(out, "w:sz", p.size, 1.0f, 1638.0f, 2.0f, 2);
  measure(out, "w:szCs", p.sizeCs, 1.0f, 1638.0f, 2.0f, 2);
  if (p.highlight) xml_push_val_element(out, "w:highlight", highlight_name(*p.highlight));
  if (p.underline && p.underlineColor) {
    const std::string color = hex_color(*p.underlineColor);
    xml_push_empty_tag(out, "w:u", {{"w:val", underline_name(*p.underline)}, {"w:color", color}});
  } else if (p.underline) {
    xml_push_val_element(out, "w:u", underline_name(*p.underline));
  } else if (p.underlineColor) {
    const std::string color = hex_color(*p.underlineColor);
    xml_push_empty_tag(out, "w:u", {{"w:color", color}});
  }
  if (p.border) write_border(out, "w:bdr", *p.border);
  if (p.shading) write_shading(out, *p.shading);
  if (p.vertAlign) xml_push_val_element(out, "w:vertAlign", enum_name(*p.vertAlign));
  on_off(out, "w:rtl", p.rtl);
  on_off(out, "w:cs", p.cs);
  if (p.emphasis) xml_push_val_element(out, "w:em", enum_name(*p.emphasis));
  if (p.lang || p.langEa || p.langBidi) {
    XmlAttr attrs[3];
    std::size_t n = 0;
    if (p.lang) attrs[n++] = {"w:val", *p.lang};
    if (p.langEa) attrs[n++] = {"w:eastAsia", *p.langEa};
    if (p.langBidi) attrs[n++] = {"w:bidi", *p.langBidi};
    xml_push_empty_tag(out, "w:lang", std::span<const XmlAttr>(attrs, n));
  }
  if (p.eastAsianLayout) {
    const auto& e = *p.eastAsianLayout;
    std::string id;
    XmlAttr attrs[5];
    std::size_t n = 0;
    if (e.id) {
      id = int_text(*e.id);
      attrs[n++] = {"w:id", id};
    }
    if (e.combine) attrs[n++] = {"w:combine", flag(*e.combine)};
    if (e.combineBrackets) attrs[n++] = {"w:combineBrackets", enum_name(*e.combineBrackets)};
    if (e.vert) attrs[n++] = {"w:vert", flag(*e.vert)};
    if (e.vertCompress) attrs[n++] = {"w:vertCompress", flag(*e.vertCompress)};
    xml_push_empty_tag(out, "w:eastAsianLayout", std::span<const XmlAttr>(attrs, n));
  }
  if (p.textEffects) docx_write_text_effects(out, *p.textEffects);
  if (p.ligatures) {
    const std::string v = ligatures_value(*p.ligatures);
    xml_push_empty_tag(out, "w14:ligatures", {{"w14:val", v}});
  }
}

void write_rpr_if_not_empty(std::string& out, const wm::CharProps& p) {
  if (p.is_empty()) return;
  if (p.linkHistory || p.ins || p.del || p.fmtChange) {
    wm::CharProps stripped = p;
    stripped.linkHistory.reset();
    stripped.ins.reset();
    stripped.del.reset();
    stripped.fmtChange = nullptr;
    if (stripped.is_empty()) return;
  }
  xml_push_start_tag(out, "w:rPr", {});
  write_run_props(out, p);
  xml_push_end_tag(out, "w:rPr");
}

// ---- Text effects ----

namespace {

std::string length_emu(float pt) {
  if (!std::isfinite(pt)) return "0";
  const double c = std::clamp(static_cast<double>(pt), 0.0, 2000.0);
  return int_text(static_cast<int64_t>(std::round(c * 12700.0)));
}

std::string angle_60k(float deg) {
  if (!std::isfinite(deg)) return "0";
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  const float v = std::round(r * 60000.0f);
  return int_text(static_cast<int64_t>(std::clamp(v, 0.0f, 21600000.0f)));
}

std::string percent_1000(float pct) {
  if (!std::isfinite(pct)) return "0";
  return int_text(static_cast<int64_t>(std::round(std::clamp(pct, 0.0f, 100.0f) * 1000.0f)));
}

}  // namespace

void docx_write_w14_color(std::string& out, wm::Rgb color, float transparency) {
  const std::string hex = hex_color(color);
  if (transparency > 0) {
    xml_push_start_tag(out, "w14:srgbClr", {{"w14:val", hex}});
    const std::string alpha = percent_1000(transparency);
    xml_push_empty_tag(out, "w14:alpha", {{"w14:val", alpha}});
    xml_push_end_tag(out, "w14:srgbClr");
  } else {
    xml_push_empty_tag(out, "w14:srgbClr", {{"w14:val", hex}});
  }
}

void docx_write_text_effects(std::string& out, const wm::TextEffects& effects) {
  const wm::TextEffects e = effects.normalized();
  if (e.glow) {
    const std::string rad = length_emu(e.glow->size);
    xml_push_start_tag(out, "w14:glow", {{"w14:rad", rad}});
    docx_write_w14_color(out, e.glow->color, e.glow->transparency);
    xml_push_end_tag(out, "w14:glow");
  }
  if (e.shadow) {
    const std::string blur = length_emu(e.shadow->blur), dist = length_emu(e.shadow->distance),
                      dir = angle_60k(e.shadow->angle);
    xml_push_start_tag(out, "w14:shadow",
                       {{"w14:blurRad", blur}, {"w14:dist", dist}, {"w14:dir", dir}, {"w14:sx", "100000"},
                        {"w14:sy", "100000"}, {"w14:kx", "0"}, {"w14:ky", "0"}, {"w14:algn", "ctr"}});
    docx_write_w14_color(out, e.shadow->color, e.shadow->transparency);
    xml_push_end_tag(out, "w14:shadow");
  }
  if (e.reflection) {
    const auto& r = *e.reflection;
    const std::string blur = length_emu(r.blur), st_a = percent_1000(100.0f - r.transparency),
                      end_pos = percent_1000(r.size), dist = length_emu(r.distance);
    xml_push_empty_tag(out, "w14:reflection",
                       {{"w14:blurRad", blur}, {"w14:stA", st_a}, {"w14:stPos", "0"}, {"w14:endA", "0"},
                        {"w14:endPos", end_pos}, {"w14:dist", dist}, {"w14:dir", "5400000"},
                        {"w14:fadeDir", "5400000"}, {"w14:sx", "100000"}, {"w14:sy", "-100000"}, {"w14:kx", "0"},
                        {"w14:ky", "0"}, {"w14:algn", "bl"}});
  }
  if (e.outline) {
    const std::string w = length_emu(e.outline->width);
    xml_push_start_tag(out, "w14:textOutline",
                       {{"w14:w", w}, {"w14:cap", "flat"}, {"w14:cmpd", "sng"}, {"w14:algn", "ctr"}});
    if (e.outline->color) {
      xml_push_start_tag(out, "w14:solidFill", {});
      docx_write_w14_color(out, *e.outline->color, e.outline->transparency);
      xml_push_end_tag(out, "w14:solidFill");
    } else {
      xml_push_empty_tag(out, "w14:noFill", {});
    }
    xml_push_empty_tag(out, "w14:prstDash", {{"w14:val", "solid"}});
    xml_push_empty_tag(out, "w14:round", {});
    xml_push_end_tag(out, "w14:textOutline");
  }
  if (e.fill) {
    xml_push_start_tag(out, "w14:textFill", {});
    if (std::holds_alternative<wm::TextFillNone>(*e.fill)) {
      xml_push_empty_tag(out, "w14:noFill", {});
    } else if (const auto* solid = std::get_if<wm::TextFillSolid>(&*e.fill)) {
      xml_push_start_tag(out, "w14:solidFill", {});
      docx_write_w14_color(out, solid->color, solid->transparency);
      xml_push_end_tag(out, "w14:solidFill");
    } else if (const auto* grad = std::get_if<wm::TextFillGradient>(&*e.fill)) {
      xml_push_start_tag(out, "w14:gradFill", {});
      xml_push_start_tag(out, "w14:gsLst", {});
      for (const auto& stop : grad->stops) {
        const std::string pos = percent_1000(stop.pos);
        xml_push_start_tag(out, "w14:gs", {{"w14:pos", pos}});
        docx_write_w14_color(out, stop.color, stop.transparency);
        xml_push_end_tag(out, "w14:gs");
      }
      xml_push_end_tag(out, "w14:gsLst");
      const std::string ang = angle_60k(grad->angle);
      xml_push_empty_tag(out, "w14:lin", {{"w14:ang", ang}, {"w14:scaled", "0"}});
      xml_push_end_tag(out, "w14:gradFill");
    }
    xml_push_end_tag(out, "w14:textFill");
  }
}

}  // namespace loom::docx
