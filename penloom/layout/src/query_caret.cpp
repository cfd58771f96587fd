// Caret movement by lines and pages over the laid-out document.

#include <algorithm>
#include <cmath>

#include "penloom/layout/query_position.hpp"

namespace penloom::layout {

namespace {

constexpr float kCoverSlack = 2;

float horizontal_distance(const LineHitBox& b, float g) { return std::max({b.left - g, g - b.right, 0.f}); }

// Upward the box with the greatest top (the later on ties), downward the least (the earlier).
const LineHitBox* nearest_row(const std::vector<const LineHitBox*>& boxes, bool up) {
  const LineHitBox* best = nullptr;
  for (const LineHitBox* b : boxes)
    if (!best || (up ? b->top >= best->top : b->top < best->top)) best = b;
  return best;
}

// Index of the first element where two paths differ within their common length, or none.
std::optional<std::size_t> first_difference(const doc::BlockPath& a, const doc::BlockPath& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return std::nullopt;
}

// Another cell of the same table row differs at a cell index (every third path element from 2).
bool differs_at_cell(const doc::BlockPath& a, const doc::BlockPath& b) {
  const auto i = first_difference(a, b);
  return i && *i % 3 == 2;
}

// The box of the nearest row in the direction (a line, or the line with the lines of the other
// cells of its table row) nearest to the goal x.
const LineHitBox* pick_line_in_direction(const std::vector<const LineHitBox*>& boxes, float g, bool up) {
  const LineHitBox* b0 = nearest_row(boxes, up);
  if (!b0) return nullptr;
  auto in_row = [&](const LineHitBox* b) {
    if (b->item->path == b0->item->path) return b->line == b0->line;
    return differs_at_cell(b->item->path, b0->item->path);
  };
  const LineHitBox* best = nullptr;
  float best_d = 0;
  for (const LineHitBox* b : boxes) {
    if (!in_row(b)) continue;
    const float d = horizontal_distance(*b, g);
    if (!best || d < best_d || (d == best_d && (up ? b->top > best->top : b->top < best->top))) best = b, best_d = d;
  }
  return best;
}

bool line_between(bool up, const LineHitBox& chosen, const doc::BlockPath& caret, const LineHitBox& s) {
  if (up ? !(s.top > chosen.top) : !(s.top < chosen.top)) return false;
  const doc::BlockPath& sp = s.item->path;
  const doc::BlockPath& cp = chosen.item->path;
  // A nearer line of the caret's own paragraph or of the chosen one counts too: a short line
  // that the goal x does not reach is still the next line down, never skipped.
  const bool between = sp == caret || sp == cp || (up ? (cp < sp && sp < caret) : (caret < sp && sp < cp));
  if (!between) return false;
  return !differs_at_cell(caret, sp) && !differs_at_cell(cp, sp);
}

doc::Pos at_x(const doc::StoryRef& story, const LineHitBox& b, float g) {
  doc::Pos p;
  p.story = story;
  p.path = b.item->path;
  const ParaLines& L = *b.item->layout;
  p.off = L.layout ? (*L.layout)->offset_at_x(b.line, g - b.item->x) : L.lines[b.line].start;
  return p;
}

std::vector<const LineHitBox*> candidates(const std::vector<LineHitBox>& boxes, float m, bool up) {
  std::vector<const LineHitBox*> out;
  for (const LineHitBox& b : boxes) {
    const float mid = (b.top + b.bottom) * 0.5f;
    if (up ? (m >= b.bottom && m - 1 > mid) : (m <= b.top && m + 1 < mid)) out.push_back(&b);
  }
  return out;
}

}  // namespace

std::optional<SteppedPos> layout_line_step(const LaidOutDocument& d, const doc::Pos& caret, uint64_t page_hint,
                                           bool use_goal_x, float goal_x, int32_t direction) {
  const auto c = layout_position_to_point(d, caret, page_hint);
  if (!c || c->page >= d.pages.size()) return std::nullopt;
  const bool up = direction < 0;
  const float g = use_goal_x ? goal_x : c->x;
  const float m = c->y + c->height * 0.5f;
  const std::vector<LineHitBox> boxes = layout_line_boxes(d.pages[c->page], caret.story);
  const std::vector<const LineHitBox*> cands = candidates(boxes, m, up);
  std::vector<const LineHitBox*> covering;
  for (const LineHitBox* b : cands)
    if (b->left - kCoverSlack <= g && g <= b->right + kCoverSlack) covering.push_back(b);
  const LineHitBox* chosen = nullptr;
  if (!covering.empty()) {
    chosen = nearest_row(covering, up);
    std::vector<const LineHitBox*> between;
    for (const LineHitBox* b : cands)
      if (line_between(up, *chosen, caret.path, *b)) between.push_back(b);
    if (!between.empty()) chosen = pick_line_in_direction(between, g, up);
  } else {
    chosen = pick_line_in_direction(cands, g, up);
  }
  if (chosen) return SteppedPos{at_x(caret.story, *chosen, g), g};
  // Onto the page before or after.
  if (up ? c->page == 0 : c->page + 1 >= d.pages.size()) return std::nullopt;
  const std::vector<LineHitBox> other = layout_line_boxes(d.pages[up ? c->page - 1 : c->page + 1], caret.story);
  std::vector<const LineHitBox*> all;
  for (const LineHitBox& b : other) all.push_back(&b);
  const LineHitBox* edge = nearest_row(all, up);
  if (!edge) return std::nullopt;
  return SteppedPos{at_x(caret.story, *edge, g), g};
}

std::optional<doc::Pos> layout_page_step(const LaidOutDocument& d, const doc::Pos& caret, uint64_t page_hint,
                                         float goal_x, float target_y, int32_t direction) {
  const auto c = layout_position_to_point(d, caret, page_hint);
  if (!c || c->page >= d.pages.size()) return std::nullopt;
  const bool up = direction < 0;
  const std::vector<LineHitBox> boxes = layout_line_boxes(d.pages[c->page], caret.story);
  const LineHitBox* best = nullptr;
  float best_v = 0, best_h = 0;
  for (const LineHitBox* b : candidates(boxes, c->y + c->height * 0.5f, up)) {
    const float v = std::max({b->top - target_y, target_y - b->bottom, 0.f});
    const float h = horizontal_distance(*b, goal_x);
    if (!best || v < best_v || (v == best_v && h < best_h)) best = b, best_v = v, best_h = h;
  }
  if (!best) return std::nullopt;
  return at_x(caret.story, *best, goal_x);
}

}  // namespace penloom::layout
