#pragma once
// The PDF export of a document as the engine asks for it: the document laid out for print, its
// pages drawn from their display lists, headings for the outline and page items for the tags.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <loom/base/result.hpp>
#include <penloom/layout/laid_out.hpp>
#include <penloom/pdf/export.hpp>
#include <penloom/render/display_list.hpp>

namespace penloom::pdf {

// Laid-out pages as the export driver reads them.
class LaidOutPdfPages : public PdfPageSource {
 public:
  LaidOutPdfPages(const doc::Document& document, const layout::LaidOutDocument& laid, render::PaintOptions options = {});
  size_t page_count() const override;
  PageBox page_box(size_t page) const override;
  render::PageLayers page_layers(size_t page) const override;
  std::vector<PageLink> page_links(size_t page) const override;
  std::optional<std::pair<uint64_t, float>> bookmark_position(const std::string& name) const override;
  std::vector<OutlineHeading> headings() const override;
  std::optional<std::vector<TaggedContent>> tagged_body(size_t page) const override;

 private:
  const doc::Document& doc_;
  const layout::LaidOutDocument& laid_;
  render::PaintOptions options_;
  // Where each bookmark of the body starts, built when a link first asks.
  mutable std::optional<std::map<std::string, std::pair<uint64_t, float>>> bookmarks_;
};

// Lays the document out for print and exports it; a fault anywhere becomes an error.
loom::Result<std::vector<uint8_t>, PdfWriteError> pdf_export_document(const doc::Document& document,
                                                                      const PdfExportOptions& options);

}  // namespace penloom::pdf
