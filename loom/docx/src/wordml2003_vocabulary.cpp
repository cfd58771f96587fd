// The 2003 vocabulary: the keep rule, the renamed names and the attribute translation.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "loom/docx/wordml2003.hpp"

namespace loom::docx {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kRenamed = {{
    {"w:bCs", "w:b-cs"},
    {"w:iCs", "w:i-cs"},
    {"w:szCs", "w:sz-cs"},
    {"w:vMerge", "w:vmerge"},
    {"w:hMerge", "w:hmerge"},
    {"w:hAnsi", "w:h-ansi"},
    {"w:eastAsia", "w:fareast"},
    {"w:hRule", "w:h-rule"},
    {"w:lineRule", "w:line-rule"},
    {"w:firstLine", "w:first-line"},
    {"w:firstLineChars", "w:first-line-chars"},
    {"w:leftChars", "w:left-chars"},
    {"w:rightChars", "w:right-chars"},
    {"w:hangingChars", "w:hanging-chars"},
    {"w:linePitch", "w:line-pitch"},
}};

constexpr std::string_view kKept[] = {
    "b", "i", "p", "r", "t", "u", "w", "br", "cr", "tr", "tc", "jc", "sz", "cs", "em", "pPr", "rPr", "tab", "sym",
    "tbl", "hdr", "ftr", "shd", "ind", "top", "bar", "bCs", "iCs", "bdr", "rtl", "tcW", "col", "lvl", "trPr", "tcPr",
    "pBdr", "tabs", "bidi", "left", "caps", "kern", "szCs", "lang", "tblW", "pgSz", "cols", "type", "name", "next",
    "link", "suff", "ilvl", "pgNum", "tblPr", "divId", "right", "tl2br", "tr2bl", "color", "tcMar", "pgMar", "style",
    "start", "isLgl", "lvlJc", "sectPr", "pStyle", "bottom", "rStyle", "rFonts", "strike", "shadow", "emboss",
    "vanish", "effect", "tblpPr", "tblInd", "wAfter", "hidden", "hMerge", "vMerge", "noWrap", "vAlign", "locked",
    "legacy", "delText", "fldChar", "tblGrid", "gridCol", "framePr", "kinsoku", "spacing", "between", "insideH",
    "insideV", "dstrike", "outline", "imprint", "noProof", "fitText", "wBefore", "titlePg", "docGrid", "aliases",
    "basedOn", "qFormat", "lvlText", "binData", "keepNext", "wordWrap", "position", "tblStyle", "trHeight",
    "gridSpan", "paperSrc", "formProt", "instrText", "fldSimple", "separator", "keepLines", "smallCaps", "webHidden",
    "highlight", "vertAlign", "tblLayout", "cantSplit", "tblHeader", "gridAfter", "tcBorders", "tcFitText",
    "pgBorders", "lnNumType", "pgNumType", "noEndnote", "rtlGutter", "softHyphen", "endnoteRef", "snapToGrid",
    "outlineLvl", "specVanish", "tblOverlap", "bidiVisual", "tblBorders", "tblCellMar", "gridBefore", "semiHidden",
    "tblStylePr", "lvlRestart", "footnoteRef", "autoSpaceDE", "autoSpaceDN", "lvlOverride", "widowControl",
    "topLinePunct", "autoRedefine", "noBreakHyphen", "annotationRef", "overflowPunct", "mirrorIndents",
    "textAlignment", "textDirection", "startOverride", "adjustRightInd", "tblCellSpacing", "pageBreakBefore",
    "eastAsianLayout", "textboxTightWrap", "contextualSpacing", "suppressLineNumbers", "suppressAutoHyphens",
    "tblStyleRowBandSize", "tblStyleColBandSize", "continuationSeparator"};

constexpr std::string_view kToggles[] = {
    "b", "i", "cs", "bCs", "iCs", "rtl", "caps", "bidi", "isLgl", "strike", "shadow", "emboss", "vanish", "noWrap",
    "hidden", "locked", "dstrike", "outline", "imprint", "noProof", "qFormat", "kinsoku", "titlePg", "keepNext",
    "wordWrap", "smallCaps", "webHidden", "keepLines", "tblHeader", "cantSplit", "tcFitText", "snapToGrid",
    "specVanish", "semiHidden", "autoSpaceDE", "autoSpaceDN", "widowControl", "topLinePunct", "mirrorIndents",
    "overflowPunct", "adjustRightInd", "pageBreakBefore", "contextualSpacing", "suppressLineNumbers",
    "suppressAutoHyphens"};

template <std::size_t N>
bool listed(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

bool is_vml(std::string_view name) {
  return name.starts_with("v:") || name.starts_with("o:") || name.starts_with("w10:");
}

}  // namespace

std::string wordml2003_name(std::string_view name) {
  for (const auto& [from, to] : kRenamed)
    if (name == from) return std::string(to);
  return std::string(name);
}

bool wordml2003_keeps_element(std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view prefix = name.substr(0, colon), local = name.substr(colon + 1);
  if (prefix == "w10" || prefix == "o" || prefix == "v") return true;
  return prefix == "w" && listed(kKept, local);
}

std::vector<std::pair<std::string, std::string>> wordml2003_attrs(xml::XmlElement element) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string_view element_name = element.name();
  const bool vml = is_vml(element_name);
  const bool toggle = element_name.starts_with("w:") && listed(kToggles, element_name.substr(2));
  for (const auto& a : element.attributes()) {
    const auto colon = a.name.find(':');
    std::string name;
    if (colon == std::string_view::npos) {
      if (!vml) continue;
      name = std::string(a.name);
    } else {
      const std::string_view prefix = a.name.substr(0, colon), local = a.name.substr(colon + 1);
      if (prefix == "w") {
        std::string lower(local);
        for (auto& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower.starts_with("rsid") || lower.find("theme") != std::string::npos) continue;
        name = wordml2003_name(a.name);
      } else if (prefix == "v" || prefix == "o" || prefix == "w10") {
        if (!vml) continue;
        name = std::string(a.name);
      } else if (a.name == "xml:space") {
        name = "xml:space";
      } else {
        continue;
      }
    }
    std::string value(a.value);
    if ((name == "w:val" && toggle) || ((name == "w:customStyle" || name == "w:default") && element_name == "w:style")) {
      if (value == "1" || value == "true" || value == "on") value = "on";
      else if (value == "0" || value == "false" || value == "off") value = "off";
    }
    out.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

std::string wordml2003_points(double points) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", points);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.ends_with('0')) s.pop_back();
    if (s.ends_with('.')) s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace loom::docx
