// Single-file Word XML documents and the fonts embedded in a read package, on the product side.

#include "loom/docx/embedded_fonts.hpp"
#include "loom/docx/flat_opc.hpp"
#include "loom/docx/reader.hpp"
#include "penloom/docx/bridge.hpp"

namespace penloom::docx {

loom::Result<doc::Document, DocxError> docx_read_xml_file(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxWordXmlFileBytes)
    return std::unexpected(DocxError{DocxError::Kind::LimitExceeded, "the XML file is larger than 1 GiB"});
  switch (loom::docx::docx_sniff_xml_kind(bytes)) {
    case loom::docx::WordXmlKind::FlatOpc: break;
    // No WordprocessingML 2003 reader exists yet: such a file is refused like any other XML.
    case loom::docx::WordXmlKind::WordMl2003:
    case loom::docx::WordXmlKind::Other: return std::unexpected(DocxError{DocxError::Kind::NotWordXml, {}});
  }
  auto package = loom::docx::read_flat_opc_package(bytes);
  if (!package) return std::unexpected(DocxError::from_library(package.error()));
  loom::docx::PackageBudget budget{std::move(*package)};
  auto read = loom::docx::docx_read_main(budget, loom::docx::DocxReadLimits{});
  if (!read) return std::unexpected(DocxError::from_library(read.error()));
  return docx_bridge_from_wordmodel(std::move(read->document));
}

std::vector<EmbeddedFont> docx_embedded_fonts(const doc::Document& doc) {
  loom::wordmodel::WordDocument shared;
  for (const auto& [name, bytes] : doc.passthrough)
    shared.passthrough.emplace(name, loom::Arc<std::string>::make(std::string(bytes->begin(), bytes->end())));
  std::vector<EmbeddedFont> out;
  for (auto& font : loom::docx::docx_read_embedded_fonts(shared))
    out.push_back(EmbeddedFont{std::move(font.name), std::move(font.data)});
  return out;
}

}  // namespace penloom::docx
