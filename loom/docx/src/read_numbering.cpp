// The numbering part: abstract definitions with their nine levels, the instances that
// paragraphs name, start overrides, and definitions that take their levels from a numbering
// style. Definitions and instances are kept in document order, repeats included.
#include "loom/base/enum_names.hpp"
#include "loom/docx/values.hpp"
#include "read_internal.hpp"

namespace loom::docx::read {

namespace {

constexpr std::size_t kMaxDefinitions = 10'000;
constexpr std::size_t kMaxOverrides = 9;
constexpr std::size_t kMaxLevelText = 64;  // characters

std::optional<uint32_t> clamped(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const auto v = docx_parse_int(*text);
  if (!v) return std::nullopt;
  return static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 0xFFFFFFFF));
}

std::string cut_chars(std::string_view text, std::size_t chars) {
  std::size_t i = 0, n = 0;
  while (i < text.size() && n < chars) {
    const auto c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++n;
  }
  return std::string(text.substr(0, std::min(i, text.size())));
}

wm::NumFormat format_of(std::string_view name) {
  const auto& names = EnumNames<wm::NumFormat>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<wm::NumFormat>(i);
  return wm::NumFormat::Decimal;
}

wm::Level blank_level() {
  wm::Level level;
  level.text.clear();
  level.indent = 0;
  level.hanging = 0;
  return level;
}

wm::Level read_level(Reader& r, xml::XmlElement lvl) {
  wm::Level level = blank_level();
  if (auto start = docx_xml_child(lvl, "w:start")) level.start = clamped(docx_xml_attr(start, "w:val")).value_or(1);
  else level.start = 0;
  if (auto fmt = docx_xml_attr(docx_xml_child(lvl, "w:numFmt"), "w:val")) level.format = format_of(*fmt);
  if (auto text = docx_xml_attr(docx_xml_child(lvl, "w:lvlText"), "w:val")) level.text = cut_chars(*text, kMaxLevelText);
  if (auto jc = docx_xml_attr(docx_xml_child(lvl, "w:lvlJc"), "w:val")) level.align = docx_parse_align(*jc);
  const auto ind = docx_xml_child(docx_xml_child(lvl, "w:pPr"), "w:ind");
  if (auto left = docx_attr_float(ind, "w:left")) level.indent = *left;
  else if (auto start = docx_attr_float(ind, "w:start")) level.indent = *start;
  if (auto hanging = docx_attr_float(ind, "w:hanging")) level.hanging = *hanging;
  else if (auto first = docx_attr_float(ind, "w:firstLine")) level.hanging = -*first;
  if (auto rpr = docx_xml_child(lvl, "w:rPr")) level.runProps = docx_read_run_props(r.props, rpr);
  if (auto style = docx_xml_attr(docx_xml_child(lvl, "w:pStyle"), "w:val"); style && !style->empty())
    level.style = docx_map_style_id(r.props, *style);
  return level;
}

}  // namespace

void read_numbering(Reader& r, xml::XmlElement root) {
  wm::Numbering numbering;
  std::vector<std::pair<uint32_t, std::string>> links;
  std::size_t met = 0;
  for (auto n : root.children()) {
    const auto e = n.element();
    if (e.name() != "w:abstractNum") continue;
    if (met++ >= kMaxDefinitions) break;
    const auto id = clamped(docx_xml_attr(e, "w:abstractNumId"));
    if (!id) continue;
    wm::AbstractNum def;
    def.id = *id;
    def.levels.assign(9, blank_level());
    bool link_seen = false;
    for (auto c : e.children()) {
      const auto child = c.element();
      const auto name = child.name();
      if (name == "w:lvl") {
        uint32_t index = 0;
        if (auto ilvl = docx_xml_attr(child, "w:ilvl")) {
          const auto v = docx_parse_int(*ilvl);
          if (!v || *v < 0 || *v > 8) continue;
          index = static_cast<uint32_t>(*v);
        }
        def.levels[index] = read_level(r, child);
      } else if (name == "w:numStyleLink" && !link_seen) {
        link_seen = true;
        if (auto val = docx_xml_attr(child, "w:val")) links.emplace_back(def.id, std::string(*val));
      } else if (name == "w:name" && def.name.empty()) {
        def.name = std::string(docx_xml_attr(child, "w:val").value_or(""));
      }
    }
    numbering.abstracts.push_back(std::move(def));
  }
  met = 0;
  for (auto n : root.children()) {
    const auto e = n.element();
    if (e.name() != "w:num") continue;
    if (met++ >= kMaxDefinitions) break;
    const auto id = clamped(docx_xml_attr(e, "w:numId"));
    const auto abstract_id = clamped(docx_xml_attr(docx_xml_child(e, "w:abstractNumId"), "w:val"));
    if (!id || !abstract_id) continue;
    wm::Num num;
    num.id = *id;
    num.abstractId = *abstract_id;
    std::size_t overrides = 0;
    for (auto c : e.children()) {
      const auto o = c.element();
      if (o.name() != "w:lvlOverride") continue;
      if (overrides++ >= kMaxOverrides) break;
      const auto ilvl = docx_parse_int(docx_xml_attr(o, "w:ilvl").value_or(""));
      if (!ilvl || *ilvl < 0 || *ilvl > 8) continue;
      auto start = clamped(docx_xml_attr(docx_xml_child(o, "w:startOverride"), "w:val"));
      if (!start) start = clamped(docx_xml_attr(docx_xml_child(docx_xml_child(o, "w:lvl"), "w:start"), "w:val"));
      // The model keeps one start per level: the first one given.
      if (start) num.startOverrides.emplace(static_cast<uint8_t>(*ilvl), *start);
    }
    numbering.nums.push_back(std::move(num));
  }
  for (const auto& [def_id, style_id] : links) {
    const auto* style = wm::wordmodel_find_style(r.doc.styles->styles, docx_map_style_id(r.props, style_id));
    if (!style || !style->para.numbering) continue;
    const wm::Num* num = nullptr;
    for (const auto& candidate : numbering.nums)
      if (candidate.id == style->para.numbering->num) {
        num = &candidate;
        break;
      }
    if (!num || num->abstractId == def_id) continue;
    const wm::AbstractNum* source = nullptr;
    for (const auto& a : numbering.abstracts)
      if (a.id == num->abstractId) {
        source = &a;
        break;
      }
    if (!source) continue;
    auto levels = source->levels;
    for (auto& a : numbering.abstracts)
      if (a.id == def_id) {
        a.levels = std::move(levels);
        break;
      }
  }
  r.doc.numbering = Arc<wm::Numbering>::make(std::move(numbering));
}

}  // namespace loom::docx::read
