// Cutting a laid-out table row at a height: lines, fills, rules and cell regions above the cut
// stay in the head; the rest moves up into a tail that starts the next page or column.

#include <algorithm>
#include <cmath>

#include "table_layout.hpp"

namespace penloom::layout {

namespace {

constexpr float kTol = 0.01f;
constexpr float kLeastTail = 4.f;

float line_bottom(const item::Paragraph& p, uint64_t k) {
  const auto& lines = p.layout->lines;
  return p.y + lines[k].top - lines[p.first_line].top + lines[k].height;
}
float line_top(const item::Paragraph& p, uint64_t k) {
  const auto& lines = p.layout->lines;
  return k < lines.size() ? p.y + lines[k].top - lines[p.first_line].top : p.y;
}
bool valid_piece(const item::Paragraph& p) {
  return p.first_line < p.end_line && p.end_line <= p.layout->lines.size();
}

// The first line of a paragraph piece that goes below the cut at `avail`: the first that does
// not end above it, moved up so that under widow and orphan control neither the paragraph's
// first line stays alone above the cut nor its last line goes alone below it.
uint64_t split_line(const item::Paragraph& p, float avail) {
  uint64_t k = p.first_line;
  while (k < p.end_line && line_bottom(p, k) <= avail + kTol) ++k;
  const uint64_t count = p.layout->lines.size();
  if (k > p.first_line && k < p.end_line && p.layout->props.widowControl && count >= 2) {
    if (p.end_line == count && count - k == 1 && k - p.first_line >= 2) --k;
    if (p.first_line == 0 && k == 1) k = 0;
  }
  return k;
}

PageItem cut_box(PageItem it, float top, float bottom, float new_top, float new_bottom) {
  (void)top, (void)bottom;
  if (auto* r = it.get<item::Rect>()) {
    r->y = new_top;
    r->h = std::max(new_bottom - new_top, 0.f);
  } else if (auto* c = it.get<item::CellRegion>()) {
    c->y = new_top;
    c->h = std::max(new_bottom - new_top, 0.f);
  }
  return it;
}

std::vector<PageItem> rules_at(const std::vector<PageItem>& rules, float y) {
  std::vector<PageItem> out = rules;
  for (PageItem& it : out)
    if (auto* l = it.get<item::Line>()) l->y1 = l->y2 = y;
  return out;
}

}  // namespace

std::optional<std::pair<TableRowLayout, TableRowLayout>> layout_table_row_split(const TableRowLayout& row, float y,
                                                                                bool strict) {
  const float height = row.height;
  if (!(y > 0 && y < height)) return std::nullopt;
  const float avail = y - std::min(std::max(row.bottom_reserve, 0.f), y);
  std::size_t own_len = SIZE_MAX;
  for (const PageItem& it : row.items)
    if (const auto* c = it.get<item::CellRegion>()) own_len = std::min(own_len, c->path.size());

  // Cells with their items, alignment undone.
  struct Work {
    std::vector<PageItem> items;
    std::optional<float> content_bottom;
    float content_top = 0;
    bool keeps = false, cut = false;
    std::optional<float> moving_top;
  };
  std::vector<Work> cells;
  if (row.cells.empty()) {
    Work all;
    all.items = row.items;
    cells.push_back(std::move(all));
  } else {
    for (const TableCellLayout& c : row.cells) {
      Work w;
      const uint64_t end = std::min<uint64_t>(c.item_end, row.items.size());
      for (uint64_t i = std::min(c.item_first, end); i < end; ++i) w.items.push_back(row.items[i]);
      w.content_bottom = c.content_bottom;
      w.content_top = c.content_top;
      if (c.alignment) {
        const CellAlignment& a = *c.alignment;
        for (uint64_t i = std::max(a.first, c.item_first); i < std::min<uint64_t>(a.end, end); ++i)
          layout_item_translate(w.items[i - c.item_first], 0, -a.offset);
        if (w.content_bottom) *w.content_bottom -= a.offset;
      }
      cells.push_back(std::move(w));
    }
  }

  // Classify.
  for (Work& w : cells) {
    auto moving = [&](float top) { w.moving_top = w.moving_top ? std::min(*w.moving_top, top) : top; };
    for (const PageItem& it : w.items) {
      if (const auto* p = it.get<item::Paragraph>()) {
        if (!valid_piece(*p)) continue;
        const uint64_t k = split_line(*p, avail);
        if (k > p->first_line) w.keeps = true;
        if (k < p->end_line) {
          const float top = line_top(*p, k);
          moving(top);
          if (top < avail - kTol && line_bottom(*p, k) > avail + kTol) w.cut = true;
        }
      } else if (const auto* c = it.get<item::CellRegion>()) {
        if (c->path.size() > own_len && c->y < y && c->y + c->h > y + kTol) moving(y);
      }
    }
  }
  bool any_keeps = false, any_moving = false;
  float least_moving = INFINITY;
  for (const Work& w : cells) {
    any_keeps |= w.keeps;
    if (w.moving_top) any_moving = true, least_moving = std::min(least_moving, *w.moving_top);
    if (strict && !w.keeps && w.cut) return std::nullopt;
  }
  if (!any_keeps || !any_moving) return std::nullopt;

  std::vector<float> shift(cells.size());
  float min_shift = INFINITY;
  float t = height - y;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    shift[i] = std::max(cells[i].moving_top.value_or(least_moving) - cells[i].content_top, 0.f);
    min_shift = std::min(min_shift, shift[i]);
    if (cells[i].moving_top)
      t = std::max(t, (cells[i].content_bottom ? *cells[i].content_bottom + row.bottom_reserve : height) - shift[i]);
  }
  const float tail_height = std::min(std::max(t, kLeastTail), std::max(height - min_shift, kLeastTail));
  const float bottom_offset = std::max(height - tail_height, 0.f);

