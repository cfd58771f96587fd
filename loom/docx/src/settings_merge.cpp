// The settings merge: the fresh settings part spliced into the kept source part, child by child.
#include "loom/docx/settings_merge.hpp"

#include <algorithm>
#include <array>

#include "loom/base/utf8.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// A kept part with a mail merge element is parsed as a tree to tell its element names; the
// reader's own per-part bound.
constexpr uint64_t kMaxSettingsElements = 8'000'000;

// The children of "w:settings" in schema order (CT_Settings); a name not here ranks after all.
constexpr std::array<std::string_view, 98> kSettingsOrder = {
    "w:writeProtection", "w:view", "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime",
    "w:doNotDisplayPageBoundaries", "w:displayBackgroundShape", "w:printPostScriptOverText",
    "w:printFractionalCharacterWidth", "w:printFormsData", "w:embedTrueTypeFonts", "w:embedSystemFonts",
    "w:saveSubsetFonts", "w:saveFormsData", "w:mirrorMargins", "w:alignBordersAndEdges",
    "w:bordersDoNotSurroundHeader", "w:bordersDoNotSurroundFooter", "w:gutterAtTop", "w:hideSpellingErrors",
    "w:hideGrammaticalErrors", "w:activeWritingStyle", "w:proofState", "w:formsDesign", "w:attachedTemplate",
    "w:linkStyles", "w:stylePaneFormatFilter", "w:stylePaneSortMethod", "w:documentType", "w:mailMerge",
    "w:revisionView", "w:trackRevisions", "w:doNotTrackMoves", "w:doNotTrackFormatting", "w:documentProtection",
    "w:autoFormatOverride", "w:styleLockTheme", "w:styleLockQFSet", "w:defaultTabStop", "w:autoHyphenation",
    "w:consecutiveHyphenLimit", "w:hyphenationZone", "w:doNotHyphenateCaps", "w:showEnvelope", "w:summaryLength",
    "w:clickAndTypeStyle", "w:defaultTableStyle", "w:evenAndOddHeaders", "w:bookFoldRevPrinting",
    "w:bookFoldPrinting", "w:bookFoldPrintingSheets", "w:drawingGridHorizontalSpacing",
    "w:drawingGridVerticalSpacing", "w:displayHorizontalDrawingGridEvery", "w:displayVerticalDrawingGridEvery",
    "w:doNotUseMarginsForDrawingGridOrigin", "w:drawingGridHorizontalOrigin", "w:drawingGridVerticalOrigin",
    "w:doNotShadeFormData", "w:noPunctuationKerning", "w:characterSpacingControl", "w:printTwoOnOne",
    "w:strictFirstAndLastChars", "w:noLineBreaksAfter", "w:noLineBreaksBefore", "w:savePreviewPicture",
    "w:doNotValidateAgainstSchema", "w:saveInvalidXml", "w:ignoreMixedContent", "w:alwaysShowPlaceholderText",
    "w:doNotDemarcateInvalidXml", "w:saveXmlDataOnly", "w:useXSLTWhenSaving", "w:saveThroughXslt",
    "w:showXMLTags", "w:alwaysMergeEmptyNamespace", "w:updateFields", "w:hdrShapeDefaults", "w:footnotePr",
    "w:endnotePr", "w:compat", "w:docVars", "w:rsids", "m:mathPr", "w:attachedSchema", "w:themeFontLang",
    "w:clrSchemeMapping", "w:doNotIncludeSubdocsInStats", "w:doNotAutoCompressPictures", "w:forceUpgrade",
    "w:captions", "w:readModeInkLockDown", "w:smartTagType", "sl:schemaLibrary", "w:shapeDefaults",
    "w:doNotEmbedSmartTags", "w:decimalSymbol", "w:listSeparator"};

