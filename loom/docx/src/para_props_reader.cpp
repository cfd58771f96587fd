// "w:pPr" into paragraph properties and the paragraph mark's run properties; tab stops.
#include <algorithm>
#include <cmath>

#include "loom/base/ascii.hpp"
#include "loom/docx/props_reader.hpp"
#include "loom/docx/values.hpp"
#include "loom/wordmodel/ooxml_names.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Word keeps no more tab stops per paragraph.
constexpr std::size_t kMaxTabs = 64;

std::optional<float> attr_float(xml::XmlElement e, std::string_view name) { return docx_attr_float(e, name); }

std::optional<float> attr_chars(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  const auto i = v ? docx_parse_int(*v) : std::nullopt;
  if (!i) return std::nullopt;
  return static_cast<float>(std::clamp<int64_t>(*i, -158400, 158400)) / 100.0f;
}

void read_indent(xml::XmlElement e, wm::ParaProps& p) {
  if (auto v = attr_float(e, "w:left"); v || (v = attr_float(e, "w:start"))) p.indentLeft = v;
  if (auto v = attr_float(e, "w:right"); v || (v = attr_float(e, "w:end"))) p.indentRight = v;
  if (auto h = attr_float(e, "w:hanging"))
    p.indentFirst = -*h;
  else if (auto f = attr_float(e, "w:firstLine"))
    p.indentFirst = f;
  if (auto v = attr_chars(e, "w:leftChars"); v || (v = attr_chars(e, "w:startChars"))) p.indentLeftChars = v;
  if (auto v = attr_chars(e, "w:rightChars"); v || (v = attr_chars(e, "w:endChars"))) p.indentRightChars = v;
  const auto first = attr_chars(e, "w:firstLineChars");
  if (const auto h = attr_chars(e, "w:hangingChars")) {
    p.indentFirstChars = *h == 0 && first ? *first : -*h;
  } else if (first) {
    p.indentFirstChars = first;
  }
}

std::optional<bool> auto_flag(xml::XmlElement e, std::string_view name) {
  const auto v = docx_xml_attr(e, name);
  if (!v) return std::nullopt;
  const std::string_view t = docx_trim(*v);
  return t == "true" || t == "on" || t == "1";
}

void read_spacing(xml::XmlElement e, wm::ParaProps& p) {
  if (const auto v = attr_float(e, "w:before")) p.spaceBefore = std::max(*v, 0.0f);
  if (const auto v = attr_float(e, "w:after")) p.spaceAfter = std::max(*v, 0.0f);
  if (const auto v = auto_flag(e, "w:beforeAutospacing")) p.spaceBeforeAuto = v;
  if (const auto v = auto_flag(e, "w:afterAutospacing")) p.spaceAfterAuto = v;
  const auto line = docx_xml_attr(e, "w:line");
  if (!line) return;
  const auto rule_text = docx_xml_attr(e, "w:lineRule");
  const std::string rule = rule_text ? ascii_lowercase(*rule_text) : std::string("auto");
  if (rule == "atleast" || rule == "exact") {
    const auto v = docx_parse_float(*line, 20.0f);
    if (!v) {
      p.lineSpacing.reset();
      return;
    }
    p.lineSpacing = wm::LineSpacing{rule == "exact" ? wm::LineSpacingRule::Exactly : wm::LineSpacingRule::AtLeast,
                                    std::fabs(*v)};
  } else {
    const auto v = docx_parse_line_multiple(*line);
    if (!v) {
      p.lineSpacing.reset();
      return;
    }
    p.lineSpacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, std::clamp(std::fabs(*v), 0.06f, 132.0f)};
  }
}

template <std::size_t N>
std::optional<std::string> one_of(xml::XmlElement e, std::string_view name, const std::string_view (&allowed)[N]) {
  const auto v = docx_xml_attr(e, name);
  if (!v) return std::nullopt;
  for (std::string_view a : allowed)
    if (*v == a) return std::string(a);
  return std::nullopt;
}

