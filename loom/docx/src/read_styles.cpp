// The styles part: document defaults, latent styles and every style with its based-on, next and
// linked names, its tracked property changes and, for table styles, the table part with its
// conditional regions. Ids are mapped before use: a default paragraph style under another id
// becomes "Normal", and table-of-contents styles take their built-in ids, so that references
// read later resolve the way Word resolves them.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "loom/docx/values.hpp"
#include "loom/wordmodel/style_fixups.hpp"
#include "loom/xml/tree_writer.hpp"
#include "read_internal.hpp"

namespace loom::docx::read {

namespace {

// Style elements visited per pass; Word's own documents hold a few hundred.
constexpr std::size_t kMaxStyleElements = 10'000;
// Conditional regions read per table style.
constexpr std::size_t kMaxTableRegions = 64;
// The latent-style list is kept as written up to this size.
constexpr std::size_t kMaxLatentXml = 1 << 20;
constexpr float kMaxTableIndent = 1584.0f;
constexpr int64_t kMaxBandSize = 1000;

// The first `kMaxStyleElements` style elements of the part, in order.
std::vector<xml::XmlElement> style_elements(xml::XmlElement root) {
  std::vector<xml::XmlElement> out;
  for (auto n : root.children()) {
    const auto e = n.element();
    if (e.name() != "w:style") continue;
    out.push_back(e);
    if (out.size() >= kMaxStyleElements) break;
  }
  return out;
}

std::optional<std::string_view> child_val(xml::XmlElement parent, std::string_view child) {
  const auto e = docx_xml_child(parent, child);
  if (!e) return std::nullopt;
  return docx_xml_attr(e, "w:val");
}

// An on/off child element: on when present without a value or with one that is not off.
bool child_on(xml::XmlElement parent, std::string_view child) {
  const auto e = docx_xml_child(parent, child);
  if (!e) return false;
  const auto v = docx_xml_attr(e, "w:val");
  return !v || !docx_is_off_value(*v);
}

std::string_view builtin_default_id(wm::StyleKind kind) {
  switch (kind) {
    case wm::StyleKind::Character: return "DefaultParagraphFont";
    case wm::StyleKind::Table: return "TableNormal";
    case wm::StyleKind::Numbering: return "NoList";
    default: return "Normal";
  }
}

// "toc heading" and "toc N" (N 1 to 9, digits with an optional leading '+') as built-in ids.
std::optional<std::string> toc_builtin_id(std::string_view raw) {
  std::string name(docx_trim(raw));
  for (auto& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (name == "toc heading") return std::string("TOCHeading");
  if (name.size() < 5 || !name.starts_with("toc ")) return std::nullopt;
  std::string_view rest = std::string_view(name).substr(4);
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return std::nullopt;
  }
  if (value < 1 || value > 9) return std::nullopt;
  return "TOC" + std::to_string(value);
}

wm::ParaProps para_of(const DocxReadContext& ctx, xml::XmlElement ppr) {
  return ppr ? docx_read_para_props(ctx, ppr).para : wm::ParaProps{};
}

std::optional<uint32_t> band_size(xml::XmlElement tbl_pr, std::string_view name) {
  const auto v = child_val(tbl_pr, name);
  if (!v) return std::nullopt;
  const auto n = docx_parse_int(*v);
  if (!n) return std::nullopt;
  return static_cast<uint32_t>(std::clamp<int64_t>(*n, 0, kMaxBandSize));
}

std::optional<float> table_indent(xml::XmlElement ind) {
  const auto type = docx_xml_attr(ind, "w:type");
  if (type && *type == "nil") return 0.0f;
  if (type && *type != "dxa") return std::nullopt;
  if (!docx_xml_attr(ind, "w:w")) return 0.0f;
  const auto w = docx_attr_float(ind, "w:w");
  if (!w) return std::nullopt;
  return std::clamp(*w, -kMaxTableIndent, kMaxTableIndent);
}

// The table part of a table style; `style` takes the whole-table region's paragraph and run
// properties.
std::optional<wm::TableStyleParts> read_table_part(const DocxReadContext& ctx, xml::XmlElement e, wm::Style& style) {
  wm::TableStyleParts parts;
  if (const auto tbl_pr = docx_xml_child(e, "w:tblPr")) {
    if (const auto b = docx_xml_child(tbl_pr, "w:tblBorders")) parts.borders = docx_read_borders(ctx, b);
    if (const auto shd = docx_xml_child(tbl_pr, "w:shd")) parts.fill = docx_read_shading(ctx, shd);
    if (const auto mar = docx_xml_child(tbl_pr, "w:tblCellMar")) parts.cellMargins = docx_cell_margins_or_zero(mar);
    if (const auto ind = docx_xml_child(tbl_pr, "w:tblInd")) parts.indent = table_indent(ind);
    parts.bandSize = band_size(tbl_pr, "w:tblStyleRowBandSize");
    parts.colBandSize = band_size(tbl_pr, "w:tblStyleColBandSize");
  }
  std::size_t seen = 0;
  for (auto n : e.children()) {
    const auto region_el = n.element();
    if (region_el.name() != "w:tblStylePr") continue;
    if (++seen > kMaxTableRegions) break;
    const auto type = docx_xml_attr(region_el, "w:type");
    const auto region = type ? wm::wordmodel_table_region_from_name(*type) : std::nullopt;
    if (!region) continue;
    const auto ppr = docx_xml_child(region_el, "w:pPr");
    std::optional<wm::ParaProps> region_para;
    if (ppr) region_para = docx_read_para_props(ctx, ppr).para;
    wm::PartFormat format;
    if (const auto rpr = docx_xml_child(region_el, "w:rPr")) format.chr = docx_read_run_props(ctx, rpr);
    if (const auto tc_pr = docx_xml_child(region_el, "w:tcPr")) {
      if (const auto shd = docx_xml_child(tc_pr, "w:shd")) format.fill = docx_read_shading(ctx, shd);
      if (const auto b = docx_xml_child(tc_pr, "w:tcBorders")) format.borders = docx_read_borders(ctx, b);
      if (const auto va = docx_xml_child(tc_pr, "w:vAlign")) {
        const auto v = docx_xml_attr(va, "w:val").value_or("");
        format.vAlign = v == "center"   ? wm::CellVAlign::Center
                        : v == "bottom" ? wm::CellVAlign::Bottom
                                        : wm::CellVAlign::Top;
      }
    }
    if (region_para) format.align = region_para->align;
    if (*region == wm::TableRegion::WholeTable) {
      if (region_para) style.para.apply(*region_para);
      style.chr.apply(format.chr);
      if (format.fill) parts.fill = format.fill;
      if (const auto b = docx_xml_child(docx_xml_child(region_el, "w:tblPr"), "w:tblBorders"))
        parts.borders = docx_read_borders(ctx, b);
      if (format.vAlign) {
        wm::PartFormat only_valign;
        only_valign.vAlign = format.vAlign;
        parts.regions[wm::TableRegion::WholeTable] = std::move(only_valign);
      }
    } else {
      wm::wordmodel_set_table_region_format(parts, *region, std::move(format));
    }
  }
  if (parts == wm::TableStyleParts{}) return std::nullopt;
  return parts;
}

// The list number that a level-only numbering reference takes from the nearest ancestor
// (through `numbering_of`), or nothing when no ancestor gives one. The walk follows the
// based-on chain as `wordmodel_style_chain` does (at most `kMaxStyleChain` styles, stopping at a
// cycle), through an index so that a part full of long chains stays linear.
template <class NumberingOf>
std::optional<uint32_t> inherited_list_number(const std::vector<wm::Style>& styles,
                                              const std::unordered_map<std::string_view, std::size_t>& index,
                                              const wm::Style& style, NumberingOf numbering_of) {
  std::vector<std::size_t> visited;
  std::optional<std::string_view> next = style.basedOn;
  while (next && visited.size() < wm::kMaxStyleChain) {
    const auto it = index.find(*next);
    if (it == index.end() || std::find(visited.begin(), visited.end(), it->second) != visited.end()) break;
    visited.push_back(it->second);
    const auto& ancestor = styles[it->second];
    const auto& num = numbering_of(ancestor);
    if (num && num->num != kLevelOnlyNum) return num->num;
    next = ancestor.basedOn;
  }
  return std::nullopt;
}

bool level_only(const std::optional<wm::NumRef>& num) { return num && num->num == kLevelOnlyNum; }

}  // namespace

void read_styles(Reader& r, xml::XmlElement root) {
  const auto elements = style_elements(root);
  auto& ids = r.props.style_ids;

  // The default paragraph style is "Normal", whatever id the file gives it.
  const bool has_normal = std::any_of(elements.begin(), elements.end(),
                                      [](auto e) { return docx_xml_attr(e, "w:styleId") == "Normal"; });
  if (!has_normal) {
    for (const auto e : elements) {
      if (docx_xml_attr(e, "w:type") != "paragraph" || !docx_style_is_default(e)) continue;
      if (const auto id = docx_xml_attr(e, "w:styleId")) ids[std::string(*id)] = "Normal";
      break;
    }
  }

  // Table-of-contents styles take their built-in ids unless a style already holds them.
  std::set<std::string, std::less<>> collected;
  for (const auto e : elements)
    if (const auto id = docx_xml_attr(e, "w:styleId")) collected.emplace(*id);
  for (const auto e : elements) {
    const auto type = docx_xml_attr(e, "w:type");
    if (type && *type != "paragraph") continue;
    const auto id = docx_xml_attr(e, "w:styleId");
    const auto name = child_val(e, "w:name");
    if (!id || !name) continue;
    const auto builtin = toc_builtin_id(*name);
    if (!builtin || collected.contains(*builtin) || ids.contains(std::string(*id))) continue;
    collected.insert(*builtin);
    ids[std::string(*id)] = *builtin;
  }

  wm::StyleSheet sheet = wm::wordmodel_style_sheet_empty();
  const auto defaults = docx_xml_child(root, "w:docDefaults");
  sheet.defaultParaPresent = static_cast<bool>(docx_xml_child(defaults, "w:pPrDefault"));
  if (const auto rpr = docx_xml_child(docx_xml_child(defaults, "w:rPrDefault"), "w:rPr"))
    sheet.defaultChr = docx_read_run_props(r.props, rpr);
  if (const auto ppr = docx_xml_child(docx_xml_child(defaults, "w:pPrDefault"), "w:pPr")) {
    sheet.defaultPara = docx_read_para_props(r.props, ppr).para;
    sheet.defaultPara.frame = nullptr;
  }
  if (!sheet.defaultChr.size) sheet.defaultChr.size = 10.0f;
  if (const auto latent = docx_xml_child(root, "w:latentStyles")) {
    std::string xml;
    std::vector<std::size_t> scratch;
    xml::xml_write_element(latent, xml, scratch);
    if (xml.size() <= kMaxLatentXml) sheet.latentStyles = std::move(xml);
  }

  std::unordered_map<std::string, std::size_t> position;
  std::optional<bool> normal_had_default_attr;  // of the last paragraph style "Normal" read
  for (const auto e : elements) {
    const auto raw_id = docx_xml_attr(e, "w:styleId");
    if (!raw_id || raw_id->empty()) continue;
    wm::Style style;
    style.id = docx_map_style_id(r.props, *raw_id);
    const auto type = docx_xml_attr(e, "w:type").value_or("paragraph");
    style.kind = type == "table"       ? wm::StyleKind::Table
                 : type == "character" ? wm::StyleKind::Character
                 : type == "numbering" ? wm::StyleKind::Numbering
                                       : wm::StyleKind::Paragraph;
    if (style.kind == wm::StyleKind::Paragraph && style.id == "Normal")
      normal_had_default_attr = docx_xml_attr(e, "w:default").has_value();
    const auto raw_name = child_val(e, "w:name");
    style.name = raw_name ? docx_style_display_name(*raw_name) : style.id;
    auto mapped = [&](std::string_view child) -> std::optional<std::string> {
      const auto v = child_val(e, child);
      if (!v || v->empty()) return std::nullopt;
      return docx_map_style_id(r.props, *v);
    };
    style.basedOn = mapped("w:basedOn");
    if (style.basedOn == style.id) style.basedOn.reset();
    style.next = mapped("w:next");
    style.linked = mapped("w:link");
    if (const auto p = child_val(e, "w:uiPriority"))
      if (const auto n = docx_parse_int(*p))
        style.priority = static_cast<uint32_t>(std::clamp<int64_t>(*n, 0, UINT32_MAX));
    style.quick = child_on(e, "w:qFormat");
    style.hidden = child_on(e, "w:semiHidden") || child_on(e, "w:hidden");
    style.locked = child_on(e, "w:locked");
    const auto custom = docx_xml_attr(e, "w:customStyle");
    const auto custom_value = custom ? docx_trim(*custom) : std::string_view{};
    style.builtin = !(custom && (custom_value == "true" || custom_value == "on" || custom_value == "1"));
    style.default_ = docx_style_is_default(e) && style.id != builtin_default_id(style.kind);

    if (const auto ppr = docx_xml_child(e, "w:pPr")) {
      style.para = docx_read_para_props(r.props, ppr).para;
      if (const auto change = docx_xml_child(ppr, "w:pPrChange")) {
        auto old = para_of(r.props, docx_xml_child(change, "w:pPr")).without_changes();
        style.paraChange = wm::PropChange<wm::ParaProps>{r.revision("format", change), std::move(old)};
      }
    }
    if (style.kind == wm::StyleKind::Paragraph && style.builtin && raw_name) {
      if (const auto level = docx_heading_level(*raw_name)) {
        if (!style.para.outlineLevel) style.para.outlineLevel = *level;
        if (style.paraChange && !style.paraChange->old.outlineLevel) style.paraChange->old.outlineLevel = *level;
      }
    }
    if (const auto rpr = docx_xml_child(e, "w:rPr")) {
      style.chr = docx_read_run_props(r.props, rpr);
      if (const auto change = docx_xml_child(rpr, "w:rPrChange")) {
        wm::CharProps old;
        if (const auto old_rpr = docx_xml_child(change, "w:rPr"))
          old = docx_read_run_props(r.props, old_rpr).without_links_and_revisions();
        old.fmtChange = nullptr;
        style.chrChange = wm::PropChange<wm::CharProps>{r.revision("format", change), std::move(old)};
      }
    }
    if (style.kind == wm::StyleKind::Table)
      if (auto parts = read_table_part(r.props, e, style)) style.table = std::move(*parts);

    // A later style with the same id replaces the earlier one in its place.
    if (const auto it = position.find(style.id); it != position.end()) {
      sheet.styles[it->second] = std::move(style);
    } else {
      position.emplace(style.id, sheet.styles.size());
      sheet.styles.push_back(std::move(style));
    }
  }

  // Whether the part marks a table style as default; of several styles with one id the last
  // decides.
  std::vector<std::string> default_tables;
  for (const auto e : elements) {
    const auto raw_id = docx_xml_attr(e, "w:styleId");
    if (!raw_id || raw_id->empty()) continue;
    const auto id = docx_map_style_id(r.props, *raw_id);
    std::erase(default_tables, id);
    if (docx_xml_attr(e, "w:type") == "table" && docx_style_is_default(e)) default_tables.push_back(id);
  }
  r.no_default_table_style = default_tables.empty();

  // A numbering reference that names only a level takes its list from the nearest ancestor;
  // decided on the sheet as read, then written.
  std::unordered_map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < sheet.styles.size(); ++i) index.emplace(sheet.styles[i].id, i);
  std::vector<std::pair<std::size_t, std::optional<uint32_t>>> numbers, change_numbers;
  for (std::size_t i = 0; i < sheet.styles.size(); ++i) {
    const auto& s = sheet.styles[i];
    auto current = [](const wm::Style& a) -> const std::optional<wm::NumRef>& { return a.para.numbering; };
    if (level_only(s.para.numbering)) numbers.emplace_back(i, inherited_list_number(sheet.styles, index, s, current));
    if (s.paraChange && level_only(s.paraChange->old.numbering))
      change_numbers.emplace_back(i, inherited_list_number(sheet.styles, index, s, current));
  }
  auto settle = [](std::optional<wm::NumRef>& num, std::optional<uint32_t> list) {
    if (list) num->num = *list;
    else num.reset();
  };
  for (const auto& [i, list] : numbers) settle(sheet.styles[i].para.numbering, list);