// The legacy children of "w:compat" in schema order (without their prefix).
constexpr std::array<std::string_view, 66> kCompatOrder = {
    "useSingleBorderforContiguousCells", "wpJustification", "noTabHangInd", "noLeading", "spaceForUL",
    "noColumnBalance", "balanceSingleByteDoubleByteWidth", "noExtraLineSpacing", "doNotLeaveBackslashAlone",
    "ulTrailSpace", "doNotExpandShiftReturn", "spacingInWholePoints", "lineWrapLikeWord6",
    "printBodyTextBeforeHeader", "printColBlack", "wpSpaceWidth", "showBreaksInFrames", "subFontBySize",
    "suppressBottomSpacing", "suppressTopSpacing", "suppressSpacingAtTopOfPage", "suppressTopSpacingWP",
    "suppressSpBfAfterPgBrk", "swapBordersFacingPages", "convMailMergeEsc", "truncateFontHeightsLikeWP6",
    "mwSmallCaps", "usePrinterMetrics", "doNotSuppressParagraphBorders", "wrapTrailSpaces", "footnoteLayoutLikeWW8",
    "shapeLayoutLikeWW8", "alignTablesRowByRow", "forgetLastTabAlignment", "adjustLineHeightInTable",
    "autoSpaceLikeWord95", "noSpaceRaiseLower", "doNotUseHTMLParagraphAutoSpacing", "layoutRawTableWidth",
    "layoutTableRowsApart", "useWord97LineBreakRules", "doNotBreakWrappedTables", "doNotSnapToGridInCell",
    "selectFldWithFirstOrLastChar", "applyBreakingRules", "doNotWrapTextWithPunct", "doNotUseEastAsianBreakRules",
    "useWord2002TableStyleRules", "growAutofit", "useFELayout", "useNormalStyleForList",
    "doNotUseIndentAsNumberingTabStop", "useAltKinsokuLineBreakRules", "allowSpaceOfSameStyleInTable",
    "doNotSuppressIndentation", "doNotAutofitConstrainedTables", "autofitToFirstFixedWidthCell",
    "underlineTabInNumList", "displayHangulFixedWidth", "splitPgBreakAndParaMark", "doNotVertAlignCellWithSp",
    "doNotBreakConstrainedForcedTable", "doNotVertAlignInTxbx", "useAnsiKerningPairs", "cachedColBalance",
    "compatSetting"};

constexpr std::array<std::string_view, 24> kReplaced = {
    "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime", "w:mirrorMargins", "w:gutterAtTop",
    "w:hideSpellingErrors", "w:hideGrammaticalErrors", "w:attachedTemplate", "w:linkStyles", "w:mailMerge",
    "w:trackRevisions", "w:doNotTrackMoves", "w:documentProtection", "w:defaultTabStop", "w:autoHyphenation",
    "w:consecutiveHyphenLimit", "w:hyphenationZone", "w:doNotHyphenateCaps", "w:evenAndOddHeaders",
    "w:drawingGridHorizontalSpacing", "w:drawingGridVerticalSpacing", "w:characterSpacingControl", "w:footnotePr",
    "w:endnotePr"};
constexpr std::array<std::string_view, 2> kKept = {"m:mathPr", "w:displayBackgroundShape"};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}
bool is_modelled(std::string_view name) { return in(kReplaced, name) || in(kKept, name) || name == "w:compat"; }

std::size_t settings_rank(std::string_view name) {
  const auto it = std::find(kSettingsOrder.begin(), kSettingsOrder.end(), name);
  return static_cast<std::size_t>(it - kSettingsOrder.begin());  // 98 when absent
}
std::size_t compat_rank(std::string_view name) {
  if (name.starts_with("w:")) name.remove_prefix(2);
  const auto it = std::find(kCompatOrder.begin(), kCompatOrder.end(), name);
  return static_cast<std::size_t>(it - kCompatOrder.begin());
}

// The end of a tag that starts at `from` ("<"): just after its ">" outside quoted values.
std::optional<std::size_t> tag_end(std::string_view text, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::nullopt;
}

