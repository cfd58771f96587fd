// The text watermark of a header: a centred VML WordArt shape.
#include <algorithm>
#include <cmath>

#include "loom/docx/values.hpp"
#include "loom/docx/vml_reader.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

std::string first_chars(std::string_view s, std::size_t max) {
  std::size_t chars = 0, i = 0;
  while (i < s.size() && chars < max) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return std::string(s.substr(0, i));
}

bool ieq(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool style_is(std::string_view style, std::string_view name, std::string_view value) {
  const auto v = vml_style_get(style, name);
  return v && ieq(*v, value);
}

}  // namespace

std::optional<wm::Rgb> vml_parse_color(std::string_view text) {
  // "#c0c0c0 [3212]": the bracketed palette index is advisory.
  if (const auto bracket = text.find('['); bracket != std::string_view::npos) text = text.substr(0, bracket);
  text = docx_trim(text);
  if (text.starts_with('#')) {
    text.remove_prefix(1);
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    for (char c : text)
      if (digit(c) < 0) return std::nullopt;
    if (text.size() == 6)
      return wm::Rgb{static_cast<uint8_t>(digit(text[0]) * 16 + digit(text[1])), static_cast<uint8_t>(digit(text[2]) * 16 + digit(text[3])),
                     static_cast<uint8_t>(digit(text[4]) * 16 + digit(text[5]))};
    if (text.size() == 3)
      return wm::Rgb{static_cast<uint8_t>(digit(text[0]) * 17), static_cast<uint8_t>(digit(text[1]) * 17),
                     static_cast<uint8_t>(digit(text[2]) * 17)};
    return std::nullopt;
  }
  static constexpr std::pair<std::string_view, wm::Rgb> kNames[] = {
      {"black", {0, 0, 0}},       {"silver", {192, 192, 192}}, {"gray", {128, 128, 128}},  {"grey", {128, 128, 128}},
      {"white", {255, 255, 255}}, {"maroon", {128, 0, 0}},     {"red", {255, 0, 0}},       {"purple", {128, 0, 128}},
      {"fuchsia", {255, 0, 255}}, {"green", {0, 128, 0}},      {"lime", {0, 255, 0}},      {"olive", {128, 128, 0}},
      {"yellow", {255, 255, 0}},  {"navy", {0, 0, 128}},       {"blue", {0, 0, 255}},      {"teal", {0, 128, 128}},
      {"aqua", {0, 255, 255}}};
  for (const auto& [name, rgb] : kNames)
    if (ieq(text, name)) return rgb;
  return std::nullopt;
}

std::optional<wm::Watermark> vml_read_watermark(xml::XmlElement shape) {
  const xml::XmlElement path = docx_xml_child(shape, "v:textpath");
  if (!path) return std::nullopt;
  if (const auto on = docx_xml_attr(path, "on"); on && (*on == "false" || *on == "0" || *on == "f")) return std::nullopt;
  const std::string_view style = docx_xml_attr(shape, "style").value_or(std::string_view());
  const auto id = docx_xml_attr(shape, "id");
  const bool named = id && id->size() > 23 && id->starts_with("PowerPlusWaterMarkObject");
  const bool centred = style_is(style, "position", "absolute") && style_is(style, "mso-position-horizontal", "center") &&
                       style_is(style, "mso-position-vertical", "center");
  if (!named && !centred) return std::nullopt;

  wm::Watermark w;
  const auto text = docx_xml_attr(path, "string");
  if (!text) return std::nullopt;
  w.text = first_chars(*text, kWatermarkTextChars);
  if (w.text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;

  w.font = "Aptos";
  if (const auto path_style = docx_xml_attr(path, "style"))
    if (const auto family = vml_style_get(*path_style, "font-family")) {
      std::string font = first_chars(css_unescape(*family), kWatermarkFontChars);
      if (!font.empty()) w.font = std::move(font);
    }
  const auto fill_color = docx_xml_attr(shape, "fillcolor");
  w.color = (fill_color ? vml_parse_color(*fill_color) : std::nullopt).value_or(wm::Rgb{192, 192, 192});
  if (const auto opacity = docx_xml_attr(docx_xml_child(shape, "v:fill"), "opacity")) {
    const auto f = vml_parse_fraction(*opacity);
    w.semitransparent = f && std::clamp(*f, 0.0f, 1.0f) < 1.0f;
  }
  const auto size = [&](std::string_view name) -> std::optional<float> {
    const auto v = vml_style_get(style, name);
    const auto f = v ? docx_parse_float(*v, 1.0f) : std::nullopt;
    if (!f || !std::isfinite(*f) || !(*f > 0)) return std::nullopt;
    return std::min(*f, kWatermarkMaxSize);
  };
  const auto sw = size("width"), sh = size("height");
  if (sw && sh) w.size = std::array<float, 2>{*sw, *sh};
  w.diagonal = vml_rotation_flip(style).degrees != 0;
  return w;
}

}  // namespace loom::docx
