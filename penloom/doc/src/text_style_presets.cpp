// The named decorative text styles.

#include "penloom/doc/text_style_presets.hpp"

#include <array>

namespace penloom::doc {

namespace {

enum Slot : std::size_t { dark1, light1, dark2, light2, accent1, accent2, accent3, accent4, accent5, accent6 };

constexpr std::array<Rgb, 10> kDefaultTheme{{
    {0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF},
    {0x0E, 0x28, 0x41},
    {0xE8, 0xE8, 0xE8},
    {0x15, 0x60, 0x82},
    {0xE9, 0x71, 0x32},
    {0x19, 0x6B, 0x24},
    {0x0F, 0x9E, 0xD5},
    {0xA0, 0x2B, 0x93},
    {0x4E, 0xA7, 0x2E},
}};

TextFill solid(Rgb c) { return TextFillSolid{c, 0}; }
TextFill gradient(Rgb from, Rgb to) { return TextFillGradient{{GradStop{0, from, 0}, GradStop{100, to, 0}}, 90}; }
TextOutline outline(Rgb c, float width) { return TextOutline{c, width, 0}; }

}  // namespace

std::optional<TextEffects> decorative_text_style(std::string_view name, std::span<const Rgb> theme) {
  auto color = [&](Slot s) { return s < theme.size() ? theme[s] : kDefaultTheme[s]; };
  TextEffects e;
  if (name == "solid") {
    e.fill = solid(color(accent1));
  } else if (name == "hollow") {
    e.fill = TextFillNone{};
    e.outline = outline(color(dark2), 1);
  } else if (name == "sunset") {
    e.fill = gradient(color(accent2), color(accent5));
    e.outline = outline(color(dark2), 0.5f);
  } else if (name == "glowing") {
    e.fill = solid(color(light1));
    e.outline = outline(color(accent1), 0.5f);
    e.glow = Glow{color(accent1), 6, 55};
  } else if (name == "outlined") {
    e.fill = solid(color(light1));
    e.outline = outline(color(accent1), 1);
  } else if (name == "gradient") {
    e.fill = gradient(color(accent1), color(accent4));
  } else if (name == "shadowed") {
    e.fill = solid(color(dark2));
    e.shadow = Shadow{Rgb{0, 0, 0}, 55, 3, 3, 45, false};
  } else if (name == "reflected") {
    e.fill = solid(color(accent1));
    e.reflection = Reflection{50, 50, 0, 0.5f};
  } else {
    return std::nullopt;
  }
  return e;
}

}  // namespace penloom::doc
