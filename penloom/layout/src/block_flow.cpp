// Regions laid out as one column (headers, footers, notes, table cells) and the flow of tables
// through the body's columns and pages.
//
// Tables in regions are laid out by the table layouter (table_layout.cpp) and stacked row by
// row; body tables flow through table_flow.cpp.

#include <algorithm>
#include <cmath>

#include "paragraph_items.hpp"
#include "pass_state.hpp"
#include "table_layout.hpp"

namespace penloom::layout {

namespace {

float fin(float v, float dflt = 0) { return std::isfinite(v) ? v : dflt; }

// Tables nested deeper than this are left out of the region they stand in.
constexpr uint32_t kMaxRegionTableDepth = 8;

}  // namespace

std::optional<ListLabel> next_list_label(PassState& st, const doc::Paragraph& para) {
  std::optional<doc::NumRef> ref = para.props.numbering;
  if (!ref) {
    const std::string style = para.props.style.value_or("Normal");
    auto it = st.style_lists.find(style);
    if (it == st.style_lists.end()) {
      doc::ParaProps only_style;
      only_style.style = style;
      it = st.style_lists.emplace(style, st.doc.styles->effective_para_props(only_style, nullptr).numbering).first;
    }
    ref = it->second;
  }
  if (!ref || ref->num == 0) return std::nullopt;
  if (!st.numbering) st.numbering.emplace(*st.doc.numbering);
  const std::optional<doc::ListLabel> label = st.counters.next_label_indexed(*st.numbering, ref->num, ref->level);
  if (!label) return std::nullopt;
  return numbering_label_record(st.doc, para, label->labelText);
}

LaidStory layout_block_flow(PassState& st, const doc::Blocks& blocks, const doc::StoryRef& story,
                            const doc::BlockPath& prefix, float width, uint32_t depth) {
  LaidStory out;
  float cursor = 0;
  std::optional<PrevPara> prev;
  const std::size_t n = blocks.size();
  std::size_t i = 0;
  for (const doc::SharedBlock& b : blocks) {
    doc::BlockPath path = prefix;
    path.push_back(static_cast<uint32_t>(i));
    const bool last = i + 1 == n;
    ++i;
    if (const doc::Paragraph* p = b->para()) {
      loom::Arc<ParaLines> lines = para_lines(st.ctx, st.doc, *p, width, st.fields, st.line_options, next_list_label(st, *p));
      if (lines->page_count_fields && st.track_page_counts) st.page_count_fields_seen = true;
      const doc::ParaFormat& pf = lines->props;
      float before = fin(pf.spaceBefore);
      float space = 0;
      const bool same_style = prev && prev->style == pf.style;
      float prev_after = prev ? prev->space_after : 0;
      if (same_style && prev->contextual) {
        cursor -= prev_after;
        before = std::max(before - prev_after, 0.f);
        prev_after = 0;
      }
      if (same_style && pf.contextualSpacing) before = 0;
      if (!prev) {
        space = pf.spaceBeforeAuto && i == 1 ? 0 : before;
      } else if (before > 0 && prev_after > 0 && !st.doc.settings.sumParagraphSpacing) {
        space = std::max(0.f, before - prev_after);
      } else {
        space = std::max(0.f, before);
      }
      const float top = cursor + space;
      const bool boxed = pf.borders.has_value();  // without borders nothing joins
      const bool join_prev = boxed && para_borders_join(st.doc, blocks, i - 1, i > 1, i - 2);
      const bool join_next = boxed && para_borders_join(st.doc, blocks, i - 1, true, i);
      ParaDecoration deco;
      deco.top_space = pf.borders && !join_prev ? border_extent(pf.borders->top) : 0.f;
      deco.bottom_space = pf.borders && !join_next ? border_extent(pf.borders->bottom) : 0.f;
      deco.join_prev = join_prev;
      deco.join_next = join_next;
      if (!lines->lines.empty()) {
        const float y = top + std::max(0.f, lines->lines.front().top) + deco.top_space;
        emit_paragraph_items(out.items, story, path, lines, 0, lines->lines.size(), 0, y, width, deco);
        for (const PageLine& l : lines->lines) out.cuts.push_back(y + l.top + l.height - lines->lines.front().top);
      }
      float after = fin(pf.spaceAfter);
      if (last && pf.spaceAfterAuto) after = 0;
      const float bottom = top + deco.top_space + lines->height() + deco.bottom_space;
      cursor = bottom + after;
      prev = PrevPara{pf.style, after, pf.contextualSpacing, pf.spaceAfterAuto, pf.numbering && pf.numbering->num != 0};
      out.height = std::max(out.height, bottom);
    } else if (const doc::Table* t = b->table()) {
      if (depth + 1 > kMaxRegionTableDepth) continue;
      TableLayout laid = layout_table(st, story, *t, path, width, depth + 1);
      for (TableRowLayout& row : laid.rows) {
        for (PageItem& it : row.items) {
          layout_item_translate(it, laid.x, cursor);
          out.items.push_back(std::move(it));
        }
        cursor += row.height;
        out.cuts.push_back(cursor);
      }
      prev.reset();
      out.height = std::max(out.height, cursor);
    }
  }
  out.height = std::max(out.height, 0.f);
  return out;
}

std::optional<LaidStory> layout_part(PassState& st, uint32_t part, float width) {
  auto it = st.doc.parts.find(part);
  if (it == st.doc.parts.end()) return std::nullopt;
  return layout_block_flow(st, it->second.blocks, doc::StoryRef::part(part), {}, width, 0);
}

std::pair<LaidStory, LaidStory> split_story(const LaidStory& story, float height) {
  LaidStory head, rest;
  head.height = height;
  rest.height = std::max(0.f, story.height - height);
  for (const PageItem& it : story.items) {
    if (const auto* p = it.get<item::Paragraph>()) {
      // A paragraph is cut between lines: the lines ending at the cut stay.
      const auto& lines = p->layout->lines;
      if (p->first_line >= p->end_line || p->end_line > lines.size()) continue;
      const float base = lines[p->first_line].top;
      uint64_t k = p->first_line;
      while (k < p->end_line && p->y + lines[k].top - base + lines[k].height <= height + 0.5f) ++k;
      if (k > p->first_line) {
        item::Paragraph a = *p;
        a.end_line = k;
        head.items.push_back(PageItem{std::move(a)});
      }
      if (k < p->end_line) {
        item::Paragraph b = *p;
        b.first_line = k;
        b.y = p->y + lines[k].top - base - height;
        rest.items.push_back(PageItem{std::move(b)});
      }
      continue;
    }
    const auto [top, bottom] = layout_item_vertical_span(it);
    (void)bottom;
    if (top < height - 0.5f) {
      head.items.push_back(it);
    } else {
      PageItem moved = it;
      layout_item_translate(moved, 0, -height);
      rest.items.push_back(std::move(moved));
    }
  }
  for (float c : story.cuts) {
    if (c > height + 0.5f) rest.cuts.push_back(c - height);
  }
  for (float c : story.cuts)
    if (c <= height + 0.5f) head.cuts.push_back(c);
  return {std::move(head), std::move(rest)};
}

LaidNote layout_note(PassState& st, uint32_t part) {
  LaidNote n;
  n.part = part;
  if (auto laid = layout_part(st, part, text_width(*st.pb.section))) n.story = std::move(*laid);
  return n;
}

}  // namespace penloom::layout
