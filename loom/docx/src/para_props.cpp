// Paragraph properties: the children of "w:pPr" in schema order.
#include <cmath>

#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

void on_off(std::string& out, std::string_view name, const std::optional<bool>& v) {
  if (!v) return;
  if (*v)
    xml_push_empty_tag(out, name, {});
  else
    xml_push_val_element(out, name, "0");
}

std::string_view flag(bool v) { return v ? "1" : "0"; }

void write_drop_cap_frame(std::string& out, const wm::ParaProps& p) {
  std::vector<XmlOwnedAttr> attrs;
  attrs.emplace_back("w:dropCap", p.dropCapMargin.value_or(false) ? "margin" : "drop");
  attrs.emplace_back("w:lines", int_text(std::min<int>(*p.dropCap, 10)));
  if (p.dropCapDistance && std::isfinite(*p.dropCapDistance) && *p.dropCapDistance > 0)
    attrs.emplace_back("w:hSpace", twips_text(*p.dropCapDistance, 0.0f, 1584.0f));
  attrs.emplace_back("w:wrap", "around");
  attrs.emplace_back("w:vAnchor", "text");
  attrs.emplace_back("w:hAnchor", "text");
  xml_push_empty_tag_owned(out, "w:framePr", attrs);
}

void write_text_frame(std::string& out, const wm::TextFrame& f) {
  constexpr float kMax = 14400.0f;
  std::vector<XmlOwnedAttr> attrs;
  if (f.w) attrs.emplace_back("w:w", twips_text(*f.w, -kMax, kMax));
  if (f.h) {
    attrs.emplace_back("w:h", twips_text(*f.h, -kMax, kMax));
    attrs.emplace_back("w:hRule", f.hExact ? "exact" : "atLeast");
  }
  if (f.hSpace > 0) attrs.emplace_back("w:hSpace", twips_text(f.hSpace, -kMax, kMax));
  if (f.vSpace > 0) attrs.emplace_back("w:vSpace", twips_text(f.vSpace, -kMax, kMax));
  attrs.emplace_back("w:wrap", f.wrap);
  if (f.anchorLock) attrs.emplace_back("w:anchorLock", std::string(flag(*f.anchorLock)));
  attrs.emplace_back("w:vAnchor", f.vAnchor);
  attrs.emplace_back("w:hAnchor", f.hAnchor);
  if (f.xAlign)
    attrs.emplace_back("w:xAlign", *f.xAlign);
  else
    attrs.emplace_back("w:x", twips_text(f.x, -kMax, kMax));
  if (f.yAlign)
    attrs.emplace_back("w:yAlign", *f.yAlign);
  else
    attrs.emplace_back("w:y", twips_text(f.y, -kMax, kMax));
  xml_push_empty_tag_owned(out, "w:framePr", attrs);
}

void write_spacing(std::string& out, const wm::ParaProps& p) {
  if (!p.spaceBefore && !p.spaceAfter && !p.lineSpacing && !p.spaceBeforeAuto && !p.spaceAfterAuto) return;
  std::string before, after, line;
  XmlAttr attrs[6];
  std::size_t n = 0;
  if (p.spaceBefore) {
    before = twips_text(*p.spaceBefore, 0.0f, 14400.0f);
    attrs[n++] = {"w:before", before};
  }
  if (p.spaceBeforeAuto) attrs[n++] = {"w:beforeAutospacing", flag(*p.spaceBeforeAuto)};
  if (p.spaceAfter) {
    after = twips_text(*p.spaceAfter, 0.0f, 14400.0f);
    attrs[n++] = {"w:after", after};
  }
  if (p.spaceAfterAuto) attrs[n++] = {"w:afterAutospacing", flag(*p.spaceAfterAuto)};
  if (p.lineSpacing) {
    const auto& ls = *p.lineSpacing;
    switch (ls.rule) {
      case wm::LineSpacingRule::Multiple:
        line = int_text(scaled_round(ls.value, 0.06f, 132.0f, 240.0f));
        attrs[n++] = {"w:line", line};
        attrs[n++] = {"w:lineRule", "auto"};
        break;
      case wm::LineSpacingRule::AtLeast:
      case wm::LineSpacingRule::Exactly:
        line = twips_text(std::fabs(ls.value), 0.0f, 14400.0f);
        attrs[n++] = {"w:line", line};
        attrs[n++] = {"w:lineRule", ls.rule == wm::LineSpacingRule::AtLeast ? "atLeast" : "exact"};
        break;
    }
  }
  xml_push_empty_tag(out, "w:spacing", std::span<const XmlAttr>(attrs, n));
}