std::string_view local_name(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<xml::XmlDocument> parse_tree(std::string_view text) {
  xml::XmlReadOptions options = xml::xml_default_options();
  options.max_elements = kMaxSettingsElements;
  auto parsed = xml::xml_parse_document(options, text);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::vector<xml::XmlElement> element_children(xml::XmlElement root) {
  std::vector<xml::XmlElement> out;
  for (auto n : root.children())
    if (auto e = n.element()) out.push_back(e);
  return out;
}

bool root_has_child_nodes(xml::XmlElement root) {
  for (auto n : root.children()) {
    (void)n;
    return true;
  }
  return false;
}

// The quoted value of the attribute `name` in a start tag, or nothing.
std::optional<std::string_view> start_tag_attr(std::string_view tag, std::string_view name) {
  std::size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    const bool bounded = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' || tag[at - 1] == '\r');
    std::size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
    if (bounded && i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const auto close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(i + 1, close - i - 1);
      }
    }
    at += name.size();
  }
  return std::nullopt;
}

// Namespaces of a Strict settings part and their Transitional forms.
constexpr std::pair<std::string_view, std::string_view> kStrictToTransitional[] = {
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"http://purl.oclc.org/ooxml/officeDocument/math", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"http://purl.oclc.org/ooxml/officeDocument/sharedTypes",
     "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "http://schemas.openxmlformats.org/drawingml/2006/main"},
};

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

}  // namespace

std::optional<ScanResult> xml_scan_children(std::string_view text, std::string_view root) {
  const auto open = text.find("<" + std::string(root));
  if (open == std::string_view::npos) return std::nullopt;
  const auto start_end = tag_end(text, open);
  if (!start_end || text.substr(0, *start_end).ends_with("/>")) return std::nullopt;
  const auto close = text.rfind("</" + std::string(root) + ">");
  if (close == std::string_view::npos || close < *start_end) return std::nullopt;
  ScanResult r;
  r.contentStart = *start_end;
  r.contentEnd = close;
  int depth = 0;
  std::size_t i = r.contentStart;
  while (true) {
    const auto lt = text.find('<', i);
    if (lt == std::string_view::npos || lt >= r.contentEnd) break;
    const std::string_view rest = text.substr(lt);
    if (rest.starts_with("<!--")) {
      const auto e = text.find("-->", lt + 4);
      if (e == std::string_view::npos) return std::nullopt;
      i = e + 3;
      continue;
    }
    if (rest.starts_with("<!")) return std::nullopt;
    if (rest.starts_with("<?")) {
      const auto e = text.find("?>", lt + 2);
      if (e == std::string_view::npos) return std::nullopt;
      i = e + 2;
      continue;
    }
    const auto end = tag_end(text, lt);
    if (!end) return std::nullopt;
    if (rest.starts_with("</")) {
      if (depth == 0) return std::nullopt;
      if (--depth == 0) r.children.back().end = *end;
    } else {
      if (lt + 1 < text.size() && (static_cast<unsigned char>(text[lt + 1]) & 0xC0) == 0x80) return std::nullopt;
      const bool empty = text.substr(lt, *end - lt).ends_with("/>");
      if (depth == 0) {
        std::size_t n = lt + 1;
        while (n < *end && text[n] != ' ' && text[n] != '\t' && text[n] != '\n' && text[n] != '\r' && text[n] != '/' &&
               text[n] != '>')
          ++n;
        r.children.push_back({std::string(text.substr(lt + 1, n - lt - 1)), lt, empty ? *end : 0});
        if (!empty) depth = 1;
      } else if (!empty) {
        ++depth;
      }
    }
    i = *end;
  }
  if (depth != 0) return std::nullopt;
  return r;
}

bool docx_settings_worth_keeping(std::string_view part) {
  if (!utf8::is_valid(part)) return false;
  const auto scan = xml_scan_children(part, "w:settings");
  if (!scan) return false;
  for (const auto& c : scan->children) {
    if (c.name != "w:mailMerge") continue;
    const auto tree = parse_tree(part);
    if (!tree) return false;
    const auto root = tree->root();
    const auto elements = element_children(root);
    if (root_has_child_nodes(root) && elements.size() == scan->children.size())
      for (std::size_t i = 0; i < elements.size(); ++i)
        if (scan->children[i].name == "w:mailMerge" && elements[i].name() != "w:mailMerge") return true;
    break;
  }
  for (const auto& c : scan->children) {
    const std::string_view text = part.substr(c.start, c.end - c.start);
    if (c.name == "w:compat") {
      std::size_t tags = 0;
      for (std::size_t at = 0; (at = text.find("<w:", at)) != std::string_view::npos; ++at) ++tags;
      const std::size_t allowed = 1 + (text.find("w:name=\"compatibilityMode\"") != std::string_view::npos ? 1 : 0);
      if (tags > allowed) return true;
      continue;
    }
    if (is_modelled(c.name)) continue;
    return true;
  }
  return false;
}

