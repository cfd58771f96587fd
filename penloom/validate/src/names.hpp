#pragma once
// Namespace names, content types and part-name helpers shared by the checks.

#include <cstdint>
#include <string>
#include <string_view>

#include "loom/base/ascii.hpp"

namespace penloom::validate {

inline constexpr std::string_view kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kNsWStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr std::string_view kStrictBase = "http://purl.oclc.org/ooxml/";
inline constexpr std::string_view kNsMath = "http://schemas.openxmlformats.org/officeDocument/2006/math";
inline constexpr std::string_view kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kNsAStrict = "http://purl.oclc.org/ooxml/drawingml/main";
inline constexpr std::string_view kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kNsRStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr std::string_view kNsMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view kNsW14 = "http://schemas.microsoft.com/office/word/2010/wordml";
inline constexpr std::string_view kNsVmlOffice = "urn:schemas-microsoft-com:office:office";
inline constexpr std::string_view kNsVml = "urn:schemas-microsoft-com:vml";
inline constexpr std::string_view kNsContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view kNsPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kNsXml = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kNsXmlns = "http://www.w3.org/2000/xmlns/";

inline constexpr std::string_view kOfficeDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view kOfficeDocumentStrictType =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

inline constexpr std::string_view kCtMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr std::string_view kCtTemplateMain =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
inline constexpr std::string_view kCtMacroMain = "application/vnd.ms-word.document.macroEnabled.main+xml";
inline constexpr std::string_view kCtMacroTemplateMain = "application/vnd.ms-word.template.macroEnabled.main+xml";
inline constexpr std::string_view kCtGlossary =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml";
inline constexpr std::string_view kCtHeader = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr std::string_view kCtFooter = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
inline constexpr std::string_view kCtComments = "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
inline constexpr std::string_view kCtFootnotes =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml";
inline constexpr std::string_view kCtEndnotes = "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml";
inline constexpr std::string_view kCtSettings = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr std::string_view kCtChart = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// Leading "/" removed.
inline std::string_view strip_slashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

// Leading "/" removed and ASCII letters lowered.
inline std::string normalise_part_name(std::string_view name) { return loom::ascii_lowercase(strip_slashes(name)); }

inline bool ends_with_ci(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && loom::ascii_iequals(s.substr(s.size() - suffix.size()), suffix);
}

// The relationships part of a part: "word/_rels/document.xml.rels", "_rels/x.rels".
inline std::string rels_part_name_for(std::string_view name) {
  name = strip_slashes(name);
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(name) + ".rels";
  return std::string(name.substr(0, slash)) + "/_rels/" + std::string(name.substr(slash + 1)) + ".rels";
}

// The lower-cased source part of a relationships part, or empty when it has none.
std::string source_part_of_relationships_part(std::string_view name);

// The text after the last "/" of a relationship type in one of the recognised namespaces.
std::string_view known_relationship_name(std::string_view type);

// Upper-case hexadecimal with at least four digits.
std::string hex4(std::uint32_t value);

// XML 1.0 Char.
constexpr bool is_xml_char(std::uint32_t c) noexcept {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

constexpr bool is_xml_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace penloom::validate