  const bool any_default_para = std::any_of(sheet.styles.begin(), sheet.styles.end(), [](const wm::Style& s) {
    return s.kind == wm::StyleKind::Paragraph && s.default_;
  });
  if (!any_default_para && normal_had_default_attr == false) {
    for (auto& s : sheet.styles)
      if (s.kind == wm::StyleKind::Paragraph && s.id == "Normal") {
        s.default_ = true;
        break;
      }
  }
  for (const auto& [i, list] : change_numbers) settle(sheet.styles[i].paraChange->old.numbering, list);
  if (level_only(sheet.defaultPara.numbering)) sheet.defaultPara.numbering.reset();
  if (std::none_of(sheet.styles.begin(), sheet.styles.end(), [](const wm::Style& s) { return s.quick; }))
    wm::wordmodel_merge_builtin_quick_styles(sheet.styles);
  r.doc.styles = Arc<wm::StyleSheet>::make(std::move(sheet));
}

wm::Sides4 docx_table_style_cell_margins(const wm::StyleSheet& sheet, bool no_default_table_style,
                                         std::optional<std::string_view> style) {
  const wm::Sides4 base = no_default_table_style ? wm::Sides4{0, 0, 0, 0} : wm::Sides4{0, 5.4f, 0, 5.4f};
  if (!style) return base;
  const auto resolved = wm::wordmodel_resolved_table_style(sheet.styles, *style);
  if (resolved && resolved->parts.cellMargins) return *resolved->parts.cellMargins;
  return base;
}

void docx_table_zero_margins(const wm::StyleSheet& sheet, bool no_default_table_style, wm::TableProps& props) {
  if (!no_default_table_style || props.cellMargins) return;
  if (props.style) {
    const auto resolved = wm::wordmodel_resolved_table_style(sheet.styles, *props.style);
    if (resolved && resolved->parts.cellMargins) return;
  }
  props.cellMargins = wm::Sides4{0, 0, 0, 0};
}

}  // namespace loom::docx::read
