// Theme colours, shading, borders, style ids and alignment as the property readers read them.
#include <algorithm>
#include <cmath>

#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"
#include "loom/wordmodel/ooxml_names.hpp"
#include "color_math.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

std::optional<uint8_t> theme_index(const DocxReadContext& ctx, std::string_view name) {
  static constexpr std::string_view kFixed[4] = {"dark1", "light1", "dark2", "light2"};
  for (uint8_t i = 0; i < 4; ++i)
    if (name == kFixed[i]) return i;
  static constexpr std::string_view kMapped[12] = {"text1",   "background1", "text2",   "background2",
                                                   "accent1", "accent2",     "accent3", "accent4",
                                                   "accent5", "accent6",     "hyperlink", "followedHyperlink"};
  for (uint8_t i = 0; i < 12; ++i)
    if (name == kMapped[i]) return ctx.color_map ? (*ctx.color_map)[i] : i;
  return std::nullopt;
}

}  // namespace

std::optional<float> docx_hex_fraction(std::string_view text) {
  std::string_view t = docx_trim(text);
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : t) {
    unsigned d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + d;
    if (v > 255) return std::nullopt;
  }
  return static_cast<float>(v) / 255.0f;
}

std::optional<wm::Rgb> docx_theme_color(const DocxReadContext& ctx, xml::XmlElement element, std::string_view color,
                                        std::string_view tint, std::string_view shade) {
  const auto name = docx_xml_attr(element, color);
  if (!name) return std::nullopt;
  const auto index = theme_index(ctx, *name);
  if (!index || *index >= ctx.theme_colors.size()) return std::nullopt;
  const wm::Rgb base = ctx.theme_colors[*index];
  const auto t_text = docx_xml_attr(element, tint);
  const auto s_text = docx_xml_attr(element, shade);
  if (const auto t = t_text ? docx_hex_fraction(*t_text) : std::nullopt) {
    Hsl hsl = rgb_to_hsl(base);
    hsl.l = std::clamp(hsl.l * *t + (1 - *t), 0.0, 1.0);
    return hsl_to_rgb(hsl);
  }
  if (const auto s = s_text ? docx_hex_fraction(*s_text) : std::nullopt) {
    Hsl hsl = rgb_to_hsl(base);
    hsl.l = std::clamp(hsl.l * *s, 0.0, 1.0);
    return hsl_to_rgb(hsl);
  }
  return base;
}

std::optional<wm::Rgb> docx_read_shading(const DocxReadContext& ctx, xml::XmlElement shd) {
  const auto val = docx_xml_attr(shd, "w:val");
  if (val == "nil") return std::nullopt;
  if (auto c = docx_theme_color(ctx, shd, "w:themeFill", "w:themeFillTint", "w:themeFillShade")) return c;
  const auto fill_text = docx_xml_attr(shd, "w:fill");
  const auto fill = fill_text ? wm::parse_hex_rgb(*fill_text) : std::nullopt;
  const bool solid = val == "solid";
  if (solid && !fill)
    if (auto c = docx_theme_color(ctx, shd, "w:themeColor", "w:themeTint", "w:themeShade")) return c;
  if (fill) return fill;
  if (solid) {
    const auto color = docx_xml_attr(shd, "w:color");
    return color ? wm::parse_hex_rgb(*color) : std::nullopt;
  }
  return std::nullopt;
}

wm::Border docx_read_border(const DocxReadContext& ctx, xml::XmlElement e) {
  wm::Border b;
  const auto val = docx_xml_attr(e, "w:val");
  b.style = val ? wm::wordmodel_border_style_from_ooxml(*val) : wm::BorderStyle::Single;
  if (const auto sz = docx_xml_attr(e, "w:sz"))
    if (const auto v = docx_parse_float(*sz, 8.0f)) b.width = std::clamp(*v, 0.0f, 12.0f);
  b.color = docx_theme_color(ctx, e, "w:themeColor", "w:themeTint", "w:themeShade");
  if (!b.color)
    if (const auto c = docx_xml_attr(e, "w:color")) b.color = wm::parse_hex_rgb(*c);
  if (const auto sp = docx_xml_attr(e, "w:space"))
    if (const auto v = docx_parse_float(*sp, 1.0f)) b.space = std::clamp(*v, 0.0f, 31.0f);
  return b;
}

wm::Borders docx_read_borders(const DocxReadContext& ctx, xml::XmlElement container) {
  wm::Borders out;
  if (!container) return out;
  for (const auto& child : container.children()) {
    const xml::XmlElement e = child.element();
    if (!e) continue;
    std::string_view local = e.name();
    if (const auto colon = local.rfind(':'); colon != std::string_view::npos) local.remove_prefix(colon + 1);
    std::optional<wm::Border>* side = nullptr;
    if (local == "top") side = &out.top;
    else if (local == "left" || local == "start") side = &out.left;
    else if (local == "bottom") side = &out.bottom;
    else if (local == "right" || local == "end") side = &out.right;
    else if (local == "between" || local == "insideH") side = &out.between;
    else if (local == "insideV") side = &out.inside_v;
    if (side) *side = docx_read_border(ctx, e);
  }
  return out;
}

std::string docx_map_style_id(const DocxReadContext& ctx, std::string_view id) {
  if (const auto it = ctx.style_ids.find(std::string(id)); it != ctx.style_ids.end()) return it->second;
  return std::string(id);
}

wm::Align docx_parse_align(std::string_view v) {
  if (v == "center") return wm::Align::Center;
  if (v == "right" || v == "end") return wm::Align::Right;
  if (v == "both" || v == "justify" || v == "lowKashida" || v == "mediumKashida" || v == "highKashida")
    return wm::Align::Justify;
  if (v == "distribute" || v == "thaiDistribute") return wm::Align::Distribute;
  return wm::Align::Left;
}

}  // namespace loom::docx
