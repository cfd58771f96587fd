// The reader's canonical namespace prefixes and the two corrections made while parsing.
#include "loom/docx/namespaces.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace loom::docx {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

constexpr std::array<Pair, 48> kTable = {{
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {"dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"cx", "http://schemas.microsoft.com/office/drawing/2014/chartex"},
    {"cx1", "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex"},
    {"cx2", "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex"},
    {"cx3", "http://schemas.microsoft.com/office/drawing/2016/5/9/chartex"},
    {"cx4", "http://schemas.microsoft.com/office/drawing/2016/5/10/chartex"},
    {"cx5", "http://schemas.microsoft.com/office/drawing/2016/5/11/chartex"},
    {"cx6", "http://schemas.microsoft.com/office/drawing/2016/5/12/chartex"},
    {"cx7", "http://schemas.microsoft.com/office/drawing/2016/5/13/chartex"},
    {"cx8", "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex"},
    {"w16du", "http://schemas.microsoft.com/office/word/2023/wordml/word16du"},
    {"lc", "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas"},
    {"b", "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
    {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
    {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"dcterms", "http://purl.org/dc/terms/"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"xml", "http://www.w3.org/XML/1998/namespace"},
    {"ep", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"op", "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
    {"vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
    {"w", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
    {"r", "http://purl.oclc.org/ooxml/officeDocument/relationships"},
    {"wp", "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
    {"a", "http://purl.oclc.org/ooxml/drawingml/main"},
    {"pic", "http://purl.oclc.org/ooxml/drawingml/picture"},
    {"m", "http://purl.oclc.org/ooxml/officeDocument/math"},
}};

// Known to the prefix lookup only (for "Requires" lists), not to the parse.
constexpr Pair kLookupOnly[] = {
    {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
    {"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
    {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
};

constexpr std::string_view kWord2006Ns = "http://schemas.microsoft.com/office/word/2006/wordml";
// A "Requires" list names a few prefixes; a longer one is not a list of requirements.
constexpr std::size_t kMaxRequiresPieces = 64;
constexpr std::size_t kMaxRequiresPiece = 128;

bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::span<const std::pair<std::string_view, std::string_view>> docx_namespace_table() { return kTable; }

std::string_view docx_prefix_for_namespace(std::string_view uri) {
  for (const auto& [prefix, ns] : kTable)
    if (ns == uri) return prefix;
  for (const auto& [prefix, ns] : kLookupOnly)
    if (ns == uri) return prefix;
  return "?";
}

std::optional<std::string_view> docx_correct_element_prefix(std::string_view chosen, std::string_view uri,
                                                             std::string_view local,
                                                             std::optional<std::string_view> parent) {
  const std::string_view p = parent.value_or("");
  if (chosen == "?") {
    if (uri == kWord2006Ns && local == "txbxContent" && p == "wps:txbx") return "w";
    return std::nullopt;
  }
  if (chosen != "wp") return std::nullopt;
  if (local == "wsp") return "wps";
  if (one_of(local, {"wgp", "grpSp", "graphicFrame"})) return "wpg";
  if (local == "wpc") return "wpc";
  if (p == "wps:wsp" &&
      one_of(local, {"spPr", "txbx", "cNvPr", "style", "extLst", "bodyPr", "cNvSpPr", "cNvCnPr", "linkedTxbx"}))
    return "wps";
  if ((p == "wpg:wgp" || p == "wpg:grpSp") && one_of(local, {"cNvPr", "grpSpPr", "cNvGrpSpPr", "extLst"})) return "wpg";
  if (p == "wpg:graphicFrame" && one_of(local, {"xfrm", "cNvPr", "extLst", "cNvFrPr"})) return "wpg";
  if (p == "wpc:wpc" && one_of(local, {"extLst", "whole", "bg"})) return "wpc";
  if ((p == "wps:txbx" || p == "wps:linkedTxbx") && local == "extLst") return "wps";
  if (p == "wps:txbx" && local == "txbxContent") return "w";
  return std::nullopt;
}

std::optional<std::string> docx_rewrite_requires_prefixes(std::string_view element, std::string_view attribute,
                                                          std::string_view value,
                                                          std::span<const xml::XmlNamespaceBinding> bindings) {
  if (element != "mc:Choice" || attribute != "Requires") return std::nullopt;
  std::vector<std::string_view> pieces;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && is_space(value[i])) ++i;
    std::size_t j = i;
    while (j < value.size() && !is_space(value[j])) ++j;
    if (j > i) {
      if (pieces.size() == kMaxRequiresPieces || j - i > kMaxRequiresPiece) return std::string("?");
      pieces.push_back(value.substr(i, j - i));
    }
    i = j;
  }
  std::string out;
  for (const auto piece : pieces) {
    if (!out.empty()) out += ' ';
    if (piece == "xml") {
      out += docx_prefix_for_namespace(xml::XML_NAMESPACE_URI);
      continue;
    }
    std::string_view uri;
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
      if (it->prefix == piece) {
        uri = it->uri;
        break;
      }
    out += uri.empty() ? std::string_view("?") : docx_prefix_for_namespace(uri);
  }
  return out;
}

const xml::XmlNamespaceTable& docx_reader_namespaces() {
  static const xml::XmlNamespaceTable table = [] {
    xml::XmlNamespaceTable t;
    for (const auto& [prefix, uri] : kTable) t.entries.emplace_back(std::string(prefix), std::string(uri));
    t.fallback_prefix = "?";
    t.element_prefix_hook = [](std::string_view chosen, std::string_view uri, std::string_view local,
                               std::optional<std::string_view> parent) -> std::optional<std::string> {
      if (auto p = docx_correct_element_prefix(chosen, uri, local, parent)) return std::string(*p);
      return std::nullopt;
    };
    t.attribute_value_hook = docx_rewrite_requires_prefixes;
    return t;
  }();
  return table;
}

}  // namespace loom::docx