bool docx_is_compatibility_mode_setting(std::string_view element) {
  if (!element.starts_with("<w:compatSetting")) return false;
  const char after = element.size() > 16 ? element[16] : '\0';
  if (after != ' ' && after != '\t' && after != '\n' && after != '\r' && after != '/' && after != '>') return false;
  const auto end = tag_end(element, 0);
  if (!end) return false;
  const auto name = start_tag_attr(element.substr(0, *end), "w:name");
  return name && *name == "compatibilityMode";
}

std::optional<std::string> docx_merge_compat(std::string_view kept, std::string_view fresh) {
  const auto fresh_scan = xml_scan_children(fresh, "w:compat");
  std::string w(kept);
  if (w.ends_with("/>")) {
    w.resize(w.size() - 2);
    w += "></w:compat>";
  }
  auto fresh_child = [&](std::string_view name) -> std::optional<std::string_view> {
    if (!fresh_scan) return std::nullopt;
    for (const auto& c : fresh_scan->children)
      if (c.name == name) return fresh.substr(c.start, c.end - c.start);
    return std::nullopt;
  };
  for (const std::string_view flag : {"w:doNotExpandShiftReturn", "w:doNotUseHTMLParagraphAutoSpacing",
                                      "w:allowSpaceOfSameStyleInTable"}) {
    auto scan = xml_scan_children(w, "w:compat");
    if (!scan) return std::nullopt;
    for (auto it = scan->children.rbegin(); it != scan->children.rend(); ++it)
      if (it->name == flag) w.erase(it->start, it->end - it->start);
    if (const auto add = fresh_child(flag)) {
      scan = xml_scan_children(w, "w:compat");
      if (!scan) return std::nullopt;
      std::size_t at = scan->contentEnd;
      for (const auto& c : scan->children)
        if (compat_rank(c.name) > compat_rank(flag)) {
          at = c.start;
          break;
        }
      w.insert(at, *add);
    }
  }
  {
    auto scan = xml_scan_children(w, "w:compat");
    if (!scan) return std::nullopt;
    const ScannedChild* mine = nullptr;
    for (const auto& c : scan->children)
      if (docx_is_compatibility_mode_setting(std::string_view(w).substr(c.start, c.end - c.start))) {
        mine = &c;
        break;
      }
    std::optional<std::string_view> theirs;
    if (fresh_scan)
      for (const auto& c : fresh_scan->children)
        if (const auto t = fresh.substr(c.start, c.end - c.start); docx_is_compatibility_mode_setting(t)) {
          theirs = t;
          break;
        }
    if (mine && theirs) w.replace(mine->start, mine->end - mine->start, *theirs);
    else if (mine) w.erase(mine->start, mine->end - mine->start);
    else if (theirs) w.insert(scan->contentEnd, *theirs);
  }
  const auto scan = xml_scan_children(w, "w:compat");
  if (!scan) return std::nullopt;
  if (scan->children.empty()) return std::string();
  return w;
}

