// Regions laid out as one column (headers, footers, notes, table cells) and the flow of tables
// through the body's columns and pages.
//
// Tables take the simplest sound layout until their own layouter comes: grid column widths (or
// equal shares of the width when the table has no grid), each cell's blocks stacked inside the
// cell's margins, a row as tall as its tallest cell (or its exact or minimum height), rows kept
// whole and moved to the next column or page when they do not fit.

#include <algorithm>
#include <cmath>

#include "paragraph_items.hpp"
#include "pass_state.hpp"

namespace penloom::layout {

namespace {

float fin(float v, float dflt = 0) { return std::isfinite(v) ? v : dflt; }

// Tables nested deeper than this are left out of the region they stand in.
constexpr uint32_t kMaxRegionTableDepth = 8;

struct RowLayout {
  std::vector<PageItem> items;  // at x 0 (the table's left edge) and y 0 (the row's top)
  float height = 0;
};

std::vector<RowLayout> layout_table_rows(PassState& st, const doc::Table& t, const doc::StoryRef& story,
                                         const doc::BlockPath& path, float width, uint32_t depth) {
  std::vector<RowLayout> rows;
  const uint32_t columns = std::max<uint32_t>(1, t.column_count());
  std::vector<float> grid;
  float grid_sum = 0;
  for (float g : t.grid) {
    const float v = std::isfinite(g) ? std::clamp(g, 0.f, 1584.f) : 0.f;
    grid.push_back(v);
    grid_sum += v;
  }
  if (grid.size() < columns || grid_sum <= 1) grid.assign(columns, std::max(width, 18.f) / static_cast<float>(columns));
  std::array<float, 4> margins{0, 5.4f, 0, 5.4f};
  if (t.props.cellMargins) margins = *t.props.cellMargins;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    const doc::Row& row = t.rows[r];
    RowLayout rl;
    float content_h = 0;
    std::vector<std::pair<std::size_t, LaidStory>> cells;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const doc::Cell& cell = row.cells[c];
      const uint32_t col = t.column_of_cell(r, c);
      const uint32_t span = std::max<uint32_t>(1, cell.props.span);
      float x = 0, w = 0;
      for (uint32_t g = 0; g < col && g < grid.size(); ++g) x += grid[g];
      for (uint32_t g = col; g < col + span && g < grid.size(); ++g) w += grid[g];
      std::array<float, 4> m = cell.props.margins.value_or(margins);
      for (float& v : m) v = std::isfinite(v) ? std::clamp(v, 0.f, 1584.f) : 0.f;
      doc::BlockPath cell_path = path;
      cell_path.push_back(static_cast<uint32_t>(r));
      cell_path.push_back(static_cast<uint32_t>(c));
      LaidStory content;
      if (cell.props.vmerge != doc::VMerge::continue_)
        content = layout_block_flow(st, cell.blocks, story, cell_path, std::max(1.f, w - m[1] - m[3]), depth + 1);
      content_h = std::max(content_h, content.height + m[0] + m[2]);
      rl.items.push_back(PageItem{item::CellRegion{path, story, x, 0, w, 0, r, c, false}});
      for (PageItem& it : content.items) layout_item_translate(it, x + m[1], m[0]);
      cells.emplace_back(rl.items.size() - 1, std::move(content));
    }
    float h = content_h;
    if (row.props.height && std::isfinite(*row.props.height)) {
      const float want = std::clamp(*row.props.height, 0.f, 1584.f);
      if (row.props.heightRule == doc::HeightRule::exact) h = want;
      else if (row.props.heightRule == doc::HeightRule::atLeast) h = std::max(h, want);
    }
    for (auto& [region, content] : cells) {
      rl.items[region].get<item::CellRegion>()->h = h;
      for (PageItem& it : content.items) rl.items.push_back(std::move(it));
    }
    rl.height = h;
    rows.push_back(std::move(rl));
  }
  return rows;
}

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
      for (RowLayout& row : layout_table_rows(st, *t, story, path, width, depth)) {
        for (PageItem& it : row.items) {
          layout_item_translate(it, 0, cursor);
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

void layout_body_table(PassState& st, const doc::Table& t, std::size_t block) {
  PageBuilder& pb = st.pb;
  const doc::SectionProps& s = *pb.section;
  const float col_w = pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].second : text_width(s);
  const doc::BlockPath path{static_cast<uint32_t>(block)};
  std::vector<RowLayout> rows = layout_table_rows(st, t, doc::StoryRef::body(), path, col_w, 0);
  const float indent = t.props.indent && std::isfinite(*t.props.indent) ? *t.props.indent : 0.f;
  std::size_t marked_page = SIZE_MAX;
  for (RowLayout& row : rows) {
    const bool at_top = pb.y <= pb.column_top + kFit;
    if (!at_top && pb.y + row.height > pb.content_limit + kFit) page_next_column(st, block, st.fresh_top);
    const float x0 = fin(s.marginLeft) + fin(s.gutter) +
                     (pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f) + indent;
    LaidOutPage& page = pb.pages.back();
    if (marked_page != pb.pages.size() - 1) {
      page.tables.push_back(path);
      marked_page = pb.pages.size() - 1;
    }
    for (PageItem& it : row.items) {
      layout_item_translate(it, x0, pb.y);
      page.items.push_back(std::move(it));
      ++st.layout_count;
    }
    pb.y += row.height;
  }
  st.prev_para.reset();
}

}  // namespace penloom::layout
