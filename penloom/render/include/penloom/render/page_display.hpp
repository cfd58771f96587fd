#pragma once
// A laid-out page as display-list layers: headers and footers in one layer, the body in the other,
// each item painted where layout placed it (paragraph lines as glyph runs with their highlights,
// underlines and strikes, list labels and hyphens; fills and rules as rectangles and lines).
// Built per page on demand and dropped after painting.

#include "penloom/doc/document.hpp"
#include "penloom/layout/laid_out.hpp"
#include "penloom/render/display_list.hpp"
#include "penloom/render/page.hpp"

namespace penloom::render {

class RevisionColours;

// The paragraph lines [first, end) of a paragraph item, appended as display-list operations;
// with `revisions` (markup shown) tracked changes take their author's colour.
void paint_lines(const doc::Document& document, const layout::item::Paragraph& item, float opacity, DrawList& out,
                 const RevisionColours* revisions = nullptr, const FormattingMarks& marks = {});
// One page item appended as display-list operations.
void paint_page_item(const doc::Document& document, const layout::PageItem& item, float opacity, DrawList& out,
                     const RevisionColours* revisions = nullptr, const FormattingMarks& marks = {});

// The bars beside lines with tracked changes (with markup shown and a bar position other than none).
void paint_change_bars(const doc::Document& document, const layout::LaidOutPage& page, const PaintOptions& options,
                       float opacity, DrawList& out);

PageLayers page_display_layers(const doc::Document& document, const layout::LaidOutPage& page,
                               const PaintOptions& options);
// The fonts the laid-out text of the pages uses: distinct (family, face) pairs in order of first
// use, at most 1024.
struct FontUse {
  std::string family;
  fonts::FaceRef face;
};
inline constexpr size_t FONT_USE_LIMIT = 1024;
std::vector<FontUse> page_fonts_used(const std::vector<layout::LaidOutPage>& pages);
// For each of "Times New Roman", "Arial", "Courier New", "Calibri" and "Cambria" that another face
// stood in for on the pages, the id of the first face recorded for it; sorted by family name.
std::vector<std::pair<std::string, uint32_t>> page_substitute_faces(const std::vector<layout::LaidOutPage>& pages);

// The page as the raster entry takes it.
RenderPage render_page_of(const doc::Document& document, const layout::LaidOutPage& page, const PaintOptions& options);

}  // namespace penloom::render
