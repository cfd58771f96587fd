#include "penloom/pdf/export_document.hpp"

#include <cmath>

#include <loom/base/white_space.hpp>
#include <penloom/layout/para_layout.hpp>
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

namespace {

// The link areas of a paragraph piece: per line, the items of one hyperlink side by side as one
// rectangle of the line's height.
void paragraph_links(const layout::item::Paragraph& item, std::vector<PageLink>& out) {
  const layout::ParaLines& pl = *item.layout;
  if (!pl.layout || pl.lines.empty() || item.first_line >= pl.lines.size()) return;
  const layout::ParaLayout& p = **pl.layout;
  const float first_top = pl.lines[item.first_line].top;
  for (uint64_t li = item.first_line; li < std::min<uint64_t>(item.end_line, p.lines.size()); ++li) {
    const layout::ParaLine& line = p.lines[li];
    const float top = item.y + (line.top - first_top);
    const std::string* open = nullptr;
    for (uint32_t k = line.first_item; k < std::min<uint32_t>(line.end_item, p.items.size()); ++k) {
      const layout::LayoutItem& it = p.items[k];
      uint32_t rel = k - line.first_item;
      const std::string* link = nullptr;
      if (rel < line.item_xs.size() && it.font < p.fonts.size() && it.width > 0) {
        uint32_t style = p.fonts[it.font].run_style;
        if (style < p.run_styles.size() && p.run_styles[style]->link && !p.run_styles[style]->link->empty())
          link = &*p.run_styles[style]->link;
      }
      if (!link) {
        open = nullptr;
        continue;
      }
      const float left = item.x + line.item_xs[rel];
      if (open && *open == *link && !out.empty() && std::fabs(out.back().x + out.back().w - left) < 0.5f) {
        out.back().w = left + it.width - out.back().x;
        continue;
      }
      PageLink l{left, top, it.width, line.height, std::string(), std::string(), std::nullopt};
      if (link->front() == '#') l.bookmark = link->substr(1);
      else l.target = *link;
      out.push_back(std::move(l));
      open = link;
    }
  }
}

}  // namespace

std::vector<PageLink> LaidOutPdfPages::page_links(size_t page) const {
  std::vector<PageLink> out;
  const auto& pg = laid_.pages[page];
  for (const auto* list : {&pg.header_items, &pg.footer_items, &pg.items})
    for (const auto& item : *list)
      if (auto* p = item.get<layout::item::Paragraph>()) paragraph_links(*p, out);
  return out;
}

std::optional<std::pair<uint64_t, float>> LaidOutPdfPages::bookmark_position(const std::string& name) const {
  if (!bookmarks_) {
    bookmarks_.emplace();
    for (const auto& [mark, pos] : doc_.bookmarks()) {
      if (bookmarks_->contains(mark)) continue;
      auto found = laid_.block_index.find(layout::StoryPathKey{pos.story, pos.path});
      if (found == laid_.block_index.end() || found->second.empty()) continue;
      // The piece of the paragraph whose lines hold the marker's offset; else its first piece.
      std::optional<std::pair<uint64_t, float>> place;
      for (auto [page, index] : found->second) {
        if (page >= laid_.pages.size() || index >= laid_.pages[page].items.size()) continue;
        auto* p = laid_.pages[page].items[index].get<layout::item::Paragraph>();
        if (!p || p->first_line >= p->layout->lines.size()) continue;
        const auto& lines = p->layout->lines;
        if (!place) place = std::pair{page, p->y};
        bool here = false;
        for (uint64_t li = p->first_line; li < std::min<uint64_t>(p->end_line, lines.size()) && !here; ++li)
          if (pos.off >= lines[li].start && pos.off < lines[li].end) {
            place = std::pair{page, p->y + (lines[li].top - lines[p->first_line].top)};
            here = true;
          }
        if (here) break;
      }
      if (place) bookmarks_->emplace(mark, *place);
    }
  }
  auto it = bookmarks_->find(name);
  if (it == bookmarks_->end()) return std::nullopt;
  return it->second;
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
    lo.markup_balloons = options.markup;
    layout::LaidOutDocument laid = layout::layout_document(document, ctx, lo);
    render::PaintOptions paint;
    paint.show_markup = options.markup;
    LaidOutPdfPages pages(document, laid, paint);
    return pdf_export_core(document, pages, options);
  } catch (...) {
    return loom::fail(PdfWriteError{PdfWriteError::Failed{"PDF export failed internally: " +
                                                          fault_message(std::current_exception())}});
  }
}

}  // namespace penloom::pdf
