// Shared-model tables to flow tables: the grid, spans and row spans, header rows, table style
// regions with the resolved borders of each cell, margins, pictures and layout data.
#include <algorithm>
#include <cmath>

#include "internal.hpp"
#include "loom/flow/utilities.hpp"

namespace loom::flow {

namespace {

uint32_t clamp_span(uint32_t s) { return s == 0 ? 1 : std::min(s, kMaxGridSpan); }

constexpr std::array<float, 4> kDefaultCellMargins = {0, 5.4f, 0, 5.4f};

struct CellFormat {
  wm::CharProps chr;
  wm::ParaProps para;
  wm::Borders borders;
  std::optional<Rgb> shading;
  std::optional<wm::CellVAlign> valign;
  std::optional<wm::Align> align;
};

// Region bits in the order regions apply.
enum Bit : uint32_t {
  kWhole = 1u << 0, kBand1V = 1u << 1, kBand2V = 1u << 2, kBand1H = 1u << 3, kBand2H = 1u << 4,
  kFirstCol = 1u << 5, kLastCol = 1u << 6, kFirstRow = 1u << 7, kLastRow = 1u << 8,
  kNe = 1u << 9, kNw = 1u << 10, kSe = 1u << 11, kSw = 1u << 12
};
constexpr std::pair<Bit, wm::TableRegion> kOrder[] = {
    {kWhole, wm::TableRegion::WholeTable}, {kBand1V, wm::TableRegion::Band1Vert}, {kBand2V, wm::TableRegion::Band2Vert},
    {kBand1H, wm::TableRegion::Band1Horz}, {kBand2H, wm::TableRegion::Band2Horz}, {kFirstCol, wm::TableRegion::FirstCol},
    {kLastCol, wm::TableRegion::LastCol},  {kFirstRow, wm::TableRegion::FirstRow}, {kLastRow, wm::TableRegion::LastRow},
    {kNe, wm::TableRegion::NeCell},        {kNw, wm::TableRegion::NwCell},         {kSe, wm::TableRegion::SeCell},
    {kSw, wm::TableRegion::SwCell}};

uint32_t band_size(uint32_t s) { return std::clamp<uint32_t>(s, 1, 1000); }

CellFormat table_cell_format(const wm::Table& t, const std::optional<wm::ResolvedTableStyle>& style,
                             std::size_t row_index, const wm::Row& row, const wm::Cell& cell, uint32_t start,
                             uint32_t span, uint32_t columns) {
  CellFormat f;
  const std::size_t rows = t.rows.size();
  const uint32_t end = start + span < start ? UINT32_MAX : start + span;
  std::vector<wm::RegionBorders> region_borders;
  if (style) {
    const auto& look = t.props.look;
    uint32_t mask = kWhole;
    const bool first_row = row_index == 0 && look.headerRow;
    const bool last_row = row_index + 1 == rows && rows >= 2 && look.totalRow;
    const bool first_col = start == 0 && look.firstColumn;
    const bool last_col = end >= columns && columns >= 2 && look.lastColumn;
    if (first_row) mask |= kFirstRow;
    if (last_row) mask |= kLastRow;
    if (first_col) mask |= kFirstCol;
    if (last_col) mask |= kLastCol;
    const auto& parts = style->parts;
    if (parts.bandSize && *parts.bandSize != 0 && look.bandedRows && !first_row) {
      std::size_t data_row = row_index >= (look.headerRow ? 1u : 0u) ? row_index - (look.headerRow ? 1 : 0) : 0;
      mask |= (data_row / band_size(*parts.bandSize)) % 2 == 0 ? kBand1H : kBand2H;
    }
    if (parts.colBandSize && *parts.colBandSize != 0 && look.bandedColumns && !first_col) {
      uint32_t c = start >= (look.firstColumn ? 1u : 0u) ? start - (look.firstColumn ? 1 : 0) : 0;
      mask |= (c / band_size(*parts.colBandSize)) % 2 == 0 ? kBand1V : kBand2V;
    }
    if (first_row && last_col) mask |= kNe;
    if (first_row && first_col) mask |= kNw;
    if (last_row && last_col) mask |= kSe;
    if (last_row && first_col) mask |= kSw;
    f.para = style->para;
    for (const auto& [bit, region] : kOrder) {
      if (!(mask & bit)) continue;
      wm::PartFormat pf = wm::wordmodel_table_region_format(parts, region);
      if (region == wm::TableRegion::WholeTable) {
        pf.chr = style->chr;
        pf.align = style->para.align;
      }
      if (pf.fill) f.shading = pf.fill;
      if (pf.vAlign) f.valign = pf.vAlign;
      f.chr.apply(pf.chr);
      if (pf.align) f.align = pf.align;
      if (region != wm::TableRegion::WholeTable && pf.borders) region_borders.push_back({region, *pf.borders});
    }
  }
  // Borders: the cell's own, the row's exceptions, the regions, the table (own, else style's).
  const uint32_t before = std::min(row.props.gridBefore, kMaxGridSpan);
  const uint32_t after = std::min(row.props.gridAfter, kMaxGridSpan);
  const bool in_first = start == before;
  const bool in_last = end >= (columns > after ? columns - after : 0);
  const bool is_top = row_index == 0, is_bottom = row_index + 1 == rows;
  const std::optional<wm::Borders> own = cell.props.borders.to_optional();
  std::optional<wm::Borders> exc;
  if (row.props.exceptions && row.props.exceptions->borders) exc = row.props.exceptions->borders;
  const wm::CellBorders reg =
      wm::wordmodel_table_cell_borders(region_borders, static_cast<uint32_t>(row_index), static_cast<uint32_t>(rows),
                                       in_first, in_last);
  std::optional<wm::Borders> table_level = t.props.borders;
  if (!table_level && style && style->parts.borders) table_level = style->parts.borders;
  auto level_side = [&](const std::optional<wm::Borders>& b, int side) -> std::optional<wm::Border> {
    if (!b) return std::nullopt;
    switch (side) {
      case 0: return is_top ? b->top : b->between;
      case 1: return in_first ? b->left : b->inside_v;
      case 2: return is_bottom ? b->bottom : b->between;
      default: return in_last ? b->right : b->inside_v;
    }
  };
  auto resolve = [&](int side, const std::optional<wm::Border>& own_side, const std::optional<wm::Border>& reg_side) {
    std::optional<wm::Border> b = own_side;
    if (!b) b = level_side(exc, side);
    if (!b) b = reg_side;
    if (!b && table_level) {
      // The table's own side, else the style's, each with inner edges taking the inner border.
      b = level_side(t.props.borders, side);
      if (!b && style && style->parts.borders) b = level_side(style->parts.borders, side);
    }
    return b.value_or(wm::Border{});
  };
  f.borders.top = resolve(0, own ? own->top : std::nullopt, reg.top);
  f.borders.left = resolve(1, own ? own->left : std::nullopt, reg.left);
  f.borders.bottom = resolve(2, own ? own->bottom : std::nullopt, reg.bottom);
  f.borders.right = resolve(3, own ? own->right : std::nullopt, reg.right);
  return f;
}

}  // namespace

bool flow_border_visible(const std::optional<wm::Border>& b) {
  return b && b->style != wm::BorderStyle::None && b->width > 0;
}

namespace {
bool any_visible(const wm::Borders& b) {
  return flow_border_visible(b.top) || flow_border_visible(b.left) || flow_border_visible(b.bottom) ||
         flow_border_visible(b.right) || flow_border_visible(b.between) || flow_border_visible(b.inside_v);
}
}  // namespace

bool flow_any_cell_border_visible(const std::vector<wm::Row>& rows) {
  for (const auto& r : rows)
    for (const auto& c : r.cells)
      if (c.props.borders && any_visible(*c.props.borders)) return true;
  return false;
}

wm::BlockList flow_apply_cell_format(const wm::BlockList& blocks, const wm::CharProps& cell_chr,
                                     const wm::ParaProps& cell_para, std::optional<wm::Align> cell_align,
                                     const wm::StyleSheet& sheet) {
  std::vector<wm::BlockRef> out;
  wm::ParaProps base = cell_para;
  if (cell_align) base.align = cell_align;
  const bool para_change = !(base == wm::ParaProps{});
  for (const auto& ref : blocks) {
    const wm::Paragraph* src = ref->para();
    if (!src) {
      out.push_back(ref);
      continue;
    }
    wm::Paragraph p = *src;
    std::optional<std::string_view> pstyle;
    if (src->props.style) pstyle = *src->props.style;
    if (!cell_chr.is_empty()) {
      for (auto& run : p.runs) {
        const wm::CharProps& own = *run.props;
        std::optional<std::string_view> cstyle;
        if (own.style) cstyle = *own.style;
        wm::CharProps merged = wm::wordmodel_style_run_props(sheet.styles, pstyle, cstyle, cell_chr);
        merged.apply(own);
        run.props = merged;
      }
      const wm::CharProps& mark = *p.mark;
      std::optional<std::string_view> mstyle;
      if (mark.style) mstyle = *mark.style;
      wm::CharProps merged = wm::wordmodel_style_run_props(sheet.styles, pstyle, mstyle, cell_chr);
      merged.apply(mark);
      p.mark = merged;
    }
    if (para_change) {
      auto r = wm::wordmodel_resolve_paragraph_style(sheet.styles, src->props.style.value_or("Normal"), base, {});
      wm::ParaProps props = r.para;
      props.apply(src->props);
      props.listItem = src->props.listItem;
      props.fmtChange = src->props.fmtChange;
      props.numChange = src->props.numChange;
      p.props = std::move(props);
    }
    out.push_back(wm::make_block(std::move(p)));
  }
  return wm::BlockList(out.begin(), out.end());
}

FlowTable flow_export_table(const wm::WordDocument& doc, const wm::Table& t, std::size_t depth,
                            FlowExportOptions o, FlowTextBudget& budget) {
  FlowTable ft;
  ft.column_widths = t.grid;
  uint32_t columns = static_cast<uint32_t>(t.grid.size());
  for (const auto& row : t.rows) {
    uint64_t sum = std::min(row.props.gridBefore, kMaxGridSpan) + std::min(row.props.gridAfter, kMaxGridSpan);
    for (const auto& c : row.cells) sum += clamp_span(c.props.span);
    columns = static_cast<uint32_t>(std::max<uint64_t>(columns, std::min<uint64_t>(sum, UINT32_MAX)));
  }
  std::optional<wm::ResolvedTableStyle> style;
  if (t.props.style) {
    const wm::Style* s = wm::wordmodel_find_style(doc.styles->styles, *t.props.style);
    if (s && s->kind == wm::StyleKind::Table) style = wm::wordmodel_resolved_table_style(doc.styles->styles, *t.props.style);
  }
  const std::size_t nrows = t.rows.size();
  for (std::size_t ri = 0; ri < nrows; ++ri) {
    const wm::Row& row = t.rows[ri];
    const bool header = row.props.header || (ri == 0 && nrows >= 2 && style && t.props.look.headerRow);
    FlowRow fr;
    const uint32_t before = std::min(row.props.gridBefore, kMaxGridSpan);
    for (uint32_t k = 0; k < before; ++k) fr.cells.emplace_back();
    uint32_t start = before;
    for (const auto& cell : row.cells) {
      const uint32_t span = clamp_span(cell.props.span);
      FlowCell fc;
      fc.col_span = span;
      fc.merged_from_above = cell.props.vmerge == wm::VMerge::Continue;
      fc.merge_start = cell.props.vmerge == wm::VMerge::Restart;
      fc.header = header;
      fc.text_direction = cell.props.textDirection;
      if (fc.merge_start) {
        // Count the following rows whose cell at this column continues the merge.
        uint32_t n = 1;
        for (std::size_t rj = ri + 1; rj < nrows; ++rj) {
          const wm::Row& below = t.rows[rj];
          uint32_t col = std::min(below.props.gridBefore, kMaxGridSpan);
          if (start < col) break;
          const wm::Cell* cover = nullptr;
          for (const auto& bc : below.cells) {
            const uint32_t e = col + clamp_span(bc.props.span);
            if (e > start) {
              cover = &bc;
              break;
            }
            col = e;
          }
          if (!cover || cover->props.vmerge != wm::VMerge::Continue) break;
          ++n;
        }
        fc.row_span = n;
      }
      if (o.fidelity) {
        CellFormat f = table_cell_format(t, style, ri, row, cell, start, span, columns);
        const bool plain = !f.align && f.chr.is_empty() && f.para == wm::ParaProps{};
        if (plain)
          fc.blocks = flow_export_blocks(doc, cell.blocks, depth + 1, o, budget);
        else
          fc.blocks = flow_export_blocks(doc, flow_apply_cell_format(cell.blocks, f.chr, f.para, f.align, *doc.styles),
                                         depth + 1, o, budget);
        fc.borders = f.borders;
        fc.shading = cell.props.shading ? cell.props.shading : f.shading;
        fc.valign = cell.props.valign ? cell.props.valign : f.valign;
        if (cell.props.margins) {
          fc.margins = *cell.props.margins;
        } else {
          std::array<float, 4> m = t.props.cellMargins.value_or(kDefaultCellMargins);
          if (cell.props.partialMargins)
            for (int i = 0; i < 4; ++i)
              if ((*cell.props.partialMargins)[i]) m[i] = *(*cell.props.partialMargins)[i];
          fc.margins = m;
        }
        if (cell.props.picture) {
          const wm::CellPicture& cp = *cell.props.picture;
          if (auto it = doc.media.find(cp.media); it != doc.media.end()) {
            FlowCellPicture pic;
            pic.image.format = flow_picture_format(cp.media, *it->second);
            pic.image.media = it->second;
            pic.media_name = cp.media;
            pic.size = cp.size;
            pic.align = cp.align;
            pic.repeat = cp.repeat;
            fc.picture = std::move(pic);
          }
        }
      } else {
        fc.blocks = flow_export_blocks(doc, cell.blocks, depth + 1, o, budget);
        fc.borders = cell.props.borders;
        fc.shading = cell.props.shading;
        fc.valign = cell.props.valign;
      }
      start += span;
      fr.cells.push_back(std::move(fc));
    }
    ft.rows.push_back(std::move(fr));
  }
  ft.borderless = !t.props.style && !(t.props.borders && any_visible(*t.props.borders)) &&
                  !flow_any_cell_border_visible(t.rows);
  if (o.fidelity) {
    FlowTableLayout l;
    for (const auto& row : t.rows) {
      FlowRowHeight h;
      h.height = row.props.height.value_or(0);
      h.rule = !row.props.height || row.props.heightRule == wm::HeightRule::Auto
                   ? 2
                   : (row.props.heightRule == wm::HeightRule::AtLeast ? 0 : 1);
      l.row_heights.push_back(h);
      l.row_cant_split.push_back(row.props.cantSplit);
    }
    for (const auto& row : t.rows) {
      if (!row.props.header) break;
      ++l.header_rows;
    }
    l.width = t.props.width;
    l.width_pct = t.props.widthPct;
    l.space_before = t.props.spaceBefore;
    l.space_after = t.props.spaceAfter;
    l.fixed = t.props.fixed;
    if (t.props.align) l.align = static_cast<uint8_t>(*t.props.align);
    ft.layout = std::move(l);
    // Kept table markup would be looked up here by `flow_table_fingerprint` once the shared
    // model keeps a store of it.
  }
  return ft;
}

}  // namespace loom::flow
