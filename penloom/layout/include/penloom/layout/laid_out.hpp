#pragma once
// The laid-out document: pages with their size in points and their positioned items, and an
// index from paragraphs to the places where they were laid out. The page pass builds it and
// nothing changes it afterwards, so it is shared freely between readers (the engine keeps the
// last one behind a reference count). Coordinates are page points, origin at the page's top-left
// corner, y growing downwards.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "loom/base/arc.hpp"
#include "penloom/doc/anchor.hpp"
#include "penloom/doc/section_props.hpp"
#include "penloom/doc/position.hpp"
#include "penloom/layout/para_lines.hpp"

namespace penloom::layout {

inline constexpr uint32_t kNoPageNumber = 0xFFFFFFFFu;

namespace item {
// Lines [first_line, end_line) of a laid-out paragraph; (x, y) is the top-left of the first
// shown line; a line's page y is y + line.top - lines[first_line].top.
struct Paragraph {
  doc::BlockPath path;
  doc::StoryRef story;
  loom::Arc<ParaLines> layout;
  uint64_t first_line = 0, end_line = 0;
  float x = 0, y = 0;
  uint8_t rotation = 0;
};
// A filled shape: `shape` 0 a rectangle, 1 an ellipse; `fill` a colour 0xRRGGBB.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  uint32_t fill = 0;
  uint8_t shape = 0;
};
// A stroke: `color` 0xRRGGBB, `style` a dash code (0 solid; 1 the outline view's sign bars; 8
// the outline view's collapsed-heading underline).
struct Line {
  float width = 0.5f;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t color = 0;
  uint8_t style = 0;
};
// One cell of a table row on the page; the cell's paragraphs follow as their own items.
struct CellRegion {
  doc::BlockPath path;  // the table's
  doc::StoryRef story;
  float x = 0, y = 0, w = 0, h = 0;
  uint64_t row = 0, cell = 0;
  bool hit_ignored = false;
  bool merged_continue = false;  // the cell continues a vertical merge from the row above
  bool overflow = false;         // the cell's content does not fit its fixed width or exact height
};
// A floating object of a paragraph where the page pass placed it: `object` indexes the anchor
// paragraph's objects, `anchor_offset` is the byte offset of its anchor character; `rotation` in
// degrees within [0, 360), `flip` bit 0 horizontal and bit 8 vertical. A behind-text object is
// painted before the text of its page, every other one after it, each group in `z` order.
struct Object {
  doc::BlockPath path;
  doc::StoryRef story;
  uint64_t object = 0;
  uint64_t anchor_offset = 0;
  float x = 0, y = 0, w = 0, h = 0;
  float rotation = 0;
  uint32_t flip = 0;
  uint32_t z = 0;
  doc::WrapKind wrap = doc::WrapKind::square;
};
}  // namespace item

struct PageItem {
  std::variant<item::Paragraph, item::Rect, item::Line, item::CellRegion, item::Object> value;

  template <class T> const T* get() const { return std::get_if<T>(&value); }
  template <class T> T* get() { return std::get_if<T>(&value); }
};

// Moves an item and everything in it.
void layout_item_translate(PageItem& item, float dx, float dy);
// (top, bottom) of an item; a paragraph piece with no lines in range spans (y, y).
std::pair<float, float> layout_item_vertical_span(const PageItem& item);
// The part of the items above `limit` (widened by half a point): whole items that start above
// it, the lines of paragraph items that end above it (the first paragraph keeps at least its
// first line), fills and rules cut at it.
std::vector<PageItem> layout_items_clip_at(std::vector<PageItem> items, float limit);
// The number of shown lines of a paragraph item (at least 1), 1 for any other item.
uint64_t items_line_count(const PageItem& item);

struct LaidOutPage {
  std::vector<PageItem> items;
  std::vector<uint64_t> item_origins;
  std::vector<PageItem> header_items;
  std::vector<PageItem> footer_items;
  std::vector<doc::BlockPath> tables;
  std::vector<std::pair<uint64_t, loom::Arc<doc::SectionProps>>> sections;
  std::optional<uint32_t> header_part;
  std::optional<uint32_t> footer_part;
  uint64_t section = 0;
  float body_x = 0, body_y = 0, body_w = 0, body_h = 0;
  uint64_t first_block = 0;
  float width = 0, height = 0;
  uint32_t number = kNoPageNumber;
  doc::NumFormat number_format = doc::NumFormat::Decimal;
};

struct StoryPathKey {
  doc::StoryRef story;
  doc::BlockPath path;
  friend bool operator==(const StoryPathKey& a, const StoryPathKey& b) {
    return a.story.kind == b.story.kind && a.story.id == b.story.id && a.path == b.path;
  }
};
struct StoryPathHash {
  std::size_t operator()(const StoryPathKey& k) const noexcept;
};

// How many page passes a layout took, and which of their bounds it reached.
struct PassReport {
  uint32_t passes = 0;
  uint32_t restarts = 0;
  uint32_t footnote_passes = 1;
  uint32_t pageref_passes = 0;
  uint32_t textbox_passes = 0;
  uint32_t float_passes = 0;  // passes run again because floats moved
  // Names of the bounds reached: "restarts", "footnote passes", "page reference passes",
  // "linked text box passes", "carried note pages", "balancing trials", "float passes".
  std::vector<std::string> limits;
  bool hit(std::string_view name) const;
};

struct LaidOutDocument {
  std::vector<LaidOutPage> pages;
  std::unordered_map<StoryPathKey, std::vector<std::pair<uint64_t, uint64_t>>, StoryPathHash> block_index;
  double elapsed_ms = 0;
  uint64_t layout_count = 0;
  PassReport report;
};

}  // namespace penloom::layout
