// The "w14:" text effects of a run: glow, shadow, reflection, outline and fill.
#include <algorithm>
#include <cmath>

#include "color_math.hpp"
#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace {

// The theme colours used when a document's theme has fewer.
constexpr wm::Rgb kDefaultTheme[12] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8},
                                       {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
                                       {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}};
// Text effects hold at most ten gradient stops.
constexpr std::size_t kMaxStops = 10;

std::optional<uint8_t> scheme_index(std::string_view n) {
  if (n == "dk1" || n == "tx1") return 0;
  if (n == "lt1" || n == "bg1") return 1;
  if (n == "dk2" || n == "tx2") return 2;
  if (n == "lt2" || n == "bg2") return 3;
  if (n.size() == 7 && n.starts_with("accent") && n[6] >= '1' && n[6] <= '6') return static_cast<uint8_t>(4 + n[6] - '1');
  if (n == "hlink") return 10;
  if (n == "folHlink") return 11;
  return std::nullopt;
}

float length_pt(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  const auto f = v ? docx_parse_float(*v, 12700.0f) : std::nullopt;
  return f && std::isfinite(*f) ? *f : 0.0f;
}

float percent(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  const auto i = v ? docx_parse_int(*v) : std::nullopt;
  if (!i) return 50.0f;
  return static_cast<float>(std::clamp<int64_t>(*i, 0, 100000)) / 1000.0f;
}

std::optional<float> angle(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  const auto i = v ? docx_parse_int(*v) : std::nullopt;
  if (!i) return std::nullopt;
  int64_t r = *i % 21600000;
  if (r < 0) r += 21600000;
  return static_cast<float>(r) / 60000.0f;
}

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

xml::XmlElement first_child_of(xml::XmlElement e, std::initializer_list<std::string_view> names) {
  if (!e) return {};
  for (const auto& c : e.children()) {
    const xml::XmlElement ce = c.element();
    if (!ce) continue;
    for (std::string_view n : names)
      if (ce.name() == n) return ce;
  }
  return {};
}

}  // namespace

std::optional<std::pair<wm::Rgb, float>> docx_read_w14_color(xml::XmlElement parent, const std::vector<wm::Rgb>& theme) {
  const xml::XmlElement c = first_child_of(parent, {"w14:srgbClr", "w14:schemeClr"});
  if (!c) return std::nullopt;
  const auto val = docx_xml_attr(c, "w14:val");
  if (!val) return std::nullopt;
  wm::Rgb rgb;
  if (c.name() == "w14:srgbClr") {
    const auto parsed = wm::parse_hex_rgb(*val);
    if (!parsed) return std::nullopt;
    rgb = *parsed;
  } else {
    const auto index = scheme_index(*val);
    if (!index) return std::nullopt;
    rgb = *index < theme.size() ? theme[*index] : kDefaultTheme[*index];
  }
  float transparency = 0;
  for (const auto& child : c.children()) {
    const xml::XmlElement t = child.element();
    if (!t) continue;
    const auto v = docx_xml_attr(t, "w14:val");
    const auto i = v ? docx_parse_int(*v) : std::nullopt;
    const double factor = std::clamp(i ? static_cast<double>(*i) / 100000.0 : 0.0, -10.0, 10.0);
    if (t.name() == "w14:lumMod" || t.name() == "w14:lumOff") {
      Hsl hsl = rgb_to_hsl(rgb);
      hsl.l = std::clamp(t.name() == "w14:lumMod" ? hsl.l * factor : hsl.l + factor, 0.0, 1.0);
      rgb = hsl_to_rgb(hsl);
    } else if (t.name() == "w14:alpha") {
      transparency = static_cast<float>(std::clamp(factor, 0.0, 1.0) * 100.0);
    }
  }
  return std::pair{rgb, transparency};
}

std::optional<wm::Rgb> text_fill_outline_color(const wm::TextFill& fill) {
  if (const auto* s = std::get_if<wm::TextFillSolid>(&fill)) return s->color;
  if (const auto* g = std::get_if<wm::TextFillGradient>(&fill))
    if (!g->stops.empty()) return g->stops[g->stops.size() / 2].color;
  return std::nullopt;
}