  TableRowLayout head, tail;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Work& w = cells[i];
    const float sh = shift[i];
    TableCellLayout tc;
    tc.item_first = tail.items.size();
    tc.content_top = w.content_top;
    if (w.content_bottom) tc.content_bottom = *w.content_bottom - sh;
    for (const PageItem& it : w.items) {
      if (const auto* p = it.get<item::Paragraph>()) {
        if (!valid_piece(*p)) continue;
        const uint64_t k = split_line(*p, avail);
        if (k > p->first_line) {
          item::Paragraph a = *p;
          a.end_line = k;
          head.items.push_back(PageItem{std::move(a)});
        }
        if (k < p->end_line) {
          item::Paragraph b = *p;
          b.y = line_top(*p, k) - sh;
          b.first_line = k;
          tail.items.push_back(PageItem{std::move(b)});
        }
      } else if (const auto* l = it.get<item::Line>()) {
        const float top = std::min(l->y1, l->y2), bottom = std::max(l->y1, l->y2);
        if (bottom - top >= kTol) {
          const float u = bottom >= height - kTol ? bottom_offset : sh;
          if (top < y) {
            item::Line a = *l;
            a.y1 = top, a.y2 = std::min(bottom, y);
            head.items.push_back(PageItem{a});
          }
          if (bottom > y) {
            item::Line b = *l;
            b.y1 = std::max(top - u, 0.f), b.y2 = bottom - u;
            tail.items.push_back(PageItem{b});
          }
        } else if (top <= kTol) {
          head.items.push_back(it);
          PageItem b = it;
          b.get<item::Line>()->y1 = b.get<item::Line>()->y2 = 0;
          tail.items.push_back(std::move(b));
        } else if (top >= height - kTol) {
          PageItem a = it, b = it;
          a.get<item::Line>()->y1 = a.get<item::Line>()->y2 = y;
          layout_item_translate(b, 0, -bottom_offset);
          head.items.push_back(std::move(a));
          tail.items.push_back(std::move(b));
        } else if (top <= y) {
          head.items.push_back(it);
        } else {
          PageItem b = it;
          layout_item_translate(b, 0, -sh);
          tail.items.push_back(std::move(b));
        }
      } else {
        // Fills and cell regions are cut at y; nested cell regions likewise.
        const auto [top, bottom] = layout_item_vertical_span(it);
        if (top < y) head.items.push_back(cut_box(it, top, bottom, top, std::min(bottom, y)));
        if (bottom > y) {
          const float u = bottom >= height - kTol ? bottom_offset : sh;
          const float nt = std::max(top - u, 0.f);
          tail.items.push_back(cut_box(it, top, bottom, nt, std::max(bottom - u, nt)));
        }
      }
    }
    tc.item_end = tail.items.size();
    if (!row.cells.empty()) tail.cells.push_back(tc);
  }
  head.backgrounds = row.backgrounds;
  head.bottom_rules = rules_at(row.bottom_rules, y);
  head.continuing_merges = row.continuing_merges;
  head.continuing_merges.insert(head.continuing_merges.end(), row.ending_merges.begin(), row.ending_merges.end());
  head.height = y;
  head.bottom_reserve = row.bottom_reserve;
  tail.backgrounds = row.backgrounds;
  for (PageItem& it : tail.backgrounds)
    if (auto* r = it.get<item::Rect>()) r->h = std::max(r->h - (height - tail_height), 0.f);
  tail.bottom_rules = rules_at(row.bottom_rules, tail_height);
  tail.continuing_merges = row.continuing_merges;
  tail.ending_merges = row.ending_merges;
  tail.height = tail_height;
  tail.bottom_reserve = row.bottom_reserve;
  tail.border_below = row.border_below;
  return std::pair{std::move(head), std::move(tail)};
}

}  // namespace penloom::layout
