#include "penloom/pdf/export_document.hpp"

#include <loom/base/white_space.hpp>
#include <penloom/doc/document.hpp>
#include <penloom/layout/context.hpp>
#include <penloom/layout/layout.hpp>
#include <penloom/render/page_display.hpp>

namespace penloom::pdf {

namespace {
// Outline levels 0..8 are headings; the tags name levels 1..6.
constexpr uint8_t MAX_OUTLINE_LEVEL = 8;

std::optional<uint8_t> heading_level(const layout::item::Paragraph& p) {
  auto level = p.layout->props.outlineLevel;
  if (!level || *level > MAX_OUTLINE_LEVEL) return std::nullopt;
  return level;
}

// The paragraph's text for the outline: object marks dropped, white space trimmed.
std::string heading_title(const doc::Document& d, const layout::item::Paragraph& p) {
  const doc::Paragraph* para = d.paragraph_at(p.story, p.path);
  if (!para) return {};
  std::string t;
  for (size_t i = 0; i < para->text.size(); ++i) {
    if (para->text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
      i += 2;
      continue;
    }
    char ch = para->text[i];
    t.push_back(ch == '\t' || ch == '\n' || ch == '\v' ? ' ' : ch);
  }
  return std::string(loom::utf8::trim_white_space(t));
}
}  // namespace

LaidOutPdfPages::LaidOutPdfPages(const doc::Document& document, const layout::LaidOutDocument& laid,
                                 render::PaintOptions options)
    : doc_(document), laid_(laid), options_(std::move(options)) {}

size_t LaidOutPdfPages::page_count() const { return laid_.pages.size(); }

PageBox LaidOutPdfPages::page_box(size_t page) const {
  const auto& p = laid_.pages[page];
  return PageBox{p.width, p.height, 0, {p.body_x, p.body_y, p.body_w, p.body_h}};
}

render::PageLayers LaidOutPdfPages::page_layers(size_t page) const {
  return render::page_display_layers(doc_, laid_.pages[page], options_);
}

std::vector<PageLink> LaidOutPdfPages::page_links(size_t) const { return {}; }

std::optional<std::pair<uint64_t, float>> LaidOutPdfPages::bookmark_position(const std::string&) const {
  return std::nullopt;
}

std::vector<OutlineHeading> LaidOutPdfPages::headings() const {
  std::vector<OutlineHeading> out;
  for (size_t i = 0; i < laid_.pages.size(); ++i)
    for (const auto& item : laid_.pages[i].items)
      if (auto* p = item.get<layout::item::Paragraph>(); p && p->first_line == 0 && p->story.is_body())
        if (auto level = heading_level(*p)) {
          std::string title = heading_title(doc_, *p);
          if (!title.empty()) out.push_back({std::move(title), static_cast<uint32_t>(*level) + 1, i, p->y});
        }
  return out;
}

std::optional<std::vector<TaggedContent>> LaidOutPdfPages::tagged_body(size_t page) const {
  std::vector<TaggedContent> out;
  for (const auto& item : laid_.pages[page].items) {
    TaggedContent piece;
    render::paint_page_item(doc_, item, 1, piece.items);
    if (auto* p = item.get<layout::item::Paragraph>()) {
      auto level = heading_level(*p);
      piece.tag = level ? "H" + std::to_string(std::min<int>(*level + 1, 6)) : "P";
      piece.story = p->story;
      piece.path = p->path;
    }
    out.push_back(std::move(piece));
  }
  return out;
}

loom::Result<std::vector<uint8_t>, PdfWriteError> pdf_export_document(const doc::Document& document,
                                                                      const PdfExportOptions& options) {
  try {
    layout::LayoutContext ctx = layout::layout_context_new();
    layout::LayoutOptions lo;
    lo.view = 0;  // print layout
    layout::LaidOutDocument laid = layout::layout_document(document, ctx, lo);
    LaidOutPdfPages pages(document, laid);
    return pdf_export_core(document, pages, options);
  } catch (...) {
    return loom::fail(PdfWriteError{PdfWriteError::Failed{"PDF export failed internally: " +
                                                          fault_message(std::current_exception())}});
  }
}

}  // namespace penloom::pdf
