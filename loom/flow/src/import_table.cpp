// Flow tables into shared-model tables: bounded size, the grid, cells and repaired merges.
#include <algorithm>
#include <cmath>

#include "loom/flow/to_wordmodel.hpp"
#include "loom/flow/utilities.hpp"

namespace loom::flow {

namespace {

constexpr std::size_t kMaxRows = 32767;
constexpr uint32_t kMaxColumns = 63;
constexpr float kMinTextWidth = 72;
constexpr float kMinColumn = 6;

uint32_t clamp_span(uint32_t s) { return s == 0 ? 1 : std::min(s, kMaxColumns); }

std::optional<float> positive(const std::optional<float>& v, float max) {
  if (!v || !std::isfinite(*v) || *v <= 0) return std::nullopt;
  return std::min(*v, max);
}

}  // namespace

std::optional<wm::Table> flow_convert_table(FlowImportContext& ctx, const FlowTable& ft, std::size_t depth) {
  const auto kept = flow_nonempty_rows(ft.rows, 0, kMaxRows);
  if (kept.empty()) return std::nullopt;
  uint32_t columns = 0;
  for (const auto& [idx, row] : kept) {
    uint64_t sum = 0;
    for (const auto& c : row->cells) sum += clamp_span(c.col_span);
    columns = std::max<uint32_t>(columns, static_cast<uint32_t>(std::min<uint64_t>(sum, kMaxColumns)));
  }
  columns = std::max<uint32_t>(columns, 1);
  const wm::SectionProps& sec = ctx.document->last_section;
  const float text_width = std::max(sec.pageW - sec.marginLeft - sec.marginRight - sec.gutter, kMinTextWidth);
  wm::Table t;
  t.grid.assign(columns, std::max(text_width / static_cast<float>(columns), kMinColumn));
  if (!ft.layout && !ft.borderless) t.props.style = "TableGrid";
  if (ft.column_widths.size() == columns &&
      std::all_of(ft.column_widths.begin(), ft.column_widths.end(), [](float w) { return std::isfinite(w) && w > 1; }))
    for (uint32_t c = 0; c < columns; ++c) t.grid[c] = std::min(ft.column_widths[c], kMaxLength);
  if (const auto& l = ft.layout) {
    t.props.width = positive(l->width, kMaxLength);
    t.props.widthPct = positive(l->width_pct, 100);
    t.props.spaceBefore = positive(l->space_before, kMaxLength);
    t.props.spaceAfter = positive(l->space_after, kMaxLength);
    if (l->fixed) t.props.fixed = true;
    if (l->align && *l->align <= 4) t.props.align = static_cast<wm::Align>(*l->align);
  }
  for (const auto& [idx, row] : kept) {
    wm::Row r;
    r.props.header = std::all_of(row->cells.begin(), row->cells.end(), [](const FlowCell& c) { return c.header; });
    if (const auto& l = ft.layout) {
      if (idx < l->row_heights.size()) {
        const auto& h = l->row_heights[idx];
        if (h.rule != 2 && std::isfinite(h.height) && h.height > 0) {
          r.props.height = std::min(h.height, kMaxLength);
          r.props.heightRule = h.rule == 0 ? wm::HeightRule::AtLeast : wm::HeightRule::Exact;
        }
      }
      r.props.cantSplit = idx < l->row_cant_split.size() && l->row_cant_split[idx];
    }
    uint32_t c = 0;
    for (std::size_t k = 0; k < row->cells.size() && k < kMaxColumns; ++k) {
      const FlowCell& fc = row->cells[k];
      const uint32_t s = std::min(clamp_span(fc.col_span), std::max<uint32_t>(columns > c ? columns - c : 0, 1));
      wm::Cell cell;
      float width = 0;
      if (c > columns) {
        width = 72;
      } else {
        for (uint32_t g = c; g < c + s && g < columns; ++g) width += t.grid[g];
      }
      cell.props.width = width;
      std::vector<wm::BlockRef> blocks = flow_convert_blocks(ctx, fc.blocks, depth + 1);
      if (blocks.empty() || blocks.back()->table()) blocks.push_back(wm::make_block(wm::Paragraph()));
      cell.blocks.assign(blocks);
      cell.props.vmerge = fc.merged_from_above ? wm::VMerge::Continue
                                               : (fc.row_span > 1 ? wm::VMerge::Restart : wm::VMerge::None);
      if (const auto& pic = fc.picture) {
        wm::CellPicture cp;
        cp.media = flow_media_add(*ctx.document, pic->image.media, pic->image.format);
        cp.size = pic->size;
        cp.align = pic->align;
        cp.repeat = pic->repeat;
        cell.props.picture = std::move(cp);
      }
      if (fc.margins && std::all_of(fc.margins->begin(), fc.margins->end(), [](float v) { return std::isfinite(v); })) {
        std::array<float, 4> m = *fc.margins;
        for (float& v : m) v = std::clamp(v, 0.0f, kMaxLength);
        cell.props.margins = m;
      }
      cell.props.borders = fc.borders;
      cell.props.shading = fc.shading;
      cell.props.textDirection = fc.text_direction;
      cell.props.valign = fc.valign;
      cell.props.span = s;
      c += s;
      r.cells.push_back(std::move(cell));
    }
    if (r.cells.empty()) r.cells.push_back(wm::Cell::create());
    t.rows.push_back(std::move(r));
  }
  // Merges that do not line up are removed: a cell continues only a cell of the same start and
  // span in the row above.
  auto starts = [](const wm::Row& r) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    uint32_t c = 0;
    for (const auto& cell : r.cells) {
      out.emplace_back(c, cell.props.span);
      c += cell.props.span;
    }
    return out;
  };
  auto find = [](const std::vector<std::pair<uint32_t, uint32_t>>& v, std::pair<uint32_t, uint32_t> key) {
    auto it = std::find(v.begin(), v.end(), key);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
  };
  {
    auto s0 = starts(t.rows[0]);
    auto s1 = t.rows.size() > 1 ? starts(t.rows[1]) : std::vector<std::pair<uint32_t, uint32_t>>{};
    for (std::size_t k = 0; k < t.rows[0].cells.size(); ++k) {
      auto& cell = t.rows[0].cells[k];
      if (cell.props.vmerge != wm::VMerge::Continue) continue;
      int m = t.rows.size() > 1 ? find(s1, s0[k]) : -1;
      cell.props.vmerge = m >= 0 && t.rows[1].cells[static_cast<std::size_t>(m)].props.vmerge == wm::VMerge::Continue
                              ? wm::VMerge::Restart
                              : wm::VMerge::None;
    }
  }
  for (std::size_t r = 1; r < t.rows.size(); ++r) {
    auto above = starts(t.rows[r - 1]);
    auto here = starts(t.rows[r]);
    for (std::size_t k = 0; k < t.rows[r].cells.size(); ++k) {
      auto& cell = t.rows[r].cells[k];
      if (cell.props.vmerge != wm::VMerge::Continue) continue;
      int m = find(above, here[k]);
      if (m < 0) {
        cell.props.vmerge = wm::VMerge::None;
        continue;
      }
      auto& up = t.rows[r - 1].cells[static_cast<std::size_t>(m)];
      if (up.props.vmerge == wm::VMerge::None) up.props.vmerge = wm::VMerge::Restart;
    }
  }
  // Kept table source data would be stored here under `tables_converted`; the shared model keeps
  // no side table for it yet.
  if (depth == 0) ++ctx.tables_converted;
  return t;
}

}  // namespace loom::flow
