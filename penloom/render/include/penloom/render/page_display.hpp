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

// The paragraph lines [first, end) of a paragraph item, appended as display-list operations.
void paint_lines(const doc::Document& document, const layout::item::Paragraph& item, float opacity, DrawList& out);
// One page item appended as display-list operations.
void paint_page_item(const doc::Document& document, const layout::PageItem& item, float opacity, DrawList& out);

PageLayers page_display_layers(const doc::Document& document, const layout::LaidOutPage& page,
                               const PaintOptions& options);
// The page as the raster entry takes it.
RenderPage render_page_of(const doc::Document& document, const layout::LaidOutPage& page, const PaintOptions& options);

}  // namespace penloom::render
