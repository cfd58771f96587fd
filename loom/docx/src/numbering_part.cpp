// The numbering part: abstract definitions with their levels, then the numbering instances with
// their start and level overrides.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "loom/docx/parts.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Levels 0 to 8: a list has nine.
constexpr std::size_t kLevels = 9;

std::string_view level_jc(wm::Align a) {
  switch (a) {
    case wm::Align::Left: return "left";
    case wm::Align::Center: return "center";
    case wm::Align::Right: return "right";
    case wm::Align::Justify: return "both";
    case wm::Align::Distribute: return "distribute";
  }
  return "left";
}

}  // namespace

void write_numbering_level(std::string& out, uint32_t index, const wm::Level& level) {
  xml_push_start_tag(out, "w:lvl", {{"w:ilvl", int_text(index)}});
  xml_push_val_element(out, "w:start", int_text(level.start));
  xml_push_val_element(out, "w:numFmt", wm::wordmodel_num_format_name(level.format));
  if (!level.restart)
    xml_push_val_element(out, "w:lvlRestart", "0");
  else if (level.restartAfter && *level.restartAfter >= 1 && *level.restartAfter <= 9)
    xml_push_val_element(out, "w:lvlRestart", int_text(*level.restartAfter));
  if (level.style) xml_push_val_element(out, "w:pStyle", *level.style);
  if (level.legal) xml_push_empty_tag(out, "w:isLgl");
  if (level.suffix == wm::LevelSuffix::Space) xml_push_val_element(out, "w:suff", "space");
  else if (level.suffix == wm::LevelSuffix::Nothing) xml_push_val_element(out, "w:suff", "nothing");
  xml_push_val_element(out, "w:lvlText", level.text);
  xml_push_val_element(out, "w:lvlJc", level_jc(level.align));
  out += "<w:pPr>";
  if (level.tab && std::isfinite(*level.tab)) {
    out += "<w:tabs>";
    xml_push_empty_tag(out, "w:tab", {{"w:val", "num"}, {"w:pos", twips_text(*level.tab, -1584, 1584)}});
    out += "</w:tabs>";
  }
  const std::string left = twips_text(level.indent, -14400, 14400);
  // A hanging indent not a number is written as 0 hanging.
  const float hanging = std::isnan(level.hanging) ? 0.0f : level.hanging;
  if (hanging >= 0)
    xml_push_empty_tag(out, "w:ind", {{"w:left", left}, {"w:hanging", twips_text(std::min(hanging, 14400.0f), -14400, 14400)}});
  else
    xml_push_empty_tag(out, "w:ind", {{"w:left", left}, {"w:firstLine", twips_text(std::min(-hanging, 14400.0f), -14400, 14400)}});
  out += "</w:pPr>";
  write_rpr_if_not_empty(out, level.runProps);
  xml_push_end_tag(out, "w:lvl");
}

// A list identity or template code as the markup spells it: eight upper-case hexadecimal digits;
// a text that is not one to eight hexadecimal digits is left out.
std::optional<std::string> long_hex_text(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 8) return std::nullopt;
  std::string out(8 - text->size(), '0');
  for (char c : *text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string write_numbering_part(const wm::Numbering& numbering) {
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "w:numbering", docx_root_namespaces());
  std::set<std::string> nsids;
  for (const auto& a : numbering.abstracts) {
    xml_push_start_tag(out, "w:abstractNum", {{"w:abstractNumId", int_text(a.id)}});
    // A repeated list identity would make two definitions one list in other programs.
    if (auto nsid = long_hex_text(a.nsid); nsid && nsids.insert(*nsid).second) xml_push_val_element(out, "w:nsid", *nsid);
    xml_push_val_element(out, "w:multiLevelType",
                         a.multi_level_type ? std::string_view(*a.multi_level_type)
                         : a.levels.size() < 2 ? std::string_view("singleLevel")
                                               : std::string_view("multilevel"));
    if (auto tmpl = long_hex_text(a.tmpl)) xml_push_val_element(out, "w:tmpl", *tmpl);
    if (!a.name.empty()) xml_push_val_element(out, "w:name", a.name);
    for (std::size_t i = 0; i < a.levels.size() && i < kLevels; ++i)
      write_numbering_level(out, static_cast<uint32_t>(i), a.levels[i]);
    xml_push_end_tag(out, "w:abstractNum");
  }
  for (const auto& n : numbering.nums) {
    xml_push_start_tag(out, "w:num", {{"w:numId", int_text(n.id)}});
    xml_push_val_element(out, "w:abstractNumId", int_text(n.abstractId));
    for (uint8_t k = 0; k < kLevels; ++k) {
      const uint32_t* start = nullptr;
      for (const auto& [lvl, value] : n.startOverrides)
        if (std::min<uint8_t>(lvl, 8) == k) {
          start = &value;
          break;
        }
      const wm::Level* level = nullptr;
      for (const auto& [lvl, l] : n.levelOverrides)
        if (std::min<uint8_t>(lvl, 8) == k) {
          level = &l;
          break;
        }
      if (!start && !level) continue;
      xml_push_start_tag(out, "w:lvlOverride", {{"w:ilvl", int_text(k)}});
      if (start) xml_push_val_element(out, "w:startOverride", int_text(*start));
      if (level) write_numbering_level(out, k, *level);
      xml_push_end_tag(out, "w:lvlOverride");
    }
    xml_push_end_tag(out, "w:num");
  }
  xml_push_end_tag(out, "w:numbering");
  return out;
}

}  // namespace loom::docx