void read_frame(xml::XmlElement e, wm::ParaProps& p) {
  const auto drop = docx_xml_attr(e, "w:dropCap");
  if (drop == "drop" || drop == "margin") {
    const auto lines_text = docx_xml_attr(e, "w:lines");
    const auto lines = lines_text ? docx_parse_int(*lines_text) : std::nullopt;
    int64_t n = lines ? std::clamp<int64_t>(*lines, 0, 0xFFFFFFFFll) : 3;
    if (n == 0) n = 1;
    p.dropCap = static_cast<uint8_t>(std::min<int64_t>(n, 10));
    if (*drop == "margin")
      p.dropCapMargin = true;
    else
      p.dropCapMargin.reset();
    const auto space = attr_float(e, "w:hSpace");
    p.dropCapDistance = space && *space > 0 ? std::optional<float>(std::min(*space, 1584.0f)) : std::nullopt;
    return;
  }
  auto clamp_len = [&](std::string_view name) -> std::optional<float> {
    const auto v = attr_float(e, name);
    return v ? std::optional<float>(std::clamp(*v, -1584.0f, 1584.0f)) : std::nullopt;
  };
  wm::TextFrame f;
  if (const auto w = clamp_len("w:w"); w && std::isfinite(*w) && *w >= 0) f.w = w;
  if (const auto h = clamp_len("w:h")) f.h = std::fabs(*h);
  f.hExact = docx_xml_attr(e, "w:hRule") == "exact";
  f.x = clamp_len("w:x").value_or(0);
  f.y = clamp_len("w:y").value_or(0);
  static constexpr std::string_view kX[] = {"left", "right", "center", "inside", "outside"};
  static constexpr std::string_view kY[] = {"top", "center", "bottom", "inside", "outside"};
  static constexpr std::string_view kAnchor[] = {"margin", "text", "page"};
  static constexpr std::string_view kWrap[] = {"auto", "none", "tight", "around", "through", "notBeside"};
  f.xAlign = one_of(e, "w:xAlign", kX);
  f.yAlign = one_of(e, "w:yAlign", kY);
  f.hAnchor = one_of(e, "w:hAnchor", kAnchor).value_or("page");
  f.vAnchor = one_of(e, "w:vAnchor", kAnchor).value_or("page");
  f.wrap = one_of(e, "w:wrap", kWrap).value_or("auto");
  if (const auto lock = docx_xml_attr(e, "w:anchorLock")) f.anchorLock = !docx_is_off_value(*lock);
  f.hSpace = std::max(clamp_len("w:hSpace").value_or(0), 0.0f);
  f.vSpace = std::max(clamp_len("w:vSpace").value_or(0), 0.0f);
  p.frame = std::move(f);
}

void read_numbering(xml::XmlElement e, wm::ParaProps& p) {
  std::optional<uint32_t> num;
  if (const auto id = docx_xml_child(e, "w:numId"))
    if (const auto v = docx_xml_attr(id, "w:val"))
      if (const auto n = docx_parse_int(*v)) num = static_cast<uint32_t>(std::clamp<int64_t>(*n, 0, 0xFFFFFFFFll));
  const auto ilvl = docx_xml_child(e, "w:ilvl");
  if (!ilvl) {
    if (num) p.numbering = wm::NumRef{*num, 0};
    return;
  }
  const auto v = docx_xml_attr(ilvl, "w:val");
  const auto level = v ? docx_parse_int(*v) : std::nullopt;
  if (!level || *level < 0 || *level > 8) return;
  p.numbering = wm::NumRef{num.value_or(kLevelOnlyNum), static_cast<uint8_t>(*level)};
}

}  // namespace

std::optional<wm::TabStop> docx_read_tab_stop(xml::XmlElement tab) {
  const auto pos_text = docx_xml_attr(tab, "w:pos");
  if (!pos_text) return std::nullopt;
  const auto pos = docx_parse_float(*pos_text, 20.0f);
  if (!pos) return std::nullopt;
  wm::TabStop t;
  t.pos = *pos;
  const std::string_view val = docx_xml_attr(tab, "w:val").value_or("left");
  if (val == "center") t.align = wm::TabAlign::Center;
  else if (val == "right" || val == "end") t.align = wm::TabAlign::Right;
  else if (val == "decimal") t.align = wm::TabAlign::Decimal;
  else if (val == "bar") t.align = wm::TabAlign::Bar;
  else if (val == "clear") t.align = wm::TabAlign::Clear;
  const std::string_view leader = docx_xml_attr(tab, "w:leader").value_or("none");
  if (leader == "dot") t.leader = wm::TabLeader::Dot;
  else if (leader == "hyphen") t.leader = wm::TabLeader::Hyphen;
  else if (leader == "underscore" || leader == "heavy") t.leader = wm::TabLeader::Underscore;
  else if (leader == "middleDot") t.leader = wm::TabLeader::MiddleDot;
  return t;
}