std::optional<wm::TextFill> docx_read_w14_fill(xml::XmlElement e, const std::vector<wm::Rgb>& theme) {
  xml::XmlElement f = e;
  if (!e) return std::nullopt;
  if (e.name() != "w14:noFill" && e.name() != "w14:solidFill" && e.name() != "w14:gradFill")
    f = first_child_of(e, {"w14:noFill", "w14:solidFill", "w14:gradFill"});
  if (!f) return std::nullopt;
  if (f.name() == "w14:noFill") return wm::TextFill{wm::TextFillNone{}};
  if (f.name() == "w14:solidFill") {
    const auto c = docx_read_w14_color(f, theme);
    if (!c) return std::nullopt;
    return wm::TextFill{wm::TextFillSolid{c->first, c->second}};
  }
  wm::TextFillGradient g;
  std::size_t seen = 0;
  for (const auto& child : docx_xml_child(f, "w14:gsLst").children()) {
    const xml::XmlElement gs = child.element();
    if (!gs || gs.name() != "w14:gs") continue;
    if (seen++ == kMaxStops) break;
    const auto c = docx_read_w14_color(gs, theme);
    if (!c) continue;
    const auto pos_text = docx_xml_attr(gs, "w14:pos");
    const auto pos = pos_text ? docx_parse_int(*pos_text) : std::nullopt;
    g.stops.push_back({pos ? static_cast<float>(std::clamp<int64_t>(*pos, 0, 100000)) / 1000.0f : 0.0f, c->first, c->second});
  }
  const xml::XmlElement lin = docx_xml_child(f, "w14:lin");
  g.angle = lin ? angle(lin, "w14:ang").value_or(0.0f) : 90.0f;
  return wm::text_fill_normalized(wm::TextFill{std::move(g)});
}

bool docx_read_w14_effect(xml::XmlElement e, const std::vector<wm::Rgb>& theme, wm::TextEffects& fx) {
  const std::string_view name = e ? e.name() : std::string_view();
  if (name == "w14:glow") {
    const auto c = docx_read_w14_color(e, theme);
    wm::Glow g;
    g.color = c ? c->first : wm::Rgb{0x15, 0x60, 0x82};
    g.transparency = std::clamp(finite_or(c ? c->second : 60.0f, 60.0f), 0.0f, 100.0f);
    g.size = std::clamp(length_pt(e, "w14:rad"), 0.0f, 150.0f);
    if (g.size > 0)
      fx.glow = g;
    else
      fx.glow.reset();
  } else if (name == "w14:shadow") {
    const auto c = docx_read_w14_color(e, theme);
    wm::Shadow s;
    s.color = c ? c->first : wm::Rgb{0, 0, 0};
    s.transparency = std::clamp(finite_or(c ? c->second : 60.0f, 60.0f), 0.0f, 100.0f);
    s.blur = std::clamp(length_pt(e, "w14:blurRad"), 0.0f, 100.0f);
    s.distance = std::clamp(length_pt(e, "w14:dist"), 0.0f, 200.0f);
    float a = angle(e, "w14:dir").value_or(0.0f);
    a = std::isfinite(a) ? std::fmod(a, 360.0f) : 0.0f;
    if (a < 0) a += 360.0f;
    if (!(a < 360.0f)) a = 0;
    s.angle = a;
    s.rotWithShape = false;
    fx.shadow = s;
  } else if (name == "w14:reflection") {
    wm::Reflection r;
    r.transparency = 100.0f - percent(e, "w14:stA");
    r.size = percent(e, "w14:endPos");
    r.distance = std::clamp(length_pt(e, "w14:dist"), 0.0f, 2000.0f);
    r.blur = std::clamp(length_pt(e, "w14:blurRad"), 0.0f, 2000.0f);
    fx.reflection = r;
  } else if (name == "w14:textOutline") {
    wm::TextOutline o;
    o.width = std::clamp(length_pt(e, "w14:w"), 0.0f, 2000.0f);
    o.color = wm::Rgb{0, 0, 0};
    o.transparency = 0;
    const xml::XmlElement f = first_child_of(e, {"w14:noFill", "w14:gradFill", "w14:solidFill"});
    if (f && f.name() == "w14:noFill") {
      o.color.reset();
    } else if (f) {
      const auto solid = f.name() == "w14:solidFill" ? docx_read_w14_color(f, theme) : std::nullopt;
      if (solid) {
        o.color = solid->first;
        o.transparency = solid->second;
      } else {
        const auto fill = docx_read_w14_fill(f, theme);
        o.color = fill ? text_fill_outline_color(*fill) : std::nullopt;
      }
    }
    fx.outline = o;
  } else if (name == "w14:textFill") {
    fx.fill = docx_read_w14_fill(e, theme);
  } else {
    return false;
  }
  return true;
}

}  // namespace loom::docx
