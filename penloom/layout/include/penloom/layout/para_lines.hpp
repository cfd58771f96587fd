#pragma once
// Paragraph lines as the page pass places them.
//
// A `ParaLines` is one paragraph broken into lines at one width: each line's text range, its
// top and height relative to the paragraph, its baseline, its left and right ends, and the hard
// break that ends it. It also carries the paragraph's effective properties that placement reads
// (spacing, keeps, widow control, page break before) and whether any line shows a result that
// depends on the page it lands on. Lines are measured with the font database's faces and
// advances: a greedy fill of the column, breaking after spaces and hyphens, so that a line of
// text never stands past the column unless one word alone is wider. Laid-out paragraphs are
// shared (reference counted) by every page item that shows their lines and by the layout
// context's cache, keyed by what the lines depend on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loom/base/arc.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/doc/formats.hpp"
#include "penloom/layout/fields.hpp"
#include "penloom/layout/lines.hpp"
#include "penloom/layout/para_layout.hpp"

namespace penloom::layout {

// What ends a line: wrapped (0), a line break (1), a page break (2), a column break (3), the
// paragraph's end (4).
enum class PageLineEnd : uint8_t { wrapped, line_break, page_break, column_break, paragraph_end };

struct PageLine {
  uint32_t start = 0, end = 0;  // text byte range
  float top = 0, height = 0, baseline = 0, ascent = 0, descent = 0;
  float left = 0, right = 0;  // x of the first and past the last content, from the paragraph's left
  float extra_leading = 0;    // the part of the height that multiple line spacing added below
  bool glued = false;         // the line may not start a column
  PageLineEnd end_kind = PageLineEnd::wrapped;
  std::vector<uint32_t> notes;  // footnote parts referenced on this line, in text order
};

struct ParaLines {
  doc::ParaFormat props;  // effective paragraph properties
  std::vector<PageLine> lines;
  float width = 0;
  bool page_dependent = false;     // shows PAGE, SECTION, NUMPAGES, SECTIONPAGES or PAGEREF results
  bool page_count_fields = false;  // shows NUMPAGES or SECTIONPAGES
  bool has_page_break_only_first = false;  // line 0 holds nothing but a page break
  std::string text;  // the text of a paragraph that no story holds (a line number)
  std::optional<loom::Arc<ParaLayout>> layout;  // the line builder's record: items, glyphs, fonts

  // Bottom of the last line (0 without lines).
  float height() const { return lines.empty() ? 0.f : lines.back().top + lines.back().height; }
};

class LayoutContext;

// How lines are built: hidden text shown or left out, field codes shown in place of results.
struct LineOptions {
  bool show_hidden = false;
  bool field_codes = false;
  DocGrid grid;  // the section's document grid
  std::vector<WrapArea> exclusions;  // areas of floats the lines wrap around, in paragraph coordinates
};

// The lines of `para` at `width`, through the context's cache. `table` is the paragraph
// properties a table style gives the paragraph's cell, when it is in one.
loom::Arc<ParaLines> para_lines(LayoutContext& ctx, const doc::Document& document, const doc::Paragraph& para,
                                float width, const FieldContext& fields,
                                const LineOptions& options = {}, std::optional<ListLabel> label = std::nullopt);

// A line number's one-line layout, in the Normal style's font.
loom::Arc<ParaLines> line_number_layout(LayoutContext& ctx, const doc::Document& document, uint32_t n);

// The text a simple field shows in layout: page fields from `fields`, every other field its
// stored result.
std::string field_display_text(const doc::object::Field& field, const FieldContext& fields);

}  // namespace penloom::layout
