#pragma once
// A laid-out paragraph's lines as page items, with its shading fill and border box.

#include <optional>
#include <vector>

#include "penloom/doc/document.hpp"
#include "penloom/layout/laid_out.hpp"

namespace penloom::layout {

struct ParaDecoration {
  float top_space = 0;     // the top border's extent, 0 when joined with the paragraph before
  float bottom_space = 0;  // the bottom border's extent, 0 when joined with the paragraph after
  float gap = 0;
  bool join_prev = false;
  bool join_next = false;
};

// Width plus space of a drawn border (present, a style, a positive width); 0 otherwise.
float border_extent(const std::optional<doc::Border>& b);
// Appends the fill, the lines item [first, end) at (x, y) and the border rules; returns the
// bottom of the lines (y when nothing was emitted).
float emit_paragraph_items(std::vector<PageItem>& out, const doc::StoryRef& story, const doc::BlockPath& path,
                           const loom::Arc<ParaLines>& lines, std::size_t first, std::size_t end, float x, float y,
                           float width, const ParaDecoration& deco);
// The four rules of a box; flag bit 0: the side rules do not reach up, bit 8: nor down.
void emit_box_border_lines(std::vector<PageItem>& out, float left, float top, float right, float bottom,
                           const std::optional<doc::Border>& top_b, const std::optional<doc::Border>& bottom_b,
                           const std::optional<doc::Border>& left_b, const std::optional<doc::Border>& right_b,
                           uint16_t flags);
// Whether the paragraphs at `index` and `other` of the list share one border box.
bool para_borders_join(const doc::Document& document, const doc::Blocks& blocks, std::size_t index, bool neighbour,
                       std::size_t other);

}  // namespace penloom::layout