ParaAndMark docx_read_para_props(const DocxReadContext& ctx, xml::XmlElement ppr) {
  ParaAndMark out;
  wm::ParaProps& p = out.para;
  if (!ppr) return out;
  static constexpr std::pair<std::string_view, std::optional<bool> wm::ParaProps::*> kToggles[] = {
      {"w:keepNext", &wm::ParaProps::keepNext},
      {"w:keepLines", &wm::ParaProps::keepLines},
      {"w:pageBreakBefore", &wm::ParaProps::pageBreakBefore},
      {"w:widowControl", &wm::ParaProps::widowControl},
      {"w:contextualSpacing", &wm::ParaProps::contextualSpacing},
      {"w:mirrorIndents", &wm::ParaProps::mirrorIndents},
      {"w:adjustRightInd", &wm::ParaProps::adjustRightIndent},
      {"w:suppressLineNumbers", &wm::ParaProps::suppressLineNumbers},
      {"w:suppressAutoHyphens", &wm::ParaProps::suppressHyphens},
      {"w:bidi", &wm::ParaProps::bidi},
      {"w:snapToGrid", &wm::ParaProps::snapToGrid},
      {"w:kinsoku", &wm::ParaProps::kinsoku},
      {"w:wordWrap", &wm::ParaProps::wordWrap},
      {"w:overflowPunct", &wm::ParaProps::overflowPunct},
      {"w:topLinePunct", &wm::ParaProps::topLinePunct},
      {"w:autoSpaceDE", &wm::ParaProps::autoSpaceDE},
      {"w:autoSpaceDN", &wm::ParaProps::autoSpaceDN}};
  for (const auto& child : ppr.children()) {
    const xml::XmlElement e = child.element();
    if (!e) continue;
    const std::string_view name = e.name();
    bool toggled = false;
    for (const auto& [tag, field] : kToggles)
      if (name == tag) {
        p.*field = docx_toggle_val(e);
        toggled = true;
        break;
      }
    if (toggled) continue;
    if (name == "w:pStyle") {
      const auto v = docx_xml_attr(e, "w:val");
      p.style = v && !v->empty() ? std::optional<std::string>(docx_map_style_id(ctx, *v)) : std::nullopt;
    } else if (name == "w:jc") {
      if (const auto v = docx_xml_attr(e, "w:val")) {
        p.align = docx_parse_align(*v);
        if (*v == "both" || *v == "justify") p.kashida = wm::Kashida::None;
        else if (*v == "lowKashida") p.kashida = wm::Kashida::Short;
        else if (*v == "mediumKashida") p.kashida = wm::Kashida::Medium;
        else if (*v == "highKashida") p.kashida = wm::Kashida::Long;
      }
    } else if (name == "w:ind") {
      read_indent(e, p);
    } else if (name == "w:spacing") {
      read_spacing(e, p);
    } else if (name == "w:framePr") {
      read_frame(e, p);
    } else if (name == "w:numPr") {
      read_numbering(e, p);
    } else if (name == "w:outlineLvl") {
      const auto v = docx_xml_attr(e, "w:val");
      const auto n = v ? docx_parse_int(*v) : std::nullopt;
      p.outlineLevel = n ? std::optional<uint8_t>(static_cast<uint8_t>(std::clamp<int64_t>(*n, 0, 9))) : std::nullopt;
    } else if (name == "w:textDirection") {
      const auto v = docx_xml_attr(e, "w:val");
      p.textDirection = v ? wm::wordmodel_para_text_direction_from_ooxml(*v) : std::nullopt;
    } else if (name == "w:textAlignment") {
      const auto v = docx_xml_attr(e, "w:val");
      p.textAlignment = v ? enum_from_name<wm::TextAlignment>(*v) : std::nullopt;
    } else if (name == "w:shd") {
      p.shading = docx_read_shading(ctx, e);
    } else if (name == "w:pBdr") {
      p.borders = docx_read_borders(ctx, e);
    } else if (name == "w:tabs") {
      std::vector<wm::TabStop> tabs;
      std::size_t seen = 0;
      for (const auto& t : e.children()) {
        const xml::XmlElement te = t.element();
        if (!te || te.name() != "w:tab") continue;
        if (seen++ == kMaxTabs) break;
        if (auto stop = docx_read_tab_stop(te)) tabs.push_back(*stop);
      }
      p.tabs = std::move(tabs);
    } else if (name == "w:rPr") {
      out.mark = docx_read_run_props(ctx, e);
    }
  }
  return out;
}

void docx_resolve_level_numbering(const std::vector<wm::Style>& styles, wm::ParaProps& props,
                                  std::string_view default_style) {
  if (!props.numbering || props.numbering->num != kLevelOnlyNum) return;
  const std::string_view id = props.style ? std::string_view(*props.style) : default_style;
  const auto chain = wm::wordmodel_style_chain(styles, id);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const auto& n = (*it)->para.numbering;
    if (n && n->num != kLevelOnlyNum) {
      props.numbering->num = n->num;
      return;
    }
  }
  props.numbering.reset();
}

}  // namespace loom::docx
