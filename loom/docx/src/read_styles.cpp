// The styles part: document defaults, latent styles and every style with its based-on, next and
// linked names. Style ids are kept as written; the map of ids that the property readers consult
// sends ids that differ only in letter case to the first one read.
#include <algorithm>

#include "loom/docx/values.hpp"
#include "loom/xml/tree_writer.hpp"
#include "read_internal.hpp"

namespace loom::docx::read {

namespace {

// Styles kept from one part; Word's own documents hold a few hundred.
constexpr std::size_t kMaxStyles = 16'384;
// The latent-style list is kept as written up to this size.
constexpr std::size_t kMaxLatentXml = 1 << 20;

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

std::optional<std::string> val_of(xml::XmlElement style, std::string_view child) {
  const auto e = docx_xml_child(style, child);
  if (!e) return std::nullopt;
  const auto v = docx_xml_attr(e, "w:val");
  if (!v || v->empty()) return std::nullopt;
  return std::string(*v);
}

}  // namespace

void read_styles(Reader& r, xml::XmlElement root) {
  wm::StyleSheet sheet = wm::wordmodel_style_sheet_empty();
  std::map<std::string, std::string> by_lower;
  // First pass: the ids, so that references read below resolve to the spelling kept.
  for (auto n : root.children()) {
    const auto e = n.element();
    if (e.name() != "w:style") continue;
    const auto id = docx_xml_attr(e, "w:styleId");
    if (!id || id->empty()) continue;
    by_lower.emplace(lower(*id), std::string(*id));
    if (by_lower.size() >= kMaxStyles) break;
  }
  for (const auto& [low, id] : by_lower) r.props.style_ids[low] = id;
  auto map_id = [&](std::optional<std::string> id) -> std::optional<std::string> {
    if (!id) return id;
    if (auto it = by_lower.find(lower(*id)); it != by_lower.end()) return it->second;
    return id;
  };

  if (auto defaults = docx_xml_child(root, "w:docDefaults")) {
    if (auto rpr = docx_xml_child(docx_xml_child(defaults, "w:rPrDefault"), "w:rPr"))
      sheet.defaultChr = docx_read_run_props(r.props, rpr);
    if (auto ppr = docx_xml_child(docx_xml_child(defaults, "w:pPrDefault"), "w:pPr"))
      sheet.defaultPara = docx_read_para_props(r.props, ppr).para;
    sheet.defaultParaPresent = static_cast<bool>(docx_xml_child(defaults, "w:pPrDefault"));
  }
  if (auto latent = docx_xml_child(root, "w:latentStyles")) {
    std::string xml;
    std::vector<std::size_t> scratch;
    xml::xml_write_element(latent, xml, scratch);
    if (xml.size() <= kMaxLatentXml) sheet.latentStyles = std::move(xml);
  }
  std::map<std::string, bool> seen;
  for (auto n : root.children()) {
    const auto e = n.element();
    if (e.name() != "w:style") continue;
    const auto id = docx_xml_attr(e, "w:styleId");
    if (!id || id->empty() || sheet.styles.size() >= kMaxStyles) continue;
    // A second style with the same id is dropped: references could not tell them apart.
    if (!seen.emplace(lower(*id), true).second) continue;
    wm::Style style;
    style.id = std::string(*id);
    const auto type = docx_xml_attr(e, "w:type").value_or("paragraph");
    style.kind = type == "character" ? wm::StyleKind::Character
                 : type == "table"   ? wm::StyleKind::Table
                 : type == "numbering" ? wm::StyleKind::Numbering
                                       : wm::StyleKind::Paragraph;
    style.name = val_of(e, "w:name").value_or(style.id);
    style.basedOn = map_id(val_of(e, "w:basedOn"));
    // A style based on itself is based on nothing.
    if (style.basedOn && lower(*style.basedOn) == lower(style.id)) style.basedOn.reset();
    style.next = map_id(val_of(e, "w:next"));
    style.linked = map_id(val_of(e, "w:link"));
    if (auto p = docx_parse_int(val_of(e, "w:uiPriority").value_or("")); p && *p >= 0 && *p <= 99)
      style.priority = static_cast<uint32_t>(*p);
    style.quick = static_cast<bool>(docx_xml_child(e, "w:qFormat"));
    style.hidden = static_cast<bool>(docx_xml_child(e, "w:semiHidden"));
    style.locked = static_cast<bool>(docx_xml_child(e, "w:locked"));
    style.default_ = docx_style_is_default(e);
    style.builtin = !docx_xml_attr(e, "w:customStyle") || docx_is_off_value(*docx_xml_attr(e, "w:customStyle"));
    if (auto ppr = docx_xml_child(e, "w:pPr")) style.para = docx_read_para_props(r.props, ppr).para;
    if (auto rpr = docx_xml_child(e, "w:rPr")) style.chr = docx_read_run_props(r.props, rpr);
    sheet.styles.push_back(std::move(style));
  }
  r.doc.styles = Arc<wm::StyleSheet>::make(std::move(sheet));
}

}  // namespace loom::docx::read
