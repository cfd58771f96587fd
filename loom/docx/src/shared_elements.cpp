// Shared property elements (borders, margin groups, shading) and the tab stop list.
#include <cmath>

#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

void write_border(std::string& out, std::string_view name, const wm::Border& border) {
  const std::string_view style = border.style == wm::BorderStyle::None ? std::string_view("nil") : enum_name(border.style);
  const std::string sz = int_text(scaled_round(border.width, 0.0f, 12.0f, 8.0f));
  const std::string space = int_text(scaled_round(border.space, 0.0f, 31.0f, 1.0f));
  const std::string color = border.color ? hex_color(*border.color) : std::string("auto");
  xml_push_empty_tag(out, name, {{"w:val", style}, {"w:sz", sz}, {"w:space", space}, {"w:color", color}});
}

void write_border_set(std::string& out, std::string_view group, const wm::Borders& borders,
                      std::optional<std::string_view> fifth, std::span<const XmlAttr> group_attrs) {
  xml_push_start_tag(out, group, group_attrs);
  if (borders.top) write_border(out, "w:top", *borders.top);
  if (borders.left) write_border(out, "w:left", *borders.left);
  if (borders.bottom) write_border(out, "w:bottom", *borders.bottom);
  if (borders.right) write_border(out, "w:right", *borders.right);
  if (fifth) {
    if (borders.between) write_border(out, *fifth, *borders.between);
    if (*fifth == "w:insideH" && borders.inside_v) write_border(out, "w:insideV", *borders.inside_v);
  }
  xml_push_end_tag(out, group);
}

void write_cell_margins(std::string& out, std::string_view group, const wm::PartialSides4& margins) {
  static constexpr std::string_view kSides[4] = {"w:top", "w:left", "w:bottom", "w:right"};
  xml_push_start_tag(out, group, {});
  for (int i = 0; i < 4; ++i) {
    if (!margins[i]) continue;
    const std::string w = twips_text(*margins[i], 0.0f, 1584.0f);
    xml_push_empty_tag(out, kSides[i], {{"w:w", w}, {"w:type", "dxa"}});
  }
  xml_push_end_tag(out, group);
}

void write_shading(std::string& out, wm::Rgb fill) {
  const std::string hex = hex_color(fill);
  xml_push_empty_tag(out, "w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", hex}});
}

void write_tabs(std::string& out, std::span<const wm::TabStop> tabs) {
  // More stops than this are not written: Word keeps no more per paragraph.
  constexpr std::size_t kMaxTabs = 64;
  if (tabs.empty()) return;
  xml_push_start_tag(out, "w:tabs", {});
  const std::size_t n = std::min(tabs.size(), kMaxTabs);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& tab = tabs[i];
    const std::string pos = twips_text(tab.pos, -14400.0f, 14400.0f);
    if (tab.leader == wm::TabLeader::None)
      xml_push_empty_tag(out, "w:tab", {{"w:val", enum_name(tab.align)}, {"w:pos", pos}});
    else
      xml_push_empty_tag(out, "w:tab", {{"w:val", enum_name(tab.align)}, {"w:leader", enum_name(tab.leader)}, {"w:pos", pos}});
  }
  xml_push_end_tag(out, "w:tabs");
}

}  // namespace loom::docx
