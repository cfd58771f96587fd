// Position to point and hit testing on a laid-out document.

#include "penloom/layout/query_position.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace penloom::layout {

namespace {

constexpr float kMinCaret = 4;
constexpr float kLineSlack = 4;

float fin(float v) { return std::isfinite(v) ? v : 0.f; }
// min and max that pass over a NaN operand.
float nmin(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float nmax(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// The page's items in walk order: the body alone for the body story; headers, footers and then
// the body for a part story.
template <class F> void walk_items(const LaidOutPage& page, const doc::StoryRef& story, F&& f) {
  if (story.is_part()) {
    for (const PageItem& it : page.header_items) f(it);
    for (const PageItem& it : page.footer_items) f(it);
  }
  for (const PageItem& it : page.items) f(it);
}

std::vector<ParagraphPiece> part_pieces_on(const LaidOutDocument& d, uint64_t page, const doc::StoryRef& story,
                                           const doc::BlockPath& path) {
  std::vector<ParagraphPiece> out;
  walk_items(d.pages[page], story, [&](const PageItem& it) {
    if (const auto* p = it.get<item::Paragraph>(); p && p->story == story && p->path == path) out.push_back({page, p});
  });
  return out;
}

bool starts_with(const doc::BlockPath& p, const doc::BlockPath& prefix) {
  return p.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), p.begin());
}

float interval_distance(float v, float lo, float hi) {
  if (v < lo) return lo - v;
  if (v > hi) return v - hi;
  return 0;
}

}  // namespace

std::vector<LineHitBox> layout_line_boxes(const LaidOutPage& page, const doc::StoryRef& story) {
  std::vector<LineHitBox> boxes;
  walk_items(page, story, [&](const PageItem& it) {
    const auto* p = it.get<item::Paragraph>();
    if (!p || !(p->story == story) || p->rotation != 0) return;
    const auto& lines = p->layout->lines;
    if (p->first_line >= lines.size()) return;
    for (uint64_t i = p->first_line; i < p->end_line && i < lines.size(); ++i) {
      LineHitBox b{p, i};
      b.top = p->y + lines[i].top - lines[p->first_line].top;
      b.bottom = b.top + lines[i].height;
      b.left = p->x + lines[i].left;
      b.right = p->x + lines[i].right;
      boxes.push_back(b);
    }
  });
  return boxes;
}

uint64_t line_of_offset(const ParaLines& L, uint64_t offset) {
  const std::size_t n = L.lines.size();
  if (n == 0) return 0;
  for (std::size_t b = 0; b + 1 < n; ++b) {
    if (offset < L.lines[b + 1].start) return b;
    const PageLineEnd k = L.lines[b].end_kind;
    const bool hard = k == PageLineEnd::line_break || k == PageLineEnd::page_break || k == PageLineEnd::column_break;
    if (hard && offset < L.lines[b].end) return b;
  }
  return n - 1;
}