void write_indent(std::string& out, const wm::ParaProps& p) {
  if (!p.indentLeft && !p.indentRight && !p.indentFirst && !p.indentLeftChars && !p.indentRightChars &&
      !p.indentFirstChars)
    return;
  const auto chars = indent_chars_text(p.indentLeftChars, p.indentRightChars, p.indentFirstChars);
  std::vector<XmlOwnedAttr> attrs;
  if (chars[0]) attrs.emplace_back("w:leftChars", chars[0]->signed_);
  if (p.indentLeft) attrs.emplace_back("w:left", twips_text(*p.indentLeft, -14400.0f, 14400.0f));
  if (chars[1]) attrs.emplace_back("w:rightChars", chars[1]->signed_);
  if (p.indentRight) attrs.emplace_back("w:right", twips_text(*p.indentRight, -14400.0f, 14400.0f));
  if (chars[2]) attrs.emplace_back(chars[2]->negative ? "w:hangingChars" : "w:firstLineChars", chars[2]->magnitude);
  if (p.indentFirst) {
    const float f = *p.indentFirst;
    attrs.emplace_back(f < 0 ? "w:hanging" : "w:firstLine", twips_text(std::fabs(f), 0.0f, 14400.0f));
  }
  xml_push_empty_tag_owned(out, "w:ind", attrs);
}

std::string_view jc_name(wm::Align align, std::optional<wm::Kashida> kashida) {
  switch (align) {
    case wm::Align::Left: return "left";
    case wm::Align::Center: return "center";
    case wm::Align::Right: return "right";
    case wm::Align::Distribute: return "distribute";
    case wm::Align::Justify: break;
  }
  switch (kashida.value_or(wm::Kashida::None)) {
    case wm::Kashida::Short: return "lowKashida";
    case wm::Kashida::Medium: return "mediumKashida";
    case wm::Kashida::Long: return "highKashida";
    case wm::Kashida::None: break;
  }
  return "both";
}

}  // namespace

void write_para_props(std::string& out, const wm::ParaProps& p, bool drop_cap,
                      std::optional<std::span<const XmlOwnedAttr>> numbering_change) {
  if (p.style) xml_push_val_element(out, "w:pStyle", *p.style);
  on_off(out, "w:keepNext", p.keepNext);
  on_off(out, "w:keepLines", p.keepLines);
  on_off(out, "w:pageBreakBefore", p.pageBreakBefore);
  if (drop_cap && p.dropCap && *p.dropCap != 0)
    write_drop_cap_frame(out, p);
  else if (p.frame)
    write_text_frame(out, *p.frame);
  on_off(out, "w:widowControl", p.widowControl);
  if (p.numbering || numbering_change) {
    xml_push_start_tag(out, "w:numPr", {});
    if (p.numbering) {
      xml_push_val_element(out, "w:ilvl", int_text(std::min<int>(p.numbering->level, 8)));
      xml_push_val_element(out, "w:numId", int_text(p.numbering->num));
    }
    if (numbering_change) xml_push_empty_tag_owned(out, "w:numberingChange", *numbering_change);
    xml_push_end_tag(out, "w:numPr");
  }
  on_off(out, "w:suppressLineNumbers", p.suppressLineNumbers);
  if (p.borders) write_border_set(out, "w:pBdr", *p.borders, "w:between");
  if (p.shading) write_shading(out, *p.shading);
  if (p.tabs) write_tabs(out, *p.tabs);
  on_off(out, "w:suppressAutoHyphens", p.suppressHyphens);
  on_off(out, "w:kinsoku", p.kinsoku);
  on_off(out, "w:wordWrap", p.wordWrap);
  on_off(out, "w:overflowPunct", p.overflowPunct);
  on_off(out, "w:topLinePunct", p.topLinePunct);
  on_off(out, "w:autoSpaceDE", p.autoSpaceDE);
  on_off(out, "w:autoSpaceDN", p.autoSpaceDN);
  on_off(out, "w:bidi", p.bidi);
  on_off(out, "w:adjustRightInd", p.adjustRightIndent);
  on_off(out, "w:snapToGrid", p.snapToGrid);
  write_spacing(out, p);
  write_indent(out, p);
  on_off(out, "w:contextualSpacing", p.contextualSpacing);
  on_off(out, "w:mirrorIndents", p.mirrorIndents);
  if (p.align) xml_push_val_element(out, "w:jc", jc_name(*p.align, p.kashida));
  if (p.textDirection) xml_push_val_element(out, "w:textDirection", enum_name(*p.textDirection));
  if (p.textAlignment) xml_push_val_element(out, "w:textAlignment", enum_name(*p.textAlignment));
  if (p.outlineLevel) xml_push_val_element(out, "w:outlineLvl", int_text(std::min<int>(*p.outlineLevel, 9)));
}

}  // namespace loom::docx
