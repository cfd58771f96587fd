#pragma once
// Position queries on a laid-out document: where a document position is shown (its page and
// caret rectangle) and which position lies under a point of a page. They read the laid-out
// document only, never lay anything out again: a body paragraph is found through the block
// index in constant time, a part paragraph (header, footer, note, text box) by walking pages
// from the caller's page hint while its lines are not all covered.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "penloom/doc/position.hpp"
#include "penloom/layout/laid_out.hpp"

namespace penloom::layout {

// A piece of a laid-out paragraph: the page that shows it and its paragraph item there.
struct ParagraphPiece {
  uint64_t page = 0;
  const item::Paragraph* item = nullptr;
};

struct CaretRect {
  uint64_t page = 0;
  float x = 0, y = 0;
  float height = 0;  // horizontal text
  float width = 0;   // text turned a quarter turn
};

// One horizontal line of a paragraph piece on a page, in page points.
struct LineHitBox {
  const item::Paragraph* item = nullptr;
  uint64_t line = 0;
  float top = 0, bottom = 0, left = 0, right = 0;
};

// The horizontal lines of `story` on a page, in walk order (headers, footers and the body for a
// part story; the body alone for the body) and line order.
std::vector<LineHitBox> layout_line_boxes(const LaidOutPage& page, const doc::StoryRef& story);

// A caret position and the x the engine keeps for the next vertical step (the sticky column).
struct SteppedPos {
  doc::Pos pos;
  float goal_x = 0;
};

// Line up (direction < 0) or down from the caret, at the goal x (the caret's own x unless
// `use_goal_x`); past the page's first or last line onto the nearest line of the page before or
// after. None at the document's first or last line, or for a caret not laid out.
std::optional<SteppedPos> layout_line_step(const LaidOutDocument& doc, const doc::Pos& caret, uint64_t page_hint,
                                           bool use_goal_x, float goal_x, int32_t direction);

// Page up or down within the caret's page: the line in the direction of travel nearest to
// `target_y`, at the goal x.
std::optional<doc::Pos> layout_page_step(const LaidOutDocument& doc, const doc::Pos& caret, uint64_t page_hint,
                                         float goal_x, float target_y, int32_t direction);

// Where an object anchored at a position is drawn: its placement item and the page it is on.
struct ObjectPlacement {
  item::Object item;
  uint64_t page = 0;
};

// The object anchored at `anchor` (its anchor character's offset), looked for on the preferred
// page first and then on every page in order; on a page, the body from its last item, then the
// header and footer items.
std::optional<ObjectPlacement> layout_find_object_any_page(const LaidOutDocument& doc, const doc::Pos& anchor,
                                                           uint64_t preferred_page);

// Every placement of the document by anchor, built in one pass; then a hash lookup and a binary
// search per question.
class ObjectIndex {
 public:
  // The placement on `page`, or else the object's first placement.
  const ObjectPlacement* placement(const doc::Pos& anchor, uint64_t page) const;

 private:
  friend ObjectIndex layout_object_index(const LaidOutDocument& doc);
  struct AnchorHash {
    std::size_t operator()(const doc::Pos& p) const noexcept;
  };
  struct AnchorEq {
    bool operator()(const doc::Pos& a, const doc::Pos& b) const noexcept {
      return a.story == b.story && a.path == b.path && a.off == b.off;
    }
  };
  std::unordered_map<doc::Pos, std::vector<ObjectPlacement>, AnchorHash, AnchorEq> entries_;
};
ObjectIndex layout_object_index(const LaidOutDocument& doc);

// The line of a laid-out paragraph that holds `offset`: an offset at a soft line end belongs to
// the next line; one before the end of a line ended by a hard break stays on it.
uint64_t line_of_offset(const ParaLines& lines, uint64_t offset);

std::vector<ParagraphPiece> layout_paragraph_pieces(const LaidOutDocument& doc, const doc::StoryRef& story,
                                                    const doc::BlockPath& path, uint64_t page_hint);

// The caret rectangle of a position; none when its paragraph is not laid out.
std::optional<CaretRect> layout_position_to_point(const LaidOutDocument& doc, const doc::Pos& pos,
                                                  uint64_t page_hint);

// The position under a point of page `page` in `story`: the nearest line, scored by four times
// the vertical distance plus the horizontal one (with 4 points of slack on each side), a table
// cell that holds the point keeping its own lines. None for a page past the end or a story with
// no horizontal text on the page.
std::optional<doc::Pos> layout_hit_test(const LaidOutDocument& doc, uint64_t page, float x, float y,
                                        const doc::StoryRef& story);

}  // namespace penloom::layout