std::string docx_merge_settings(std::string fresh, const wm::WordDocument& doc) {
  const auto kept_it = doc.passthrough.find("penloom:settings.orig");
  if (kept_it == doc.passthrough.end()) return fresh;
  const std::string_view k = *kept_it->second;
  if (!utf8::is_valid(k) || !utf8::is_valid(fresh)) return fresh;
  auto ks = xml_scan_children(k, "w:settings");
  const auto fs = xml_scan_children(fresh, "w:settings");
  if (!ks || !fs) return fresh;

  // A mail merge element under another prefix is told by the parsed tree's name.
  if (std::any_of(ks->children.begin(), ks->children.end(), [](const ScannedChild& c) { return local_name(c.name) == "mailMerge"; })) {
    const auto tree = parse_tree(k);
    if (!tree) return fresh;
    const auto root = tree->root();
    const auto elements = element_children(root);
    if (!root_has_child_nodes(root) || elements.size() != ks->children.size()) return fresh;
    for (std::size_t i = 0; i < elements.size(); ++i)
      if (ks->children[i].name == "w:mailMerge" || elements[i].name() == "w:mailMerge")
        ks->children[i].name = std::string(elements[i].name());
  }

  const std::string_view prolog = k.substr(0, ks->contentStart);
  for (const std::string_view prefix : {"w", "m", "r"}) {
    const std::string p = std::string(prefix) + ":";
    const bool used = std::any_of(fs->children.begin(), fs->children.end(),
                                  [&](const ScannedChild& c) { return c.name.starts_with(p); });
    if (used && prolog.find("xmlns:" + std::string(prefix) + "=") == std::string_view::npos) return fresh;
  }

  bool strict = false;
  if (const auto open = k.find("<w:settings"); open != std::string_view::npos)
    if (const auto end = tag_end(k, open))
      strict = start_tag_attr(k.substr(open, *end - open), "xmlns:w") == "http://purl.oclc.org/ooxml/wordprocessingml/main";

  std::vector<bool> taken(fs->children.size(), false);
  auto fresh_text = [&](std::size_t i) {
    const auto& c = fs->children[i];
    return fresh.substr(c.start, c.end - c.start);
  };
  auto take_first = [&](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < fs->children.size(); ++i)
      if (!taken[i] && fs->children[i].name == name) {
        taken[i] = true;
        return i;
      }
    return std::nullopt;
  };

  std::vector<std::pair<std::string, std::string>> segments;
  for (const auto& c : ks->children) {
    if (!utf8::is_char_boundary(k, c.start) || !utf8::is_char_boundary(k, c.end)) return fresh;
    const std::string_view kept_text = k.substr(c.start, c.end - c.start);
    if (in(kReplaced, c.name)) {
      if (const auto i = take_first(c.name)) segments.emplace_back(c.name, fresh_text(*i));
    } else if (in(kKept, c.name)) {
      take_first(c.name);
      segments.emplace_back(c.name, std::string(kept_text));
    } else if (c.name == "w:compat") {
      const auto i = take_first("w:compat");
      const std::string fresh_compat = i ? fresh_text(*i) : std::string();
      const auto merged = docx_merge_compat(kept_text, fresh_compat);
      if (!merged) return fresh;
      if (!merged->empty()) segments.emplace_back("w:compat", *merged);
    } else if (kept_text.find("r:id=") == std::string_view::npos) {
      // A kept child that points at a relationship of the source part is dropped: the
      // relationship is not in the new package.
      segments.emplace_back(c.name, std::string(kept_text));
    }
  }
  for (std::size_t i = 0; i < fs->children.size(); ++i) {
    const auto& c = fs->children[i];
    if (taken[i] || !is_modelled(c.name)) continue;
    const std::size_t rank = settings_rank(c.name);
    auto at = std::find_if(segments.begin(), segments.end(),
                           [&](const auto& s) { return settings_rank(s.first) > rank; });
    segments.insert(at, {c.name, fresh_text(i)});
  }

  std::string out;
  out.reserve(k.size() + 256);
  out += k.substr(0, ks->contentStart);
  for (const auto& [name, text] : segments) out += text;
  out += k.substr(ks->contentEnd);
  // Every other part of the package is Transitional: a settings part left in the Strict
  // namespaces would be read as no settings at all, so the kept names are brought over.
  if (strict)
    for (const auto& [from, to] : kStrictToTransitional)
      for (const char quote : {'"', '\''}) {
        const std::string q(1, quote);
        replace_all(out, q + std::string(from) + q, q + std::string(to) + q);
      }
  return out;
}

}  // namespace loom::docx