std::vector<ParagraphPiece> layout_paragraph_pieces(const LaidOutDocument& d, const doc::StoryRef& story,
                                                    const doc::BlockPath& path, uint64_t page_hint) {
  std::vector<ParagraphPiece> out;
  if (story.is_body()) {
    auto it = d.block_index.find(StoryPathKey{story, path});
    if (it == d.block_index.end()) return out;
    for (auto [page, index] : it->second) {
      if (page >= d.pages.size() || index >= d.pages[page].items.size()) continue;
      if (const auto* p = d.pages[page].items[index].get<item::Paragraph>()) out.push_back({page, p});
    }
    return out;
  }
  const uint64_t count = d.pages.size();
  uint64_t start = count;
  if (page_hint < count) {
    out = part_pieces_on(d, page_hint, story, path);
    if (!out.empty()) start = page_hint;
  }
  if (start == count) {
    for (uint64_t p = 0; p < count && out.empty(); ++p) {
      out = part_pieces_on(d, p, story, path);
      if (!out.empty()) start = p;
    }
    if (out.empty()) return out;
  }
  uint64_t lo = UINT64_MAX, hi = 0, lines = 0;
  for (const ParagraphPiece& pc : out) {
    lo = std::min(lo, pc.item->first_line);
    hi = std::max(hi, pc.item->end_line);
    lines = pc.item->layout->lines.size();
  }
  for (uint64_t p = start; lo > 0 && p > 0;) {
    --p;
    auto more = part_pieces_on(d, p, story, path);
    if (more.empty()) break;
    for (const ParagraphPiece& pc : more) lo = std::min(lo, pc.item->first_line);
    out.insert(out.end(), more.begin(), more.end());
  }
  for (uint64_t p = start + 1; hi < lines && p < count; ++p) {
    auto more = part_pieces_on(d, p, story, path);
    if (more.empty()) break;
    for (const ParagraphPiece& pc : more) hi = std::max(hi, pc.item->end_line);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

std::optional<CaretRect> layout_position_to_point(const LaidOutDocument& d, const doc::Pos& pos, uint64_t page_hint) {
  for (const ParagraphPiece& pc : layout_paragraph_pieces(d, pos.story, pos.path, page_hint)) {
    const item::Paragraph& it = *pc.item;
    const ParaLines& L = *it.layout;
    const uint64_t line = line_of_offset(L, pos.off);
    if (it.first_line >= L.lines.size() || line >= L.lines.size()) return std::nullopt;
    if (line < it.first_line || line >= it.end_line) continue;
    if (!L.layout) return std::nullopt;
    const ParaLayout& pl = **L.layout;
    std::optional<float> cx = pl.caret_x_on_line(line, pos.off);
    if (!cx) return std::nullopt;
    float caret_x = *cx;
    // Trailing spaces that run past the line's right end put the caret at that end (or at the
    // end of the last visible item, when that lies further right).
    if (line < pl.lines.size() && pl.lines[line].visual_order.empty()) {
      const ParaLine& pline = pl.lines[line];
      float visible = pline.item_xs.empty() ? pline.left : pline.item_xs.front();
      for (uint64_t i = pline.end_item; i-- > pline.first_item;) {
        if (i >= pl.items.size()) continue;
        const LayoutItemKind k = pl.items[i].kind;
        if (k == LayoutItemKind::space || k == LayoutItemKind::tab || k == LayoutItemKind::lineBreak ||
            k == LayoutItemKind::pageBreak || k == LayoutItemKind::columnBreak || k == LayoutItemKind::ignored)
          continue;
        const uint64_t e = i + 1 - pline.first_item;
        visible = e < pline.item_xs.size() ? pline.item_xs[e] : pline.left;
        break;
      }
      caret_x = nmin(caret_x, nmax(visible, L.lines[line].right));
    }
    const PageLine& ln = L.lines[line];
    const float first_top = L.lines[it.first_line].top;
    const float a = nmin(ln.ascent, ln.baseline - ln.top);
    const float dsc = nmin(ln.descent, ln.top + ln.height - ln.baseline);
    const float base = ln.baseline - first_top, tp = ln.top - first_top;
    float top_offset = nmax(base - a, tp);
    float length = base + dsc - top_offset;
    if (std::isnan(length)) length = kMinCaret;
    else if (std::isinf(length) && length > 0) length = 0;
    else length = std::max(length, kMinCaret);
    caret_x = fin(caret_x);
    top_offset = fin(top_offset);
    CaretRect r;
    r.page = pc.page;
    switch (it.rotation) {
      case 1: r.x = it.x - top_offset - length, r.y = it.y + caret_x, r.width = length; break;
      case 2: r.x = it.x + top_offset, r.y = it.y - caret_x, r.width = length; break;
      default: r.x = it.x + caret_x, r.y = it.y + top_offset, r.height = length; break;
    }
    r.x = fin(r.x), r.y = fin(r.y);
    r.width = std::max(r.width, 0.f), r.height = std::max(r.height, 0.f);
    return r;
  }
  return std::nullopt;
}

std::optional<doc::Pos> layout_hit_test(const LaidOutDocument& d, uint64_t page_index, float x, float y,
                                        const doc::StoryRef& story) {
  if (page_index >= d.pages.size()) return std::nullopt;
  const LaidOutPage& page = d.pages[page_index];
  // The innermost table cell that holds the point keeps the hit among its own lines.
  const item::CellRegion* cell = nullptr;
  walk_items(page, story, [&](const PageItem& it) {
    const auto* c = it.get<item::CellRegion>();
    if (!c || c->hit_ignored || !(c->story == story)) return;
    if (!(x >= c->x && x <= c->x + c->w && y >= c->y && y <= c->y + c->h)) return;
    if (!cell || c->path.size() >= cell->path.size()) cell = c;
  });
  const std::vector<LineHitBox> boxes = layout_line_boxes(page, story);
  if (boxes.empty()) return std::nullopt;
  auto in_cell = [&](const LineHitBox& b) {
    if (!cell) return false;
    doc::BlockPath prefix = cell->path;
    prefix.push_back(static_cast<uint32_t>(cell->row));
    prefix.push_back(static_cast<uint32_t>(cell->cell));
    return b.item->path.size() > prefix.size() && starts_with(b.item->path, prefix);
  };
  const bool any_in_cell = std::any_of(boxes.begin(), boxes.end(), in_cell);
  const LineHitBox* best = nullptr;
  float best_score = std::numeric_limits<float>::infinity();
  for (const LineHitBox& b : boxes) {
    if (any_in_cell && !in_cell(b)) continue;
    const float dy = interval_distance(y, b.top, b.bottom);
    const float dx = interval_distance(x, b.left - kLineSlack, b.right + kLineSlack);
    float score = 4 * dy + dx;
    if (std::isnan(score)) score = std::numeric_limits<float>::infinity();
    if (!best || score < best_score) best = &b, best_score = score;
  }
  const ParaLines& L = *best->item->layout;
  doc::Pos pos;
  pos.story = story;
  pos.path = best->item->path;
  if (L.layout) pos.off = (*L.layout)->offset_at_x(best->line, x - best->item->x);
  else pos.off = L.lines[best->line].start;
  return pos;
}

}  // namespace penloom::layout
