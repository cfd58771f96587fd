// Paragraph items: the lines item, the shading fill and the border box around them.

#include "paragraph_items.hpp"

#include <algorithm>
#include <cmath>

namespace penloom::layout {

namespace {

bool drawn(const std::optional<doc::Border>& b) {
  return b && b->style != doc::BorderStyle::none && std::isfinite(b->width) && b->width > 0;
}

float drawn_width(const doc::Border& b) {
  return b.style == doc::BorderStyle::thick ? std::max(b.width, 1.5f) : std::max(b.width, 0.25f);
}

uint32_t rgb_of(const std::optional<doc::Rgb>& c) {
  return c ? (uint32_t{(*c)[0]} << 16) | (uint32_t{(*c)[1]} << 8) | (*c)[2] : 0;
}

PageItem rule(const doc::Border& b, float x0, float y0, float x1, float y1) {
  return PageItem{item::Line{drawn_width(b), x0, y0, x1, y1, rgb_of(b.color), static_cast<uint8_t>(b.style)}};
}

bool borders_equal(const std::optional<doc::Border>& a, const std::optional<doc::Border>& b) {
  if (!a || !b) return !a && !b;
  return a->color == b->color && a->width == b->width && a->space == b->space && a->style == b->style;
}

}  // namespace

float border_extent(const std::optional<doc::Border>& b) {
  if (!drawn(b)) return 0;
  const float e = b->width + b->space;
  return std::isfinite(e) && e > 0 ? e : 0.f;
}

void emit_box_border_lines(std::vector<PageItem>& out, float left, float top, float right, float bottom,
                           const std::optional<doc::Border>& t, const std::optional<doc::Border>& b,
                           const std::optional<doc::Border>& l, const std::optional<doc::Border>& r, uint16_t flags) {
  const auto half = [](const std::optional<doc::Border>& side, const std::optional<doc::Border>& self) {
    return drawn(side) ? drawn_width(*side) / 2 : drawn_width(*self) / 2;
  };
  if (drawn(t)) out.push_back(rule(*t, left - half(l, t), top, right + half(r, t), top));
  if (drawn(b)) out.push_back(rule(*b, left - half(l, b), bottom, right + half(r, b), bottom));
  const auto side = [&](const std::optional<doc::Border>& s, float x) {
    if (!drawn(s)) return;
    const float up = (flags & 1) ? 0.f : half(t, s);
    const float down = (flags & 0x100) ? 0.f : half(b, s);
    out.push_back(rule(*s, x, top - up, x, bottom + down));
  };
  side(l, left);
  side(r, right);
}

float emit_paragraph_items(std::vector<PageItem>& out, const doc::StoryRef& story, const doc::BlockPath& path,
                           const loom::Arc<ParaLines>& lines, std::size_t first, std::size_t end, float x, float y,
                           float width, const ParaDecoration& deco) {
  const auto& L = lines->lines;
  if (first >= L.size() || end < 1 || end > L.size() || end <= first) return y;
  const float bottom = y + L[end - 1].top + L[end - 1].height - L[first].top;
  const doc::ParaFormat& pf = lines->props;
  const auto fin = [](float v) { return std::isfinite(v) ? v : 0.f; };
  float left_indent = std::min(fin(pf.indentLeft), fin(pf.indentLeft) + fin(pf.indentFirst));
  float right_indent = fin(pf.indentRight);
  if (pf.bidi) std::swap(left_indent, right_indent);
  const float text_left = x + left_indent, text_right = x + width - right_indent;
  const float box_top = y - deco.top_space - deco.gap, box_bottom = bottom + deco.bottom_space;
  std::optional<item::Rect> fill;
  const std::optional<doc::Borders>& borders = pf.borders;
  if (!borders) {
    if (pf.shading) fill = item::Rect{text_left, box_top, text_right - text_left, box_bottom - box_top, rgb_of(pf.shading), 0};
  } else {
    const float outer_left = text_left - border_extent(borders->left);
    const float outer_right = text_right + border_extent(borders->right);
    if (pf.shading) {
      const float s = borders->left ? borders->left->space : 4.f;
      const float l = std::min(outer_left, text_left - s), r = std::max(outer_right, text_right + s);
      fill = item::Rect{l, box_top, r - l, box_bottom - box_top, rgb_of(pf.shading), 0};
    }
  }
  if (fill) {
    if (!(std::isfinite(fill->x) && std::isfinite(fill->y) && std::isfinite(fill->w) && std::isfinite(fill->h)))
      fill = item::Rect{};
    fill->w = std::max(0.f, fill->w);
    fill->h = std::max(0.f, fill->h);
    out.push_back(PageItem{*fill});
  }
  out.push_back(PageItem{item::Paragraph{path, story, lines, first, end, x, y, 0}});
  if (borders) {
    const float outer_left = text_left - border_extent(borders->left);
    const float outer_right = text_right + border_extent(borders->right);
    const float left = outer_left + (drawn(borders->left) ? drawn_width(*borders->left) / 2 : 0.f);
    const float right = outer_right - (drawn(borders->right) ? drawn_width(*borders->right) / 2 : 0.f);
    std::optional<doc::Border> top, bot;
    float t = box_top, b = box_bottom;
    if (drawn(borders->top) && deco.top_space > 0) {
      top = borders->top;
      t = y - deco.gap - borders->top->space - drawn_width(*top) / 2;
    }
    if (drawn(borders->bottom) && deco.bottom_space > 0) {
      bot = borders->bottom;
      b = bottom + borders->bottom->space + drawn_width(*bot) / 2;
    }
    const uint16_t flags = static_cast<uint16_t>((deco.join_prev ? 1 : 0) | (deco.join_next ? 0x100 : 0));
    emit_box_border_lines(out, left, t, right, b, top, bot, borders->left, borders->right, flags);
  }
  return bottom;
}

bool para_borders_join(const doc::Document& d, const doc::Blocks& blocks, std::size_t index, bool neighbour,
                       std::size_t other) {
  if (!neighbour || index >= blocks.size() || other >= blocks.size()) return false;
  const doc::Paragraph* a = blocks[index]->para();
  const doc::Paragraph* b = blocks[other]->para();
  if (!a || !b) return false;
  if ((a->text.empty() && a->section) || (b->text.empty() && b->section)) return false;
  const doc::ParaFormat fa = d.styles->effective_para_props(a->props, nullptr);
  const doc::ParaFormat fb = d.styles->effective_para_props(b->props, nullptr);
  if (!fa.borders || !fb.borders) return false;
  const doc::Borders &x = *fa.borders, &y = *fb.borders;
  if (!(borders_equal(x.top, y.top) && borders_equal(x.left, y.left) && borders_equal(x.bottom, y.bottom) &&
        borders_equal(x.right, y.right) && borders_equal(x.between, y.between) && borders_equal(x.inside_v, y.inside_v)))
    return false;
  return std::isfinite(fa.indentLeft) && std::isfinite(fa.indentRight) && fa.indentLeft == fb.indentLeft &&
         fa.indentRight == fb.indentRight;
}

}  // namespace penloom::layout
