#pragma once
// Helpers of the reader tests: WordprocessingML fragments wrapped into a document part or a
// whole package, and the shared-model JSON of what they read into.
#include <string>
#include <string_view>
#include <vector>

#include "loom/docx/reader.hpp"
#include "loom/opc/package_writer.hpp"

namespace loom::docx::testing {

inline constexpr std::string_view kNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\""
    " xmlns:w16du=\"http://schemas.microsoft.com/office/word/2023/wordml/word16du\"";

inline std::string document_xml(std::string_view body) {
  return "<w:document" + std::string(kNs) + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

inline std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

inline std::string rels_xml(const std::vector<std::array<std::string, 3>>& rels) {
  std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, target] : rels) {
    const bool external = target.starts_with("http");
    out += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "\" Target=\"" + target + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
  }
  return out + "</Relationships>";
}

// A package of the given parts plus "[Content_Types].xml" and the package relationship to
// "word/document.xml" (unless the parts hold their own "_rels/.rels").
inline std::vector<uint8_t> package_of(std::vector<opc::OpcPartToWrite> parts) {
  bool has_rels = false;
  for (const auto& p : parts) has_rels |= p.name == "_rels/.rels";
  if (!has_rels) parts.push_back({"_rels/.rels", bytes_of(rels_xml({{"rId1", "officeDocument", "word/document.xml"}}))});
  parts.insert(parts.begin(),
               {"[Content_Types].xml",
                bytes_of("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                         "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>")});
  auto out = opc::opc_write_package(parts);
  return out ? *out : std::vector<uint8_t>{};
}

}  // namespace loom::docx::testing
