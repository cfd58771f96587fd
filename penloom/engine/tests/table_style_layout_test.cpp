// A table that takes its rules from its table style: read from a package, carried into the
// product document and laid out, it draws those rules on the page.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loom/docx/reader.hpp"
#include "loom/opc/package_writer.hpp"
#include "penloom/docx/bridge.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {
namespace {

constexpr std::string_view kNs = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> package(std::string_view styles, std::string_view body) {
  auto relationship = [](std::string id, std::string type, std::string target) {
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "\" Target=\"" + target + "\"/>";
  };
  const std::string rels_open = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<loom::opc::OpcPartToWrite> parts{
      {"[Content_Types].xml",
       bytes_of("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "</Types>")},
      {"_rels/.rels", bytes_of(rels_open + relationship("rId1", "officeDocument", "word/document.xml") +
                               "</Relationships>")},
      {"word/_rels/document.xml.rels",
       bytes_of(rels_open + relationship("rS", "styles", "styles.xml") + "</Relationships>")},
      {"word/document.xml",
       bytes_of("<w:document" + std::string(kNs) + "><w:body>" + std::string(body) + "</w:body></w:document>")},
      {"word/styles.xml", bytes_of("<w:styles" + std::string(kNs) + ">" + std::string(styles) + "</w:styles>")},
  };
  auto out = loom::opc::opc_write_package(parts);
  return out ? *out : std::vector<uint8_t>{};
}

// The rules drawn on the pages of a package's layout; -1 when it does not read.
int64_t rules_on_pages(std::span<const uint8_t> bytes) {
  auto shared = loom::docx::read_docx_package(bytes);
  if (!shared) return -1;
  auto document = penloom::docx::docx_bridge_from_wordmodel(std::move(*shared));
  if (!document) return -1;
  Session s = Session::create(std::move(*document));
  int64_t rules = 0;
  for (const auto& page : s.layout()->pages)
    for (const auto& item : page.items) rules += item.get<layout::item::Line>() != nullptr;
  return rules;
}

TEST(LayoutTableStyles, StyleBordersReachThePage) {
  const std::string grid_style =
      "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/><w:tblPr><w:tblBorders>"
      "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/>"
      "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
      "</w:style><w:style w:type=\"table\" w:styleId=\"Bare\"><w:name w:val=\"Bare\"/></w:style>";
  auto table = [](std::string_view style) {
    const std::string cell = "<w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    const std::string row = "<w:tr>" + cell + cell + "</w:tr>";
    return "<w:tbl><w:tblPr><w:tblStyle w:val=\"" + std::string(style) +
           "\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>" + row + row +
           "</w:tbl><w:p/>";
  };
  EXPECT_GE(rules_on_pages(package(grid_style, table("TableGrid"))), 6);
  EXPECT_EQ(rules_on_pages(package(grid_style, table("Bare"))), 0);
}

TEST(LayoutTableStyles, CorpusTablesDrawTheirStyleRules) {
  const auto path = std::filesystem::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files" /
                    "docx4j-tables.docx";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus file " << path;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_GT(rules_on_pages(bytes), 0);
}

}  // namespace
}  // namespace penloom::engine
